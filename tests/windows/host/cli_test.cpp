// Runs the real Nuvoma2.exe under Wine with command lines of the report mode
// "--list-parameters" against the fixture instruments, and checks the exit
// code and the report's bytes; command lines that are no report mode must
// open the main window instead.

#include "WindowSupport.h"

#include <gtest/gtest.h>


namespace
{
    // Stand-ins in a case's arguments, replaced by real paths.
    const std::wstring plugin  = L"<plugin>";   // the standard fixture's bundle folder
    const std::wstring missing = L"<missing>";  // a path that does not exist
    const std::wstring report  = L"<report>";   // the report file in the case's folder

    struct CommandLineCase
    {
        // Serves as the test's name suffix and as part of the scratch folder's name, so it must be
        // unique in the table and made of letters, digits or underscores, as GoogleTest requires
        // of parameter names.
        const char* name;
        std::vector<std::wstring> arguments;
        // In the rows below, 0 stands for a written report, 2 for an absent --plugin or --report,
        // 3 for a plug-in path that gives no instrument, and 4 for a report that cannot be
        // written.
        DWORD exitCode;
        // Refers to parameters.txt in the case's folder, whatever path the arguments name for the
        // report.
        bool reportWritten;
    };

    const std::vector<CommandLineCase> commandLineCases {
        { "PluginThenReport",          { L"--list-parameters", L"--plugin", plugin, L"--report", report }, 0, true },
        { "AnyOptionOrder",            { L"--report", report, L"--plugin", plugin, L"--list-parameters" }, 0, true },
        { "AmongOtherArguments",       { L"x", L"--plugin", plugin, L"-v", L"--list-parameters", L"y", L"--report", report, L"z" }, 0, true },
        { "FirstPluginWins",           { L"--list-parameters", L"--plugin", plugin, L"--plugin", missing, L"--report", report }, 0, true },
        { "FirstMissingPluginWins",    { L"--list-parameters", L"--plugin", missing, L"--plugin", plugin, L"--report", report }, 3, false },
        { "FirstReportWins",           { L"--list-parameters", L"--report", report, L"--plugin", plugin, L"--report", L"Z:\\no\\such\\folder\\r.txt" }, 0, true },
        { "ValueThatLooksLikeAnOption",{ L"--list-parameters", L"--plugin", L"--report", L"--report", report }, 3, false },
        { "ListWinsOverSelfTest",      { L"--self-test", L"--plugin", plugin, L"--report", report, L"--list-parameters" }, 0, true },
        { "ListWinsOverSelfTestFirst", { L"--list-parameters", L"--self-test", L"--plugin", plugin, L"--report", report }, 0, true },
        { "NoReportOption",            { L"--list-parameters", L"--plugin", plugin }, 2, false },
        { "NoPluginOption",            { L"--list-parameters", L"--report", report }, 2, false },
        { "NoOptions",                 { L"--list-parameters" }, 2, false },
        { "PluginIsLastArgument",      { L"--list-parameters", L"--report", report, L"--plugin" }, 3, false },
        { "ReportIsLastArgument",      { L"--list-parameters", L"--plugin", plugin, L"--report" }, 4, false },
        { "MissingPlugin",             { L"--list-parameters", L"--plugin", missing, L"--report", report }, 3, false },
        { "EmptyPluginPath",           { L"--list-parameters", L"--plugin", L"", L"--report", report }, 3, false },
        { "ReportFolderMissing",       { L"--list-parameters", L"--plugin", plugin, L"--report", L"<folder>\\absent\\r.txt" }, 4, false },
    };

    std::wstring substitute (const std::wstring& argument, const std::wstring& folder)
    {
        if (argument == plugin)  return test::instrumentBundle (L"standard");
        // Lies in a subfolder that the tests here do not create, so the path stays absent while
        // its parent exists.
        if (argument == missing) return folder + L"\\not-installed\\Nuvoma2.vst3";
        // The tests read the report back under this same file name; change both together.
        if (argument == report)  return folder + L"\\parameters.txt";

        auto pos = argument.find (L"<folder>");
        // The marker is 8 characters long: with the folder F, "<folder>\absent\r.txt" becomes
        // "F\absent\r.txt". Arguments without it, the empty one included, pass unchanged, as
        // EmptyPluginPath needs.
        return pos == std::wstring::npos ? argument : folder + argument.substr (pos + 8);
    }

