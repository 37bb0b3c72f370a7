// One entry of a game's local top 10.
#pragma once

#include <cstdint>
#include <string>

struct ScoreEntry {
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::string date;           // "YYYY-MM-DD"
    std::string runId;
    std::string nickname = "PLAYER"; // UTF-8
};
