// The real Pastimo.sem, loaded in this process by our GMPI host library as a
// GMPI host loads it: its export and resources, the factory's two create
// calls, reference counts, the elements' pointer and menu answers, and the
// game window object behind the menu item. The last cases run the gmpi-host
// tool as a child process and expect it to open a game window and end when
// that window is closed.
#include "test_support.h"

#include "shared/child_process.h"

#include "gmpi_host.h"
#include "pastimo_gui.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using namespace gmpihost;

namespace {

// Identifiers are matched to the letter: the refusal cases further down include this one in lower
// case. These strings therefore have to keep the registered spelling.
const std::wstring memoryId = L"BWK Nuvoma Memory";
const std::wstring landerId = L"BWK Nuvoma2 Lander";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char would give for bytes above 127. Lower case lets KERNEL32.dll and kernel32.dll count
// as one import.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Each case gets a fixture object of its own, so the module is loaded and the host's count starts
// afresh every time. Elements are locals of the test body and die before TearDown unloads the code
// that their vtables point to.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::wstring error;
        // A failed load gives a null pointer and fills the error text. The fatal assertion in
        // SetUp then keeps the test body from running, so the bodies use the module without
        // checking it.
        module = ModuleLibrary::load(pastimoModulePath(), error);
        ASSERT_TRUE(module) << std::string(error.begin(), error.end());
    }

    void TearDown() override
    {
        // Queued messages are handled first, while window procedures inside the module are still
        // mapped. TearDown also runs after a failed SetUp; the reset then acts on a null pointer
        // and does nothing.
        pumpPending();
        module.reset();
    }

    // ASSERT macros return void and cannot be used in a function with a result, so failures here
    // are only recorded. Callers must test the returned pointer themselves.
    std::unique_ptr<Element> createAttached(const std::wstring& id)
    {
        std::int32_t result = 1;
        std::unique_ptr<Element> element = Element::create(*module, id, CreateCall::createInstance2, host, result);
        EXPECT_EQ(result, hostabi::rcOk);
        if (element) {
            EXPECT_EQ(element->attach(120.0f, 40.0f), hostabi::rcOk);
        }
        return element;
    }

    // Elements are created with this host, and it outlives them because a test body's locals are
    // destroyed before the fixture's members.
    HostObject host;
    std::unique_ptr<ModuleLibrary> module;
};

// An HMODULE is the address where the image is mapped, and the PE tables store offsets from it.
// With a base of 0x180000000, the offset 0x2000 means 0x180002000; no section lookup is needed, as
// it would be in the file on disk.
template <typename T>
const T* atRva(HMODULE module, DWORD rva)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

// The DOS header at the base gives the offset of the NT headers. The 64-bit layout is assumed,
// since the data directories sit elsewhere in a 32-bit optional header; a module loaded into a
// 64-bit process fits.
const IMAGE_NT_HEADERS64* ntHeaders(HMODULE module)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    return atRva<IMAGE_NT_HEADERS64>(module, static_cast<DWORD>(dos->e_lfanew));
}

} // namespace

//==============================================================================
TEST_F(ModuleTest, ExportsOnlyTheFactoryEntryPoint)
{
    const HMODULE handle = module->handle();
    const IMAGE_DATA_DIRECTORY& directory =
        ntHeaders(handle)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // Without an export table the address is zero, and the code below would read the DOS header as
    // if it were the table.
    ASSERT_NE(directory.VirtualAddress, 0u);
    const auto* exports = atRva<IMAGE_EXPORT_DIRECTORY>(handle, directory.VirtualAddress);
    // The name table is an array of offsets, each leading to a zero-terminated string, so every
    // entry goes through atRva a second time.
    const DWORD* names = atRva<DWORD>(handle, exports->AddressOfNames);
    std::vector<std::string> exported;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        exported.emplace_back(atRva<char>(handle, names[i]));
    EXPECT_EQ(exported, std::vector<std::string>{"MP_GetFactory"});
    // Functions exported by ordinal alone have no entry in the name table. The function count
    // reveals them where the list of names would not.
    EXPECT_EQ(exports->NumberOfFunctions, 1u);
}

