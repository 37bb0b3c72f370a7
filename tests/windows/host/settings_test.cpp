// The settings files, in the prefix's roaming application-data folder
// ("Brasswick/Nuvoma2/Standalone" below it): first the reading and writing
// rules in process, with a small processor that records the state it is fed;
// then the real Nuvoma2.exe, with the standard fixture beside a copy of it
// (or no instrument), run until its window shows and then closed, after
// which the files it left are checked.

#include "InstrumentLoader.h"
#include "SettingsFiles.h"
#include "StubProcessor.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace
{
    /** Gives a chosen state and records the state it is fed. */
    class StateRecorder final : public test::StubProcessor
    {
    public:
        StateRecorder() : StubProcessor (BusesProperties()) {}

        void getStateInformation (juce::MemoryBlock& destination) override  { destination = stateToGive; }

        void setStateInformation (const void* data, int size) override
        {
            restored.emplace (static_cast<const char*> (data), (size_t) size);
        }

        juce::MemoryBlock stateToGive;
        std::optional<std::string> restored;
    };

    const std::wstring tempoTxt = L"tempo.txt";
    const std::wstring deviceXml = L"audio-device.xml";
    const std::wstring stateBin = L"instrument-state.bin";
    constexpr size_t sixteenMiB = 16777216;

    class InstalledSettings : public testing::Test
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }

        static void put (const std::wstring& name, const std::string& bytes)
        {
            SHCreateDirectoryExW (nullptr, test::settingsFolder().c_str(), nullptr);
            ASSERT_TRUE (test::writeFile (test::settingsFile (name), bytes));
        }

        static std::optional<std::string> get (const std::wstring& name)
        {
            return test::readFile (test::settingsFile (name));
        }
    };

    juce::MemoryBlock blockOf (const std::string& bytes)
    {
        return { bytes.data(), bytes.size() };
    }
}

//==============================================================================
TEST_F (InstalledSettings, FolderIsBelowRoamingAppDataAndNotCreated)
{
    wchar_t appData[MAX_PATH + 1] = {};
    ASSERT_TRUE (SHGetSpecialFolderPathW (nullptr, appData, CSIDL_APPDATA, FALSE));

    EXPECT_EQ (test::settingsFolder(), std::wstring (appData) + L"\\Brasswick\\Nuvoma2\\Standalone");
    EXPECT_NE (test::settingsFolder().find (L"\\AppData\\Roaming\\"), std::wstring::npos);
    EXPECT_FALSE (test::directoryExists (test::settingsFolder()));
}

namespace
{
    struct TempoCase
    {
        const char* name;
        std::optional<std::string> file;    // none: no file
        double bpm;
    };

    const std::vector<TempoCase> tempoCases {
        { "Missing",             std::nullopt, 120.0 },
        { "Empty",               "",           120.0 },
        { "Saved",               "96.5",       96.5 },
        { "Lowest",              "30",         30.0 },
        { "Highest",             "300",        300.0 },
        { "BelowIsIgnored",      "29.9",       120.0 },
        { "AboveIsIgnored",      "301",        120.0 },
        { "ZeroIsIgnored",       "0.0",        120.0 },
        { "Negative",            "-60",        120.0 },
        { "NotANumber",          "fast",       120.0 },
        { "LeadingNumberOnly",   "140.0 bpm\r\n", 140.0 },
        { "WithLineEnd",         "75.0\r\n",   75.0 },
    };

    class InstalledSettingsTempo : public InstalledSettings, public testing::WithParamInterface<TempoCase> {};
}

