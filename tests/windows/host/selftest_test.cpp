// Runs the real Nuvoma2.exe under Wine in the "--self-test" mode against the
// fixture instruments, and checks the exit code, the report (its keys in order,
// its values, CR LF line ends) and the progress file beside it.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>

namespace
{
    // The tests compare the report's "error" value with this sentence in full, so a change of
    // wording in the program has to be made here too. It is expected both for a path that does not
    // exist and for the "casename" fixture.
    const char* const notFoundText = "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.";

    // Order counts: this list is compared with Report::keys by ==, so a key that is renamed,
    // added, dropped or moved in the report fails the tests that use it.
    const std::vector<std::string> successKeys {
        "status", "pluginLoaded", "finite", "peak", "leftRMS", "rightRMS", "leftRightMaxDifference", "latchTests",
        "pluginOutputs", "parameters", "audioDeviceOpened", "nativeCapture", "product", "editorCreated", "stateBytes"
    };

    // A run with "--editor" reports two more keys. They go in before the last entry, giving
    // editorCreated, editorWidth, editorHeight, stateBytes. This relies on stateBytes staying last
    // in successKeys.
    std::vector<std::string> successKeysWithEditor()
    {
        auto keys = successKeys;
        keys.insert (keys.end() - 1, { "editorWidth", "editorHeight" });
        return keys;
    }