    // Keeps the order and number of the arguments, on which the rows about order and repeated
    // options depend. An empty list stays empty.
    std::vector<std::wstring> substitute (const std::vector<std::wstring>& arguments, const std::wstring& folder)
    {
        std::vector<std::wstring> result;

        for (auto& a : arguments)
            result.push_back (substitute (a, folder));

        return result;
    }

    class CommandLine : public testing::TestWithParam<CommandLineCase> {};
}

TEST_P (CommandLine, GivesExitCodeAndReport)
{
    const auto& c = GetParam();
    // A folder for each case, so that one case's report cannot be taken for another's.
    auto folder = test::freshScratchDir (test::widen (std::string ("cli-") + c.name));
    auto result = test::runNuvoma (substitute (c.arguments, folder));
    // Without a start and a normal end the exit code says nothing about the report mode, so these
    // two checks end the test.
    ASSERT_TRUE (result.started) << result.description;
    ASSERT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, c.exitCode) << result.description;

    // For FirstReportWins, finding the file here shows that the first path was used, since the
    // second one points elsewhere.
    auto written = test::readFile (folder + L"\\parameters.txt");
    EXPECT_EQ (written.has_value(), c.reportWritten);

    if (written)
    {
        EXPECT_FALSE (written->empty());
        // A search backwards from position 0 can match only at the very start, so this tests for a
        // prefix: the first line must be that of parameter 0, with nothing before it.
        EXPECT_EQ (written->rfind ("0\t", 0), 0u) << *written;
    }

    // The report mode writes no progress file.
    EXPECT_FALSE (test::fileExists (folder + L"\\parameters.progress.json"));
}

