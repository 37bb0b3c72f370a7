/*
 * Checks what the scoreboard service sends and writes what it receives. A reply first passes
 * checkResponse, which yields a JSON root that belongs to the expected game; the field checks,
 * parseWorldEntry and checkTicket then examine its members before their values are used. In the
 * other direction, base64Encode packs input records and writeRequestBody serializes a JSON value.
 * The functions share no state, and a rejected reply ends in throwOnlineError, whose text runJob
 * shows as the status.
 */
#include "online_protocol.h"

#include <json/reader.h>
#include <json/writer.h>

#include <stdexcept>

namespace bwk::arcade {
namespace {

// Looks at the stored type because jsoncpp's own isInt also accepts a real number such as 5.0. An
// integer too large for 64 bits is read as a real and fails here too.
bool isInteger(const Json::Value& value)
{
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// None of these bytes needs an escape in writeString, so a ticket returns to the service byte for
// byte. The explicit ranges do not depend on the C locale.
bool isTicketByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// jsoncpp's Reader skips comments inside objects and arrays even in strict
// mode. Strict JSON has no '/' outside strings, so one there is a comment.
bool hasComment(const std::string& body)
{
    // Expects text that already parsed, so its strings are closed and the quote tracking cannot
    // run out of step.
    bool inString = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            // Skipping the byte after a backslash keeps an escaped quote from ending the string; a
            // slash after it is still string content.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '/') {
            return true;
        }
    }
    return false;
}

void writeString(const std::string& text, std::string& out)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test
        // below 0x20; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Calls itself for array elements and object members and appends to the same string. No spaces or
// line breaks are written between tokens.
void writeValue(const Json::Value& value, std::string& out)
{
    switch (value.type()) {
    case Json::nullValue: out += "null"; break;
    case Json::intValue: out += std::to_string(value.asLargestInt()); break;
    case Json::uintValue: out += std::to_string(value.asLargestUInt()); break;
    case Json::realValue: out += Json::valueToString(value.asDouble()); break;
    case Json::stringValue: writeString(value.asString(), out); break;
    case Json::booleanValue: out += value.asBool() ? "true" : "false"; break;
    case Json::arrayValue: {
        out += '[';
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            writeValue(value[i], out);
        }
        out += ']';
        break;
    }
    case Json::objectValue: {
        // jsoncpp keeps object members in byte order of their names.
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeString(it.name(), out);
            out += ':';
            writeValue(*it, out);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

void throwOnlineError(const char* text)
{
    throw std::runtime_error(text);
}

Json::Value checkResponse(const HttpResponse& response, const std::string& gameId)
{
    // Status 0, meaning no complete response, is reported as unavailable like other codes; 429
    // alone has its own text. Status and size are tested before the parser sees the body.
    if (response.status != 200)
        throwOnlineError(response.status == 429 ? onlineText::limitReached : onlineText::unavailable);
    if (response.body.size() > maxReplyBytes)
        throwOnlineError(onlineText::invalidResponse);

    Json::Value root;
    bool parsed = false;
    try {
        Json::Reader reader(Json::Features::strictMode());
        const char* begin = response.body.data();
        parsed = reader.parse(begin, begin + response.body.size(), root, false);
    } catch (const std::exception&) { // nesting beyond the reader's stack limit
        parsed = false;
    }
    // The order matters: hasComment relies on a successful parse, and the member lookup below
    // needs an object.
    if (!parsed || !root.isObject() || hasComment(response.body))
        throwOnlineError(onlineText::invalidResponse);
    const Json::Value& game = static_cast<const Json::Value&>(root)["game"]; // no member added
    if (!game.isString() || game.asString() != gameId)
        throwOnlineError(onlineText::invalidResponse);
    return root;
}

bool isIntInRange(const Json::Value& value, std::int32_t lo, std::int32_t hi)
{
    if (!isInteger(value))
        return false;
    // A double holds the 32-bit bounds exactly, and a huge 64-bit value stays huge instead of
    // wrapping into the range.
    const double number = value.asDouble();
    return number >= static_cast<double>(lo) && number <= static_cast<double>(hi);
}

bool isUIntEqual(const Json::Value& value, std::uint32_t expected)
{
    // A nonnegative number may be stored as a signed value, so both types are accepted. Negative
    // ones must be refused first, because asLargestUInt throws on them.
    if (!isInteger(value) || (value.type() == Json::intValue && value.asLargestInt() < 0))
        return false;
    return value.asLargestUInt() == expected;
}

WorldEntry parseWorldEntry(const Json::Value& value)
{
    if (!value.isObject())
        throwOnlineError(onlineText::invalidScoreboard);
    const Json::Value& nick = value["nick"];
    const Json::Value& date = value["date"];
    // The ranges fit in 32 bits, so the asInt calls below cannot throw. The 128 limit counts bytes
    // of the raw nickname; sanitizeNickname shortens it afterwards.
    if (!nick.isString() || nick.asString().size() > 128 || !isIntInRange(value["score"], 1, 2000000000) ||
        !isIntInRange(value["level"], 1, 99999) || !isIntInRange(value["seconds"], 0, 3600) || !date.isString() ||
        date.asString().size() != 10)
        throwOnlineError(onlineText::invalidScoreboard);

    WorldEntry entry;
    entry.nick = sanitizeNickname(nick.asString());
    entry.date = date.asString();
    entry.score = value["score"].asInt();
    entry.level = value["level"].asInt();
    entry.seconds = value["seconds"].asInt();
    return entry;
}

std::string checkTicket(const Json::Value& value)
{
    if (!value.isString())
        throwOnlineError(onlineText::invalidTicket);
    std::string ticket = value.asString();
    if (ticket.size() < 100 || ticket.size() > 8192)
        throwOnlineError(onlineText::invalidTicket);
    for (const char c : ticket)
        if (!isTicketByte(c))
            throwOnlineError(onlineText::invalidTicket);
    return ticket;
}

std::string base64Encode(const std::uint8_t* bytes, std::size_t count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes form 24 bits, read as four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46, or
    // "TWFu". Writing the test as i + 3 <= count avoids the unsigned wrap that count - 3 would
    // have for short input.
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    // The missing low bits are zero: the single byte 4D gives "TQ==", and the pair 4D 61 gives
    // "TWE=". With no bytes left over, neither branch runs, and empty input gives an empty string.
    if (count - i == 1) {
        const std::uint32_t group = bytes[i] << 16;
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += "==";
    } else if (count - i == 2) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

// The start request for seed 7 becomes {"protocol":1,"replay":true,"seed":7} and a line feed,
// whatever order the members were set in.
std::string writeRequestBody(const Json::Value& value)
{
    std::string out;
    writeValue(value, out);
    out += '\n';
    return out;
}

} // namespace bwk::arcade
