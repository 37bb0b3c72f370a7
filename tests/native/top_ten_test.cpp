// The top-10 file format, its order and the merge of a finished run: what the
// reader keeps of a file's content, what the writer emits, and the file
// rules (size limit, the legacy fallback) on real files.
#include "bwk/arcade/top_ten.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace bwk::arcade;

// "score level date runId nickname" per entry, entries separated by " | ".
std::string describe(const std::vector<ScoreEntry>& list)
{
    // Turns a whole list into one string, so a single comparison covers the fields, the order and
    // the number of entries, and a failure shows both lists in readable form. An empty list gives
    // an empty string.
    std::ostringstream out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out << (i ? " | " : "") << list[i].score << ' ' << list[i].level << ' ' << list[i].date << ' '
            << list[i].runId << ' ' << list[i].nickname;
    return out.str();
}

// The date is the same for every entry built here, so tests of order and merging differ just in
// score, level, run id and name. A test that needs another date builds its ScoreEntry directly.
ScoreEntry entry(std::int32_t score, std::int32_t level, std::string runId, std::string nick = "PLAYER")
{
    return ScoreEntry{score, level, "2026-01-02", std::move(runId), std::move(nick)};
}

// These are std::string and not plain literals, so that the cases below can join them to text with
// +; two literals can't be added.
const std::string v3 = "BWK_ARCADE_V3\r\n";
const std::string v2 = "BWK_ARCADE_V2\r\n";

struct ReadCase {
    const char* name;
    std::string content;
    std::string entries; // as describe() gives them
};

// GoogleTest finds this function by its argument type when it describes a parameter. It prints the
// short name instead of the file content with its control characters and invalid bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class TopTenReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TopTenReader, KeepsWhatItCanRead)
{
    EXPECT_EQ(describe(parseTopTen(GetParam().content)), GetParam().entries);
}

const std::string d = "2026-01-02";