    /** A report file as parsed JSON, with its keys in file order. */
    struct Report
    {
        // Text that does not parse to a JSON object leaves keys empty instead of throwing, so a
        // broken report shows up as a key list mismatch. The keys keep their file order because a
        // JUCE object holds its properties in the order they were added.
        explicit Report (const std::string& text)
            : value (juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size())))
        {
            if (auto* object = value.getDynamicObject())
                for (auto& property : object->getProperties())
                    keys.push_back (property.name.toString().toStdString());
        }

        // A key that is absent gives a void value, which converts to 0, false or an empty string.
        // Tests therefore check the type, or the key list, before they rely on such a result.
        const juce::var& operator[] (const char* key) const { return value[key]; }

        juce::var value;
        std::vector<std::string> keys;
    };

    // Looks at each LF and wants a CR right before it. "a\r\nb\n" fails at index 4, where the
    // character before is 'b'; an LF at index 0 fails too. Text without any LF passes, and a CR on
    // its own is not examined.
    bool everyLineEndIsCrLf (const std::string& text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                return false;

        return true;
    }

    // Counts files and subfolders directly inside the folder, without descending into them.
    size_t numEntries (const std::wstring& folder)
    {
        size_t count = 0;
        WIN32_FIND_DATAW data;
        auto find = FindFirstFileW ((folder + L"\\*").c_str(), &data);

        // A folder that cannot be listed counts as 0, the same as an empty one.
        if (find == INVALID_HANDLE_VALUE)
            return 0;

        // FindFirstFileW has already filled data with the first entry, so the body must run once
        // before FindFirstFileW's successor is asked for the next; a plain while loop would lose
        // that entry.
        do
        {
            std::wstring name = data.cFileName;
            count += (name != L"." && name != L"..") ? 1 : 0;
        }
        while (FindNextFileW (find, &data));

        // A search handle is released with FindClose, not CloseHandle. The early return above has
        // no handle to release.
        FindClose (find);
        return count;
    }

    /** One self-test run in a fresh folder: report.json and report.progress.json. */
    struct SelfTestRun
    {
        // The constructor does the whole run, so a test only has to look at the members
        // afterwards. The scratch folder is named after the run, so two runs need different names
        // to keep their files apart.
        SelfTestRun (const std::string& name, const std::vector<std::wstring>& extraArguments,
                     const std::wstring& pluginPath)
            : folder (test::freshScratchDir (test::widen ("selftest-" + name))),
              reportPath (folder + L"\\report.json"),
              progressPath (folder + L"\\report.progress.json")
        {
            std::vector<std::wstring> arguments { L"--self-test", L"--plugin", pluginPath, L"--report", reportPath };
            arguments.insert (arguments.end(), extraArguments.begin(), extraArguments.end());
            // Both files are read only after the program has been run. They are kept as optionals
            // so that a test can tell an absent report from an empty one.
            result = test::runNuvoma (arguments);
            report = test::readFile (reportPath);
            progress = test::readFile (progressPath);
        }

        // folder must stay declared first: members are initialised in declaration order, and the
        // two paths are built from it.
        std::wstring folder, reportPath, progressPath;
        test::ProcessResult result;
        std::optional<std::string> report, progress;
    };

    //==============================================================================
    /** A number of the report; a value that is not finite is written as null. */
    double number (const Report& r, const char* key)
    {
        // Without this check a null or absent value would convert to 0.0 and satisfy an
        // expectation such as rightRMS == 0. Integers are accepted because JSON text without a
        // decimal point parses as one. The check does not stop the test; the key is printed to
        // show which value was wrong.
        EXPECT_TRUE (r[key].isDouble() || r[key].isInt() || r[key].isInt64()) << key;
        return (double) r[key];
    }

    // The "heldlevel" fixture plays 0.5 x the velocity of each held note on
    // both channels, with no envelope or gain, and nothing once released:
    //   the test note's velocity byte is 89 (0x59), passed on as 89 / 127, so
    //   while it is held every sample is v = 0.5 x 89 / 127 = 0.3503937.
    //   peak = v.
    //   The note-on is queued before block 0 and the release before block 240;
    //   the collector puts each into its block (at its end, sample 255, unless
    //   the thread was held up), so the note sounds for 240 x 256 = 61440
    //   samples, give or take 255.
    //   left sum = right sum = v^2 x 61440 = 0.12277575 x 61440 = 7543.34
    //   leftRMS = rightRMS = sqrt (7543.34 / 102400) = v x sqrt (0.6) = 0.2714138;
    //   61440 -/+ 255 samples give 0.2708500 .. 0.2719764.
    //   Without the release it would sound to the end: v x sqrt (102145 / 102400) = 0.35.
    constexpr double heldLevel = 0.3503937;
    // The 102400 samples measured are 400 blocks of 256. The note sounds for 240 of them, and 240
    // / 400 = 0.6 is the factor under the root.
    constexpr double heldLevelRms = 0.2714138;
    // Covers the larger of the two distances to the limits above: 0.2714138 - 0.2708500 =
    // 0.0005638, rounded up. The upper limit is 0.0005626 away.
    constexpr double heldLevelRmsSlack = 0.000564;

    struct VerdictCase
    {
        // Used both as the end of the test's name and in the scratch folder's name, so it must be
        // unique in the table and hold only letters, digits or underscores, as GoogleTest
        // requires.
        const char* name;
        const wchar_t* variant;
        bool editor;
        // Also decides the status expected in the report: "PASS" for 0, "FAIL" for any other code.
        DWORD exitCode;
        bool finite;
        // Called at the end of every case without a test for emptiness. A case with nothing to add
        // passes an empty lambda, since calling an empty std::function throws.
        std::function<void (const Report&)> check;
    };

    const std::vector<VerdictCase> verdictCases {
        { "StandardPasses", L"standard", false, 0, true, [] (const Report& r)
          {
              EXPECT_GT (number (r, "peak"), 0.1);
              EXPECT_GT (number (r, "leftRMS"), 0.05);
              // Exact equality is intended: the same samples on both channels give the same sum
              // and the same root, so no tolerance is needed.
              EXPECT_EQ (number (r, "rightRMS"), number (r, "leftRMS"));
              EXPECT_EQ (number (r, "leftRightMaxDifference"), 0.0);
              EXPECT_EQ ((int) r["pluginOutputs"], 2);
              EXPECT_EQ ((int) r["parameters"], 4);
              EXPECT_GT ((int) r["stateBytes"], 0);
          } },
        { "StandardWithEditorPasses", L"standard", true, 0, true, [] (const Report& r)
          {
              EXPECT_EQ ((int) r["editorWidth"], 640);
              EXPECT_EQ ((int) r["editorHeight"], 360);
          } },
        { "HeldLevelMeasuresAsComputed", L"heldlevel", false, 0, true, [] (const Report& r)
          {
              // The peak does not depend on where the note starts or ends, so only rounding is
              // allowed for. The RMS values below do depend on it and get the wider slack.
              EXPECT_NEAR (number (r, "peak"), heldLevel, 1.0e-6);
              EXPECT_NEAR (number (r, "leftRMS"), heldLevelRms, heldLevelRmsSlack);
              EXPECT_NEAR (number (r, "rightRMS"), heldLevelRms, heldLevelRmsSlack);
              EXPECT_EQ (number (r, "leftRightMaxDifference"), 0.0);
          } },
        { "MonoIsCopiedToTheRight", L"mono", false, 0, true, [] (const Report& r)
          {
              // The plugin has a single output here, yet the right channel must measure exactly
              // like the left, which holds only if the host fills it from the same samples.
              EXPECT_EQ ((int) r["pluginOutputs"], 1);
              EXPECT_GT (number (r, "leftRMS"), 0.05);
              EXPECT_EQ (number (r, "leftRMS"), number (r, "rightRMS"));
              EXPECT_EQ (number (r, "leftRightMaxDifference"), 0.0);
          } },

        // Each condition of PASS failing on its own: silence everywhere, then
        // each threshold, then samples that are not finite.
        { "SilenceFails", L"silence", false, 4, true, [] (const Report& r)
          {
              EXPECT_EQ (number (r, "peak"), 0.0);
              EXPECT_EQ (number (r, "leftRMS"), 0.0);
              EXPECT_EQ (number (r, "rightRMS"), 0.0);
          } },
        { "SilentLeftFails", L"silentleft", false, 4, true, [] (const Report& r)
          {
              // The right channel is sounding while the peak is 0, which pins down that the peak
              // is taken from the left channel alone.
              EXPECT_EQ (number (r, "peak"), 0.0);
              EXPECT_EQ (number (r, "leftRMS"), 0.0);
              EXPECT_GT (number (r, "rightRMS"), 0.05);
              EXPECT_GT (number (r, "leftRightMaxDifference"), 0.1);
          } },
        { "LoudLeftSilentRightFails", L"silentright", false, 4, true, [] (const Report& r)
          {
              // Only the right channel's energy is missing.
              EXPECT_GT (number (r, "peak"), 0.1);
              EXPECT_GT (number (r, "leftRMS"), 0.05);
              EXPECT_EQ (number (r, "rightRMS"), 0.0);
              // With the right channel at 0, the largest difference is the largest left magnitude,
              // which is the peak itself.
              EXPECT_EQ (number (r, "leftRightMaxDifference"), number (r, "peak"));
          } },
        { "PeakBelowThresholdFails", L"faintleft", false, 4, true, [] (const Report& r)
          {
              // Every left sample is 9e-7: a peak under 1e-6, while the left
              // sum, 102400 x 8.1e-13 = 8.3e-8, is over 1e-8; RMS 9e-7.
              EXPECT_NEAR (number (r, "peak"), 9.0e-7, 1.0e-12);
              EXPECT_NEAR (number (r, "leftRMS"), 9.0e-7, 1.0e-12);
              // Keeps the right channel from being the cause of the failure: an RMS over 0.05
              // means a sum over 0.05^2 x 102400 = 256.
              EXPECT_GT (number (r, "rightRMS"), 0.05);
          } },
        { "LeftEnergyBelowThresholdFails", L"spikeleft", false, 4, true, [] (const Report& r)
          {
              // One left sample of 5e-5: a peak over 1e-6, while the left sum,
              // 2.5e-9, is under 1e-8; RMS 5e-5 / sqrt (102400) = 1.5625e-7.
              EXPECT_NEAR (number (r, "peak"), 5.0e-5, 1.0e-10);
              EXPECT_NEAR (number (r, "leftRMS"), 1.5625e-7, 1.0e-12);
              EXPECT_GT (number (r, "rightRMS"), 0.05);
          } },
        { "InfinityFails", L"infinity", false, 4, false, [] (const Report& r)
          {
              // The peak and both sums are infinite, over every threshold:
              // only "finite" fails. Numbers that are not finite are written as null.
              EXPECT_TRUE (r["peak"].isVoid());
              // An absent key would be void as well. The key list comparison in the test body
              // rules that out, so void here means null.
              EXPECT_TRUE (r["leftRMS"].isVoid());
              EXPECT_TRUE (r["rightRMS"].isVoid());
          } },
        { "NaNFails", L"nan", false, 4, false, [] (const Report& r)
          {
              // A NaN never becomes the peak, but it makes both sums NaN.
              EXPECT_GT (number (r, "peak"), 0.1);
              EXPECT_TRUE (r["leftRMS"].isVoid());
              EXPECT_TRUE (r["rightRMS"].isVoid());
          } },
        { "NoEditorVariantPassesWithoutTheOption", L"noeditor", false, 0, true, [] (const Report&) {} },
        { "NoParameters", L"noparams", false, 0, true, [] (const Report& r) { EXPECT_EQ ((int) r["parameters"], 0); } },
    };

    class SelfTestVerdict : public testing::TestWithParam<VerdictCase> {};
}