TEST_F(ModuleTest, ImportsOnlyDllsOfTheSystemFolder)
{
    const HMODULE handle = module->handle();
    const IMAGE_DATA_DIRECTORY& directory =
        ntHeaders(handle)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    wchar_t systemFolder[MAX_PATH] = {};
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    // The backslash makes the prefix end at a folder boundary; without it a DLL in a folder called
    // System32Extra would also match.
    const std::wstring system = std::wstring(systemFolder) + L"\\";

    std::set<std::string> imported;
    // The import table stores no count; a descriptor whose Name is zero ends it.
    for (const auto* entry = atRva<IMAGE_IMPORT_DESCRIPTOR>(handle, directory.VirtualAddress); entry->Name != 0; ++entry)
        imported.insert(lower(atRva<char>(handle, entry->Name)));
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported) {
        SCOPED_TRACE(name);
        // These are name parts of the GCC runtime DLLs. They are tested by name as well, so that a
        // copy lying in the system folder would still fail the case.
        EXPECT_TRUE(name.find("libgcc") == std::string::npos && name.find("libstdc++") == std::string::npos &&
                    name.find("winpthread") == std::string::npos);
        // The module is loaded, so its imports are too. This call only looks the DLL up and adds
        // no reference that would have to be given back.
        const HMODULE loaded = GetModuleHandleA(name.c_str());
        ASSERT_NE(loaded, nullptr);
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(loaded, path, MAX_PATH);
        // Only the first system.size() characters are compared, without regard to case, because
        // Windows paths may differ in case and still name the same folder.
        EXPECT_EQ(_wcsnicmp(path, system.c_str(), system.size()), 0) << std::string(path, path + wcslen(path));
    }
}

TEST_F(ModuleTest, FactoryAnswersItsOwnInterfacesOnly)
{
    // The step through void* avoids compiler warnings about casting between unrelated function
    // pointer types.
    const auto getFactory = reinterpret_cast<hostabi::GetFactoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(module->handle(), "MP_GetFactory")));
    ASSERT_NE(getFactory, nullptr);
    void* unknown = nullptr;
    ASSERT_EQ(getFactory(&unknown), hostabi::rcOk);
    ASSERT_NE(unknown, nullptr);
    auto* factory = static_cast<hostabi::IUnknownV*>(unknown);

    struct Case {
        const char* name;
        hostabi::Iid iid;
        bool answered;
    };
    // The first three rows must be answered with the very pointer that the entry point gave out;
    // the others must be refused, although the elements do answer to IMpUserInterface2B.
    const Case cases[] = {
        {"IMpFactory2", hostabi::iidFactory2, true},
        {"IMpFactory", hostabi::iidFactory, true},
        {"IMpUnknown", hostabi::iidUnknown, true},
        {"IMpShellFactory", hostabi::iidShellFactory, false},
        {"GMPI-2 IPluginFactory", hostabi::iidPluginFactoryV2, false},
        {"IMpUserInterface2B", hostabi::iidUserInterface2B, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bogus non-null start value shows that a refusal really writes null. Had it started as
        // null, a call that left it untouched would pass.
        void* out = reinterpret_cast<void*>(1);
        const std::int32_t result = factory->queryInterface(c.iid, &out);
        EXPECT_EQ(result, c.answered ? hostabi::rcOk : hostabi::rcNoSupport);
        EXPECT_EQ(out, c.answered ? unknown : nullptr);
    }
    // A lasting singleton: its counts do nothing.
    EXPECT_EQ(factory->addRef(), 1);
    EXPECT_EQ(factory->release(), 1);

    std::int32_t sdkVersion = 0;
    // The buffer starts full of x with no terminator, so the zero in its last place, index 7 of 8,
    // must have been written by the call.
    wchar_t compiler[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(module->factory()->getSdkInformation(sdkVersion, 8, compiler), hostabi::rcOk);
    EXPECT_EQ(compiler[7], L'\0');
}

TEST_F(ModuleTest, BothCreateCallsMakeEitherElement)
{
    struct Case {
        CreateCall call;
        const wchar_t* id;
    };
    // Two create calls times two identifiers, so an element that is reachable through only one of
    // the calls is noticed.
    const Case cases[] = {
        {CreateCall::createInstance2, L"BWK Nuvoma Memory"},
        {CreateCall::createInstance2, L"BWK Nuvoma2 Lander"},
        {CreateCall::createInstance, L"BWK Nuvoma Memory"},
        {CreateCall::createInstance, L"BWK Nuvoma2 Lander"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)) +
                     (c.call == CreateCall::createInstance ? " createInstance" : " createInstance2"));
        std::int32_t result = 1;
        std::unique_ptr<Element> element = Element::create(*module, c.id, c.call, host, result);
        ASSERT_EQ(result, hostabi::rcOk);
        ASSERT_TRUE(element);
        ASSERT_NE(element->graphics(), nullptr);
        // Two faces of one object: different vtables at different addresses.
        EXPECT_NE(static_cast<void*>(element->ui()), static_cast<void*>(element->graphics()));
        // The clip area has to report the size given here: 100 by 30 comes back as right 100 and
        // bottom 30. Both values are exact in a float, so plain equality works.
        EXPECT_EQ(element->attach(100.0f, 30.0f), hostabi::rcOk);
        hostabi::Rect clip{};
        EXPECT_EQ(element->graphics()->getClipArea(&clip), hostabi::rcOk);
        EXPECT_EQ(clip.right, 100.0f);
        EXPECT_EQ(clip.bottom, 30.0f);
    }
}

