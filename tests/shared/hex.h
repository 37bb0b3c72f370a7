// Bytes as lower-case hex text, the form the tools read on their command
// lines and standard input (and decode with runtext::parseHex).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::string hexOf(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

inline std::string hexOf(const std::vector<std::uint8_t>& bytes)
{
    return hexOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