// A field that can't be read ends the reading, while a readable value out of range costs just its
// own entry. So 2147483648, too large for 32 bits, stops the reader and the good entry C behind it
// is lost, but 2000000001 is read, dropped, and B after it is kept. A version 2 entry has four
// fields, so a quoted name after the run id is taken for the next score and stops the reader. Case
// names become part of the test names and must be unique, made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Format, TopTenReader,
    ::testing::Values(
        // Headers
        ReadCase{"Version3WithNicknames", v3 + "900 3 " + d + " 1-2 \"Zoe\"\r\n50 1 " + d + " 3-4 \"Max\"\r\n",
                 "900 3 2026-01-02 1-2 Zoe | 50 1 2026-01-02 3-4 Max"},
        ReadCase{"HeaderWithLineFeedAlone", "BWK_ARCADE_V3\n900 3 " + d + " 1-2 \"Zoe\"\n",
                 "900 3 2026-01-02 1-2 Zoe"},
        ReadCase{"Version2WithoutNicknames", v2 + "900 3 " + d + " 1-2\r\n50 1 " + d + " 3-4\r\n",
                 "900 3 2026-01-02 1-2 PLAYER | 50 1 2026-01-02 3-4 PLAYER"},
        ReadCase{"Version2HeaderReadsAQuotedNameAsTheNextScore", v2 + "900 3 " + d + " 1-2 \"Zoe\"\r\n",
                 "900 3 2026-01-02 1-2 PLAYER"},
        ReadCase{"HeaderWithATrailingSpace", "BWK_ARCADE_V3 \r\n900 3 " + d + " 1-2 \"Zoe\"\r\n", ""},
        ReadCase{"HeaderInLowerCase", "bwk_arcade_v3\r\n900 3 " + d + " 1-2 \"Zoe\"\r\n", ""},
        ReadCase{"EmptyFirstLine", "\r\n" + v3 + "900 3 " + d + " 1-2 \"Zoe\"\r\n", ""},
        ReadCase{"OtherVersion", "BWK_ARCADE_V4\r\n900 3 " + d + " 1-2 \"Zoe\"\r\n", ""},
        ReadCase{"HeaderWithTwoCarriageReturns", "BWK_ARCADE_V3\r\r\n900 3 " + d + " 1-2 \"Zoe\"\r\n", ""},
        ReadCase{"EmptyContent", "", ""},
        ReadCase{"HeaderAlone", "BWK_ARCADE_V3", ""},
        // Fields that stop the reader; the entries before stay
        ReadCase{"WordForAScore", v3 + "9 1 " + d + " a \"A\"\r\nlots 1 " + d + " b \"B\"\r\n5 1 " + d + " c \"C\"\r\n",
                 "9 1 2026-01-02 a A"},
        ReadCase{"WordForALevel", v3 + "9 1 " + d + " a \"A\"\r\n8 x " + d + " b \"B\"\r\n", "9 1 2026-01-02 a A"},
        ReadCase{"DigitsThenLetters", v3 + "9 1 " + d + " a \"A\"\r\n8abc 1 " + d + " b \"B\"\r\n",
                 "9 1 2026-01-02 a A"},
        ReadCase{"EndBeforeTheDate", v3 + "9 1 " + d + " a \"A\"\r\n8 1\r\n", "9 1 2026-01-02 a A"},
        ReadCase{"EndBeforeTheRunId", v3 + "9 1 " + d + " a \"A\"\r\n8 1 " + d + "\r\n", "9 1 2026-01-02 a A"},
        ReadCase{"EndBeforeTheNickname", v3 + "9 1 " + d + " a \"A\"\r\n8 1 " + d + " b\r\n", "9 1 2026-01-02 a A"},
        ReadCase{"MissingClosingQuoteAtTheEnd", v3 + "9 1 " + d + " a \"A\"\r\n8 1 " + d + " b \"Bob\r\n",
                 "9 1 2026-01-02 a A"},
        ReadCase{"BackslashAtTheEnd", v3 + "9 1 " + d + " a \"A\"\r\n8 1 " + d + " b \"Bob\\", "9 1 2026-01-02 a A"},
        // Layout
        ReadCase{"FieldsAcrossLines", v3 + "9\r\n1\n" + d + "\t\ta\r\n\r\n\"A\"\r\n", "9 1 2026-01-02 a A"},
        ReadCase{"TwoEntriesOnALine", v3 + "9 1 " + d + " a \"A\" 8 2 " + d + " b \"B\"", "9 1 2026-01-02 a A | 8 2 2026-01-02 b B"},
        ReadCase{"QuotedNameEndsAtTheQuote", v3 + "9 1 " + d + " a \"A\"8 2 " + d + " b \"B\"",
                 "9 1 2026-01-02 a A | 8 2 2026-01-02 b B"},
        // Signs and the 32-bit range
        ReadCase{"PlusSign", v3 + "+9 +1 " + d + " a \"A\"", "9 1 2026-01-02 a A"},
        ReadCase{"NegativeIsReadThenDropped", v3 + "-9 1 " + d + " a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"SignWithoutDigits", v3 + "9 1 " + d + " a \"A\" - 1 " + d + " b \"B\"", "9 1 2026-01-02 a A"},
        ReadCase{"LargestInt32IsReadThenDropped", v3 + "2147483647 1 " + d + " a \"A\" 8 1 " + d + " b \"B\"",
                 "8 1 2026-01-02 b B"},
        ReadCase{"SmallestInt32IsReadThenDropped", v3 + "-2147483648 1 " + d + " a \"A\" 8 1 " + d + " b \"B\"",
                 "8 1 2026-01-02 b B"},
        ReadCase{"OverflowStops", v3 + "9 1 " + d + " a \"A\" 2147483648 1 " + d + " b \"B\" 7 1 " + d + " c \"C\"",
                 "9 1 2026-01-02 a A"},
        ReadCase{"UnderflowStops", v3 + "9 1 " + d + " a \"A\" -2147483649 1 " + d + " b \"B\"", "9 1 2026-01-02 a A"},
        ReadCase{"LevelOverflowStops", v3 + "9 1 " + d + " a \"A\" 8 99999999999 " + d + " b \"B\"", "9 1 2026-01-02 a A"},
        ReadCase{"LeadingZeros", v3 + "0009 01 " + d + " a \"A\"", "9 1 2026-01-02 a A"},
        // Range filters drop one entry and go on
        ReadCase{"LargestScoreAndLevel", v3 + "2000000000 99999 " + d + " a \"A\"", "2000000000 99999 2026-01-02 a A"},
        ReadCase{"ScoreZero", v3 + "0 1 " + d + " a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"ScoreAboveTheLimit", v3 + "2000000001 1 " + d + " a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"LevelZero", v3 + "9 0 " + d + " a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"LevelAboveTheLimit", v3 + "9 100000 " + d + " a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"DateOfNineBytes", v3 + "9 1 2026-01-2 a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"DateOfElevenBytes", v3 + "9 1 2026-01-022 a \"A\" 8 1 " + d + " b \"B\"", "8 1 2026-01-02 b B"},
        ReadCase{"AnyWordOfTenBytesIsADate", v3 + "9 1 abcdefghij a \"A\"", "9 1 abcdefghij a A"},
        ReadCase{"RunIdOf64Bytes", v3 + "9 1 " + d + " " + std::string(64, 'r') + " \"A\"",
                 "9 1 2026-01-02 " + std::string(64, 'r') + " A"},
        ReadCase{"RunIdOf65Bytes", v3 + "9 1 " + d + " " + std::string(65, 'r') + " \"A\" 8 1 " + d + " b \"B\"",
                 "8 1 2026-01-02 b B"},
        // Quoted form and the nickname rule
        ReadCase{"EscapedQuoteThenTheRule", v3 + "9 1 " + d + " a \"A\\\"B\"", "9 1 2026-01-02 a AB"},
        ReadCase{"EscapedBackslashThenTheRule", v3 + "9 1 " + d + " a \"A\\\\B\"", "9 1 2026-01-02 a AB"},
        ReadCase{"EscapedLetterIsTheLetter", v3 + "9 1 " + d + " a \"\\Zoe\"", "9 1 2026-01-02 a Zoe"},
        ReadCase{"QuotedSpacesStay", v3 + "9 1 " + d + " a \"  Star Pilot \"", "9 1 2026-01-02 a Star Pilot"},
        ReadCase{"UnquotedWordIsTheName", v3 + "9 1 " + d + " a Zoe 8 1 " + d + " b \"B\"",
                 "9 1 2026-01-02 a Zoe | 8 1 2026-01-02 b B"},
        ReadCase{"EmptyQuotesArePlayer", v3 + "9 1 " + d + " a \"\"", "9 1 2026-01-02 a PLAYER"},
        ReadCase{"InvalidUtf8IsPlayer", v3 + "9 1 " + d + " a \"Zo\xFF\"", "9 1 2026-01-02 a PLAYER"},
        ReadCase{"LongNameIsCut", v3 + "9 1 " + d + " a \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"", "9 1 2026-01-02 a ABCDEFGHIJKLMNOP"},
        ReadCase{"NoSortingOnRead", v3 + "5 1 " + d + " a \"A\" 9 1 " + d + " b \"B\"", "5 1 2026-01-02 a A | 9 1 2026-01-02 b B"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(TopTenReader, StopsAfterTenEntriesInFileOrder)
{
    std::string content = v3;
    std::string expected;
    for (int i = 1; i <= 12; ++i) {
        // Since 7 and 13 share no factor, the twelve scores differ, and they come unsorted: 8, 2,
        // 9, 3 and so on. The eleventh entry has the highest, 77 % 13 + 1 = 13, and is still left
        // out, which shows that the reader keeps the first ten in the file and not the best ten.
        const int score = (i * 7) % 13 + 1;
        content += std::to_string(score) + " 1 " + d + " run" + std::to_string(i) + " \"P" + std::to_string(i) + "\"\r\n";
        if (i <= 10)
            expected += (i > 1 ? " | " : "") + std::to_string(score) + " 1 2026-01-02 run" + std::to_string(i) + " P" +
                        std::to_string(i);
    }
    EXPECT_EQ(describe(parseTopTen(content)), expected);
}

//==============================================================================
TEST(TopTenWriter, HeaderAndEntriesWithCrLf)
{
    // An empty list still produces the header, so the result is a valid file that reads back as no
    // entries.
    EXPECT_EQ(formatTopTen({}), "BWK_ARCADE_V3\r\n");
    // The writer escapes quotes and backslashes but does not apply the nickname rule, so A"B\C is
    // written in full. The reader would turn it into ABC, as its cases for escaped characters
    // show.
    EXPECT_EQ(formatTopTen({entry(1500, 4, "123-456", "Zo\xC3\xAB"), entry(2000000000, 99999, "9-9", "A\"B\\C")}),
              "BWK_ARCADE_V3\r\n"
              "1500 4 2026-01-02 123-456 \"Zo\xC3\xAB\"\r\n"
              "2000000000 99999 2026-01-02 9-9 \"A\\\"B\\\\C\"\r\n");
}

TEST(TopTenWriter, WhatIsWrittenReadsBack)
{
    // The round trip is exact for names that the nickname rule leaves as they are, so the list
    // uses such names: one with an inner space and one made of punctuation alone.
    const std::vector<ScoreEntry> list{entry(900, 3, "1-2", "Star Pilot"), entry(50, 1, "3-4", "-._")};
    EXPECT_EQ(describe(parseTopTen(formatTopTen(list))), describe(list));
    EXPECT_EQ(formatDate(2026, 1, 2), "2026-01-02");
    // A year below 1000 is padded to four digits. That keeps the date at ten bytes, the one length
    // the reader accepts; a shorter date would make it drop the entry.
    EXPECT_EQ(formatDate(987, 12, 31), "0987-12-31");
}

//==============================================================================
TEST(TopTenOrder, ScoreThenLevelAndStableForTies)
{
    // b and e tie at 9 and keep their order. Among the fives, c leads with level 2, then a and d
    // tie and stay in order. f is last, as its high level can't outweigh a lower score. Sorting
    // does not filter either: the negative score stays in the list.
    std::vector<ScoreEntry> list{entry(5, 1, "a"), entry(9, 1, "b"), entry(5, 2, "c"), entry(5, 1, "d"),
                                 entry(9, 1, "e"), entry(-3, 9, "f")};
    sortTopTen(list);
    std::string ids;
    for (const ScoreEntry& e : list)
        ids += e.runId;
    EXPECT_EQ(ids, "becadf");
}

// list is the state before the merge, added the finished run, and result the list afterwards in
// the form describe() gives.
struct MergeCase {
    const char* name;
    std::vector<ScoreEntry> list;
    ScoreEntry added;
    std::string result;
};

TEST(TopTenMerge, ByRunIdThenSortedAndCut)
{
    std::vector<ScoreEntry> ten;
    // Scores run from 100 down to 91, already in order, so a merge that changes nothing must give
    // back this same list.
    for (int i = 0; i < 10; ++i)
        ten.push_back(entry(100 - i, 1, "t" + std::to_string(i)));
    std::string tenDescribed = describe(ten);
    // Ten entries equal in score and level, so position alone can decide which one is cut. Each
    // gets its own run id afterwards, because the merge looks entries up by that id.
    std::vector<ScoreEntry> tenEqual(10, entry(50, 2, "x"));
    for (int i = 0; i < 10; ++i)
        tenEqual[i].runId = "e" + std::to_string(i);

    // The first entry with the same run id is replaced as a whole if the new score is equal or
    // higher, and a lower score changes nothing, even with a higher level. Without a match the run
    // is appended. Then the list is sorted and cut to ten. With "new" at 95 and level 5, it lands
    // behind t4 (96) and ahead of t5 (95, level 1), and t9 falls out. An equal run stays behind
    // those already listed, so against ten equals it is the eleventh and is cut.
    for (const MergeCase& c : {
             MergeCase{"NewRunIsAppendedAndSorted", {entry(9, 1, "a"), entry(5, 1, "b")}, entry(7, 1, "c", "New"),
                       "9 1 2026-01-02 a PLAYER | 7 1 2026-01-02 c New | 5 1 2026-01-02 b PLAYER"},
             MergeCase{"HigherScoreOverwritesInPlace", {entry(9, 1, "a"), entry(5, 1, "b")}, entry(12, 2, "b", "Hi"),
                       "12 2 2026-01-02 b Hi | 9 1 2026-01-02 a PLAYER"},
             MergeCase{"EqualScoreOverwritesTheLaterNameAndDate",
                       {entry(9, 1, "a"), ScoreEntry{5, 1, "2025-12-31", "b", "Old"}}, entry(5, 1, "b", "New"),
                       "9 1 2026-01-02 a PLAYER | 5 1 2026-01-02 b New"},
             MergeCase{"LowerScoreLeavesTheList", {entry(9, 1, "a"), entry(5, 1, "b", "Old")}, entry(4, 3, "b", "New"),
                       "9 1 2026-01-02 a PLAYER | 5 1 2026-01-02 b Old"},
             MergeCase{"OnlyTheFirstOfTheSameRunIdCounts", {entry(9, 1, "a"), entry(5, 1, "a", "Second")},
                       entry(10, 1, "a", "New"), "10 1 2026-01-02 a New | 5 1 2026-01-02 a Second"},
             MergeCase{"EqualNewEntryGoesAfterTheListedOne", {entry(9, 1, "a"), entry(5, 1, "b")}, entry(9, 1, "c"),
                       "9 1 2026-01-02 a PLAYER | 9 1 2026-01-02 c PLAYER | 5 1 2026-01-02 b PLAYER"},
             MergeCase{"EleventhEntryIsCut", ten, entry(1, 1, "late"), tenDescribed},
             MergeCase{"EqualToTenIsCut", tenEqual, entry(50, 2, "late"), describe(tenEqual)},
             MergeCase{"BetterEntryPushesTheLastOut", ten, entry(95, 5, "new"),
                       describe(std::vector<ScoreEntry>{ten[0], ten[1], ten[2], ten[3], ten[4], entry(95, 5, "new"),
                                                        ten[5], ten[6], ten[7], ten[8]})},
         }) {
        // The merge changes the list in place, and the cases in the braces are const, so each one
        // works on a copy.
        std::vector<ScoreEntry> list = c.list;
        mergeIntoTopTen(list, c.added);
        EXPECT_EQ(describe(list), c.result) << c.name;
    }
}

//==============================================================================
void writeFile(const std::filesystem::path& file, const std::string& content)
{
    // Replaces any earlier content, and the file is closed by the end of the statement, so a load
    // that follows sees all of it. Binary mode keeps the CR LF pairs and the byte count exactly as
    // given.
    std::ofstream(file, std::ios::binary) << content;
}

TEST(TopTenFile, SixteenKilobytesAtMost)
{
    ScratchFolder folder;
    const std::string content = v3 + "9 1 " + d + " a \"A\"\r\n";
    const std::filesystem::path file = folder.path() / "memory-scores-v3.txt";
    // Spaces after the last entry don't affect parsing, so the two files differ in size alone. At
    // 16384 bytes the entry is read. At 16385 the result is empty, although the entry stands at
    // the very start: a file that is too large is refused as a whole, not cut to the limit.
    writeFile(file, content + std::string(16384 - content.size(), ' '));
    EXPECT_EQ(describe(loadTopTen(file, {})), "9 1 2026-01-02 a A");
    writeFile(file, content + std::string(16385 - content.size(), ' '));
    EXPECT_EQ(describe(loadTopTen(file, {})), "");
}

TEST(TopTenFile, LegacyFileOnlyWithoutACurrentFile)
{
    ScratchFolder folder;
    const std::filesystem::path current = folder.path() / "lander-scores-v3.txt";
    const std::filesystem::path legacy = folder.path() / "lander-scores-v2.txt";
    // The steps below build on each other. The legacy file stays readable from here to the end, so
    // a wrong fallback would show up as its entries and not as an empty list that could pass
    // unnoticed.
    writeFile(legacy, v2 + "30 2 " + d + " a\r\n20 1 " + d + " b\r\n10 1 " + d + " c\r\n");
    EXPECT_EQ(describe(loadTopTen(current, legacy)),
              "30 2 2026-01-02 a PLAYER | 20 1 2026-01-02 b PLAYER | 10 1 2026-01-02 c PLAYER");
    // The header decides the version, not the name.
    writeFile(legacy, v3 + "30 2 " + d + " a \"Old\"\r\n");
    EXPECT_EQ(describe(loadTopTen(current, legacy)), "30 2 2026-01-02 a Old");
    // From here on a current file exists. Its single entry is returned alone: the two files are
    // not merged, and the legacy score of 30 doesn't appear.
    writeFile(current, v2 + "40 2 " + d + " n\r\n");
    EXPECT_EQ(describe(loadTopTen(current, legacy)), "40 2 2026-01-02 n PLAYER");
    // A current file that cannot be read is an empty list; the legacy file is not consulted.
    writeFile(current, "garbage\r\n");
    EXPECT_EQ(describe(loadTopTen(current, legacy)), "");
    // A file of zero bytes still counts as present, so the choice depends on whether the file
    // exists and not on whether it holds any entries.
    writeFile(current, "");
    EXPECT_EQ(describe(loadTopTen(current, legacy)), "");
    // The file has to go first, because a directory can't be created over it. The directory then
    // stands for a path that exists but can't be read as a file, and it blocks the legacy file as
    // well.
    std::filesystem::remove(current);
    std::filesystem::create_directory(current);
    EXPECT_EQ(describe(loadTopTen(current, legacy)), "");
}

TEST(TopTenFile, NoFileNoEntries)
{
    ScratchFolder folder;
    // With neither file there the list is empty, the normal state before a first score. The second
    // call goes further: the parent folder is missing too and the legacy path is empty, and the
    // result is still an empty list, not an exception.
    EXPECT_TRUE(loadTopTen(folder.path() / "a.txt", folder.path() / "b.txt").empty());
    EXPECT_TRUE(loadTopTen(folder.path() / "missing" / "a.txt", {}).empty());
}

} // namespace