TEST_F(ModuleTest, UnknownIdentifiersAndSubtypesAreRefused)
{
    struct Case {
        const wchar_t* id;
        std::int32_t subtype;
    };
    // The first three rows vary the identifier: an unregistered name, a registered one in the
    // wrong case, and an empty one. The last two keep a registered identifier and ask for a
    // subtype other than the subtypeGui2 that succeeds elsewhere.
    const Case cases[] = {
        {L"BWK Nuvoma Chess", 2},
        {L"bwk nuvoma memory", 2},
        {L"", 2},
        {L"BWK Nuvoma Memory", 0},
        {L"BWK Nuvoma2 Lander", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)) + " subtype " + std::to_string(c.subtype));
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(module->factory()->createInstance2(c.id, c.subtype, &out), hostabi::rcNoSupport);
        EXPECT_EQ(out, nullptr);
        // The first call has just nulled the pointer, so it is made non-null again to check that
        // the second call writes it too.
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(module->factory()->createInstance(c.id, c.subtype, host.asUnknown(), &out), hostabi::rcNoSupport);
        EXPECT_EQ(out, nullptr);
    }
}

// Works on raw pointers rather than through Element, so that each reference is taken and given
// back in plain view. The two faces share one count: a release through either of them lowers the
// same number.
TEST_F(ModuleTest, ReferenceCountsGoBackToZero)
{
    void* created = nullptr;
    ASSERT_EQ(module->factory()->createInstance2(memoryId.c_str(), hostabi::subtypeGui2, &created), hostabi::rcOk);
    auto* unknown = static_cast<hostabi::IUnknownV*>(created);

    void* face = nullptr;
    ASSERT_EQ(unknown->queryInterface(hostabi::iidUserInterface2B, &face), hostabi::rcOk);
    auto* ui = static_cast<hostabi::IUserInterface2B*>(face);
    EXPECT_EQ(face, created); // the user-interface face is the created pointer
    ASSERT_EQ(unknown->queryInterface(hostabi::iidGraphics4, &face), hostabi::rcOk);
    auto* graphics = static_cast<hostabi::IGraphics4*>(face);
    void* none = reinterpret_cast<void*>(1);
    // A refused query must not add a reference; if it did, the addRef below would return 5 instead
    // of 4.
    EXPECT_EQ(unknown->queryInterface(hostabi::iidUserInterfaceOld, &none), hostabi::rcNoSupport);
    EXPECT_EQ(none, nullptr);

    // Creation 1 + two answered queries.
    EXPECT_EQ(graphics->addRef(), 4);
    EXPECT_EQ(graphics->release(), 3);

    // The element may take more than one reference on its host, so the check only asks for a rise.
    // What matters is the last line, where the count must be back at this value once the element
    // is gone.
    const std::int32_t hostBefore = host.references();
    EXPECT_EQ(ui->setHost(host.asUnknown()), hostabi::rcOk);
    EXPECT_GT(host.references(), hostBefore);

    MenuSink sink;
    EXPECT_EQ(ui->populateContextMenu(5.0f, 5.0f, sink.asUnknown()), hostabi::rcOk);
    // The sink lives on the stack, so a reference kept beyond the call would point to a dead
    // object. Whatever the element took while filling the menu must be given back by now.
    EXPECT_EQ(sink.references(), 1);

    // The count goes 3, 2, 1, 0, one release for each pointer obtained. At 0 the object is gone,
    // and none of the three pointers may be used again.
    EXPECT_EQ(graphics->release(), 2);
    EXPECT_EQ(ui->release(), 1);
    EXPECT_EQ(unknown->release(), 0);
    EXPECT_EQ(host.references(), hostBefore);
}

