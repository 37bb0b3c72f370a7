/*
 * Locates the instrument's module on disk and turns it into a plugin instance. The search tries
 * folders in a fixed order and yields a bundle folder; loading accepts that folder or a module
 * file, scans it for plugin classes, picks one by name and creates it. Loading writes a marker
 * before each slow stage, so if a plugin hangs or crashes, the progress file still names the stage
 * it was in.
 */
#include "InstrumentLoader.h"

#include <windows.h>
#include <shlobj.h>

juce::File progressFile;

const char* const instrumentNotFoundText = "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.";

namespace
{
    const char* const moduleInBundle = "Contents/x86_64-win/Nuvoma2.vst3";
    const char* const commonBundle   = "Common Files/VST3/Nuvoma2.vst3";
    const wchar_t* const installerKey
        = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{7D1E4A90-2C6B-4F83-9E15-A0B3C4D5E6F7}_is1";
    const wchar_t* const installLocationValue = L"InstallLocation";

    //==============================================================================
    // Windows seams: file attributes, the installer's registry value, Program Files.

    DWORD attributesOf (const juce::File& f)
    {
        return GetFileAttributesW (f.getFullPathName().toWideCharPointer());
    }

    bool isExistingFile (const juce::File& f)
    {
        if (f.getFullPathName().isEmpty())
            return false;

        auto attributes = attributesOf (f);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    bool isExistingDirectory (const juce::File& f)
    {
        if (f.getFullPathName().isEmpty())
            return false;

        auto attributes = attributesOf (f);
        // The invalid value has all bits set, the directory bit included, so without the first
        // test a missing path would count as a directory.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    /** The installer's "InstallLocation" as a REG_SZ text, or empty. */
    juce::String readInstallLocation (HKEY root, REGSAM view)
    {
        // The view flag selects the 64-bit or the 32-bit registry, which can hold different
        // entries under the same key path.
        HKEY key = nullptr;

        if (RegOpenKeyExW (root, installerKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
            return {};

        // The size is in bytes: 65536 bytes are 32768 two-byte characters. A longer value makes
        // the query fail and is treated as absent.
        constexpr DWORD bufferBytes = 65536;
        std::vector<wchar_t> buffer (bufferBytes / sizeof (wchar_t), 0);
        DWORD type = 0;
        DWORD size = bufferBytes;
        auto result = RegQueryValueExW (key, installLocationValue, nullptr, &type,
                                        reinterpret_cast<BYTE*> (buffer.data()), &size);
        // Closed before the result is tested, so the failure path releases the key too.
        RegCloseKey (key);

        if (result != ERROR_SUCCESS || type != REG_SZ)
            return {};

        // The value need not be NUL-terminated; never read beyond the buffer.
        return juce::String (buffer.data(), wcsnlen (buffer.data(), buffer.size()));
    }

    juce::File programFilesFolder()
    {
        wchar_t path[MAX_PATH + 1] = {};

        if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_PROGRAM_FILES, FALSE))
            return {};

        return juce::File (juce::String (path));
    }

    //==============================================================================
    bool holdsModule (const juce::File& folder)
    {
        // Tests for the module inside the bundle, so a folder left behind without it does not
        // count.
        return isExistingFile (folder.getChildFile (moduleInBundle));
    }
}

//==============================================================================
void writeProgressMarker (const juce::String& marker)
{
    if (progressFile != juce::File())
        progressFile.replaceWithText (marker + "\n", false, false, "\r\n");
}

juce::File findInstrumentBundle()
{
    // The program's own folder is treated as a bundle, with the module under its Contents folder.
    auto programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    if (holdsModule (programFolder))
        return programFolder;

    // The current user's entries come before the machine's, and for each the 64-bit view before
    // the 32-bit one. An entry whose folder no longer holds the module is passed over and the
    // search goes on.
    for (auto root : { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE })
    {
        for (auto view : { (REGSAM) KEY_WOW64_64KEY, (REGSAM) KEY_WOW64_32KEY })
        {
            auto location = readInstallLocation (root, view);

            if (location.isEmpty())
                continue;

            juce::File candidate (location);

            if (holdsModule (candidate))
                return candidate;
        }
    }

    return programFilesFolder().getChildFile (commonBundle);
}

std::unique_ptr<juce::AudioPluginInstance> loadInstrument (juce::AudioPluginFormatManager& formatManager,
                                                           const juce::File& path,
                                                           juce::String& errorText)
{
    // Anything that is not an existing directory is taken as the module file itself, so a missing
    // path fails the next test.
    auto moduleFile = isExistingDirectory (path) ? path.getChildFile (moduleInBundle) : path;

    if (! isExistingFile (moduleFile))
    {
        errorText = instrumentNotFoundText;
        return {};
    }

    writeProgressMarker ("FINDING_PLUGIN_CLASS");

    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* format : formatManager.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (found, moduleFile.getFullPathName());

    writeProgressMarker ("CLASS_SCAN_COMPLETE " + juce::String (found.size()));

    // Points into found, which owns the descriptions and so must stay alive until the instance has
    // been created.
    const juce::PluginDescription* chosen = nullptr;

    for (auto* description : found)
    {
        // A module can hold several classes; the first whose name matches exactly is used.
        if (description->name == "Nuvoma2")
        {
            chosen = description;
            break;
        }
    }

    if (chosen == nullptr)
    {
        errorText = instrumentNotFoundText;
        return {};
    }

    // The 48000 Hz and 256 samples passed below are the instance's initial sample rate and block
    // size.
    writeProgressMarker ("CREATING_PLUGIN_INSTANCE");

    // createPluginInstance finds the format for the description and creates
    // the instance synchronously; an unknown format leaves its own message.
    auto instance = formatManager.createPluginInstance (*chosen, 48000.0, 256, errorText);

    // On failure the marker carries the same message that the caller gets in errorText.
    writeProgressMarker (instance != nullptr ? juce::String ("PLUGIN_INSTANCE_READY")
                                             : "PLUGIN_INSTANCE_FAILED " + errorText);
    return instance;
}
