// Instrument discovery and loading in process, under Wine: the installer's
// registry values are set in the prefix (both roots, both views), bundles are
// placed in the test program's own folder and under Program Files, and the
// fixture instruments are loaded through the toolkit's VST3 hosting.

#include "InstrumentLoader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The string is built from the pointer while the temporary JUCE path still exists; handing out
    // the pointer itself would leave it dangling.
    std::wstring widePath (const juce::File& f)
    {
        return f.getFullPathName().toWideCharPointer();
    }

    /** Leaves no installation behind: registry values, the program folder's
        bundle and the Program Files bundle. */
    class Discovery : public testing::Test
    {
    protected:
        // Cleaning before as well as after keeps a test from finding what an interrupted earlier
        // run left in the registry or the folders.
        void SetUp() override    { test::removeInstallations(); }
        void TearDown() override { test::removeInstallations(); }

        /** A folder that holds the standard fixture's module as Contents/x86_64-win/Nuvoma2.vst3. */
        static std::wstring installedCopy (const std::wstring& name)
        {
            // A failed copy is reported with EXPECT, since GoogleTest's ASSERT macros cannot be
            // used in a function that returns a value.
            auto folder = test::freshScratchDir (name);
            EXPECT_TRUE (test::copyTree (test::instrumentBundle (L"standard"), folder + L"\\Nuvoma2.vst3"));
            return folder + L"\\Nuvoma2.vst3";
        }
    };

    // Puts the data before the type, so that the usual REG_SZ can be left out and only the cases
    // about other types name one.
    test::RegistryValue value (HKEY root, REGSAM view, const std::wstring& data, DWORD type = REG_SZ)
    {
        return { root, view, type, data };
    }
}

// The search answers with the Program Files path even though nothing is there. The absence shows
// up only on loading, as a null instance and the message for the user.
TEST_F (Discovery, WithoutAnyInstallationTheProgramFilesBundleIsReturned)
{
    auto found = findInstrumentBundle();
    EXPECT_EQ (widePath (found), test::programFilesBundle());

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    EXPECT_EQ (loadInstrument (formats, found, error), nullptr);
    EXPECT_EQ (error, "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
}

TEST_F (Discovery, ProgramFilesBundleIsFoundAndLoads)
{
    // CreateDirectoryW makes one level at a time, so the outer folder comes first. The results are
    // not checked because the folders may exist already; the copy that follows is what must
    // succeed.
    CreateDirectoryW (test::parentOf (test::parentOf (test::programFilesBundle())).c_str(), nullptr);
    CreateDirectoryW (test::parentOf (test::programFilesBundle()).c_str(), nullptr);
    ASSERT_TRUE (test::copyTree (test::instrumentBundle (L"standard"), test::programFilesBundle()));

    auto found = findInstrumentBundle();
    EXPECT_EQ (widePath (found), test::programFilesBundle());

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    auto instance = loadInstrument (formats, found, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), "Nuvoma2");
}

// The Contents tree is copied straight into the test program's folder, which then has the layout
// of a bundle itself. The registry names a valid copy too, so the result shows which source is
// asked first.
TEST_F (Discovery, ProgramFolderHoldingTheModuleFileWinsOverTheRegistry)
{
    auto installed = installedCopy (L"discovery-registry-loses");
    test::setInstallLocation (value (HKEY_CURRENT_USER, KEY_WOW64_64KEY, installed));
    ASSERT_TRUE (test::copyTree (test::instrumentBundle (L"standard") + L"\\Contents", test::testProgramFolder() + L"\\Contents"));

    EXPECT_EQ (widePath (findInstrumentBundle()), test::testProgramFolder());
}

// A folder is created at the exact path where the module file should be. Existence alone must not
// be enough: the search has to go on to the registry, whose copy is complete.
TEST_F (Discovery, ProgramFolderWhoseModulePathIsAFolderIsPassedOver)
{
    auto installed = installedCopy (L"discovery-module-folder");
    test::setInstallLocation (value (HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, installed));
    CreateDirectoryW ((test::testProgramFolder() + L"\\Contents").c_str(), nullptr);
    CreateDirectoryW ((test::testProgramFolder() + L"\\Contents\\x86_64-win").c_str(), nullptr);
    CreateDirectoryW ((test::testProgramFolder() + L"\\Contents\\x86_64-win\\Nuvoma2.vst3").c_str(), nullptr);

    EXPECT_EQ (widePath (findInstrumentBundle()), installed);
}

namespace
{
    // A value whose data is neither of the two words is written to the registry unchanged, as the
    // empty string is.
    struct RegistryCase
    {
        const char* name;
        std::vector<test::RegistryValue> values;   // data: "good" = an installed copy, "empty" = a folder without the module
        int expected;                               // index of the value whose folder is found; -1 = the fallback
    };