TEST_F(ModuleTest, ElementFacesAnswerTheirGenerations)
{
    struct Case {
        const char* name;
        hostabi::Iid iid;
        // Tells which pointer has to come back: the created one, the one with the graphics vtable,
        // or null together with a refusal.
        enum { userInterface, graphics, none } face;
    };
    const Case cases[] = {
        {"IMpUnknown", hostabi::iidUnknown, Case::userInterface},
        {"IMpUserInterface2", hostabi::iidUserInterface2, Case::userInterface},
        {"IMpUserInterface2B", hostabi::iidUserInterface2B, Case::userInterface},
        {"IMpUserInterface (old)", hostabi::iidUserInterfaceOld, Case::none},
        {"IMpGraphics", hostabi::iidGraphics, Case::graphics},
        {"IMpGraphics2", hostabi::iidGraphics2, Case::graphics},
        {"IMpGraphics3", hostabi::iidGraphics3, Case::graphics},
        {"IMpGraphics4", hostabi::iidGraphics4, Case::graphics},
        {"IMpContextItemSink", hostabi::iidContextItemSink, Case::none},
        {"IMpFactory2", hostabi::iidFactory2, Case::none},
    };
    void* created = nullptr;
    ASSERT_EQ(module->factory()->createInstance2(landerId.c_str(), hostabi::subtypeGui2, &created), hostabi::rcOk);
    auto* unknown = static_cast<hostabi::IUnknownV*>(created);
    void* graphics = nullptr;
    // This query brings the count to 2, one for the creation and one for the graphics face. The
    // two releases at the end rely on that.
    ASSERT_EQ(unknown->queryInterface(hostabi::iidGraphics4, &graphics), hostabi::rcOk);
    ASSERT_NE(graphics, created);
    // Each face answers for the whole object, through either vtable.
    for (hostabi::IUnknownV* asker : {unknown, static_cast<hostabi::IUnknownV*>(graphics)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            void* out = reinterpret_cast<void*>(1);
            const std::int32_t result = asker->queryInterface(c.iid, &out);
            if (c.face == Case::none) {
                EXPECT_EQ(result, hostabi::rcNoSupport);
                EXPECT_EQ(out, nullptr);
                continue;
            }
            EXPECT_EQ(result, hostabi::rcOk);
            EXPECT_EQ(out, c.face == Case::userInterface ? created : graphics);
            // Gives back the reference of the answered query. Without it, seven answered rows
            // asked through two vtables would leave 14 references behind, and the closing releases
            // would not reach 1 and 0.
            static_cast<hostabi::IUnknownV*>(out)->release();
        }
    }
    EXPECT_EQ(static_cast<hostabi::IUnknownV*>(graphics)->release(), 1);
    EXPECT_EQ(unknown->release(), 0);
}

TEST_F(ModuleTest, SetHostNeedsTheUserInterfaceHost)
{
    // A host object that answers nothing but IMpUnknown.
    struct BareHost final : hostabi::IUnknownV {
        std::int32_t queryInterface(const hostabi::Iid& iid, void** out) override
        {
            *out = hostabi::sameIid(iid, hostabi::iidUnknown) ? this : nullptr;
            return *out != nullptr ? hostabi::rcOk : hostabi::rcNoSupport;
        }
        // Fixed counts are enough here: the object lives on the stack, is never deleted through
        // its count, and is declared before the element so that it outlives it.
        std::int32_t addRef() override { return 1; }
        std::int32_t release() override { return 1; }
    } bare;
    std::int32_t result = 1;
    std::unique_ptr<Element> element = Element::create(*module, landerId, CreateCall::createInstance2, host, result);
    ASSERT_TRUE(element);
    // The element must query the pointer it is given and refuse one that lacks the host interface,
    // not store it and call methods that it does not have.
    EXPECT_EQ(element->ui()->setHost(&bare), hostabi::rcNoSupport);
}

