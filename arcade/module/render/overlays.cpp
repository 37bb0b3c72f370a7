/*
 * Paints the messages, buttons and score entry that depend on the state of the run. Each layer
 * function except the status line first tests the view and returns when its layer does not apply,
 * so a painter can call them one after another without choosing. The wording is picked separately
 * from the drawing: drawStatusLine asks statusLineText, which falls through to chosenStatusText
 * and from there to a text for the game being played. Nothing is kept between calls; the result
 * follows from the view and the online status passed in.
 */
#include "overlays.h"

#include "button_rects.h"
#include "draw_primitives.h"

#include <string>

using namespace gdip;

namespace {

// A null title means that this game shows no overlay in that status, even when a subtitle is
// present.
struct OverlayText {
    const wchar_t* memoryTitle;
    const wchar_t* landerTitle;
    const wchar_t* subtitle;
};

// By game status; status 1 shows no overlay.
const OverlayText overlayTexts[5] = {
    {nullptr, L"MISSION 1 \u00b7 CROSSING", L"Fly across. Level out. Land gently."},
    {nullptr, nullptr, nullptr},
    {L"PAUSED", L"PAUSED", L"Press SPACE or RESUME."},
    {L"LEVEL COMPLETE", L"PERFECT TOUCHDOWN", L"Congratulations! Ready for the next level?"},
    {L"OUT OF ATTEMPTS", L"HARD CONTACT", L"Press RETRY to try this level again."},
};

// Only for ids that findButtonRect knows, because the pointer is dereferenced without a test;
// hitTest finds its targets through the same lookup, so the painted and the clickable box agree.
const CanvasBox& boxOf(std::int32_t id)
{
    return *findButtonRect(id);
}

// The text in the nickname edit control, else the stored nickname.
std::wstring fieldText(const FrameView& view)
{
    // A view without an edit control goes straight to the stored nickname.
    if (view.nicknameEdit != nullptr) {
        wchar_t buffer[128] = {};
        // Copies at most 127 characters and a terminator; longer text is cut. If the read fails,
        // the zeroed buffer leads to the stored nickname, just as an empty field does.
        GetWindowTextW(view.nicknameEdit, buffer, 128);
        if (buffer[0] != L'\0')
            return buffer;
    }
    return nicknameToWide(view.nickname);
}

std::wstring landerLimitsText(const bwk::arcade::LanderState& lander)
{
    // Speed limits are stored in tenths of a metre per second, tilt in whole degrees: a maxVSpeed
    // of 25 is passed on as 2.5, while a maxTiltDeg of 12 stays 12.
    const bwk::arcade::LanderMission& mission = lander.mission();
    return L"Touchdown: V < " + formatFixed(mission.maxVSpeed / 10.0, 1) + L" m/s \u00b7 H < " +
           formatFixed(mission.maxHSpeed / 10.0, 1) + L" m/s \u00b7 Tilt < " + formatFixed(mission.maxTiltDeg, 0) +
           L"\u00b0.  Score: " + std::to_wstring(lander.score);
}

// The tests run from the special states to the general one, so the pair count appears only when
// the game is neither waiting to start, complete nor previewing.
std::wstring memoryStatusText(const bwk::arcade::MemoryState& memory)
{
    if (memory.status == 0)
        return L"Match synth waveforms. Longer streaks earn more points. Press START.";
    if (memory.status == 3)
        return L"Level complete! Press NEXT LEVEL to keep building your score.";
    if (memory.isPreviewing())
        return L"Memorize the cards. The preview ends automatically.";
    // Misses left is a difference: 10 allowed and 3 made shows 7.
    return L"Find " + std::to_wstring(memory.pairCount()) + L" pairs. " +
           std::to_wstring(memory.missesAllowed() - memory.misses) + L" misses left \u00b7 Streak " +
           std::to_wstring(memory.streak) + L".";
}

// The first matching source wins, in the order boards view, finished run, game in play. The boards
// come first so that their text also shows when they are opened over a finished run.
std::wstring chosenStatusText(const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    if (view.boardsView) {
        if (view.worldTab) {
            // A message about the online status outranks the one about the world list; the
            // window's own statusText is not used on this tab.
            if (!online.statusText.empty())
                return nicknameToWide(online.statusText);
            if (!online.worldText.empty())
                return nicknameToWide(online.worldText);
            return L"Choose a nickname. SHARE ONLINE publishes your verified result.";
        }
        if (!view.statusText.empty())
            return view.statusText;
        return L"Higher scores rank first. Complete levels and keep your run going.";
    }
    if (view.isRunOver()) {
        if (!view.statusText.empty())
            return view.statusText;
        // Reached only when the window has no text of its own. GameWindow::onCommand clears
        // statusText once a share has started, which lets the online progress through here.
        if (view.shareStarted && !online.statusText.empty())
            return nicknameToWide(online.statusText);
        if (view.run.runScore() > 0)
            return L"Your run is complete. Enter your nickname, then save or share your score.";
        return L"Complete a level to earn points for the ranking. Press RETRY to try again.";
    }
    if (view.kind == 1) {
        // The finished run was handled above, so status 3 here is a landing with another mission
        // still to come.
        if (view.gameStatus() == 3)
            return view.savedLocal ? view.statusText : widenBytes(view.run.lander.message);
        return landerLimitsText(view.run.lander);
    }
    return memoryStatusText(view.run.memory);
}

} // namespace

