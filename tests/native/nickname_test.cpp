// The nickname rule with the portable class test, the nickname file's
// content and its limits on real files.
#include "bwk/arcade/nickname.h"

#include "scratch_folder.h"
#include "shared/nickname_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace bwk::arcade;

class NicknameRule : public ::testing::TestWithParam<NicknameCase> {};

TEST_P(NicknameRule, KeepsLettersDigitsAndFourPunctuationMarks)
{
    EXPECT_EQ(sanitizeNickname(GetParam().input), GetParam().result);
}

// The case name becomes part of the test name, so it must be unique in the list and consist of
// characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Portable, NicknameRule, ::testing::ValuesIn(nicknameCases),
                         [](const ::testing::TestParamInfo<NicknameCase>& info) { return std::string(info.param.name); });

TEST(PortableLetterOrDigit, LettersAndDigitsAsWindowsClassesThem)
{
    struct Case {
        char16_t unit;
        bool kept;
    };
    // Numbers are not treated alike: U+2163 and the superscript U+00B2 are kept, the fraction
    // U+00BC and the circled U+2460 are not. A combining accent is dropped. Surrogate halves are
    // judged one unit at a time and refused, so an emoji loses both halves; they are written as
    // numbers because a character literal cannot hold one.
    for (const Case& c : {Case{u'A', true}, Case{u'z', true}, Case{u'0', true}, Case{u'9', true},
                          Case{u'\u00E9', true}, Case{u'\u0416', true}, Case{u'\u4E2D', true},
                          Case{u'\uAC00', true}, Case{u'\u0663', true}, Case{u'\uFF10', true},
                          Case{u'\u2163', true}, Case{u'\u00B2', true}, Case{u'\u00BC', false},
                          Case{u' ', false}, Case{u'-', false}, Case{u'*', false}, Case{u'\u00A9', false},
                          Case{u'\u20AC', false}, Case{u'\u2460', false}, Case{u'\u0301', false},
                          Case{char16_t{0xD83D}, false}, Case{char16_t{0xDE00}, false}, Case{u'\uFFFF', false}}) {
        EXPECT_EQ(portableLetterOrDigit(c.unit), c.kept) << std::hex << static_cast<unsigned>(c.unit);
    }
}

TEST(Utf8, RoundTripsAndRefusesWhatIsNotUtf16)
{
    std::u16string units;
    // One character each of one, two, three and four UTF-8 bytes. The last becomes a surrogate
    // pair, so the four characters give five units.
    ASSERT_TRUE(utf8ToUtf16("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", units));
    EXPECT_EQ(units, u"a\u00E9\u4E2D\U0001F600");
    std::string bytes;
    ASSERT_TRUE(utf16ToUtf8(units, bytes));
    EXPECT_EQ(bytes, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // A high half at the end and a low half with no high half before it have no UTF-8 form.
    EXPECT_FALSE(utf16ToUtf8(std::u16string{u'a', char16_t{0xD800}}, bytes));
    EXPECT_FALSE(utf16ToUtf8(std::u16string{char16_t{0xDC00}, u'z'}, bytes));
}

//==============================================================================
struct FileCase {
    const char* name;
    std::string content;
    // No value means the file supplies no nickname, which differs from the fallback name "PLAYER".
    std::optional<std::string> nickname;
};

TEST(NicknameFile, FirstLineThroughTheRule)
{
    // The limit counts the whole file with its line end: 253 + 2 = 255 bytes are read, 254 + 2 =
    // 256 are not. The long name is then cut to 16 characters.
    const std::string name255 = std::string(253, 'N') + "\r\n";
    const std::string name256 = std::string(254, 'N') + "\r\n";
    for (const FileCase& c : {
             FileCase{"CrLf", "Comet\r\n", "Comet"},
             FileCase{"LineFeedAlone", "Comet\n", "Comet"},
             FileCase{"NoLineEnd", "Comet", "Comet"},
             FileCase{"OnlyTheFirstLine", "Comet\r\nMeteor\r\n", "Comet"},
             FileCase{"EmptyFileChangesNothing", "", std::nullopt},
             FileCase{"EmptyFirstLineIsPlayer", "\r\nComet\r\n", "PLAYER"},
             FileCase{"RuleApplies", "  A*B  \r\n", "AB"},
             FileCase{"LoneCrStaysInTheLine", "Com\ret", "Comet"},
             FileCase{"File255BytesIsRead", name255, std::string(16, 'N')},
             FileCase{"File256BytesIsIgnored", name256, std::nullopt},
         }) {
        ScratchFolder folder;
        const std::filesystem::path file = folder.path() / "memory-player.txt";
        // Binary mode keeps Windows from writing each LF as CR LF. The temporary stream closes the
        // file at the end of this statement, before it is loaded.
        std::ofstream(file, std::ios::binary) << c.content;
        EXPECT_EQ(loadNicknameFile(file), c.nickname) << c.name;
    }
}

TEST(NicknameFile, MissingFileOrFolderGivesNothing)
{
    ScratchFolder folder;
    EXPECT_EQ(loadNicknameFile(folder.path() / "absent.txt"), std::nullopt);
    // A directory exists but cannot be read as a file, so it has to give the same result as a
    // missing one.
    std::filesystem::create_directory(folder.path() / "folder.txt");
    EXPECT_EQ(loadNicknameFile(folder.path() / "folder.txt"), std::nullopt);
}

TEST(NicknameFile, WrittenAsTheNameAndCrLf)
{
    EXPECT_EQ(formatNicknameFile("Zo\xC3\xAB"), "Zo\xC3\xAB\r\n");
    // The line end added by the writer must not come back as part of the name.
    EXPECT_EQ(parseNicknameFile(formatNicknameFile("Star Pilot")), "Star Pilot");
}

} // namespace
