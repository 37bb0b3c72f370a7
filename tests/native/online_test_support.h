// Shared by the online client's tests (native and Windows): access to the
// client's internals and the service side's Base64 decoding.
#pragma once

#include "game_online.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bwk::arcade {
struct GameOnlineTestAccess {
    static bool stopping(const GameOnline& online) { return online.stopRequested.load(); }
    static void setBusy(GameOnline& online, bool busy);
    static void setShared(GameOnline& online, std::uint32_t hash);
};
} // namespace bwk::arcade

// Standard Base64 decoding, as a service reads the checkpoints' inputs.
inline std::vector<std::uint8_t> decodeBase64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// The value of a string member of a compact JSON body without escapes.
inline std::string jsonStringMember(const std::string& body, const std::string& name)
{
    const std::string key = "\"" + name + "\":\"";
    const std::size_t at = body.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size();
    return body.substr(from, body.find('"', from) - from);
}