TEST_P (InstalledSettingsTempo, IsUsedOnlyBetween30And300)
{
    const auto& c = GetParam();

    if (c.file)
        put (tempoTxt, *c.file);

    HostClock clock;
    restoreTempo (clock);
    EXPECT_EQ (clock.bpm.load(), c.bpm);
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsTempo, testing::ValuesIn (tempoCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    struct StateReadCase
    {
        const char* name;
        std::optional<size_t> fileSize;     // none: no file
        bool read;
    };

    const std::vector<StateReadCase> stateReadCases {
        { "Missing",          std::nullopt,   false },
        { "Empty",            0,              false },
        { "OneByte",          1,              true },
        { "Exactly16MiB",     sixteenMiB,     true },
        { "OneByteMore",      sixteenMiB + 1, false },
    };

    class InstalledSettingsState : public InstalledSettings, public testing::WithParamInterface<StateReadCase> {};
}

TEST_P (InstalledSettingsState, IsFedToTheInstrumentWhenOneByteTo16MiB)
{
    const auto& c = GetParam();
    std::string bytes;

    if (c.fileSize)
    {
        bytes.resize (*c.fileSize);

        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (char) (i * 7 + 3);

        put (stateBin, bytes);
    }

    StateRecorder instrument;
    restoreInstrumentState (instrument);

    ASSERT_EQ (instrument.restored.has_value(), c.read);

    if (c.read)
    {
        EXPECT_TRUE (*instrument.restored == bytes);
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsState, testing::ValuesIn (stateReadCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledSettings, DeviceSetupIsAnyWellFormedDocument)
{
    EXPECT_EQ (readDeviceSetup(), nullptr);

    // Cut short before its end tag, and no XML at all.
    put (deviceXml, "<DEVICESETUP deviceType=\"Windows Audio\">\r\n");
    EXPECT_EQ (readDeviceSetup(), nullptr);
    put (deviceXml, "Windows Audio");
    EXPECT_EQ (readDeviceSetup(), nullptr);

    put (deviceXml, "<?xml version=\"1.0\"?>\n<SOMETHINGELSE a=\"1\"/>\n");
    auto other = readDeviceSetup();
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getTagName(), "SOMETHINGELSE");

    put (deviceXml, "<DEVICESETUP deviceType=\"Windows Audio\"/>");
    auto setup = readDeviceSetup();
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
}

TEST_F (InstalledSettings, SavingWritesTempoDeviceSetupAndState)
{
    HostClock clock;
    clock.setBpm (87.5);

    auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"Windows Audio\"/>");
    juce::AudioDeviceManager devices;
    devices.initialise (0, 2, setup.get(), true);

    StateRecorder instrument;
    instrument.stateToGive = blockOf (std::string ("state\0with\r\nbytes", 17));

    saveSettings (clock, devices, &instrument);

    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("87.5"));
    EXPECT_EQ (get (stateBin), std::optional<std::string> (std::string ("state\0with\r\nbytes", 17)));

    auto xml = get (deviceXml);
    ASSERT_TRUE (xml.has_value());
    EXPECT_EQ (xml->rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEVICESETUP", 0), 0u) << *xml;
    EXPECT_EQ (xml->find ("\n"), xml->find ("\r\n") + 1);
    devices.closeAudioDevice();
}

TEST_F (InstalledSettings, SavingWithoutDeviceSetupOrInstrumentLeavesThoseFiles)
{
    put (deviceXml, "old setup");
    put (stateBin, "old state");

    HostClock clock;
    juce::AudioDeviceManager neverInitialised;
    saveSettings (clock, neverInitialised, nullptr);

    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));
    EXPECT_EQ (get (deviceXml), std::optional<std::string> ("old setup"));
    EXPECT_EQ (get (stateBin), std::optional<std::string> ("old state"));
}

TEST_F (InstalledSettings, AnEmptyStateDeletesTheFileAndAnOversizedOneKeepsIt)
{
    HostClock clock;
    juce::AudioDeviceManager devices;
    StateRecorder instrument;

    put (stateBin, "old state");
    instrument.stateToGive.setSize (sixteenMiB + 1, true);
    saveSettings (clock, devices, &instrument);
    EXPECT_EQ (get (stateBin), std::optional<std::string> ("old state"));

    instrument.stateToGive.setSize (sixteenMiB, true);
    saveSettings (clock, devices, &instrument);
    EXPECT_EQ (test::fileSize (test::settingsFile (stateBin)), (long long) sixteenMiB);

    instrument.stateToGive.reset();
    saveSettings (clock, devices, &instrument);
    EXPECT_FALSE (test::fileExists (test::settingsFile (stateBin)));
}

