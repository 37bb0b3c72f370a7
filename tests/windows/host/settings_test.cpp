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
        // No buses are set up, because the tests use this processor for its state alone and play
        // no audio through it.
        StateRecorder() : StubProcessor (BusesProperties()) {}

        // Hands out whatever stateToGive holds at the time of the call. A test must fill it before
        // saveSettings; left alone it is an empty block.
        void getStateInformation (juce::MemoryBlock& destination) override  { destination = stateToGive; }

        void setStateInformation (const void* data, int size) override
        {
            // The bytes are copied, since the pointer is the caller's. An empty optional means
            // that no state was fed at all, which differs from an empty string, a state of no
            // bytes.
            restored.emplace (static_cast<const char*> (data), (size_t) size);
        }

        juce::MemoryBlock stateToGive;
        std::optional<std::string> restored;
    };

    const std::wstring tempoTxt = L"tempo.txt";
    const std::wstring deviceXml = L"audio-device.xml";
    const std::wstring stateBin = L"instrument-state.bin";
    // 16 * 1024 * 1024. The tests use this size and one byte more to check both sides of the
    // limit, for reading and for writing.
    constexpr size_t sixteenMiB = 16777216;

    class InstalledSettings : public testing::Test
    {
    protected:
        // Clearing at both ends lets a test start clean even when an earlier run was cut short,
        // and leaves nothing behind for the next one.
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }

        // Creates the settings folder with its parents first, because after SetUp it does not
        // exist. A failed ASSERT_TRUE leaves only this helper: the test that called it is marked
        // as failed but runs on.
        static void put (const std::wstring& name, const std::string& bytes)
        {
            SHCreateDirectoryExW (nullptr, test::settingsFolder().c_str(), nullptr);
            ASSERT_TRUE (test::writeFile (test::settingsFile (name), bytes));
        }

        // Gives an empty optional for a file that is not there, so a test can tell a missing file
        // from an empty one.
        static std::optional<std::string> get (const std::wstring& name)
        {
            return test::readFile (test::settingsFile (name));
        }
    };

    // The length comes from the string, so zero bytes inside a state are kept.
    juce::MemoryBlock blockOf (const std::string& bytes)
    {
        return { bytes.data(), bytes.size() };
    }
}

//==============================================================================
TEST_F (InstalledSettings, FolderIsBelowRoamingAppDataAndNotCreated)
{
    // The user's profile folder, then "AppData\Roaming" and the three folders.
    EXPECT_EQ (std::wstring (getSettingsFolder().getFullPathName().toWideCharPointer()), test::settingsFolder());
    // The comparison above would also pass if both sides were wrong in the same way, so the path
    // is checked on its own to lie in a user's profile. The search is case-sensitive.
    EXPECT_NE (test::settingsFolder().find (L"\\users\\"), std::wstring::npos);
    // getSettingsFolder has been called by now, so this shows that asking for the path creates
    // nothing.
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

    // 120 is the clock's own tempo when nothing is read, so it is the expected value of every
    // rejected file. 29.9 and 301 lie just outside the accepted range, 30 and 300 are its ends.
    // Text after a number is ignored: "140.0 bpm" gives 140.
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

    // A fresh clock for each case, so that a rejected file shows as the untouched default and not
    // as a tempo left over from another case.
    HostClock clock;
    restoreTempo (clock);
    // An exact comparison works here because the accepted tempos, such as 96.5 and 75, have exact
    // binary values.
    EXPECT_EQ (clock.bpm.load(), c.bpm);
}