TEST_P (SelfTestVerdict, WritesTheReportAndExitCode)
{
    const auto& c = GetParam();
    SelfTestRun run (c.name, c.editor ? std::vector<std::wstring> { L"--editor" } : std::vector<std::wstring> {},
                     test::instrumentBundle (c.variant));

    // These two stop the test, because a program that did not start or finish would only make
    // every later check fail too. The report check below also stops it, since the report is
    // dereferenced after that.
    ASSERT_TRUE (run.result.started) << run.result.description;
    ASSERT_FALSE (run.result.timedOut) << run.result.description;
    EXPECT_EQ (run.result.exitCode, c.exitCode) << run.result.description;
    // The whole file is compared, so an earlier marker left in front of this one would fail too.
    EXPECT_EQ (run.progress, std::optional<std::string> ("PLUGIN_INSTANCE_READY\r\n"));
    ASSERT_TRUE (run.report);
    EXPECT_TRUE (everyLineEndIsCrLf (*run.report)) << *run.report;

    Report report (*run.report);
    EXPECT_EQ (report.keys, c.editor ? successKeysWithEditor() : successKeys) << *run.report;
    EXPECT_EQ (report["status"].toString(), c.exitCode == 0 ? "PASS" : "FAIL");
    // The type is checked as well as the value, because numbers and strings also convert to bool.
    EXPECT_TRUE (report["pluginLoaded"].isBool() && (bool) report["pluginLoaded"]);
    EXPECT_TRUE (report["finite"].isBool());
    EXPECT_EQ ((bool) report["finite"], c.finite);
    EXPECT_TRUE (report["latchTests"].isBool() && (bool) report["latchTests"]);
    EXPECT_TRUE (report["audioDeviceOpened"].isBool() && ! (bool) report["audioDeviceOpened"]);
    EXPECT_TRUE (report["nativeCapture"].isBool() && ! (bool) report["nativeCapture"]);
    EXPECT_EQ (report["product"].toString(), "Nuvoma2");
    EXPECT_EQ ((bool) report["editorCreated"], c.editor);
    EXPECT_TRUE (report["pluginOutputs"].isInt() || report["pluginOutputs"].isInt64());
    EXPECT_TRUE (report["stateBytes"].isInt() || report["stateBytes"].isInt64());
    c.check (report);
}