TEST_F (InstalledSettings, NothingIsWrittenWhenTheFolderCannotBeCreated)
{
    // A file where the "Brasswick" folder would be.
    auto brasswick = test::parentOf (test::parentOf (test::settingsFolder()));
    test::removeTree (brasswick);
    ASSERT_TRUE (test::writeFile (brasswick, "in the way"));

    HostClock clock;
    juce::AudioDeviceManager devices;
    StateRecorder instrument;
    instrument.stateToGive = blockOf ("state");
    saveSettings (clock, devices, &instrument);

    EXPECT_FALSE (test::fileExists (test::settingsFile (tempoTxt)));
    EXPECT_EQ (test::readFile (brasswick), std::optional<std::string> ("in the way"));
    DeleteFileW (brasswick.c_str());
}

//==============================================================================
// The real program.

namespace
{
    /** Runs a program copy until its window shows, then closes it. */
    void runAndClose (const test::ProgramCopy& copy)
    {
        test::RunningProgram program (copy.exe, {}, copy.folder);
        ASSERT_NE (program.waitForWindow(), nullptr);
        Sleep (500);
        auto result = program.close();
        EXPECT_FALSE (result.timedOut);
        EXPECT_EQ (result.exitCode, 0u);
    }

    /** The standard fixture loaded in this process, for making and reading states. */
    struct FixtureInstance
    {
        FixtureInstance()
        {
            formats.addFormat (new juce::VST3PluginFormat());
            juce::String error;
            instance = loadInstrument (formats, juce::File (juce::String (test::instrumentBundle (L"standard").c_str())), error);
        }

        juce::AudioProcessorParameter& gain()   { return *instance->getParameters()[0]; }

        std::string state()
        {
            juce::MemoryBlock block;
            instance->getStateInformation (block);
            return std::string (static_cast<const char*> (block.getData()), block.getSize());
        }

        /** The gain that a state block restores. */
        float gainOf (const std::string& state)
        {
            instance->setStateInformation (state.data(), (int) state.size());
            return gain().getValue();
        }

        juce::AudioPluginFormatManager formats;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };
}

TEST_F (InstalledSettings, FirstRunWritesTheDefaultTempoAndTheInstrumentsState)
{
    auto copy = test::makeProgramCopy (L"settings-first-run", L"standard");
    runAndClose (copy);

    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));

    // The fixture's default state, as the toolkit wraps it.
    FixtureInstance fixture;
    ASSERT_NE (fixture.instance, nullptr);
    auto state = get (stateBin);
    ASSERT_TRUE (state.has_value());
    EXPECT_FALSE (state->empty());
    auto defaultGain = fixture.gain().getValue();
    EXPECT_EQ (fixture.gainOf (*state), defaultGain);

    // No MIDI input exists under Wine, so no device choice was made: no setup to keep.
    EXPECT_FALSE (test::fileExists (test::settingsFile (deviceXml)));
}

namespace
{
    struct ProgramTempoCase
    {
        const char* name;
        std::string saved;
        std::string written;
    };

    const std::vector<ProgramTempoCase> programTempoCases {
        { "BelowIgnored", "29.9", "120.0" },
        { "LowestUsed",   "30",   "30.0" },
        { "HighestUsed",  "300",  "300.0" },
        { "AboveIgnored", "301",  "120.0" },
        { "Fraction",     "98.26", "98.3" },
    };

    class InstalledSettingsProgramTempo : public InstalledSettings, public testing::WithParamInterface<ProgramTempoCase> {};
}