// GoogleTest takes only letters, digits and underscores in these names and needs each to be
// unique, so a new case needs a name of that kind.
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
        // For the "Empty" case this gives no bytes, and put then writes a file of length zero.
        // "Missing" does not get here and has no file.
        bytes.resize (*c.fileSize);

        // The bytes run 3, 10, 17 and so on, cut to eight bits. As 7 is odd they repeat only after
        // 256 bytes, so a state that is shifted or cut short does not compare equal.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (char) (i * 7 + 3);

        put (stateBin, bytes);
    }

    StateRecorder instrument;
    restoreInstrumentState (instrument);

    // Has to stop the test on a mismatch, because the comparison below dereferences the optional.
    ASSERT_EQ (instrument.restored.has_value(), c.read);

    if (c.read)
    {
        // Compared inside EXPECT_TRUE so that a failure prints no contents, which can be 16 MiB
        // long.
        EXPECT_TRUE (*instrument.restored == bytes);
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsState, testing::ValuesIn (stateReadCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    struct DeviceReadCase
    {
        const char* name;
        std::optional<std::string> file;    // none: no file
        const char* root;                   // null: nothing parsed
    };

    // "CutShort" opens its root element without closing it, so it does not parse. "AnotherRoot" is
    // still returned: readDeviceSetup does not judge the root's name, and its caller has to.
    const std::vector<DeviceReadCase> deviceReadCases {
        { "Missing",         std::nullopt, nullptr },
        { "CutShort",        "<DEVICESETUP deviceType=\"Windows Audio\">\r\n", nullptr },
        { "NotXml",          "Windows Audio", nullptr },
        { "AnotherRoot",     "<?xml version=\"1.0\"?>\n<SOMETHINGELSE a=\"1\"/>\n", "SOMETHINGELSE" },
        { "DeviceSetup",     "<DEVICESETUP deviceType=\"Windows Audio\"/>", "DEVICESETUP" },
    };

    class InstalledSettingsDevice : public InstalledSettings, public testing::WithParamInterface<DeviceReadCase> {};
}

TEST_P (InstalledSettingsDevice, IsAnyWellFormedDocument)
{
    const auto& c = GetParam();

    if (c.file)
        put (deviceXml, *c.file);

    auto root = readDeviceSetup();
    // Both sides must be null or both set. This also makes c.root valid for the comparison of
    // names below.
    ASSERT_EQ (root != nullptr, c.root != nullptr);

    if (root != nullptr)
    {
        EXPECT_EQ (root->getTagName(), c.root);
        // Each sample that parses has exactly one attribute on its root, so a new case must keep
        // to that or carry its own count.
        EXPECT_EQ (root->getNumAttributes(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsDevice, testing::ValuesIn (deviceReadCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledSettings, SavingWritesTempoDeviceSetupAndState)
{
    HostClock clock;
    clock.setBpm (87.5);

    auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"Windows Audio\"/>");
    juce::AudioDeviceManager devices;
    // No inputs, two outputs, and a default device if the named one cannot be opened. The setup
    // passed in is what gives the manager something to save; one that was never initialised has
    // none, as the next test shows.
    devices.initialise (0, 2, setup.get(), true);

    StateRecorder instrument;
    // The length is given because the text holds a zero byte: 5 + 1 + 4 + 2 + 5 = 17. Without it
    // the string would end after "state". The line end inside checks that the state is written as
    // raw bytes, with no translation.
    instrument.stateToGive = blockOf (std::string ("state\0with\r\nbytes", 17));

    saveSettings (clock, devices, &instrument);

    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("87.5"));
    EXPECT_EQ (get (stateBin), std::optional<std::string> (std::string ("state\0with\r\nbytes", 17)));

    auto xml = get (deviceXml);
    ASSERT_TRUE (xml.has_value());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ (xml->rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEVICESETUP", 0), 0u) << *xml;
    // The first line feed must directly follow the first carriage return, so the first line ends
    // in the Windows way. With no line end at all the two sides differ and the check fails.
    EXPECT_EQ (xml->find ("\n"), xml->find ("\r\n") + 1);
    devices.closeAudioDevice();
}

TEST_F (InstalledSettings, SavingWithoutDeviceSetupOrInstrumentLeavesThoseFiles)
{
    put (deviceXml, "old setup");
    put (stateBin, "old state");

    HostClock clock;
    // Without a setup to save, saveSettings must leave the old device file alone and not replace
    // it with an empty one. The null instrument does the same for the state file.
    juce::AudioDeviceManager neverInitialised;
    saveSettings (clock, neverInitialised, nullptr);

    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));
    EXPECT_EQ (get (deviceXml), std::optional<std::string> ("old setup"));
    EXPECT_EQ (get (stateBin), std::optional<std::string> ("old state"));
}

namespace
{
    struct StateWriteCase
    {
        const char* name;
        size_t stateSize;                   // the state the instrument gives: bytes (i * 5 + 1) & 0xff
        std::optional<size_t> fileSize;     // the file afterwards: none, or that many of those bytes
        bool keepsOldFile;
    };

    // An empty state and one that is too large both leave no new file, but differently: the empty
    // one deletes the old file, the large one keeps it.
    const std::vector<StateWriteCase> stateWriteCases {
        { "EmptyDeletesTheFile",        0,              std::nullopt, false },
        { "OneByteReplacesIt",          1,              1,            false },
        { "Exactly16MiBReplacesIt",     sixteenMiB,     sixteenMiB,   false },
        { "LargerLeavesTheOldFile",     sixteenMiB + 1, std::nullopt, true },
    };

    class InstalledSettingsStateWrite : public InstalledSettings, public testing::WithParamInterface<StateWriteCase> {};

    // The bytes run 1, 6, 11 and so on, and repeat only after 256. Zero bytes occur as well: at
    // index 51, 51 * 5 + 1 = 256, which is cut to 0.
    std::string patternOf (size_t size)
    {
        std::string bytes (size, '\0');

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) ((i * 5 + 1) & 0xff);

        return bytes;
    }
}

TEST_P (InstalledSettingsStateWrite, ReplacesDeletesOrKeepsTheFile)
{
    const auto& c = GetParam();
    // The old file makes the three outcomes distinct: its text is still there, the pattern has
    // replaced it, or the file is gone.
    put (stateBin, "old state");

    HostClock clock;
    juce::AudioDeviceManager devices;
    StateRecorder instrument;
    instrument.stateToGive = blockOf (patternOf (c.stateSize));
    saveSettings (clock, devices, &instrument);

    auto written = get (stateBin);

    // Must be asked first: fileSize is empty both when the old file is kept and when it is
    // deleted, so on its own it cannot tell the two apart.
    if (c.keepsOldFile)
        EXPECT_EQ (written, std::optional<std::string> ("old state"));
    else if (c.fileSize)
        EXPECT_TRUE (written == patternOf (*c.fileSize));
    else
        EXPECT_FALSE (written.has_value());

    // The tempo is written in every case, before the state.
    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsStateWrite, testing::ValuesIn (stateWriteCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledSettings, NothingIsWrittenWhenTheFolderCannotBeCreated)
{
    // A file where the "Brasswick" folder would be.
    auto brasswick = test::parentOf (test::parentOf (test::settingsFolder()));
    // A plain file cannot take this name while a folder has it, so any folder goes first.
    test::removeTree (brasswick);
    ASSERT_TRUE (test::writeFile (brasswick, "in the way"));

    HostClock clock;
    juce::AudioDeviceManager devices;
    StateRecorder instrument;
    instrument.stateToGive = blockOf ("state");
    saveSettings (clock, devices, &instrument);

    EXPECT_FALSE (test::fileExists (test::settingsFile (tempoTxt)));
    EXPECT_EQ (test::readFile (brasswick), std::optional<std::string> ("in the way"));
    // Deleted as a file, since a plain file of this name stands in the way of creating the
    // settings folder.
    DeleteFileW (brasswick.c_str());
}

//==============================================================================
// The real program.

namespace
{
    /** Runs a program copy until its window shows, then closes it. */
    void runAndClose (const test::ProgramCopy& copy, const std::wstring& workingFolder = {})
    {
        // Without a working folder the program starts in the folder of its own copy.
        test::RunningProgram program (copy.exe, {}, workingFolder.empty() ? copy.folder : workingFolder);
        // On failure this returns from runAndClose only, and the calling test goes on to check its
        // files.
        ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();
        // The settings are written as the program ends, so a test may read them only after this
        // call.
        auto result = program.close();
        EXPECT_FALSE (result.timedOut) << result.description;
        EXPECT_EQ (result.exitCode, 0u) << result.description;
    }

    // The standard fixture's gain parameter: -60..6 dB, default -6 dB, so
    // its default value is (-6 + 60) / 66 = 0.8181818.
    constexpr float defaultGain = 54.0f / 66.0f;
    // On the same scale this is -60 + 0.25 * 66 = -43.5 dB. It differs from both the default and
    // unlikelyGain, so the gain read back tells which of the three cases happened.
    constexpr float changedGain = 0.25f;
    constexpr float unlikelyGain = 0.625f;   // set before a state is applied: a state that is not taken leaves it

    /** The standard fixture loaded in this process, a fresh one for each use. */
    struct FixtureInstance
    {
        FixtureInstance()
        {
            // The format has to be registered before loadInstrument can use it. If loading fails,
            // instance stays null, and the users of this struct check for that before they call
            // gain() or state().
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

        // Declared before instance, so that the plugin is destroyed before the format manager that
        // loaded it.
        juce::AudioPluginFormatManager formats;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    /** The gain that a state block gives a fresh fixture whose gain was set
        to unlikelyGain first. */
    float gainRestoredBy (const std::string& state)
    {
        FixtureInstance fixture;

        // Gains run from 0 to 1, so -1 matches no expected value and a fixture that failed to load
        // fails the test.
        if (fixture.instance == nullptr)
            return -1.0f;

        fixture.gain().setValueNotifyingHost (unlikelyGain);
        fixture.instance->setStateInformation (state.data(), (int) state.size());
        return fixture.gain().getValue();
    }

    /** A state block of the standard fixture with the gain at changedGain. */
    std::string changedState()
    {
        FixtureInstance fixture;

        // Nothing can be saved without the fixture, so the result is an empty string. A real state
        // block is not empty.
        if (fixture.instance == nullptr)
            return {};

        fixture.gain().setValueNotifyingHost (changedGain);
        return fixture.state();
    }
}

TEST_F (InstalledSettings, FirstRunWritesTheDefaultTempoAndTheInstrumentsState)
{
    auto copy = test::makeProgramCopy (L"settings-first-run", L"standard");
    runAndClose (copy);

    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));

    // The fixture's default state, as the toolkit wraps it.
    auto state = get (stateBin);
    ASSERT_TRUE (state.has_value());
    // The state is judged by its effect on a fresh fixture, not by its bytes. If the block were
    // not taken, the result would be 0.625 and not 0.818.
    EXPECT_FLOAT_EQ (gainRestoredBy (*state), defaultGain);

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

    // The tempo is written with one decimal, so "30" comes back as "30.0" and 98.26 as "98.3". A
    // rejected tempo is not kept either: the default replaces it in the file at exit.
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

    // Nothing changes the tempo during the run, so the file at the end shows what was made of the
    // one at the start.
    runAndClose (test::makeProgramCopy (L"settings-tempo", L"standard"));
    EXPECT_EQ (get (tempoTxt), std::optional<std::string> (c.written));
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsProgramTempo, testing::ValuesIn (programTempoCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    struct ProgramStateCase
    {
        const char* name;
        std::optional<size_t> paddedTo;     // none: the changed state as saved; 0: an empty file
        float gain;                         // the gain that the state written at the end restores
    };

    // The toolkit's state block ignores bytes after its own, so padding keeps it valid.
    const std::vector<ProgramStateCase> programStateCases {
        { "EmptyFileIsNotRead",        0,              defaultGain },
        { "SavedStateIsRestored",      std::nullopt,   changedGain },
        { "Exactly16MiBIsRestored",    sixteenMiB,     changedGain },
        { "OneByteMoreIsNotRead",      sixteenMiB + 1, defaultGain },
    };

    class InstalledSettingsProgramState : public InstalledSettings, public testing::WithParamInterface<ProgramStateCase> {};
}

TEST_P (InstalledSettingsProgramState, IsRestoredFromOneByteTo16MiB)
{
    const auto& c = GetParam();
    auto saved = changedState();
    // Makes sure that the state does carry the changed gain before the program is judged by it.
    ASSERT_FLOAT_EQ (gainRestoredBy (saved), changedGain);

    // Zero bytes are added up to the wanted size; a size of 0 cuts the state to an empty file.
    if (c.paddedTo)
        saved.resize (*c.paddedTo, '\0');

    put (stateBin, saved);
    runAndClose (test::makeProgramCopy (L"settings-state", L"standard"));

    auto written = get (stateBin);
    ASSERT_TRUE (written.has_value());
    // The fixture's own block is small, so this shows that a file padded to 16 MiB has been
    // replaced, including the one that was too large to be read.
    EXPECT_LT (written->size(), (size_t) 4096);
    EXPECT_FLOAT_EQ (gainRestoredBy (*written), c.gain);
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsProgramState, testing::ValuesIn (programStateCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    struct ProgramDeviceCase
    {
        const char* name;
        std::optional<std::string> file;
        bool kept;      // else restored and written back in the toolkit's own form
    };

    // A file that cannot be used as a setup survives the run byte for byte. Only a usable one is
    // written again, and then with an XML declaration that the sample lacks.
    const std::vector<ProgramDeviceCase> programDeviceCases {
        { "MissingStaysMissing",   std::nullopt, true },
        { "MalformedIsKept",       std::string ("<DEVICESETUP deviceType=\"Windows Audio\">\r\n"), true },
        { "AnotherRootIsKept",     std::string ("<?xml version=\"1.0\"?>\n<AUDIO deviceType=\"Windows Audio\"/>\n"), true },
        { "DeviceSetupIsRewritten", std::string ("<DEVICESETUP deviceType=\"Windows Audio\"/>\n"), false },
    };

    class InstalledSettingsProgramDevice : public InstalledSettings, public testing::WithParamInterface<ProgramDeviceCase> {};
}

TEST_P (InstalledSettingsProgramDevice, KeepsFilesItCannotUseAndRewritesASetup)
{
    const auto& c = GetParam();

    if (c.file)
        put (deviceXml, *c.file);

    runAndClose (test::makeProgramCopy (L"settings-device", L"standard"));

    auto written = get (deviceXml);

    if (c.kept)
    {
        // Compares optionals, so this covers both "still no file" and "the same bytes as before".
        EXPECT_EQ (written, c.file);
    }
    else
    {
        ASSERT_TRUE (written.has_value());
        EXPECT_EQ (written->rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DEVICESETUP", 0), 0u) << *written;
        // The rewritten file must still name the device type it was given, not merely be a valid
        // setup.
        EXPECT_NE (written->find ("deviceType=\"Windows Audio\""), std::string::npos) << *written;
        EXPECT_NE (*written, *c.file);
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, InstalledSettingsProgramDevice, testing::ValuesIn (programDeviceCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    /** The last-write time of a file, set to a fixed day long past, so that any rewrite shows. */
    FILETIME setOldWriteTime (const std::wstring& path)
    {
        // The third field is the day of the week, which the conversion ignores; the day of the
        // month follows it.
        SYSTEMTIME day { 2001, 1, 1, 1, 12, 0, 0, 0 };
        FILETIME old {};
        SystemTimeToFileTime (&day, &old);
        // The right to write attributes is enough to set the time, and the contents are not opened
        // for writing.
        auto h = CreateFileW (path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime (h, nullptr, nullptr, &old);
        CloseHandle (h);
        return old;
    }

    FILETIME writeTimeOf (const std::wstring& path)
    {
        FILETIME time {};
        // Opening the file for reading leaves its last-write time as it is.
        auto h = CreateFileW (path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        GetFileTime (h, nullptr, nullptr, &time);
        CloseHandle (h);
        return time;
    }
}

TEST_F (InstalledSettings, ProgramWithoutTheInstrumentNeverTouchesTheState)
{
    put (stateBin, "a saved state");
    // A tempo within the accepted range, so that the 120.0 found at the end can only mean that it
    // was not read.
    put (tempoTxt, "150.0");
    auto stateFile = test::settingsFile (stateBin);
    // Has to come after put, because writing the file sets its time anew. The time is needed as
    // well as the contents: writing the same bytes again would leave the contents equal.
    auto before = setOldWriteTime (stateFile);

    runAndClose (test::makeProgramCopy (L"settings-not-found", L""));

    EXPECT_EQ (get (stateBin), std::optional<std::string> ("a saved state"));
    auto after = writeTimeOf (stateFile);
    EXPECT_EQ (CompareFileTime (&before, &after), 0);

    // The tempo is not read in this run, but the one in memory is written.
    EXPECT_EQ (get (tempoTxt), std::optional<std::string> ("120.0"));
}

//==============================================================================
// Without the roaming application-data folder. The fallback of a relative
// path on the empty base would read and write the settings at the root of
// the current drive, a folder that any user may write; instead there is no
// settings folder: nothing is read and nothing is saved.

namespace
{
    const wchar_t* const shellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const wchar_t* const userShellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    std::optional<std::wstring> readValue (const wchar_t* key, DWORD& type)
    {
        wchar_t data[1024] = {};
        // One character is held back from the size passed on, so the text in the zeroed buffer
        // always ends with a zero.
        DWORD size = sizeof (data) - sizeof (wchar_t);

        // The value is read without expanding variables such as %USERPROFILE%, so that the
        // destructor can write back the same text with the same type.
        if (RegGetValueW (HKEY_CURRENT_USER, key, L"AppData", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                          &type, data, &size) != ERROR_SUCCESS)
            return std::nullopt;

        return std::wstring (data);
    }

    void writeValue (const wchar_t* key, DWORD type, const std::wstring& data)
    {
        // The size is in bytes and includes the final zero: two characters take (2 + 1) * 2 = 6
        // bytes.
        RegSetKeyValueW (HKEY_CURRENT_USER, key, L"AppData", type, data.c_str(),
                         (DWORD) ((data.size() + 1) * sizeof (wchar_t)));
    }

    /** For its lifetime, the user's roaming application-data folder is one
        that does not exist, so that it cannot be obtained. */
    class RoamingFolderMissing
    {
    public:
        // The change is made in the user's registry, so it reaches programs started meanwhile as
        // well as this process. Both keys are changed, so that neither still leads to the real
        // folder.
        RoamingFolderMissing()
        {
            for (auto& saved : values)
            {
                // Must be read before the next statement overwrites it. The process number in the
                // new path keeps it from matching an existing folder.
                saved.data = readValue (saved.key, saved.type);
                writeValue (saved.key, REG_SZ, L"C:\\users\\nobody\\AppData\\Roaming-"
                                                   + std::to_wstring (GetCurrentProcessId()));
            }
        }

        ~RoamingFolderMissing()
        {
            for (auto& saved : values)
            {
                // A value that was not there before is deleted again, not left behind as an empty
                // one.
                if (saved.data)
                    writeValue (saved.key, saved.type, *saved.data);
                else
                    RegDeleteKeyValueW (HKEY_CURRENT_USER, saved.key, L"AppData");
            }
        }

    private:
        struct Saved
        {
            const wchar_t* key;
            DWORD type = REG_SZ;
            std::optional<std::wstring> data;
        };

        Saved values[2] { { userShellFoldersKey }, { shellFoldersKey } };
    };

    /** The settings folder as the relative path on the empty base would give
        it for a working folder on C:, filled with settings that must not be read. */
    class InstalledSettingsWithoutRoaming : public InstalledSettings
    {
    protected:
        void SetUp() override
        {
            // The base class clears the settings while the real roaming folder can still be found.
            InstalledSettings::SetUp();
            test::removeTree (driveRootBrasswick);
            SHCreateDirectoryExW (nullptr, driveRootFolder.c_str(), nullptr);
            // The tempo, like the gain in the state below, differs from the default, so a program
            // that read these files would show it.
            ASSERT_TRUE (test::writeFile (driveRootFolder + L"\\" + tempoTxt, "96.0"));
            ASSERT_TRUE (test::writeFile (driveRootFolder + L"\\" + stateBin, changedState()));
            ASSERT_TRUE (test::writeFile (driveRootFolder + L"\\" + deviceXml, deviceSetup));
            // On C: because a path relative to the current drive's root would then lead to the
            // files placed above.
            workingFolder = L"C:\\nuvoma2-tests-" + std::to_wstring (GetCurrentProcessId());
            SHCreateDirectoryExW (nullptr, workingFolder.c_str(), nullptr);
            // Comes last, so that the steps above run with the user's real folder in place.
            missing = std::make_unique<RoamingFolderMissing>();
        }

        void TearDown() override
        {
            // The registry is put back first, so that the base class clears the settings in the
            // real folder. A test may have done this already, and resetting an empty pointer does
            // nothing.
            missing = nullptr;
            test::removeTree (workingFolder);
            test::removeTree (driveRootBrasswick);
            InstalledSettings::TearDown();
        }

        /** The files at the drive's root are as they were put there, and nothing else is. */
        void expectDriveRootUntouched()
        {
            EXPECT_EQ (test::readFile (driveRootFolder + L"\\" + tempoTxt), std::optional<std::string> ("96.0"));
            // Relies on the fixture giving the same bytes for the same gain each time it is
            // loaded.
            EXPECT_TRUE (test::readFile (driveRootFolder + L"\\" + stateBin) == changedState());
            EXPECT_EQ (test::readFile (driveRootFolder + L"\\" + deviceXml), std::optional<std::string> (deviceSetup));
        }

        const std::string deviceSetup = "<DEVICESETUP deviceType=\"Windows Audio\"/>";
        const std::wstring driveRootBrasswick = L"C:\\Brasswick";
        const std::wstring driveRootFolder = L"C:\\Brasswick\\Nuvoma2\\Standalone";
        std::wstring workingFolder;
        std::unique_ptr<RoamingFolderMissing> missing;
    };
}

TEST_F (InstalledSettingsWithoutRoaming, NothingIsReadOrWrittenInProcess)
{
    wchar_t appData[MAX_PATH + 1] = {};
    // Checks the premise: the folder cannot be obtained and, with FALSE, is not created by asking.
    // If it could be, the checks below would prove nothing.
    ASSERT_FALSE (SHGetSpecialFolderPathW (nullptr, appData, CSIDL_APPDATA, FALSE));

    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW (MAX_PATH, previous);
    // The current folder belongs to the whole process, so the previous one is noted above and put
    // back below.
    ASSERT_TRUE (SetCurrentDirectoryW (workingFolder.c_str()));

    // An empty File stands for "no settings folder".
    EXPECT_EQ (getSettingsFolder(), juce::File());

    HostClock clock;
    restoreTempo (clock);
    EXPECT_EQ (clock.bpm.load(), 120.0);

    StateRecorder instrument;
    restoreInstrumentState (instrument);
    EXPECT_FALSE (instrument.restored.has_value());

    EXPECT_EQ (readDeviceSetup(), nullptr);

    // Differs from the 96.0 in the file at the drive's root, so a save that landed there would
    // show.
    clock.setBpm (87.5);
    juce::AudioDeviceManager devices;
    instrument.stateToGive = blockOf ("state");
    saveSettings (clock, devices, &instrument);

    // Done before TearDown, because Windows does not remove a folder that is a process's current
    // one.
    SetCurrentDirectoryW (previous);
    expectDriveRootUntouched();
    // The other place where a relative path could have ended up is the working folder itself.
    EXPECT_FALSE (test::directoryExists (workingFolder + L"\\Brasswick"));
}

TEST_F (InstalledSettingsWithoutRoaming, TheProgramRunsOnItsDefaultsAndSavesNothing)
{
    // The program started in a folder on C:, with the standard fixture beside it.
    runAndClose (test::makeProgramCopy (L"settings-without-roaming", L"standard"), workingFolder);

    expectDriveRootUntouched();
    // Brings the real roaming folder back before the last check, which shows that the run saved
    // nothing there either.
    missing = nullptr;
    EXPECT_FALSE (test::directoryExists (test::settingsFolder()));
}
