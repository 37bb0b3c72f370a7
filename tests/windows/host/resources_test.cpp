// The resources of the built Nuvoma2.exe, read from the file as a data
// module: two identical icon groups "IDI_ICON1" and "IDI_ICON2" of 16, 32,
// 48 and 256 pixel images in 32-bit colour; the version block (U.S. English,
// code page 1252); and a manifest asking for the invoker's execution level
// and Common Controls 6.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>

namespace
{
    // Lets unique_ptr release a module handle. unique_ptr skips the deleter for a null handle, so
    // a failed load needs no special case.
    struct ModuleCloser
    {
        void operator() (HMODULE m) const   { FreeLibrary (m); }
    };

    using DataModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

    // Maps the file for reading resources without running its entry point or loading its imports.
    // A failed load gives a null module, which the tests assert against before using it.
    DataModule loadProgramAsData()
    {
        return DataModule (LoadLibraryExW (test::nuvomaExe().c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    }

    // Copies the resource into a string, so the result stays valid after the module is freed. The
    // explicit size keeps embedded zero bytes. A resource that is not found gives an empty string.
    std::string resourceBytes (HMODULE module, const wchar_t* name, const wchar_t* type)
    {
        auto found = FindResourceW (module, name, type);

        if (found == nullptr)
            return {};

        auto* data = static_cast<const char*> (LockResource (LoadResource (module, found)));
        return data != nullptr ? std::string (data, SizeofResource (module, found)) : std::string();
    }

    // Reads a little-endian number of up to 4 bytes, starting with the last and most significant
    // byte: the bytes 20 00 (hex) give 0x0020 = 32. There is no bounds check, so callers test the
    // length first.
    unsigned readLE (const std::string& bytes, size_t offset, int size)
    {
        unsigned value = 0;

        // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over
        // the higher bits.
        for (int i = size; --i >= 0;)
            value = (value << 8) | (unsigned char) bytes[offset + (size_t) i];

        return value;
    }

    /** One image of an icon group, with the bytes of the icon resource it names. */
    struct GroupImage
    {
        int size;           // pixels; the group stores 256 as 0
        // Taken from the group's entry, not from the image data, which the test checks separately.
        int bitCount;
        std::string image;
    };

    std::vector<GroupImage> iconGroup (HMODULE module, const wchar_t* name)
    {
        // GRPICONDIR (6 bytes), then 14 bytes per image: width, height, colour
        // count, reserved, planes, bit count, size in bytes, icon id.
        auto group = resourceBytes (module, name, RT_GROUP_ICON);
        std::vector<GroupImage> images;

        // The length is tested first so that the type field can be read. Type 1 marks icons;
        // anything else gives an empty list, which fails the caller's size assertion.
        if (group.size() < 6 || readLE (group, 2, 2) != 1)
            return images;

        const auto count = readLE (group, 4, 2);

        // Stops at the stored count or at the last entry that fits completely. Four images need 6
        // + 4 * 14 = 62 bytes, and a shorter group yields fewer images instead of a read past the
        // end.
        for (unsigned i = 0; i < count && 6 + (i + 1) * 14 <= group.size(); ++i)
        {
            const size_t at = 6 + i * 14;
            auto width = (int) (unsigned char) group[at];
            auto id = readLE (group, at + 12, 2);
            // The entry names its image by number. If that icon resource is absent, the image is
            // empty and the test's minimum length catches it.
            images.push_back ({ width == 0 ? 256 : width, (int) readLE (group, at + 6, 2),
                                resourceBytes (module, MAKEINTRESOURCEW (id), RT_ICON) });
        }

        return images;
    }

    // The path holds language and code page in hex: 0409 is U.S. English and 04E4 is 1252. The
    // text found points into the block, so it is copied on return. A missing entry gives
    // "<missing>", which shows up clearly in a failed comparison.
    std::wstring versionString (const std::vector<BYTE>& block, const wchar_t* name)
    {
        wchar_t* text = nullptr;
        UINT length = 0;
        auto path = std::wstring (L"\\StringFileInfo\\040904E4\\") + name;

        if (! VerQueryValueW (block.data(), path.c_str(), reinterpret_cast<void**> (&text), &length) || text == nullptr)
            return L"<missing>";

        return text;
    }
}

TEST (ProgramResources, TwoIdenticalIconGroupsOf16To256PixelsIn32BitColour)
{
    auto module = loadProgramAsData();
    ASSERT_NE (module, nullptr);

    auto first = iconGroup (module.get(), L"IDI_ICON1");
    auto second = iconGroup (module.get(), L"IDI_ICON2");
    ASSERT_EQ (first.size(), 4u);
    ASSERT_EQ (second.size(), 4u);

    const int sizes[] { 16, 32, 48, 256 };

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (sizes[i]);
        auto& image = first[i];
        EXPECT_EQ (image.size, sizes[i]);
        EXPECT_EQ (image.bitCount, 32);
        // 40 bytes cover the highest offset read in either branch, index 25 of the PNG and bytes
        // 14 and 15 of the DIB header.
        ASSERT_GE (image.image.size(), 40u);

        if (image.size == 256)
        {
            // A PNG image, 256 x 256, 8 bits per channel with alpha.
            EXPECT_EQ (image.image.compare (0, 8, "\x89PNG\r\n\x1a\n"), 0);
            // The chunk name follows the 8-byte signature and the 4-byte chunk length, hence
            // offset 12.
            EXPECT_EQ (image.image.compare (12, 4, "IHDR"), 0);
            // PNG numbers are big-endian, so 00 00 01 00 is 256, once for width and once for
            // height. The length 8 is needed because the literal starts with a zero byte.
            EXPECT_EQ (image.image.substr (16, 8), std::string ("\0\0\1\0\0\0\1\0", 8));
            EXPECT_EQ ((unsigned char) image.image[24], 8);
            EXPECT_EQ ((unsigned char) image.image[25], 6);
        }
        else
        {
            // A DIB: width, twice the height (colour and mask), 32 bits per pixel.
            EXPECT_EQ (readLE (image.image, 0, 4), 40u);
            EXPECT_EQ ((int) readLE (image.image, 4, 4), sizes[i]);
            // For the 16 pixel icon the header must say 32: 16 rows of colour plus 16 rows of
            // mask.
            EXPECT_EQ ((int) readLE (image.image, 8, 4), sizes[i] * 2);
            EXPECT_EQ (readLE (image.image, 14, 2), 32u);
        }

        EXPECT_EQ (second[i].size, image.size);
        EXPECT_EQ (second[i].bitCount, image.bitCount);
        // Compares the image bytes, not the icon ids, so the groups may refer to separate copies.
        EXPECT_TRUE (second[i].image == image.image);
    }
}

TEST (ProgramResources, VersionBlockNamesBrasswicksNuvoma2Version2470)
{
    auto path = test::nuvomaExe();
    DWORD handle = 0;
    auto size = GetFileVersionInfoSizeW (path.c_str(), &handle);
    ASSERT_GT (size, 0u);
    std::vector<BYTE> block (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.c_str(), 0, size, block.data()));