// The lambda puts the case name at the end of the test name, as in
// SelfTest/SelfTestVerdict.WritesTheReportAndExitCode/StandardPasses, so one case can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P (SelfTest, SelfTestVerdict, testing::ValuesIn (verdictCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (SelfTest, ParameterCountMatchesTheParameterList)
{
    // Two separate runs on the same fixture are compared: the count in the self-test report and
    // the number of lines that "--list-parameters" writes.
    SelfTestRun run ("parameter-count", {}, test::instrumentBundle (L"standard"));
    ASSERT_TRUE (run.report);

    auto listPath = run.folder + L"\\parameters.txt";
    auto listed = test::runNuvoma ({ L"--list-parameters", L"--plugin", test::instrumentBundle (L"standard"),
                                     L"--report", listPath });
    ASSERT_EQ (listed.exitCode, 0u) << listed.description;
    auto list = test::readFile (listPath);
    ASSERT_TRUE (list);

    size_t lines = 0;
    // Counts CR LF pairs, stepping 2 past each one found so that it is not found again.
    // "a\r\nb\r\n" is matched at 1 and 4 and gives 2; a last line without a line end would not be
    // counted.
    for (size_t pos = 0; (pos = list->find ("\r\n", pos)) != std::string::npos; pos += 2)
        ++lines;

    // Keeps the comparison below from passing on 0 == 0.
    EXPECT_GT (lines, 0u);
    // The subscript returns a reference into the temporary Report, so the value has to be
    // converted within this same expression.
    EXPECT_EQ ((size_t) (int) Report (*run.report)["parameters"], lines);
}