TEST_F(ModuleTest, RightButtonPressIsAHitAndNothingElseIs)
{
    struct Case {
        std::int32_t flags;
        std::int32_t expected;
    };
    // The answer depends on bit 0x20 alone: 0 where it is set, -1 where it is not. So 0x10 gives
    // -1, while 0x10 | 0x20 gives 0, and the other bits change nothing.
    const Case cases[] = {
        {0x20, 0},
        {0x1 | 0x4 | 0x20 | 0x400 | 0x2000, 0},
        {0x10 | 0x20, 0},
        {0x10, -1},
        {0x1 | 0x4 | 0x10 | 0x2000, -1},
        {0x40, -1},
        {0, -1},
    };
    for (const std::wstring& id : {memoryId, landerId}) {
        std::unique_ptr<Element> element = createAttached(id);
        ASSERT_TRUE(element);
        for (const Case& c : cases) {
            SCOPED_TRACE("flags " + std::to_string(c.flags));
            EXPECT_EQ(element->graphics()->onPointerDown(c.flags, hostabi::Point{10.0f, 10.0f}), c.expected);
        }
        // A press is only reported as a hit. The window opens from the menu choice, so none may
        // exist yet.
        EXPECT_TRUE(gameWindowsOfThisThread().empty());
    }
}

TEST_F(ModuleTest, ContextMenuOffersOneBreakItem)
{
    for (const std::wstring& id : {memoryId, landerId}) {
        std::unique_ptr<Element> element = createAttached(id);
        ASSERT_TRUE(element);
        MenuSink sink;
        EXPECT_EQ(element->populateMenu(sink, 3.0f, 4.0f), hostabi::rcOk);
        // Fatal, because the lines below index the first item.
        ASSERT_EQ(sink.items().size(), 1u);
        EXPECT_EQ(sink.items()[0].text, "Take a little break");
        // The tests that choose from the menu hand this same number back to the element, so the
        // two have to change together.
        EXPECT_EQ(sink.items()[0].id, 7421);
        EXPECT_EQ(sink.items()[0].flags, 0);
        EXPECT_EQ(sink.references(), 1);
    }
}

TEST_F(ModuleTest, ContextMenuNeedsTheItemSinkInterface)
{
    // Refuses every query and counts them. The element must stop after the one refused query,
    // since calling the sink's methods through this pointer would use vtable slots that do not
    // exist.
    struct NotASink final : hostabi::IUnknownV {
        int queries = 0;
        std::int32_t queryInterface(const hostabi::Iid&, void** out) override
        {
            ++queries;
            *out = nullptr;
            return hostabi::rcNoSupport;
        }
        std::int32_t addRef() override { return 1; }
        std::int32_t release() override { return 1; }
    } notASink;
    std::unique_ptr<Element> element = createAttached(memoryId);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->ui()->populateContextMenu(1.0f, 1.0f, &notASink), -1);
    EXPECT_EQ(notASink.queries, 1);
    // A null sink gets the same -1 and must not be dereferenced.
    EXPECT_EQ(element->ui()->populateContextMenu(1.0f, 1.0f, nullptr), -1);
}

TEST_F(ModuleTest, OnlyTheBreakItemOpensTheGameWindow)
{
    struct Case {
        const wchar_t* id;
        std::int32_t selection;
        std::int32_t expected;
        const wchar_t* title; // of the window that opens, or null
    };
    // The refused selections lie close to the valid one or are easily confused with it: one below,
    // zero, and the negated number. A null title marks the rows where no window may appear.
    const Case cases[] = {
        {L"BWK Nuvoma Memory", 7420, -1, nullptr},
        {L"BWK Nuvoma Memory", 0, -1, nullptr},
        {L"BWK Nuvoma2 Lander", -7421, -1, nullptr},
        {L"BWK Nuvoma Memory", 7421, 0, L"Nuvoma \u2014 Memory"},
        {L"BWK Nuvoma2 Lander", 7421, 0, L"Nuvoma2 \u2014 Lander"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)) + " selection " + std::to_string(c.selection));
        std::unique_ptr<Element> element = createAttached(c.id);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->chooseMenuItem(c.selection), c.expected);
        pumpPending();
        const std::vector<HWND> games = gameWindowsOfThisThread();
        if (c.title == nullptr) {
            EXPECT_TRUE(games.empty());
        } else {
            ASSERT_EQ(games.size(), 1u);
            EXPECT_EQ(windowTitle(games[0]), c.title);
        }
        // The element takes its window with it. Ending it here keeps one row's window from being
        // counted in the next.
        element.reset();
        EXPECT_TRUE(gameWindowsOfThisThread().empty());
    }
}

