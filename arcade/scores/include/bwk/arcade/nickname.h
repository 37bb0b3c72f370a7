// The nickname rule and the one-line nickname file.
//
// sanitizeNickname keeps, of a UTF-8 text examined as UTF-16 units, the units
// that the platform classes as letters or decimal digits and the units ' ',
// '-', '.' and '_', up to 16 kept units; trims spaces at both ends; gives
// "PLAYER" for an empty result, for text that is not valid UTF-8 and for any
// failure. It keeps no state and may run on any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bwk::arcade {

namespace nickname {
constexpr std::string_view defaultName = "PLAYER";
constexpr std::size_t maxUnits = 16;
constexpr std::size_t maxFileBytes = 255;
} // namespace nickname

// The platform's class test of one UTF-16 unit: a letter or a decimal digit.
// On Windows it is GetStringTypeW (letter_test_windows.cpp), elsewhere
// portableLetterOrDigit.
bool isLetterOrDigit(char16_t unit);
// What Windows classes as letters and digits, from the Unicode database:
// letters (Lu, Ll, Lt, Lm, Lo), letter numbers (Nl), decimal digits (Nd) and
// the superscripts 1, 2, 3 of Latin-1; surrogate units are neither.
bool portableLetterOrDigit(char16_t unit);

std::string sanitizeNickname(std::string_view utf8);

// The nickname a file's content gives: its first line (CR of a CR LF
// removed, a last line without line end counts) through the rule; nothing
// for an empty content.
std::optional<std::string> parseNicknameFile(std::string_view content);
// The file's content for a nickname: its bytes and CR LF.
std::string formatNicknameFile(std::string_view nickname);
// Reads a nickname file: nothing unless it is a regular file (links
// followed) of at most 255 bytes with a first line; never throws.
std::optional<std::string> loadNicknameFile(const std::filesystem::path& file);

// Strict UTF-8 to UTF-16 and back; false for invalid input (overlong forms,
// encoded surrogates, values past U+10FFFF, unpaired surrogate units).
bool utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool utf16ToUtf8(std::u16string_view utf16, std::string& out);

} // namespace bwk::arcade