TEST (SelfTest, EditorRequestedButNoneGivesSixAndNoReport)
{
    // The same fixture passes in the verdict cases without "--editor", so the option alone makes
    // the difference here.
    SelfTestRun run ("no-editor", { L"--editor" }, test::instrumentBundle (L"noeditor"));
    EXPECT_EQ (run.result.exitCode, 6u) << run.result.description;
    EXPECT_FALSE (run.report);
    // The instance was ready before the run gave up, so code 6 is distinct from the code 3 of a
    // plugin that does not open.
    EXPECT_EQ (run.progress, std::optional<std::string> ("PLUGIN_INSTANCE_READY\r\n"));
}

TEST (SelfTest, MissingPluginWritesTheFailureReportAndGivesThree)
{
    SelfTestRun run ("missing-plugin", {}, L"Z:\\no\\such\\folder\\Nuvoma2.vst3");
    EXPECT_EQ (run.result.exitCode, 3u) << run.result.description;
    EXPECT_EQ (run.progress, std::optional<std::string> ("OPENING_PLUGIN\r\n"));
    ASSERT_TRUE (run.report);
    // Compared as raw text rather than parsed, which also fixes the two-space indent, the line
    // ends and the absence of a line end after the closing brace. The first piece is a std::string
    // because two plain literals cannot be joined with +.
    EXPECT_EQ (*run.report, std::string ("{\r\n"
                                         "  \"status\": \"PLUGIN_OPEN_FAILED\",\r\n"
                                         "  \"pluginLoaded\": false,\r\n"
                                         "  \"error\": \"") + notFoundText + "\"\r\n"
                                         "}");
}

TEST (SelfTest, LoaderFailuresReportTheLoadersMessageAndLastMarker)
{
    {
        SelfTestRun run ("case-name", {}, test::instrumentBundle (L"casename"));
        EXPECT_EQ (run.result.exitCode, 3u) << run.result.description;
        // This bundle exists and the loader gets past the class scan, yet the error text is the
        // one for a missing bundle. Only the progress marker tells the two failures apart.
        EXPECT_EQ (run.progress, std::optional<std::string> ("CLASS_SCAN_COMPLETE 1\r\n"));
        ASSERT_TRUE (run.report);
        Report report (*run.report);
        // A failure report holds just these three keys, without any of the measurements.
        EXPECT_EQ (report.keys, (std::vector<std::string> { "status", "pluginLoaded", "error" }));
        EXPECT_EQ (report["error"].toString(), notFoundText);
    }

    {
        SelfTestRun run ("fail-create", {}, test::instrumentBundle (L"failcreate"));
        EXPECT_EQ (run.result.exitCode, 3u) << run.result.description;
        ASSERT_TRUE (run.progress && run.report);
        const std::string marker = "PLUGIN_INSTANCE_FAILED ";
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test.
        ASSERT_EQ (run.progress->rfind (marker, 0), 0u) << *run.progress;
        // Guards the length computed below. The marker has 23 characters, so the file needs at
        // least 25; with 24, 24 - 23 - 2 would wrap round to a huge unsigned number.
        ASSERT_GE (run.progress->size(), marker.size() + 2);
        EXPECT_EQ (run.progress->substr (run.progress->size() - 2), "\r\n");

        Report report (*run.report);
        EXPECT_EQ (report["status"].toString(), "PLUGIN_OPEN_FAILED");
        EXPECT_FALSE ((bool) report["pluginLoaded"]);
        // The message itself is not fixed here, only that both files carry the same one. It is
        // what lies between the marker and the final CR LF: in a file of 40 bytes, 40 - 23 - 2 =
        // 15 characters from position 23.
        EXPECT_EQ (report["error"].toString().toStdString(),
                   run.progress->substr (marker.size(), run.progress->size() - marker.size() - 2));
    }
}