TEST_P (InstalledSettingsProgramTempo, IsReadAtStartAndWrittenAtTheEnd)
{
    const auto& c = GetParam();
    put (tempoTxt, c.saved);

    runAndClose (test::makeProgramCopy (L"settings-tempo", L"standard"));
    EXPECT_EQ (get (tempoTxt), std::optional<std::string> (c.written));
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsProgramTempo, testing::ValuesIn (programTempoCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledSettings, ProgramRestoresAStateOfExactly16MiBButNotOfMore)
{
    FixtureInstance fixture;
    ASSERT_NE (fixture.instance, nullptr);
    auto defaultGain = fixture.gain().getValue();
    fixture.gain().setValueNotifyingHost (0.25f);
    auto changed = fixture.state();
    ASSERT_NE (fixture.gainOf (changed), defaultGain);

    // The toolkit's state block ignores bytes after its own, so padding keeps it valid.
    struct Case { const char* name; std::string file; bool restored; };
    auto padded = [&] (size_t size) { auto s = changed; s.resize (size, '\0'); return s; };

    for (const auto& c : { Case { "empty", "", false },
                           Case { "as saved", changed, true },
                           Case { "exactly 16 MiB", padded (sixteenMiB), true },
                           Case { "16 MiB and one byte", padded (sixteenMiB + 1), false } })
    {
        SCOPED_TRACE (c.name);
        test::clearSettings();
        put (stateBin, c.file);

        runAndClose (test::makeProgramCopy (L"settings-state", L"standard"));

        auto written = get (stateBin);
        ASSERT_TRUE (written.has_value());
        EXPECT_EQ (fixture.gainOf (*written), c.restored ? 0.25f : defaultGain);
        EXPECT_LT (written->size(), sixteenMiB);
    }
}

TEST_F (InstalledSettings, ProgramKeepsDeviceFilesItCannotUseAndRewritesASetup)
{
    struct Case { const char* name; std::optional<std::string> file; bool kept; };

    for (const auto& c : { Case { "missing", std::nullopt, true },
                           Case { "malformed", std::string ("<DEVICESETUP deviceType=\"Windows Audio\">\r\n"), true },
                           Case { "another root", std::string ("<?xml version=\"1.0\"?>\n<AUDIO deviceType=\"Windows Audio\"/>\n"), true },
                           Case { "a device setup", std::string ("<DEVICESETUP deviceType=\"Windows Audio\"/>\n"), false } })
    {
        SCOPED_TRACE (c.name);
        test::clearSettings();

        if (c.file)
            put (deviceXml, *c.file);

        runAndClose (test::makeProgramCopy (L"settings-device", L"standard"));

        auto written = get (deviceXml);

        if (c.kept)
        {
            EXPECT_EQ (written, c.file);
        }
        else
        {
            // Restored and written back in the toolkit's own form.
            ASSERT_TRUE (written.has_value());
            EXPECT_EQ (written->rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEVICESETUP", 0), 0u) << *written;
            EXPECT_NE (written->find ("deviceType=\"Windows Audio\""), std::string::npos) << *written;
        }
    }
}

TEST_F (InstalledSettings, ProgramWithoutTheInstrumentNeverTouchesTheState)
{
    put (stateBin, "a saved state");
    put (tempoTxt, "150.0");
    auto stateFile = test::settingsFile (stateBin);

    FILETIME before {};
    {
        auto h = CreateFileW (stateFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        GetFileTime (h, nullptr, nullptr, &before);
        CloseHandle (h);
    }
    Sleep (50);

    runAndClose (test::makeProgramCopy (L"settings-not-found", L""));

    EXPECT_EQ (get (stateBin), std::optional<std::string> ("a saved state"));
    FILETIME after {};
    {
        auto h = CreateFileW (stateFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        GetFileTime (h, nullptr, nullptr, &after);
        CloseHandle (h);
    }
    EXPECT_EQ (CompareFileTime (&before, &after), 0);

    // The tempo is not read in this run, but the one in memory is written.
    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));
}