TEST_F(ModuleTest, ChoosingAgainKeepsOneGameWindowObject)
{
    std::unique_ptr<Element> element = createAttached(memoryId);
    ASSERT_TRUE(element);
    ASSERT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    std::vector<HWND> games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 1u);
    const HWND first = games[0];
    const std::wstring className = windowClassName(first);

    // Again while open: the same window is raised.
    ASSERT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0], first);

    // Closed, then chosen again: a new window of the same object (its class
    // name carries the object's address).
    PostMessageW(first, WM_CLOSE, 0, 0);
    // WM_CLOSE was only posted, so nothing happens to the window until the queue is pumped.
    pumpPending();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(gameWindowsOfThisThread().empty());
    ASSERT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 1u);
    // A new window has a new handle, so handles cannot tell whether the window object is the same
    // one. The class name can.
    EXPECT_EQ(windowClassName(games[0]), className);

    // Another element has its own object.
    std::unique_ptr<Element> other = createAttached(memoryId);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->chooseMenuItem(7421), 0);
    pumpPending();
    games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 2u);
    // Both objects are alive at once, so their addresses differ, and the class names with them.
    EXPECT_NE(windowClassName(games[0]), windowClassName(games[1]));
}

TEST_F(ModuleTest, DestroyingTheElementClosesItsWindow)
{
    std::unique_ptr<Element> element = createAttached(landerId);
    ASSERT_TRUE(element);
    ASSERT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    const std::vector<HWND> games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 1u);
    const std::wstring className = windowClassName(games[0]);
    // Taken while the window is open, so the checks below show that destroying the element lowers
    // the host's count, and that it falls to the single reference the host had without any
    // element.
    const std::int32_t hostWhileOpen = host.references();

    element.reset();
    // There is no pumping before this check: the window must be gone by the time the element's
    // destructor returns, because a host may unload the module right afterwards.
    EXPECT_FALSE(IsWindow(games[0]));
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // Windows does not unregister a DLL's window classes when the DLL is unloaded. A class left
    // behind would keep pointing to a window procedure that is no longer mapped.
    EXPECT_FALSE(GetClassInfoExW(module->handle(), className.c_str(), &info));
    EXPECT_LT(host.references(), hostWhileOpen);
    EXPECT_EQ(host.references(), 1);
}

TEST_F(ModuleTest, AGameWindowDestroyedWithItsOwnerOpensOnTheNextChoice)
{
    DialogWatch dialogs; // a message box would otherwise block the test
    const HWND owner = createActiveOwner();
    ASSERT_NE(owner, nullptr);
    std::unique_ptr<Element> element = createAttached(memoryId);
    ASSERT_TRUE(element);
    ASSERT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    std::vector<HWND> games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 1u);
    // The rest of the case depends on this ownership; without it, destroying the owner would leave
    // the game window open.
    ASSERT_EQ(GetWindow(games[0], GW_OWNER), owner);

    // Windows destroys owned windows together with their owner and sends them no WM_CLOSE. The
    // window object has to notice the loss by other means, or the next choice would try to raise a
    // window that no longer exists.
    DestroyWindow(owner);
    pumpPending();
    EXPECT_TRUE(gameWindowsOfThisThread().empty());

    ASSERT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    EXPECT_TRUE(dialogs.messages.empty());
    games = gameWindowsOfThisThread();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(windowTitle(games[0]), L"Nuvoma \u2014 Memory");
}

TEST_F(ModuleTest, AWindowThatCannotOpenShowsTheMessageAndReturnsZero)
{
    DialogWatch dialogs;
    dialogs.refuseGameWindows = true;
    std::unique_ptr<Element> element = createAttached(landerId);
    ASSERT_TRUE(element);
    // The choice still counts as handled, so the answer is 0 and the user learns of the failure
    // from the message box. The answer -1 belongs to unknown selections and to a window object
    // that cannot be made.
    EXPECT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    EXPECT_EQ(dialogs.messages, std::vector<std::wstring>{L"The game window could not be opened."});
    EXPECT_TRUE(gameWindowsOfThisThread().empty());

    // Nothing is left behind that keeps the next choice from opening.
    dialogs.refuseGameWindows = false;
    EXPECT_EQ(element->chooseMenuItem(7421), 0);
    pumpPending();
    // The count of 1 is the message from the first attempt; a second one would mean that the retry
    // failed as well.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(gameWindowsOfThisThread().size(), 1u);
}