INSTANTIATE_TEST_SUITE_P (ListParameters, CommandLine, testing::ValuesIn (commandLineCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    struct WindowCase
    {
        const char* name;
        std::vector<std::wstring> arguments;
    };

    // The near misses carry a valid plug-in and report path, so that a mode option matched too
    // loosely would leave a report behind instead of failing for want of an option.
    const std::vector<WindowCase> windowCases {
        { "NoArguments",        {} },
        { "ListOptionInCaps",   { L"--LIST-PARAMETERS", L"--plugin", plugin, L"--report", report } },
        { "ListOptionWithValue",{ L"--list-parameters=1", L"--plugin", plugin, L"--report", report } },
        { "SelfTestInCaps",     { L"--Self-Test", L"--plugin", plugin, L"--report", report } },
        { "OnlyOtherOptions",   { L"--plugin", plugin, L"--report", report } },
    };

    class NotAReportMode : public testing::TestWithParam<WindowCase> {};
}

// Closing the window must end the program with 0, and the report path given in the arguments must
// remain unused.
TEST_P (NotAReportMode, OpensTheMainWindow)
{
    const auto& c = GetParam();
    auto folder = test::freshScratchDir (test::widen (std::string ("window-") + c.name));
    auto result = test::runAndCloseWindow (test::nuvomaExe(), substitute (c.arguments, folder));
    EXPECT_TRUE (result.opened) << result.process.description;
    EXPECT_EQ (result.title, L"Nuvoma2");
    EXPECT_FALSE (result.process.timedOut) << result.process.description;
    EXPECT_EQ (result.process.exitCode, 0u) << result.process.description;
    EXPECT_FALSE (test::fileExists (folder + L"\\parameters.txt"));
}

INSTANTIATE_TEST_SUITE_P (Interactive, NotAReportMode, testing::ValuesIn (windowCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The report's bytes for the fixture variants.

namespace
{
    // Gives the report's bytes, or nothing when there is no file to read; the exit code comes back
    // through the reference. A report left by an earlier run in the same folder would be read too,
    // so callers that reuse a folder must also check the exit code.
    std::optional<std::string> listParametersOf (const std::wstring& pluginPath, const std::wstring& folder,
                                                 DWORD& exitCode)
    {
        auto reportPath = folder + L"\\parameters.txt";
        auto result = test::runNuvoma ({ L"--list-parameters", L"--plugin", pluginPath, L"--report", reportPath });
        exitCode = result.exitCode;
        return test::readFile (reportPath);
    }
}

TEST (ParameterList, BundleFolderAndModuleFileGiveTheSameReport)
{
    auto folder = test::freshScratchDir (L"list-bundle-module");
    // 99 is none of the exit codes expected in these tests, so it cannot pass for a result.
    DWORD fromBundle = 99, fromModule = 99;
    auto a = listParametersOf (test::instrumentBundle (L"standard"), folder, fromBundle);
    // Writes to the same path as the first run, whose bytes are already held in memory by then.
    auto b = listParametersOf (test::instrumentModule (L"standard"), folder, fromModule);

    EXPECT_EQ (fromBundle, 0u);
    EXPECT_EQ (fromModule, 0u);
    // Dereferencing an empty optional is undefined, so the test has to stop here if either report
    // is absent.
    ASSERT_TRUE (a && b);
    EXPECT_EQ (*a, *b);
}

TEST (ParameterList, LinesAreIndexTabNameTabLabelCrLf)
{
    // No byte-order mark, no header line, CR LF after every line, nothing after the last.
    auto folder = test::freshScratchDir (L"list-standard");
    DWORD exitCode = 99;
    auto text = listParametersOf (test::instrumentBundle (L"standard"), folder, exitCode);
    EXPECT_EQ (exitCode, 0u);
    // An empty optional equals no string, so an absent file fails here without a check of its own.
    // Tone has no label, yet the TAB before the label stays.
    EXPECT_EQ (text, "0\tGain\tdB\r\n1\tTone\t\r\n2\tRelease\tms\r\n3\tAll Notes Off\t\r\n");
}

TEST (ParameterList, InstrumentWithoutParametersGivesAnEmptyFile)
{
    auto folder = test::freshScratchDir (L"list-noparams");
    DWORD exitCode = 99;
    auto text = listParametersOf (test::instrumentBundle (L"noparams"), folder, exitCode);
    EXPECT_EQ (exitCode, 0u);
    // Tells an empty file from no file: the first is the success expected here, the second would
    // be a failure.
    ASSERT_TRUE (text);
    EXPECT_EQ (*text, "");
}

TEST (ParameterList, ExistingReportIsReplacedWhole)
{
    auto folder = test::freshScratchDir (L"list-replace");
    // Far longer than the new report, which is 0 bytes for this variant, so old bytes left behind
    // by a write without truncation would show.
    ASSERT_TRUE (test::writeFile (folder + L"\\parameters.txt", std::string (100000, 'x')));
    DWORD exitCode = 99;
    auto text = listParametersOf (test::instrumentBundle (L"noparams"), folder, exitCode);
    EXPECT_EQ (exitCode, 0u);
    ASSERT_TRUE (text);
    EXPECT_EQ (*text, "");
}

TEST (ParameterList, NamesWithTabsAndLineFeedsPassThroughWithCrLf)
{
    auto folder = test::freshScratchDir (L"list-oddnames");
    DWORD exitCode = 99;
    auto text = listParametersOf (test::instrumentBundle (L"oddnames"), folder, exitCode);
    ASSERT_EQ (exitCode, 0u);
    ASSERT_TRUE (text);

    // Every line feed is preceded by exactly one carriage return.
    for (size_t i = 0; i < text->size(); ++i)
    {
        if ((*text)[i] == '\n')
        {
            // Guards the index below: at 0, i - 1 would wrap round to the largest size_t.
            ASSERT_GT (i, 0u);
            EXPECT_EQ ((*text)[i - 1], '\r') << "bare LF at " << i;
            // Catches a line end converted twice: in "\r\r\n" the line feed is at 2 and position 0
            // holds a second carriage return. Below 2 there is no such position to look at.
            EXPECT_TRUE (i < 2 || (*text)[i - 2] != '\r') << "CR CR LF at " << i;
        }
    }

    // A TAB splits the line into more fields; a line feed splits the line.
    EXPECT_NE (text->find ("0\tGain\tLevel\tdB\r\n"), std::string::npos) << *text;
    // The rest of a split name starts a line without an index, so lines cannot be counted to get
    // the number of parameters.
    EXPECT_NE (text->find ("1\tTone\r\nColour\t\r\n"), std::string::npos) << *text;
    EXPECT_NE (text->find ("2\tRelease\r\nTime\tms\r\n"), std::string::npos) << *text;
}

TEST (ParameterList, LongNamesAreCutByTheHostingLayer)
{
    auto folder = test::freshScratchDir (L"list-longname");
    DWORD exitCode = 99;
    auto text = listParametersOf (test::instrumentBundle (L"oddnames"), folder, exitCode);
    ASSERT_EQ (exitCode, 0u);
    ASSERT_TRUE (text);

    // VST3 carries at most 127 UTF-16 units of a title, within the report's 256.
    auto pos = text->find ("3\tAll Notes Off, a parameter name longer");
    ASSERT_NE (pos, std::string::npos) << *text;
    // pos + 2 skips the index "3" and its TAB, so the search finds the TAB that ends the name.
    // Were there none, the difference below would be huge and the check would fail.
    auto end = text->find ('\t', pos + 2);
    // VST3 titles are arrays of 128 units, the last of them for the terminating zero. The count
    // here is in bytes, which equals units as long as the name is plain ASCII.
    EXPECT_EQ (end - (pos + 2), 127u);
}

TEST (ParameterList, ClassNamesMustMatchExactly)
{
    struct Case { const wchar_t* variant; DWORD exitCode; };

    for (auto c : { Case { L"casename", 3 }, Case { L"prefixname", 3 }, Case { L"twoclasses", 0 },
                    Case { L"failcreate", 3 } })
    {
        // The folder must differ per variant: failcreate runs after twoclasses and would otherwise
        // find that one's report and seem to have written it.
        auto folder = test::freshScratchDir (std::wstring (L"list-class-") + c.variant);
        DWORD exitCode = 99;
        auto text = listParametersOf (test::instrumentBundle (c.variant), folder, exitCode);
        EXPECT_EQ (exitCode, c.exitCode) << test::narrow (c.variant);
        // The report must exist exactly when the exit code is 0, so a refused instrument leaves
        // not even an empty file.
        EXPECT_EQ (text.has_value(), c.exitCode == 0) << test::narrow (c.variant);
    }
}

TEST (ParameterList, TwoInstancesMayRunAtOnce)
{
    // Two interactive instances show their windows at the same time, and a
    // third writes the parameter list while both are open: it starts after
    // their windows showed and has ended before they are closed.
    auto folder = test::freshScratchDir (L"list-two-instances");
    test::RunningProgram first (test::nuvomaExe(), {}, folder);
    ASSERT_NE (first.waitForWindow(), nullptr) << first.describe();
    test::RunningProgram second (test::nuvomaExe(), {}, folder);
    ASSERT_NE (second.waitForWindow(), nullptr) << second.describe();
    // Different handles show that the second wait did not just find the first instance's window.
    ASSERT_NE (first.window(), second.window());
    EXPECT_TRUE (first.running());

    DWORD exitCode = 99;
    auto text = listParametersOf (test::instrumentBundle (L"standard"), folder, exitCode);
    // Checked before anything is closed, so an instance that the third run had ended would be
    // noticed here.
    EXPECT_TRUE (first.running());
    EXPECT_TRUE (second.running());
    EXPECT_EQ (exitCode, 0u);
    EXPECT_EQ (text, "0\tGain\tdB\r\n1\tTone\t\r\n2\tRelease\tms\r\n3\tAll Notes Off\t\r\n");

    for (auto* program : { &first, &second })
    {
        auto closed = program->close();
        EXPECT_FALSE (closed.timedOut) << closed.description;
        EXPECT_EQ (closed.exitCode, 0u) << closed.description;
    }
}
