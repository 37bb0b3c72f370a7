/*
 * Turns the local or the world score list into at most ten uniform rows and paints them as a table
 * with tabs, headings and a footer. boardRows converts both kinds of entry to BoardRow, so the
 * drawing code has one layout and does not care where a row came from. When no rows result,
 * emptyBoardText explains why in their place.
 */
#include "score_boards.h"

#include "button_rects.h"
#include "draw_primitives.h"

#include <string>
#include <vector>

using namespace gdip;

namespace {

// The layout depends on this limit: rows start at 225 and are 23 apart, so the tenth starts at 432
// and ends at 455, exactly where the footer begins.
constexpr std::size_t maxRows = 10;

struct BoardRow {
    std::wstring player;
    std::int32_t score;
    std::int32_t level;
    std::wstring date;
};

// Keeps the order of the source list and does not sort, so the rank shown is simply the position
// in that list.
std::vector<BoardRow> boardRows(const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    std::vector<BoardRow> rows;
    if (view.worldTab) {
        for (const bwk::arcade::WorldEntry& entry : online.world)
            rows.push_back({nicknameToWide(entry.nick), entry.score, entry.level, nicknameToWide(entry.date)});
    } else {
        for (const bwk::arcade::ScoreEntry& entry : view.localScores)
            rows.push_back({nicknameToWide(entry.nickname), entry.score, entry.level, nicknameToWide(entry.date)});
    }
    // Cuts from the end: of 14 entries the first ten remain. A shorter list is left as it is.
    if (rows.size() > maxRows)
        rows.resize(maxRows);
    return rows;
}

// Called when there are no rows. Loading is tested before worldText, so a list being fetched is
// announced as such whatever text is present.
std::wstring emptyBoardText(const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    if (!view.worldTab)
        return L"No scores yet. Finish a level to set your first record.";
    if (online.loadingWorld)
        return L"Loading online scores...";
    if (!online.worldText.empty())
        return nicknameToWide(online.worldText);
    return L"No online scores yet. Finish a level and share your result.";
}

// The box height of 23 equals the row spacing, so neighbouring rows touch without overlapping.
void drawRowText(GpGraphics* g, const std::wstring& text, float x, float y, float width, float size, ARGB colour)
{
    drawText(g, text, CanvasBox{x, y, width, 23}, size, colour, textAlign::left, false, false);
}

} // namespace

void drawBoardsView(GpGraphics* g, const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    {
        const BrushPtr ground = solidBrush(0xff15202b);
        fillRoundRect(g, ground.get(), CanvasBox{25, 155, 670, 322}, 8.0f);
    }
    drawText(g, L"TOP 10", CanvasBox{48, 160, 330, 32}, 23.0f, paletteText, textAlign::left, true, false);
    drawButton(g, *findButtonRect(commandId::localTab), L"LOCAL", !view.worldTab, false,
               view.hoverId == commandId::localTab, true);
    drawButton(g, *findButtonRect(commandId::worldTab), L"WORLD", view.worldTab, false,
               view.hoverId == commandId::worldTab, true);

    // Each column ends before the next begins: the player column runs from 100 to 266 and the
    // score starts at 282. The date ends at 678, inside the panel's right edge at 695. Widening
    // one column means moving those after it.
    constexpr float playerX = 100, scoreX = 282, levelX = 426, dateX = 532;
    constexpr float playerW = 166, scoreW = 126, levelW = 80, dateW = 146;
    drawRowText(g, L"PLAYER", playerX, 198, playerW, 13.0f, paletteMuted);
    drawRowText(g, L"SCORE", scoreX, 198, scoreW, 13.0f, paletteMuted);
    drawRowText(g, L"LEVEL", levelX, 198, levelW, 13.0f, paletteMuted);
    drawRowText(g, L"DATE", dateX, 198, dateW, 13.0f, paletteMuted);

    const std::vector<BoardRow> rows = boardRows(view, online);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float y = 225.0f + 23.0f * static_cast<float>(i);
        const BoardRow& row = rows[i];
        // The rank counts from 1 and its box ends at 92, short of the player column.
        drawRowText(g, std::to_wstring(i + 1) + L".", 48, y, 44, 14.0f, paletteText);
        drawRowText(g, row.player, playerX, y, playerW, 14.0f, paletteText);
        drawRowText(g, std::to_wstring(row.score), scoreX, y, scoreW, 14.0f, paletteText);
        drawRowText(g, std::to_wstring(row.level), levelX, y, levelW, 14.0f, paletteText);
        drawRowText(g, row.date, dateX, y, dateW, 14.0f, paletteText);
    }
    // The headings stay visible; the notice takes the area of the first rows.
    if (rows.empty())
        drawText(g, emptyBoardText(view, online), CanvasBox{48, 244, 624, 72}, 15.0f, paletteMuted,
                 textAlign::centre, false, true);

    drawText(g,
             view.worldTab ? L"Verified replays \u00b7 Shared by players"
                             : L"Saved on this computer \u00b7 One entry per run",
             CanvasBox{48, 455, 624, 20}, 12.5f, paletteMuted, textAlign::centre, false, false);
}