TEST (SelfTest, AMissingReportFolderIsCreatedOnSuccessButTheProgressFileIsLost)
{
    // Only this folder is prepared. The two levels below it are left for the program to create.
    auto folder = test::freshScratchDir (L"selftest-absent-folder");
    auto reportPath = folder + L"\\absent\\deeper\\r.json";

    auto passed = test::runNuvoma ({ L"--self-test", L"--plugin", test::instrumentBundle (L"standard"),
                                     L"--report", reportPath });
    // Losing the progress file does not change the exit code.
    EXPECT_EQ (passed.exitCode, 0u) << passed.description;
    auto report = test::readFile (reportPath);
    ASSERT_TRUE (report);
    EXPECT_EQ (Report (*report)["status"].toString(), "PASS");
    EXPECT_FALSE (test::fileExists (folder + L"\\absent\\deeper\\r.progress.json"));

    auto otherPath = folder + L"\\other\\r.json";
    auto failed = test::runNuvoma ({ L"--self-test", L"--plugin", folder + L"\\missing", L"--report", otherPath });
    EXPECT_EQ (failed.exitCode, 3u) << failed.description;
    // After a failed open the folder is not created, so no report exists either and the exit code
    // is the only sign of the failure.
    EXPECT_FALSE (test::directoryExists (folder + L"\\other"));
}

TEST (SelfTest, AnExistingReportIsReplacedWhole)
{
    auto folder = test::freshScratchDir (L"selftest-replace");
    // Both old files are far longer than what replaces them, so that writing over them without
    // truncating would leave old bytes behind. The new progress text is 23 bytes against 5000.
    ASSERT_TRUE (test::writeFile (folder + L"\\r.json", std::string (200000, 'x')));
    ASSERT_TRUE (test::writeFile (folder + L"\\r.progress.json", std::string (5000, 'y')));

    auto result = test::runNuvoma ({ L"--self-test", L"--plugin", test::instrumentBundle (L"standard"),
                                     L"--report", folder + L"\\r.json" });
    EXPECT_EQ (result.exitCode, 0u) << result.description;
    auto report = test::readFile (folder + L"\\r.json");
    ASSERT_TRUE (report);
    EXPECT_EQ (Report (*report).keys, successKeys);
    EXPECT_EQ (test::readFile (folder + L"\\r.progress.json"), std::optional<std::string> ("PLUGIN_INSTANCE_READY\r\n"));
}

//==============================================================================
namespace
{
    // Placeholders, because the table below is built before any test runs, when the case's folder
    // is not yet known. substitute() swaps them for real paths. They must stay defined above the
    // table, which copies them while it is initialised.
    const std::wstring plugin   = L"<plugin>";     // the standard fixture
    const std::wstring noEditor = L"<noeditor>";   // the fixture without an editor
    const std::wstring missing  = L"<missing>";    // a path that does not exist
    const std::wstring report   = L"<report>";     // report.json in the case's folder

    struct OptionCase
    {
        const char* name;
        std::vector<std::wstring> arguments;
        DWORD exitCode;
        size_t filesWritten;   // into the case's folder: report.json, report.progress.json
    };