    // In the two precedence cases the expected value is listed, and so written, second: index 1
    // can then come only from the search order, not from the order of writing. The type cases
    // point at a complete copy, so it is the type alone that rules the value out.
    const std::vector<RegistryCase> registryCases {
        { "CurrentUser64",              { value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"good") }, 0 },
        { "CurrentUser32",              { value (HKEY_CURRENT_USER,  KEY_WOW64_32KEY, L"good") }, 0 },
        { "LocalMachine64",             { value (HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"good") }, 0 },
        { "LocalMachine32",             { value (HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"good") }, 0 },
        { "CurrentUser32BeforeMachine64", { value (HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"good"),
                                            value (HKEY_CURRENT_USER,  KEY_WOW64_32KEY, L"good") }, 1 },
        { "View64BeforeView32",         { value (HKEY_CURRENT_USER,  KEY_WOW64_32KEY, L"good"),
                                          value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"good") }, 1 },
        { "FolderWithoutModuleGoesOnToNextView", { value (HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"empty"),
                                                   value (HKEY_CURRENT_USER, KEY_WOW64_32KEY, L"good") }, 1 },
        { "FolderWithoutModuleGoesOnToNextRoot", { value (HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"empty"),
                                                   value (HKEY_CURRENT_USER, KEY_WOW64_32KEY, L"empty"),
                                                   value (HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"good") }, 2 },
        { "ExpandStringIsSkipped",      { value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"good", REG_EXPAND_SZ) }, -1 },
        { "ExpandStringFallsThrough",   { value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"good", REG_EXPAND_SZ),
                                          value (HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"good") }, 1 },
        { "BinaryValueIsSkipped",       { value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"good", REG_BINARY) }, -1 },
        { "OnlyFoldersWithoutModule",   { value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"empty"),
                                          value (HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"empty") }, -1 },
        { "EmptyValue",                 { value (HKEY_CURRENT_USER,  KEY_WOW64_64KEY, L"") }, -1 },
    };

    // Takes the cleanup from Discovery and adds just the parameter interface; deriving from
    // TestWithParam as well would bring in a second testing::Test base.
    class RegistryDiscovery : public Discovery, public testing::WithParamInterface<RegistryCase> {};
}

TEST_P (RegistryDiscovery, FindsTheFirstRecordedFolderThatHoldsTheModule)
{
    const auto& c = GetParam();
    std::vector<std::wstring> folders;

    for (size_t i = 0; i < c.values.size(); ++i)
    {
        // The case table is const, so the words are replaced in a copy.
        auto v = c.values[i];
        // The index gives each value a folder of its own, such as registry-View64BeforeView32-1;
        // with a shared folder the test could not tell which value was found.
        auto name = test::widen (std::string ("registry-") + c.name + "-" + std::to_string (i));

        if (v.data == L"good")
            v.data = installedCopy (name);
        else if (v.data == L"empty")
            v.data = test::freshScratchDir (name);

        // Every value adds an entry, even one that is to be skipped, so that expected can serve as
        // an index. With two empty folders and then a good one, expected is 2 and the third folder
        // must be found.
        folders.push_back (v.data);
        test::setInstallLocation (v);
    }

    auto expected = c.expected < 0 ? test::programFilesBundle() : folders[(size_t) c.expected];
    EXPECT_EQ (widePath (findInstrumentBundle()), expected);
}

