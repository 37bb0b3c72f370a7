// The text forms on the tools' command lines: the seed as a decimal uint32,
// bytes as hex, and the input log as hex of its 3-byte records ("-" for
// none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace runtext {

inline bool parseSeed(std::string_view text, std::uint32_t& seed)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFull)
        return false;
    seed = static_cast<std::uint32_t>(value);
    return true;
}

enum class HexLetters { lowerCase, eitherCase };

// Hex text to bytes; false for an odd length or a character that is not a hex
// digit (upper-case letters only with HexLetters::eitherCase).
inline bool parseHex(std::string_view text, std::vector<std::uint8_t>& bytes, HexLetters letters = HexLetters::lowerCase)
{
    const auto digit = [letters](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (letters == HexLetters::eitherCase && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

// The input log: whole 3-byte records in hex of either case, or "-" for none.
inline bool parseLog(std::string_view text, std::vector<std::uint8_t>& log)
{
    log.clear();
    if (text == "-")
        return true;
    return text.size() % 6 == 0 && parseHex(text, log, HexLetters::eitherCase);
}

} // namespace runtext