TEST(GuiElement, AGameWindowObjectThatCannotBeMadeGivesMinusOne)
{
    // The element template built into this program, with pastimo_lib's game
    // window: the window object's allocation fails.
    auto* ui = static_cast<gmpi::IMpUserInterface2B*>(PastimoGui<0>::create());
    ASSERT_NE(ui, nullptr);
    // Starts at 0, the success value, so that the expected -1 can only come from the call.
    std::int32_t result = 0;
    {
        // The block ends before the result is checked, because the test framework needs memory of
        // its own to report a failure.
        FailingAllocations failing;
        result = ui->onContextMenu(7421);
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(gameWindowsOfThisThread().empty());

    DialogWatch dialogs;
    // The same element is asked again, which shows that the failed attempt left no half-made
    // window object behind.
    EXPECT_EQ(ui->onContextMenu(7421), 0);
    pumpPending();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(gameWindowsOfThisThread().size(), 1u);
    // The pointer from create() is held raw, so this release gives back the only reference taken
    // here and must close the window as well.
    ui->release();
    EXPECT_TRUE(gameWindowsOfThisThread().empty());
}

TEST_F(ModuleTest, PluginListResourceNamesBothElements)
{
    const HRSRC english = FindResourceExW(module->handle(), L"GMPXML", MAKEINTRESOURCEW(1),
                                          MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    EXPECT_NE(english, nullptr);

    const std::string xml = module->pluginListResource();
    ASSERT_FALSE(xml.empty());
    // The resource carries its own terminating zero as its last byte. The next check makes it the
    // only one: the first zero found has to be at size - 1, so none cuts the text short.
    EXPECT_EQ(xml.back(), '\0');
    EXPECT_EQ(xml.find('\0'), xml.size() - 1);
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test; a byte order mark before the declaration would fail it.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    struct Plugin {
        const char* element;
        const wchar_t* id;
    };
    const Plugin plugins[] = {
        {"<Plugin id=\"BWK Nuvoma Memory\" name=\"Nuvoma Memory\" category=\"Brasswick/Pastimo\">", L"BWK Nuvoma Memory"},
        {"<Plugin id=\"BWK Nuvoma2 Lander\" name=\"Nuvoma2 Lander\" category=\"Brasswick/Pastimo\">", L"BWK Nuvoma2 Lander"},
    };
    std::size_t previous = 0;
    for (const Plugin& plugin : plugins) {
        SCOPED_TRACE(plugin.element);
        const std::size_t at = xml.find(plugin.element);
        ASSERT_NE(at, std::string::npos);
        // Keeps the listing in the order of the table. Starting from 0 is enough, since the XML
        // declaration already takes up the beginning of the text.
        EXPECT_GT(at, previous);
        previous = at;
        // The search starts at this plugin's tag and the match must come before the next closing
        // tag. Otherwise the second plugin's GUI element could stand in for one missing from the
        // first.
        const std::size_t gui = xml.find("<GUI graphicsApi=\"GmpiGui\"/>", at);
        EXPECT_NE(gui, std::string::npos);
        EXPECT_LT(gui, xml.find("</Plugin>", at));
        // The listed identifier is a registered one.
        void* out = nullptr;
        // Ties the listing to the factory: an identifier changed in only one of the two places
        // fails here.
        ASSERT_EQ(module->factory()->createInstance2(plugin.id, hostabi::subtypeGui2, &out), hostabi::rcOk);
        static_cast<hostabi::IUnknownV*>(out)->release();
    }
}

TEST_F(ModuleTest, VersionAndManifestResources)
{
    const std::wstring path = pastimoModulePath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // VerQueryValueW returns pointers into this block instead of copies, so it has to live as long
    // as fixed and text are read.
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit numbers, the more significant one on top: 0x00010003 is 1.3 and
    // 0x00010000 is 1.0, which together read 1.3.1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010003u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
    wchar_t* text = nullptr;
    // The folder name joins language 0409, US English, and code page 04B0, Unicode. The string is
    // found only if the resource declares exactly this pair.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"Pastimo.sem");

    // Resource number 2 is the one Windows uses for the manifest of a DLL; an executable has its
    // manifest under 1.
    const HRSRC manifest = FindResourceW(module->handle(), MAKEINTRESOURCEW(2), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module->handle(), manifest)));
    // A resource has no terminating zero of its own, so the length comes from SizeofResource.
    const std::string content(bytes, SizeofResource(module->handle(), manifest));
    EXPECT_NE(content.find("level=\"asInvoker\""), std::string::npos);
}