INSTANTIATE_TEST_SUITE_P (Installer, RegistryDiscovery, testing::ValuesIn (registryCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    /** Loads with the progress file set, as the self-test does. */
    struct LoadResult
    {
        bool loaded = false;
        juce::String error;
        // Holds nullopt if the load wrote no progress file, which the tests tell apart from an
        // empty one.
        std::optional<std::string> progress;
        juce::String name;
    };

    // Points the global progressFile at the given folder for the length of one load, then collects
    // everything the tests compare. The instance is declared after the format manager and so is
    // destroyed before it.
    LoadResult loadWithProgress (const std::wstring& path, const std::wstring& folder)
    {
        auto progressPath = folder + L"\\report.progress.json";
        progressFile = juce::File (juce::String (progressPath.c_str()));

        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        LoadResult result;
        auto instance = loadInstrument (formats, juce::File (juce::String (path.c_str())), result.error);
        // The global outlives this call, so it is reset to keep later loads from writing into this
        // test's folder.
        progressFile = juce::File();

        result.loaded = instance != nullptr;
        result.name = instance != nullptr ? instance->getName() : juce::String();
        result.progress = test::readFile (progressPath);
        return result;
    }

    struct LoadCase
    {
        const char* name;
        std::wstring path;          // "<variant>" bundle, "<variant>/module" module file, or a literal path
        bool loaded;
        std::optional<std::string> progress;   // nullopt: no progress file written
        bool notFoundError;
    };

    // The bracketed words are tested first because any text left at the end is taken for the name
    // of a fixture variant. The empty path is returned as it is, for the same reason.
    std::wstring resolve (const std::wstring& path, const std::wstring& folder)
    {
        if (path == L"<missing>")              return folder + L"\\absent";
        if (path == L"<empty folder>")         return folder;
        if (path == L"<bundle-in-contents>")   return test::instrumentBundle (L"standard") + L"\\Contents";
        // The suffix "/module" has 7 characters: "standard/module" has 15, so the first 8,
        // "standard", name the variant. Requiring more than 7 leaves at least one character for
        // the name.
        if (path.size() > 7 && path.compare (path.size() - 7, 7, L"/module") == 0)
            return test::instrumentModule (path.substr (0, path.size() - 7));
        if (path.empty())                      return path;
        return test::instrumentBundle (path);
    }

    // Must stay above loadCases, which copies it: objects at namespace scope in one file are
    // initialised in the order of their definitions.
    const std::string ready = "PLUGIN_INSTANCE_READY\r\n";

    // Paths that lead to no module fail without any progress file, whereas a module with the wrong
    // class name leaves the scan marker behind. All of these give the same error text, so the
    // marker is what tells the two kinds apart. The bundle's Contents folder is not accepted in
    // place of the bundle.
    const std::vector<LoadCase> loadCases {
        { "BundleFolder",        L"standard",        true,  ready, false },
        { "ModuleFile",          L"standard/module", true,  ready, false },
        { "SecondOfTwoClasses",  L"twoclasses",      true,  ready, false },
        { "MissingPath",         L"<missing>",       false, std::nullopt, true },
        { "EmptyPath",           L"",                false, std::nullopt, true },
        { "FolderWithoutModule", L"<empty folder>",  false, std::nullopt, true },
        { "ContentsFolder",      L"<bundle-in-contents>", false, std::nullopt, true },
        { "ClassNameCase",       L"casename",        false, "CLASS_SCAN_COMPLETE 1\r\n", true },
        { "ClassNamePrefix",     L"prefixname",      false, "CLASS_SCAN_COMPLETE 1\r\n", true },
    };

    class Loading : public testing::TestWithParam<LoadCase> {};
}

TEST_P (Loading, GivesInstanceErrorAndLastMarker)
{
    const auto& c = GetParam();
    auto folder = test::freshScratchDir (test::widen (std::string ("load-") + c.name));
    auto result = loadWithProgress (resolve (c.path, folder), folder);

    EXPECT_EQ (result.loaded, c.loaded) << result.error;
    // Compares the whole file, so a successful load must leave the ready line alone, with no
    // earlier marker before it.
    EXPECT_EQ (result.progress, c.progress);

    if (c.loaded)
    {
        // For the module with two classes this also shows that the matching class was the one
        // created.
        EXPECT_EQ (result.name, "Nuvoma2");
    }

    if (c.notFoundError)
    {
        EXPECT_EQ (result.error, "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
    }
}

INSTANTIATE_TEST_SUITE_P (Instrument, Loading, testing::ValuesIn (loadCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Here the class is found but cannot be created, so the error must not be the one that asks for a
// reinstallation. The marker has to carry the same message as the error, which is why the expected
// text is built from it.
TEST (LoadingFailure, FailedCreationLeavesTheToolkitsMessageInErrorAndMarker)
{
    auto folder = test::freshScratchDir (L"load-failcreate");
    auto result = loadWithProgress (test::instrumentBundle (L"failcreate"), folder);

    EXPECT_FALSE (result.loaded);
    EXPECT_TRUE (result.error.isNotEmpty());
    EXPECT_NE (result.error, "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
    EXPECT_EQ (result.progress, "PLUGIN_INSTANCE_FAILED " + result.error.toStdString() + "\r\n");
}

TEST (LoadingFailure, UnwritableProgressFileDoesNotStopLoading)
{
    auto folder = test::freshScratchDir (L"load-unwritable-progress");
    // The subfolder "absent" is not created, so the progress path has no parent folder to be
    // written in. The last check shows that loading does not create it either.
    auto result = loadWithProgress (test::instrumentBundle (L"standard"), folder + L"\\absent");
    EXPECT_TRUE (result.loaded) << result.error;
    EXPECT_FALSE (result.progress.has_value());
}
