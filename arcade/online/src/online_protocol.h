// The scoreboard protocol's messages: the reply checks, the WORLD entry rule,
// tickets, Base64 and the request bodies' byte format. Every failure throws a
// std::runtime_error whose message is the text the player sees.
#pragma once

#include "bwk/arcade/game_online.h"

#include "bwk/arcade/nickname.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bwk::arcade {

constexpr std::size_t maxReplyBytes = 16384;

namespace onlineText {
constexpr const char* limitReached = "Online limit reached. Try again later.";
constexpr const char* unavailable = "Online ranking unavailable. Your local result is kept.";
constexpr const char* invalidResponse = "The online service returned an invalid response.";
constexpr const char* formatNotSupported = "The online scoreboard format is not supported.";
constexpr const char* invalidScoreboard = "The online scoreboard is invalid.";
constexpr const char* needsUpdate = "The online service needs an application update.";
constexpr const char* invalidTicket = "The online ticket is invalid.";
constexpr const char* invalidRecording = "The recorded game is invalid.";
constexpr const char* incompleteRecording = "The recorded game is incomplete.";
constexpr const char* serverMismatch = "The recorded game did not match the server result.";
constexpr const char* resultMismatch = "The recorded game does not match this result.";
constexpr const char* notConfirmed = "Could not confirm the published score.";
constexpr const char* loadingWorld = "Loading online scores...";
constexpr const char* verifying = "Verifying your game...";
constexpr const char* publishedAs = "Published as ";
constexpr const char* emptyWorld = "The first place awaits you.";
constexpr const char* verifiedWorld = "Verified online results";
} // namespace onlineText

[[noreturn]] void throwOnlineError(const char* text);

// The reply's root object: status 200, at most 16384 bytes of strict JSON,
// an object whose "game" is gameId. Throws otherwise.
Json::Value checkResponse(const HttpResponse& response, const std::string& gameId);

// An integer number (written without fraction or exponent) within lo..hi.
bool isIntInRange(const Json::Value& value, std::int32_t lo, std::int32_t hi);

// An integer number equal to expected.
bool isUIntEqual(const Json::Value& value, std::uint32_t expected);

// One WORLD entry that passed every rule; the nickname comes back cleaned.
WorldEntry parseWorldEntry(const Json::Value& value);

// The ticket: a string of 100 to 8192 bytes of A-Z a-z 0-9 - . _.
std::string checkTicket(const Json::Value& value);

// Standard Base64 (RFC 4648, section 4) with padding and no line breaks.
std::string base64Encode(const std::uint8_t* bytes, std::size_t count);

// A request body: compact JSON with members in byte order of their names,
// UTF-8 unchanged, control characters escaped, and one final line feed.
std::string writeRequestBody(const Json::Value& value);

} // namespace bwk::arcade
