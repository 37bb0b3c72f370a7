#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace text
{
    enum class LineBreak : std::uint8_t { none, allowed, mandatory };

    /** Where lines may break in a text by the default rules of Unicode's line
        breaking algorithm (UAX #14): element i tells about the position
        before character i, so the result has one element more than the text
        (the first is none, the last mandatory). */
    std::vector<LineBreak> findLineBreaks (const std::uint32_t* text, std::size_t length);
}
