/*
 * Keeps the tempo, the audio device setup and the instrument state in three files of one per-user
 * folder, each read back by its own function and written together by saveSettings. Every path
 * starts from the Windows roaming folder, and an empty juce::File stands for a folder that could
 * not be found: the readers then load nothing and saveSettings returns at once. A tempo out of
 * range or a state file of unusable size leaves the clock or the instrument as it was.
 */
#include "SettingsFiles.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
    const char* const settingsPath   = "Brasswick/Nuvoma2/Standalone";
    const char* const tempoFile      = "tempo.txt";
    const char* const deviceFile     = "audio-device.xml";
    const char* const stateFile      = "instrument-state.bin";

    juce::File roamingAppDataFolder()
    {
        wchar_t path[MAX_PATH + 1] = {};

        // FALSE asks Windows not to create the folder, so a mere lookup leaves nothing behind on
        // the disk.
        if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
            return {};

        return juce::File (juce::String (path));
    }
}

juce::File getSettingsFolder()
{
    // Without the roaming folder there is no settings folder: nothing is read
    // and nothing is saved. A child of the empty path would land at the root
    // of the current drive, a folder shared by every user of the machine and
    // depending on where the program was started.
    auto roaming = roamingAppDataFolder();
    return roaming == juce::File() ? juce::File() : roaming.getChildFile (settingsPath);
}

namespace
{
    juce::File settingsFile (const char* name)
    {
        auto folder = getSettingsFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile (name);
    }
}

//==============================================================================
void restoreInstrumentState (juce::AudioProcessor& instrument)
{
    auto file = settingsFile (stateFile);
    // A missing file has size 0 and so leaves the same way as an empty one. The upper limit also
    // keeps the later cast to int in range.
    auto size = file.getSize();

    if (size <= 0 || size > maximumStateSize)
        return;

    juce::MemoryBlock state;

    if (file.loadFileAsData (state))
        instrument.setStateInformation (state.getData(), (int) state.getSize());
}

std::unique_ptr<juce::XmlElement> readDeviceSetup()
{
    return juce::XmlDocument::parse (settingsFile (deviceFile));
}

void restoreTempo (HostClock& clock)
{
    // A missing file gives an empty string and so 0.0, which fails the range test below.
    auto tempo = settingsFile (tempoFile).loadFileAsString().getDoubleValue();

    if (tempo >= HostClock::minimumBpm && tempo <= HostClock::maximumBpm)
        clock.setBpm (tempo);
}

//==============================================================================
void saveSettings (const HostClock& clock,
                   juce::AudioDeviceManager& deviceManager,
                   juce::AudioProcessor* instrument)
{
    auto folder = getSettingsFolder();

    if (folder == juce::File() || ! folder.createDirectory())
        return;

    // One decimal place is kept: a tempo of 120.26 is stored as 120.3.
    folder.getChildFile (tempoFile).replaceWithText (juce::String (clock.bpm.load(), 1), false, false, "\r\n");

    // Without a setup to save, an earlier device file stays in place.
    if (auto setup = deviceManager.createStateXml())
        setup->writeTo (folder.getChildFile (deviceFile));

    if (instrument == nullptr)
        return;

    juce::MemoryBlock state;
    instrument->getStateInformation (state);
    auto file = folder.getChildFile (stateFile);

    if (state.getSize() > (size_t) maximumStateSize)
        return;

    if (state.isEmpty())
        file.deleteFile();
    else
        file.replaceWithData (state.getData(), state.getSize());
}
