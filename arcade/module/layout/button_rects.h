// Command identifiers of a game window and the canvas boxes of its buttons.
#pragma once

#include "canvas.h"

#include <array>
#include <cstdint>

namespace commandId {
// 0 to 35: the memory cards.
constexpr std::int32_t primary = 100;
constexpr std::int32_t newGame = 101;
constexpr std::int32_t fullScreen = 102;
constexpr std::int32_t close = 103;
constexpr std::int32_t sound = 104;
constexpr std::int32_t boards = 105;   // TOP 10 / BACK
constexpr std::int32_t nickname = 106;
constexpr std::int32_t worldTab = 107;
constexpr std::int32_t shareOnline = 108;
constexpr std::int32_t saveLocal = 109;
constexpr std::int32_t localTab = 111;
constexpr std::int32_t nextLevel = 112; // the box of the level-complete overlay
constexpr std::int32_t landerLeft = 200;
constexpr std::int32_t landerThrust = 201;
constexpr std::int32_t landerRight = 202;
} // namespace commandId

struct ButtonRect {
    std::int32_t id;
    CanvasBox box;
};

inline constexpr std::array<ButtonRect, 14> buttonRects{{
    {commandId::primary, {24, 500, 142, 42}},
    {commandId::newGame, {178, 500, 120, 42}},
    {commandId::fullScreen, {468, 10, 140, 30}},
    {commandId::close, {620, 10, 76, 30}},
    {commandId::sound, {468, 46, 110, 30}},
    {commandId::boards, {588, 46, 108, 30}},
    {commandId::nickname, {144, 318, 432, 34}},
    {commandId::saveLocal, {144, 390, 174, 36}},
    {commandId::shareOnline, {330, 390, 246, 36}},
    {commandId::localTab, {400, 164, 126, 30}},
    {commandId::worldTab, {538, 164, 134, 30}},
    {commandId::landerLeft, {390, 500, 62, 42}},
    {commandId::landerThrust, {462, 500, 162, 42}},
    {commandId::landerRight, {634, 500, 62, 42}},
}};

inline constexpr CanvasBox nextLevelBox{280, 324, 160, 36};

// The box of a button id, or null when the id has none in the table.
const CanvasBox* findButtonRect(std::int32_t id);