    // Code 2 goes with a missing option or one without its value, and then nothing is written.
    // Unknown arguments such as "x" are ignored, and the first "--plugin" counts: swapping the two
    // paths turns 0 into 3. EditorOptionIsExact uses the fixture without an editor, where an
    // accepted "--editor" would give 6, so 0 shows that "--Editor" and "--editor=1" were not taken
    // for it. EditorAnywhere leaves one file, the progress file.
    const std::vector<OptionCase> optionCases {
        { "NothingAfterSelfTest",      { L"--self-test" }, 2, 0 },
        { "NoPluginOption",            { L"--self-test", L"--report", report }, 2, 0 },
        { "NoReportOption",            { L"--self-test", L"--plugin", plugin }, 2, 0 },
        { "PluginIsLastArgument",      { L"--self-test", L"--report", report, L"--plugin" }, 2, 0 },
        { "ReportIsLastArgument",      { L"--self-test", L"--plugin", plugin, L"--report" }, 2, 0 },
        { "ReportIsLastAfterEditor",   { L"--self-test", L"--editor", L"--plugin", plugin, L"--report" }, 2, 0 },
        { "AnyOrderAmongOthers",       { L"x", L"--report", report, L"--editor", L"y", L"--plugin", plugin, L"--self-test" }, 0, 2 },
        { "FirstPluginWins",           { L"--self-test", L"--plugin", plugin, L"--plugin", missing, L"--report", report }, 0, 2 },
        { "FirstMissingPluginWins",    { L"--self-test", L"--plugin", missing, L"--plugin", plugin, L"--report", report }, 3, 2 },
        { "EditorOptionIsExact",       { L"--self-test", L"--plugin", noEditor, L"--report", report, L"--Editor", L"--editor=1" }, 0, 2 },
        { "EditorAnywhere",            { L"--editor", L"--self-test", L"--plugin", noEditor, L"--report", report }, 6, 1 },
        { "EmptyReportPathNamesNoFile",{ L"--self-test", L"--plugin", plugin, L"--report", L"" }, 0, 0 },
    };

    // Replaces an argument only when it equals a placeholder as a whole; everything else, the
    // empty string included, passes through unchanged.
    std::wstring substitute (const std::wstring& argument, const std::wstring& folder)
    {
        if (argument == plugin)   return test::instrumentBundle (L"standard");
        if (argument == noEditor) return test::instrumentBundle (L"noeditor");
        // Lies inside the case's own fresh folder, so it cannot happen to exist on the machine. If
        // the program created it, the entry count would show it.
        if (argument == missing)  return folder + L"\\not-installed\\Nuvoma2.vst3";
        if (argument == report)   return folder + L"\\report.json";
        return argument;
    }

    class SelfTestOptions : public testing::TestWithParam<OptionCase> {};
}

TEST_P (SelfTestOptions, GiveTheExitCodeAndFiles)
{
    const auto& c = GetParam();
    // The "option-" part keeps these folders apart from those of the SelfTestRun cases.
    auto folder = test::freshScratchDir (test::widen (std::string ("selftest-option-") + c.name));

    std::vector<std::wstring> arguments;
    for (auto& a : c.arguments)
        arguments.push_back (substitute (a, folder));

    auto result = test::runNuvoma (arguments);
    ASSERT_TRUE (result.started) << result.description;
    ASSERT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, c.exitCode) << result.description;

    // Counts every entry, so a stray extra file fails the case as well as a missing one.
    EXPECT_EQ (numEntries (folder), c.filesWritten);
    // Whenever anything is written, the progress file is part of it. Together with the count, 1
    // therefore means that no report was left.
    EXPECT_EQ (test::fileExists (folder + L"\\report.progress.json"), c.filesWritten > 0);
}

INSTANTIATE_TEST_SUITE_P (SelfTest, SelfTestOptions, testing::ValuesIn (optionCases),
                          [] (const auto& info) { return std::string (info.param.name); });
