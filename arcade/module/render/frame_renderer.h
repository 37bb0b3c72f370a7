// Colours shared by the painters of a game window, 0xAARRGGBB.
#pragma once

#include <cstdint>

constexpr std::uint32_t paletteText = 0xffeaf1f5;
constexpr std::uint32_t paletteInk = 0xff1e2c37;
constexpr std::uint32_t paletteMuted = 0xffa9bbc8;
constexpr std::uint32_t paletteLine = 0xff4b5e6d;
constexpr std::uint32_t paletteCanvas = 0xff161f28;