    // Receives a pointer into block, as translation does below, so block has to stay alive and
    // unchanged while they are used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (block.data(), L"\\", reinterpret_cast<void**> (&fixed), &length));
    // The high word is the major and the low word the minor number: 0x0002 is 2 and 0x002f is 47.
    // With the lower half 0 this makes 2.47.0.0.
    EXPECT_EQ (fixed->dwFileVersionMS, 0x0002002fu);
    EXPECT_EQ (fixed->dwFileVersionLS, 0u);
    EXPECT_EQ (fixed->dwProductVersionMS, 0x0002002fu);
    EXPECT_EQ (fixed->dwProductVersionLS, 0u);
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_APP);

    // One translation: U.S. English, code page 1252.
    WORD* translation = nullptr;
    ASSERT_TRUE (VerQueryValueW (block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translation), &length));
    // The length is in bytes: one pair of two WORDs. A second translation would make it 8.
    ASSERT_EQ (length, 4u);
    EXPECT_EQ (translation[0], 0x0409);
    EXPECT_EQ (translation[1], 1252);

    EXPECT_EQ (versionString (block, L"CompanyName"), L"Brasswick");
    EXPECT_EQ (versionString (block, L"FileDescription"), L"Nuvoma2");
    EXPECT_EQ (versionString (block, L"ProductName"), L"Nuvoma2");
    EXPECT_EQ (versionString (block, L"FileVersion"), L"2.47.0");
    EXPECT_EQ (versionString (block, L"ProductVersion"), L"2.47.0");
}

TEST (ProgramResources, ManifestAsksForTheInvokersLevelAndCommonControls6)
{
    auto module = loadProgramAsData();
    ASSERT_NE (module, nullptr);

    // Id 1 is where Windows looks for the manifest of an executable.
    auto text = resourceBytes (module.get(), MAKEINTRESOURCEW (1), RT_MANIFEST);
    ASSERT_FALSE (text.empty());
    // The length is passed because resource data need not end in a zero. Malformed XML gives a
    // null pointer, and the assertion then prints the text.
    auto manifest = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (manifest, nullptr) << text;
    EXPECT_TRUE (manifest->hasTagName ("assembly"));

    // Each step passes a null on to the next, so a missing element at any level ends in the one
    // assertion below, which prints the whole manifest.
    auto* trust = manifest->getChildByName ("trustInfo");
    auto* security = trust != nullptr ? trust->getChildByName ("security") : nullptr;
    auto* privileges = security != nullptr ? security->getChildByName ("requestedPrivileges") : nullptr;
    auto* level = privileges != nullptr ? privileges->getChildByName ("requestedExecutionLevel") : nullptr;
    ASSERT_NE (level, nullptr) << text;
    EXPECT_EQ (level->getStringAttribute ("level"), "asInvoker");
    EXPECT_EQ (level->getStringAttribute ("uiAccess"), "false");

    // getChildByName returns the first match at each level, so the Common Controls entry has to be
    // in the first dependency. Tag names are compared as written, including any namespace prefix.
    auto* dependency = manifest->getChildByName ("dependency");
    auto* dependent = dependency != nullptr ? dependency->getChildByName ("dependentAssembly") : nullptr;
    auto* identity = dependent != nullptr ? dependent->getChildByName ("assemblyIdentity") : nullptr;
    ASSERT_NE (identity, nullptr) << text;
    EXPECT_EQ (identity->getStringAttribute ("type"), "win32");
    EXPECT_EQ (identity->getStringAttribute ("name"), "Microsoft.Windows.Common-Controls");
    EXPECT_EQ (identity->getStringAttribute ("version"), "6.0.0.0");
    EXPECT_EQ (identity->getStringAttribute ("publicKeyToken"), "6595b64144ccf1df");
}
