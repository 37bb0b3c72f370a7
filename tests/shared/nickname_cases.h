// The nickname rule's cases, run natively (the portable class test) and
// under Wine (GetStringTypeW): both platforms must give the same results.
#pragma once

#include <ostream>
#include <string>

// One row feeds both platforms' tests. The texts are kept as raw bytes because some inputs are
// deliberately malformed UTF-8, which a wide literal could not express.
struct NicknameCase {
    const char* name;
    std::string input;  // UTF-8 bytes
    std::string result; // UTF-8 bytes
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of
// dumping bytes that may not be valid UTF-8.
inline void PrintTo(const NicknameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rows pin the order of the steps. Dropped characters do not count towards the sixteen units,
// but leading spaces do: sixteen spaces and an A are cut to spaces, trimmed to nothing and
// replaced by PLAYER. The trim follows the cut, so fifteen letters and a space end as fifteen
// letters. Literals are split after some escapes because a hex escape would swallow a following A
// or B.
inline const NicknameCase nicknameCases[] = {
    {"TrimsSpacesAndKeepsTheFullStop", "  Star-Pilot_99.  ", "Star-Pilot_99."},
    {"StarsAlone", "***", "PLAYER"},
    {"EmptyText", "", "PLAYER"},
    {"SpacesAlone", "     ", "PLAYER"},
    {"TwentyLettersKeepSixteen", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
    {"SixteenthUnitIsASpaceThatTheTrimRemoves", "ABCDEFGHIJKLMNO  XYZ", "ABCDEFGHIJKLMNO"},
    {"SixteenSpacesThenALetter", "                A", "PLAYER"},
    {"InnerSpacesStay", "Zoe  The Great", "Zoe  The Great"},
    {"PunctuationAloneIsAName", "-._", "-._"},
    {"LatinAccents", "caf\xC3\xA9 \xC3\x85sa", "caf\xC3\xA9 \xC3\x85sa"},
    {"CyrillicAndGreek", "\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
     "\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
    {"CjkAndHangul", "\xE4\xB8\xAD\xE6\x96\x87\xED\x95\x9C\xEA\xB5\xAD", "\xE4\xB8\xAD\xE6\x96\x87\xED\x95\x9C\xEA\xB5\xAD"},
    {"ArabicLetters", "\xD8\xB9\xD9\x84\xD9\x8A", "\xD8\xB9\xD9\x84\xD9\x8A"},
    {"DigitsOfSeveralScripts", "09\xEF\xBC\x91\xEF\xBC\x92\xD9\xA3\xD9\xA4", "09\xEF\xBC\x91\xEF\xBC\x92\xD9\xA3\xD9\xA4"},
    {"LetterNumbersAndSuperscriptDigits", "\xE2\x85\xAB\xC2\xB2", "\xE2\x85\xAB\xC2\xB2"},
    {"VulgarFractionIsDropped", "1\xC2\xBD", "1"},
    {"TabQuoteAndBackslashAreDroppedUncounted", "\tABCDEFGH\"IJKLMNOP\\QR", "ABCDEFGHIJKLMNOP"},
    {"ControlsAreDropped", "\x01" "A\x7F" "B\r\nC", "ABC"},
    {"SymbolsAreDropped", "A+B=C!?@#$%^&*()/<>[]{}|~`';:,", "ABC"},
    {"CurrencyAndSignsAreDropped", "\xE2\x82\xAC" "Z\xC2\xA9\xC2\xB1", "Z"},
    {"StarBetweenLetters", "A*B", "AB"},
    {"UnitsBeyondThePlaneAreDropped", "A\xF0\x9F\x98\x80" "B", "AB"},
    {"LoneInvalidByte", "\xFF", "PLAYER"},
    {"InvalidByteSpoilsTheWholeText", "Good\xFF", "PLAYER"},
    {"TruncatedSequence", "Ab\xC3", "PLAYER"},
    {"OverlongSlash", "A\xC0\xAF", "PLAYER"},
    {"EncodedSurrogate", "A\xED\xA0\x80", "PLAYER"},
    {"BeyondU10FFFF", "A\xF4\x90\x80\x80", "PLAYER"},
};