//==============================================================================
namespace {

struct ChildRun {
    // The start value differs from the tool's exit codes 0 and 3, so a child that never started
    // cannot pass for one that ended.
    DWORD exitCode = STILL_ACTIVE;
    bool windowSeen = false;
    std::wstring title;
    std::string description; // how the child went, for failure messages
};

// Runs gmpi-host with the module and an element id; closes the first game
// window that the child shows and waits for the child to end.
ChildRun runHostTool(const std::wstring& elementId)
{
    ChildRun outcome;
    test::ChildOptions options;
    // EnumWindows lists the windows of the calling thread's desktop, so the child has to run on
    // that same desktop to be found.
    options.desktop = testDesktopName();
    test::ChildProcess child(gmpiHostPath(), {pastimoModulePath(), elementId}, options);
    if (!child.started()) {
        outcome.description = child.describe();
        return outcome;
    }

    // Carries the process id into the callback and the window back out. EnumWindows takes a plain
    // function pointer, so the lambda cannot capture and gets this through its LPARAM.
    struct Find {
        DWORD processId;
        HWND window;
    };
    // The child's window shows within a minute even on a busy machine.
    const ULONGLONG started = GetTickCount64();
    while (!outcome.windowSeen && GetTickCount64() - started < 60000) {
        // Serves as the pause between two searches and also notices a child that has ended, so an
        // unknown element does not cost the full minute.
        if (child.wait(50))
            break;
        Find find{child.id(), nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* f = reinterpret_cast<Find*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // The process may own other top-level windows, so the class must match too. Only
                // the prefix is fixed, as the rest of the name varies with the window object's
                // address.
                if (owner == f->processId && IsWindowVisible(window) &&
                    windowClassName(window).rfind(L"BWKPastimoArcade_", 0) == 0) {
                    f->window = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&find));
        if (find.window != nullptr) {
            outcome.windowSeen = true;
            // The title is read before the close is posted, since the window may vanish at any
            // moment after that. Posting also keeps this process from waiting on the child's
            // window procedure.
            outcome.title = windowTitle(find.window);
            PostMessageW(find.window, WM_CLOSE, 0, 0);
        }
    }
    // The child gets a minute of its own to end, apart from the one spent looking for the window.
    // One that hangs is killed, so that it cannot outlive the test run.
    if (!child.wait(60000))
        child.kill();
    outcome.exitCode = child.exitCode();
    outcome.description = child.describe();
    return outcome;
}

} // namespace

TEST(GmpiHostTool, OpensEachGameAndEndsWhenItsWindowCloses)
{
    struct Case {
        const wchar_t* id;
        const wchar_t* title;
    };
    // An exit code of 0 and the right title are both required: the child has to open the chosen
    // game and then end by itself after its window is closed.
    const Case cases[] = {
        {L"BWK Nuvoma Memory", L"Nuvoma \u2014 Memory"},
        {L"BWK Nuvoma2 Lander", L"Nuvoma2 \u2014 Lander"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)));
        const ChildRun outcome = runHostTool(c.id);
        EXPECT_TRUE(outcome.windowSeen) << outcome.description;
        EXPECT_EQ(outcome.title, c.title);
        EXPECT_EQ(outcome.exitCode, 0u) << outcome.description;
    }
}

TEST(GmpiHostTool, ReportsAnUnknownElement)
{
    // No window will come, so the search ends when the child does. Exit code 3 is what the tool
    // must answer for an identifier that the module does not know.
    const ChildRun outcome = runHostTool(L"BWK Nuvoma Chess");
    EXPECT_FALSE(outcome.windowSeen);
    EXPECT_EQ(outcome.exitCode, 3u) << outcome.description;
}