//==============================================================================
void drawStatusOverlay(GpGraphics* g, const FrameView& view)
{
    const std::int32_t status = view.gameStatus();
    // The range test also guards the table lookup below, which has entries for status 0 to 4 only.
    if (view.boardsView || view.runFinishedWithScore() || status == 1 || status < 0 || status > 4)
        return;
    const OverlayText& text = overlayTexts[status];
    const wchar_t* title = view.kind == 1 ? text.landerTitle : text.memoryTitle;
    // This is the memory game before its start: its title is null, so no panel covers the board.
    if (title == nullptr)
        return;
    drawPanel(g, CanvasBox{156, 230, 408, 142});
    drawText(g, title, CanvasBox{168, 252, 384, 38}, 23.0f, paletteText, textAlign::centre, true, false);
    drawText(g, text.subtitle, CanvasBox{168, 286, 384, 32}, 14.5f, paletteMuted, textAlign::centre, false, false);
}

void drawNextLevelButton(GpGraphics* g, const FrameView& view)
{
    if (!view.isLevelComplete() || view.boardsView)
        return;
    // Drawn in the box that hitTest tests for this command, so the two move together.
    drawButton(g, nextLevelBox, L"OK \u00b7 NEXT LEVEL", true, false, view.hoverId == commandId::nextLevel, true);
}

void drawResultPanel(GpGraphics* g, const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    if (!view.runFinishedWithScore() || view.boardsView)
        return;
    drawPanel(g, CanvasBox{72, 198, 576, 250});
    // The panel needs a finished run, so status 3 means that the last mission was completed; the
    // other ending is GAME OVER.
    drawText(g, view.gameStatus() == 3 ? L"ALL MISSIONS COMPLETE" : L"GAME OVER", CanvasBox{90, 208, 540, 32}, 23.0f,
             paletteText, textAlign::centre, true, false);
    drawText(g, L"SCORE  " + std::to_wstring(view.run.runScore()), CanvasBox{90, 244, 540, 44}, 31.0f, paletteText,
             textAlign::centre, true, false);
    drawText(g, L"Enter your nickname", CanvasBox{144, 288, 432, 24}, 14.5f, paletteMuted, textAlign::centre, false,
             false);

    // The field is painted as part of the frame, with the text of the edit control when there is
    // one, so a frame without that control still shows a nickname.
    const CanvasBox& field = boxOf(commandId::nickname);
    fillBox(g, 0xff202f3d, field);
    {
        const PenPtr frame = makePen(paletteLine, 1.0f);
        GdipDrawRectangle(g, frame.get(), field.x, field.y, field.width, field.height);
    }
    drawText(g, fieldText(view), field, 16.0f, paletteText, textAlign::centre, false, false);
    drawText(g, L"Sharing makes your nickname and score public.", CanvasBox{90, 358, 540, 22}, 13.0f, paletteMuted,
             textAlign::centre, false, false);

    // After a save the label changes and the first flag drops, but the last flag depends on busy
    // alone, as in onCommand, which accepts another save whenever no share is being verified.
    drawButton(g, boxOf(commandId::saveLocal), view.savedLocal ? L"SAVED" : L"SAVE LOCAL",
               !online.busy && !view.savedLocal, false, view.hoverId == commandId::saveLocal, !online.busy);

    const bool shared = view.online.isShared(view.run);
    std::wstring shareLabel = L"SHARE ONLINE";
    if (shared)
        shareLabel = L"SHARED";
    else if (online.busy)
        shareLabel = L"VERIFYING " + std::to_wstring(online.progress) + L"%";
    // Repeats the conditions under which onCommand goes on to share, so a change to one belongs in
    // the other as well.
    const bool canShare = !online.busy && view.run.runScore() > 0 && view.run.replayValid && !shared;
    drawButton(g, boxOf(commandId::shareOnline), shareLabel, canShare, false,
               view.hoverId == commandId::shareOnline, canShare);
}

// An ended level whose replay is no longer valid overrides every other text, including that of the
// boards view. During play the ordinary text stays, even if the replay has already become invalid.
std::wstring statusLineText(const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    const std::int32_t status = view.gameStatus();
    if ((status == 3 || status == 4) && !view.run.replayValid)
        return L"Online replay limit reached. Your local result is kept.";
    return chosenStatusText(view, online);
}

void drawStatusLine(GpGraphics* g, const FrameView& view, const bwk::arcade::OnlineStatus& online)
{
    drawText(g, statusLineText(view, online), CanvasBox{24, 588, 672, 46}, 14.5f, paletteText, textAlign::left, false,
             true);
}
