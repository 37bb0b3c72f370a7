// The texts of a painted frame, read back from drawText while the frame is
// painted off screen through GameWindow::paint: the header, the labels of
// the buttons and tabs, the HUD, the memorize/best text, the overlays, the
// result panel, the lander scene's labels, the hint line and the boards view,
// each in its box, against literal values; and their sizes, colours,
// weights, alignment and wrapping.
#include "render_scenes.h"
#include "test_support.h"

#include "draw_primitives.h"
#include "offscreen_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The session is a function-local static: the first call builds it, and the calls after that
// return the same object, which lasts until the program ends. Frames painted by different tests
// therefore share one GDI+ session instead of starting and stopping it for each frame.
const GdiplusSession& gdiplus()
{
    static const GdiplusSession session;
    return session;
}

using Adjust = void (*)(GameWindow&);

// The texts drawn in one frame of the window (a small client: the texts do
// not depend on its size).
std::vector<DrawnText> paintedTexts(GameWindow& window)
{
    // Asking for the session here also creates it before the first paint. The check is an EXPECT
    // because this function returns a value, and the ASSERT macros of GoogleTest can only be used
    // where the function returns void.
    EXPECT_TRUE(gdiplus().started());
    // The log has to exist before the paint call, since the texts are collected while the frame is
    // drawn. It ends with this function, so the return statement hands the caller a copy of its
    // list.
    const DrawnTextLog log;
    // An empty result counts as a failed paint. Without this check, a frame that was not painted
    // at all would satisfy the cases that expect no text in a box.
    EXPECT_FALSE(paintOffscreen(window, 144, 130).empty());
    return log.texts;
}

// Builds a new window for each call, changes it and only then paints it through the overload
// above. A change made by one case therefore cannot leak into the next one. A null adjust paints
// the scene as it was made.
std::vector<DrawnText> paintedTexts(const char* scene, Adjust adjust)
{
    auto window = makeSceneWindow(renderScene(scene));
    if (adjust != nullptr)
        adjust(*window);
    return paintedTexts(*window);
}

// Compares the floats exactly, with no tolerance. A box that is off by a fraction counts as
// another box, so a label that moved shows up as missing. A position that does not come out as an
// exact float needs a near comparison instead, as for the landing pad label.
bool sameBox(const CanvasBox& a, const CanvasBox& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The texts drawn in exactly that box, in drawing order.
std::vector<std::wstring> textsIn(const std::vector<DrawnText>& texts, const CanvasBox& box)
{
    // Collects all matches rather than the first, so a text drawn twice in the same box gives two
    // elements and fails a case that expects one.
    std::vector<std::wstring> found;
    for (const DrawnText& t : texts)
        if (sameBox(t.box, box))
            found.push_back(t.text);
    return found;
}

// Returns the first match in drawing order, or null if there is none. The pointer refers to an
// element of the caller's vector, so the vector must be a named variable that outlives it; passing
// a temporary would leave the pointer dangling.
const DrawnText* find(const std::vector<DrawnText>& texts, const std::wstring& text)
{
    for (const DrawnText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// std::to_string prints floating-point values with six decimals, so a box appears in a message as
// {24.000000, 500.000000, ...}.
std::string describe(const CanvasBox& box)
{
    return "{" + std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.width) + ", " +
           std::to_string(box.height) + "}";
}

// One text in one box of a scene; a null text: nothing drawn there.
struct TextCase {
    const char* scene;
    // A plain function pointer, so only lambdas without captures convert to it; the values a case
    // needs must be written inside the lambda. Null leaves the scene unchanged.
    Adjust adjust;
    CanvasBox box;
    const wchar_t* text;
};

// Paints one complete frame per case, even when neighbouring cases name the same scene. Mismatches
// are reported with EXPECT, so one wrong label does not hide the results of the cases after it.
void expectTexts(const std::vector<TextCase>& cases)
{
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TextCase& c = cases[i];
        // A lambda cannot be printed, so the trace only says that the scene was adjusted. The
        // index, counted from 0 within the table, tells such cases apart when scene and box are
        // the same.
        SCOPED_TRACE(std::string(c.scene) + (c.adjust != nullptr ? " (adjusted)" : "") + ", case " +
                     std::to_string(i) + ", box " + describe(c.box));
        const std::vector<std::wstring> found = textsIn(paintedTexts(c.scene, c.adjust), c.box);
        // The expected list has one element, or none for a null text. Comparing whole lists checks
        // three things at once: the text is there, nothing else shares its box, and a box meant to
        // be empty is empty.
        std::vector<std::wstring> expected;
        if (c.text != nullptr)
            expected.push_back(c.text);
        // The message shows only the first text found. The test for an empty list must come first,
        // because front() on an empty vector is undefined.
        EXPECT_EQ(found, expected) << (found.empty() ? std::string("nothing") : narrow(found.front()));
    }
}

// The boxes of the Part's tables.
constexpr CanvasBox primaryBox{24, 500, 142, 42};
// Boxes are given as x, y, width and height. This one runs from x = 178 to 298 and begins 12 after
// the primary button, which ends at 24 + 142 = 166.
constexpr CanvasBox newGameBox{178, 500, 120, 42};
constexpr CanvasBox fullScreenBox{468, 10, 140, 30};
// Ends at 620 + 76 = 696, the right edge shared by the TOP 10 button, the right-hand lander
// button, the memorize text and the hint line.
constexpr CanvasBox closeBox{620, 10, 76, 30};
constexpr CanvasBox soundBox{468, 46, 110, 30};
constexpr CanvasBox boardsBox{588, 46, 108, 30};
// The two result buttons fill the width of the nickname field: 144 to 318, a gap of 12, then 330
// to 576, which is also where the field's 144 + 432 ends.
constexpr CanvasBox saveBox{144, 390, 174, 36};
constexpr CanvasBox shareBox{330, 390, 246, 36};
constexpr CanvasBox localTabBox{400, 164, 126, 30};
constexpr CanvasBox worldTabBox{538, 164, 134, 30};
// The three lander controls lie on the same row as the primary button and cover 390 to 696. The
// memorize box of the memory game covers that stretch too, so the tables check that each game
// leaves the other's box empty.
constexpr CanvasBox leftBox{390, 500, 62, 42};
constexpr CanvasBox thrustBox{462, 500, 162, 42};
constexpr CanvasBox rightBox{634, 500, 62, 42};
constexpr CanvasBox nextLevelButtonBox{280, 324, 160, 36};
constexpr CanvasBox memorizeBox{342, 500, 354, 42};
constexpr CanvasBox hintBox{24, 554, 672, 28};
constexpr CanvasBox statusLineBox{24, 588, 672, 46};
// The overlay and result boxes are centred on x = 360: here 168 + 384 / 2, for the result title 90
// + 540 / 2, and for the nickname field 144 + 432 / 2.
constexpr CanvasBox overlayTitleBox{168, 252, 384, 38};
constexpr CanvasBox overlaySubtitleBox{168, 286, 384, 32};
constexpr CanvasBox resultTitleBox{90, 208, 540, 32};
constexpr CanvasBox resultScoreBox{90, 244, 540, 44};
constexpr CanvasBox promptBox{144, 288, 432, 24};
constexpr CanvasBox fieldBox{144, 318, 432, 34};
constexpr CanvasBox noteBox{90, 358, 540, 22};
constexpr CanvasBox missionNameBox{40, 164, 300, 25};
constexpr CanvasBox windBox{420, 164, 260, 25};
constexpr CanvasBox boardTitleBox{48, 160, 330, 32};
constexpr CanvasBox emptyBoardBox{48, 244, 624, 72};
constexpr CanvasBox boardCaptionBox{48, 455, 624, 20};

// Value box of the memory HUD. Its five columns start 136 apart (24, 160, 296, 432, 568), each 128
// wide, so only x varies. The box begins at y = 117, just below the captions, which end at 96 + 19
// = 115.
constexpr CanvasBox memoryValue(float x)
{
    return CanvasBox{x, 117, 128, 29};
}

// Value box of the lander HUD, whose six columns start 114 apart, from 24 to 594. The last one is
// 102 wide instead of 100, so that it ends at 696 like the last memory column. Comparing x with
// 594 is exact, as whole numbers of this size have no rounding error in a float.
constexpr CanvasBox landerValue(float x)
{
    return CanvasBox{x, 117, x == 594 ? 102.0f : 100.0f, 29};
}

// Starts from a default status, so whatever the scene had put in the other fields is not carried
// over. A case that must keep the world's rows has to copy the current status instead, as the
// boards test does.
void setOnline(GameWindow& w, bool busy, std::uint32_t progress)
{
    bwk::arcade::OnlineStatus status;
    // Progress is set even when busy is false. That lets a case check that a leftover 40 is not
    // shown: the share button then reads SHARE ONLINE, not VERIFYING 40%.
    status.busy = busy;
    status.progress = progress;
    bwk::arcade::GameOnlineTestAccess::setStatus(w.online, status);
}

} // namespace

//==============================================================================
TEST(PaintedText, HeaderAndHintLine)
{
    const wchar_t* const memoryHint = L"Click pairs \u00b7 Arrows + Enter \u00b7 Space: pause \u00b7 R: retry level";
    const wchar_t* const landerHint = L"\u2190 \u2192 rotate \u00b7 \u2191 thrust \u00b7 Space: pause \u00b7 R: retry mission";
    // Shown by both games once the result panel is up. A crash that leaves no result panel keeps
    // the ordinary flight hint, which the last case of the table checks.
    const wchar_t* const finishedHint = L"Save or share your result \u00b7 R: retry \u00b7 NEW GAME: start again";
    expectTexts({
        {"memory-idle", nullptr, {24, 10, 210, 24}, L"NUVOMA"},
        {"memory-idle", nullptr, {24, 36, 210, 34}, L"MEMORY"},
        {"memory-idle", nullptr, {240, 24, 214, 32}, L"Take a little break"},
        {"lander-idle", nullptr, {24, 10, 210, 24}, L"NUVOMA2"},
        {"lander-idle", nullptr, {24, 36, 210, 34}, L"LANDER"},
        {"memory-idle", nullptr, hintBox, memoryHint},
        {"lander-flight", nullptr, hintBox, landerHint},
        {"memory-run-over", nullptr, hintBox, finishedHint},
        {"lander-all-complete", nullptr, hintBox, finishedHint},
        {"lander-crashed", nullptr, hintBox, landerHint},
    });
}

TEST(PaintedText, LabelsOfTheButtonsAndTabs)
{
    // The primary button keeps its box while its label follows the state of the run, so one box
    // appears with many scenes. With missionIndex 4 there is still a mission to fly, and the label
    // stays NEXT LEVEL; only the completed set reads PLAY AGAIN. The null cases make sure that
    // controls of the other game or view are not drawn.
    expectTexts({
        {"memory-idle", nullptr, primaryBox, L"START"},
        {"memory-idle", nullptr, newGameBox, L"NEW GAME"},
        {"memory-idle", nullptr, fullScreenBox, L"FULL SCREEN"},
        {"memory-idle", nullptr, closeBox, L"CLOSE"},
        {"memory-idle", nullptr, soundBox, L"SOUND ON"},
        {"memory-idle", nullptr, boardsBox, L"TOP 10"},
        {"memory-idle", [](GameWindow& w) { w.fullScreen = true; }, fullScreenBox, L"WINDOWED"},
        {"memory-idle", [](GameWindow& w) { w.soundOn = false; }, soundBox, L"SOUND OFF"},
        {"memory-boards-local", nullptr, boardsBox, L"BACK"},
        {"memory-playing", nullptr, primaryBox, L"PAUSE"},
        {"memory-paused", nullptr, primaryBox, L"RESUME"},
        {"memory-level-complete", nullptr, primaryBox, L"NEXT LEVEL"},
        {"memory-game-over", nullptr, primaryBox, L"RETRY"},
        {"memory-run-over", nullptr, primaryBox, L"RETRY"},
        {"lander-idle", nullptr, primaryBox, L"START"},
        {"lander-flight", nullptr, primaryBox, L"PAUSE"},
        {"lander-paused", nullptr, primaryBox, L"RESUME"},
        {"lander-landed", nullptr, primaryBox, L"NEXT LEVEL"},
        {"lander-landed", [](GameWindow& w) { w.run.lander.missionIndex = 4; }, primaryBox, L"NEXT LEVEL"},
        {"lander-crashed", nullptr, primaryBox, L"RETRY"},
        {"lander-all-complete", nullptr, primaryBox, L"PLAY AGAIN"},
        {"lander-idle", nullptr, leftBox, L"\u2190"},
        {"lander-idle", nullptr, thrustBox, L"THRUST \u2191"},
        {"lander-idle", nullptr, rightBox, L"\u2192"},
        {"memory-idle", nullptr, thrustBox, nullptr},
        {"memory-boards-local", nullptr, localTabBox, L"LOCAL"},
        {"memory-boards-local", nullptr, worldTabBox, L"WORLD"},
        {"lander-boards-world", nullptr, localTabBox, L"LOCAL"},
        {"lander-boards-world", nullptr, worldTabBox, L"WORLD"},
        {"memory-idle", nullptr, localTabBox, nullptr},
        // The next-level button: at a level complete, not after the sixth
        // landing, not in the boards view.
        {"memory-level-complete", nullptr, nextLevelButtonBox, L"OK \u00b7 NEXT LEVEL"},
        {"lander-landed", nullptr, nextLevelButtonBox, L"OK \u00b7 NEXT LEVEL"},
        {"lander-all-complete", nullptr, nextLevelButtonBox, nullptr},
        {"memory-level-complete", [](GameWindow& w) { w.boardsView = true; }, nextLevelButtonBox, nullptr},
        {"memory-playing", nullptr, nextLevelButtonBox, nullptr},
    });
}

TEST(PaintedText, HudCaptionsAndValues)
{
    // The literals fix the rounding. Time is cut to whole seconds: 65.9 gives 65, which is 01:05,
    // and 6000 lets the minutes grow to three digits. Fuel goes up, so 12.01 reads 13% and 0%
    // appears only for an empty tank. A vy of 22.6 is 2.26, shown as 2.3, while -0.04 is -0.004
    // and keeps its minus sign. An angle is in radians: 0.5236 is 30 degrees, and -0.005 is about
    // -0.29, shown as -0.
    expectTexts({
        {"memory-idle", nullptr, {24, 96, 128, 19}, L"LEVEL"},
        {"memory-idle", nullptr, {160, 96, 128, 19}, L"SCORE"},
        {"memory-idle", nullptr, {296, 96, 128, 19}, L"PAIRS"},
        {"memory-idle", nullptr, {432, 96, 128, 19}, L"MISSES"},
        {"memory-idle", nullptr, {568, 96, 128, 19}, L"TIME"},
        {"memory-idle", nullptr, memoryValue(24), L"1"},
        {"memory-idle", nullptr, memoryValue(160), L"0"},
        {"memory-idle", nullptr, memoryValue(296), L"0 / 8"},
        {"memory-idle", nullptr, memoryValue(432), L"0 / 12"},
        {"memory-idle", nullptr, memoryValue(568), L"00:00"},
        {"memory-level-complete", nullptr, memoryValue(296), L"8 / 8"},
        {"memory-game-over", nullptr, memoryValue(432), L"12 / 12"},
        {"memory-idle", [](GameWindow& w) { w.run.memory.score = 4321; }, memoryValue(160), L"4321"},
        {"memory-idle", [](GameWindow& w) { w.run.memory.level = 12; }, memoryValue(24), L"12"},
        // Minutes and seconds of the whole seconds, at least two digits each.
        {"memory-playing", [](GameWindow& w) { w.run.memory.elapsed = 65.9; }, memoryValue(568), L"01:05"},
        {"memory-playing", [](GameWindow& w) { w.run.memory.elapsed = 5999.99; }, memoryValue(568), L"99:59"},
        {"memory-playing", [](GameWindow& w) { w.run.memory.elapsed = 6000.0; }, memoryValue(568), L"100:00"},
        {"lander-idle", nullptr, {24, 96, 100, 19}, L"MISSION"},
        {"lander-idle", nullptr, {138, 96, 100, 19}, L"FUEL"},
        {"lander-idle", nullptr, {252, 96, 100, 19}, L"V SPEED"},
        {"lander-idle", nullptr, {366, 96, 100, 19}, L"H SPEED"},
        {"lander-idle", nullptr, {480, 96, 100, 19}, L"TILT"},
        {"lander-idle", nullptr, {594, 96, 102, 19}, L"SCORE"},
        {"lander-idle", nullptr, landerValue(24), L"1 / 6"},
        {"lander-all-complete", nullptr, landerValue(24), L"6 / 6"},
        // Fuel rounded up.
        {"lander-flight", [](GameWindow& w) { w.run.lander.fuel = 99.2; }, landerValue(138), L"100%"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.fuel = 12.01; }, landerValue(138), L"13%"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.fuel = 0.0; }, landerValue(138), L"0%"},
        // Speeds in tenths of the world's units, one decimal.
        {"lander-flight", [](GameWindow& w) { w.run.lander.vy = 22.6; }, landerValue(252), L"2.3 m/s"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.vy = -0.04; }, landerValue(252), L"-0.0 m/s"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.vx = -18.0; }, landerValue(366), L"-1.8 m/s"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.vx = 0.0; }, landerValue(366), L"0.0 m/s"},
        // The tilt in whole degrees: a small negative tilt keeps its sign.
        {"lander-flight", [](GameWindow& w) { w.run.lander.angle = -0.005; }, landerValue(480), L"-0\u00b0"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.angle = 0.5235987755982988; }, landerValue(480), L"30\u00b0"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.angle = 0.0; }, landerValue(480), L"0\u00b0"},
        {"lander-run-over", nullptr, landerValue(594), L"2345"},
    });
}

TEST(PaintedText, MemorizeAndBest)
{
    // The remaining time is the preview time minus elapsed, rounded up: 2.8 - 1.0 = 1.8 reads 2s,
    // and 2.8 - 2.79 = 0.01 still reads 1s, so the countdown does not show 0s while the preview
    // lasts. The two spaces in "MEMORIZE  3s" and "BEST  0" are part of the text and must match.
    expectTexts({
        // Preview of level 1: 2.8 s; 0.5 s in, 3 s are left (rounded up).
        {"memory-preview", nullptr, memorizeBox, L"MEMORIZE  3s"},
        {"memory-preview", [](GameWindow& w) { w.run.memory.elapsed = 1.0; }, memorizeBox, L"MEMORIZE  2s"},
        {"memory-preview", [](GameWindow& w) { w.run.memory.elapsed = 2.79; }, memorizeBox, L"MEMORIZE  1s"},
        // Level 4: max(2.8 - 0.3, 1.2) = 2.5 s.
        {"memory-preview",
         [](GameWindow& w) {
             // Level and elapsed are set together because both enter the result. Level 4 lies
             // three steps of 0.1 above level 1, so 2.5 - 0.4 = 2.1 seconds are left, which rounds
             // up to 3 where rounding to the nearest would give 2.
             w.run.memory.level = 4;
             w.run.memory.elapsed = 0.4;
         },
         memorizeBox, L"MEMORIZE  3s"},
        {"memory-idle", nullptr, memorizeBox, L"BEST  0"},
        {"memory-playing", nullptr, memorizeBox, L"BEST  0"},
        {"memory-idle", [](GameWindow& w) { w.localScores = fullLocalList(); }, memorizeBox, L"BEST  12000"},
        {"memory-playing", [](GameWindow& w) { w.localScores = fullLocalList(); }, memorizeBox, L"BEST  12000"},
        // Paused during the preview: the best score.
        {"memory-preview", [](GameWindow& w) { w.pauseAndRelease(); }, memorizeBox, L"BEST  0"},
        {"lander-idle", nullptr, memorizeBox, nullptr},
    });
}

TEST(PaintedText, OverlayTitlesAndLines)
{
    // Title and second line are checked in pairs, because both follow the same state. The two
    // games share the lines for pause, success and retry but have their own titles for success and
    // failure. Idle differs as well: the lander announces its mission in the overlay, while the
    // memory game shows none.
    expectTexts({
        {"memory-paused", nullptr, overlayTitleBox, L"PAUSED"},
        {"memory-paused", nullptr, overlaySubtitleBox, L"Press SPACE or RESUME."},
        {"memory-level-complete", nullptr, overlayTitleBox, L"LEVEL COMPLETE"},
        {"memory-level-complete", nullptr, overlaySubtitleBox, L"Congratulations! Ready for the next level?"},
        {"memory-game-over", nullptr, overlayTitleBox, L"OUT OF ATTEMPTS"},
        {"memory-game-over", nullptr, overlaySubtitleBox, L"Press RETRY to try this level again."},
        {"lander-idle", nullptr, overlayTitleBox, L"MISSION 1 \u00b7 CROSSING"},
        {"lander-idle", nullptr, overlaySubtitleBox, L"Fly across. Level out. Land gently."},
        {"lander-paused", nullptr, overlayTitleBox, L"PAUSED"},
        {"lander-paused", nullptr, overlaySubtitleBox, L"Press SPACE or RESUME."},
        {"lander-landed", nullptr, overlayTitleBox, L"PERFECT TOUCHDOWN"},
        {"lander-landed", nullptr, overlaySubtitleBox, L"Congratulations! Ready for the next level?"},
        {"lander-crashed", nullptr, overlayTitleBox, L"HARD CONTACT"},
        {"lander-crashed", nullptr, overlaySubtitleBox, L"Press RETRY to try this level again."},
        // No overlay: the memory game idle or playing, the lander flying, a
        // run over with a score (the result panel), the boards view.
        {"memory-idle", nullptr, overlayTitleBox, nullptr},
        {"memory-playing", nullptr, overlayTitleBox, nullptr},
        {"lander-flight", nullptr, overlayTitleBox, nullptr},
        {"memory-run-over", nullptr, overlayTitleBox, nullptr},
        {"lander-all-complete", nullptr, overlaySubtitleBox, nullptr},
        {"memory-paused", [](GameWindow& w) { w.boardsView = true; }, overlayTitleBox, nullptr},
    });
}

TEST(PaintedText, ResultPanel)
{
    // The share button settles its label in a fixed order: SHARED if the fingerprint of this run
    // is the shared one, then VERIFYING with the percentage while busy, then SHARE ONLINE.
    // Flipping one bit with ^ 1 is certain to give a different fingerprint. The nickname bytes
    // \xff\xfe cannot occur in UTF-8, so the field falls back to PLAYER.
    expectTexts({
        {"memory-run-over", nullptr, resultTitleBox, L"GAME OVER"},
        {"memory-run-over", [](GameWindow& w) { w.run.memory.score = 4321; }, resultScoreBox, L"SCORE  4321"},
        {"memory-run-over", nullptr, promptBox, L"Enter your nickname"},
        {"memory-run-over", nullptr, fieldBox, L"Zo\u00eb"},
        {"memory-run-over", nullptr, noteBox, L"Sharing makes your nickname and score public."},
        {"memory-run-over", nullptr, saveBox, L"SAVE LOCAL"},
        {"memory-run-over", nullptr, shareBox, L"SHARE ONLINE"},
        {"lander-run-over", nullptr, resultTitleBox, L"GAME OVER"},
        {"lander-run-over", nullptr, resultScoreBox, L"SCORE  2345"},
        {"lander-run-over", nullptr, fieldBox, L"PLAYER"},
        {"lander-run-over", [](GameWindow& w) { w.nickname = "\xff\xfe"; }, fieldBox, L"PLAYER"},
        {"lander-all-complete", nullptr, resultTitleBox, L"ALL MISSIONS COMPLETE"},
        {"memory-run-over", [](GameWindow& w) { w.savedLocal = true; }, saveBox, L"SAVED"},
        {"memory-run-over",
         [](GameWindow& w) { bwk::arcade::GameOnlineTestAccess::setShared(w.online, bwk::arcade::runFingerprint(w.run)); },
         shareBox, L"SHARED"},
        // Shared, but another run: still to share.
        {"memory-run-over",
         [](GameWindow& w) { bwk::arcade::GameOnlineTestAccess::setShared(w.online, bwk::arcade::runFingerprint(w.run) ^ 1); },
         shareBox, L"SHARE ONLINE"},
        {"memory-run-over", [](GameWindow& w) { setOnline(w, true, 40); }, shareBox, L"VERIFYING 40%"},
        {"memory-run-over", [](GameWindow& w) { setOnline(w, true, 0); }, shareBox, L"VERIFYING 0%"},
        {"lander-all-complete", [](GameWindow& w) { setOnline(w, true, 100); }, shareBox, L"VERIFYING 100%"},
        {"memory-run-over", [](GameWindow& w) { setOnline(w, false, 40); }, shareBox, L"SHARE ONLINE"},
        // Shared, while the WORLD list loads: still SHARED.
        {"memory-run-over",
         [](GameWindow& w) {
             // Both conditions must hold at once to test which one wins. Busy at 40 alone makes
             // this box read VERIFYING 40%, as an earlier case shows; the matching fingerprint has
             // to override it.
             setOnline(w, true, 40);
             bwk::arcade::GameOnlineTestAccess::setShared(w.online, bwk::arcade::runFingerprint(w.run));
         },
         shareBox, L"SHARED"},
        // No panel: a lost run without a score, the boards view.
        {"memory-game-over", nullptr, resultTitleBox, nullptr},
        {"memory-game-over", nullptr, saveBox, nullptr},
        {"memory-run-over", [](GameWindow& w) { w.boardsView = true; }, saveBox, nullptr},
    });
}

TEST(PaintedText, LanderSceneLabels)
{
    // The arrow carries the direction of the wind and the number only its size, so -2.6 is drawn
    // as a left arrow with 0.3 and no minus sign. Wind is shown in tenths of the world's units,
    // like the speeds in the HUD.
    expectTexts({
        {"lander-idle", nullptr, missionNameBox, L"CROSSING"},
        {"lander-idle", nullptr, windBox, L"CALM"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.setupMission(2, 1, false); }, missionNameBox, L"CROSSWIND"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.setupMission(2, 1, false); }, windBox,
         L"WIND \u2192 0.2 m/s\u00b2"},
        // A wind of -2.6: 0.26 with one decimal.
        {"lander-flight", [](GameWindow& w) { w.run.lander.setupMission(3, 1, false); }, missionNameBox, L"HIGH RIDGE"},
        {"lander-flight", [](GameWindow& w) { w.run.lander.setupMission(3, 1, false); }, windBox,
         L"WIND \u2190 0.3 m/s\u00b2"},
        // Gusts: 1.7 + (0.65 sin 1.3 + 0.35 sin 2.7) x 2.8 = 3.87 one second in.
        {"lander-flight",
         [](GameWindow& w) {
             w.run.lander.setupMission(4, 1, false);
             // One second into the flight the gust term counts. The base of 1.7 alone would read
             // 0.2, so the expected 0.4, from 3.87 / 10, shows that the gust was added.
             w.run.lander.time = 1.0;
         },
         windBox, L"WIND \u2192 0.4 m/s\u00b2"},
        {"memory-idle", nullptr, windBox, nullptr},
    });
    // Under the pad of the mission: {24 + padX x 672 / 720 - 66, 446, 132, 23}.
    for (const std::int32_t mission : {0, 3}) {
        // These windows are built by hand, not through expectTexts, because the label's box moves
        // with the pad: the text is looked up first and its box checked afterwards.
        auto window = makeSceneWindow(renderScene("lander-flight"));
        window->run.lander.setupMission(mission, 1, false);
        // The list is kept in a variable because the pointer from find refers into it and is used
        // until the end of the loop body.
        const std::vector<DrawnText> texts = paintedTexts(*window);
        const DrawnText* pad = find(texts, L"LANDING PAD");
        // ASSERT leaves the test at this point, so the lines below do not dereference a null
        // pointer when the label is missing.
        ASSERT_NE(pad, nullptr) << mission;
        // Position of the pad's centre in the world's units, for mission index 0 and mission index
        // 3.
        const float padX = mission == 0 ? 555.0f : 170.0f;
        // The world's 720 units are scaled to the scene's 672 and shifted by its left edge of 24;
        // 66 is half the label's width of 132, which centres it under the pad. For 555 that is 24
        // + 518 - 66 = 476. For 170 it is about 116.667, which no float holds exactly, hence the
        // tolerance.
        EXPECT_NEAR(pad->box.x, 24 + padX * 672 / 720 - 66, 1e-3) << mission;
        EXPECT_EQ(pad->box.y, 446.0f);
        EXPECT_EQ(pad->box.width, 132.0f);
    }
}

//==============================================================================
// The boards view: title, headings, one row of five texts per entry (rank,
// player, score, level, date at y = 225 + 23 i), the empty-list and loading
// texts and the caption of the tab.
TEST(PaintedText, BoardsTitleHeadingsEmptyTextsAndCaptions)
{
    // The text of an empty board depends on the tab and, for WORLD, on the status: a list being
    // loaded says so, a worldText replaces the default sentence, and otherwise the default is
    // drawn. As soon as a tab has rows, the box must stay empty.
    expectTexts({
        {"memory-boards-local", nullptr, boardTitleBox, L"TOP 10"},
        {"lander-boards-world-empty", nullptr, boardTitleBox, L"TOP 10"},
        {"memory-boards-local", nullptr, {100, 198, 166, 23}, L"PLAYER"},
        {"memory-boards-local", nullptr, {282, 198, 126, 23}, L"SCORE"},
        {"memory-boards-local", nullptr, {426, 198, 80, 23}, L"LEVEL"},
        {"memory-boards-local", nullptr, {532, 198, 146, 23}, L"DATE"},
        {"memory-boards-local-empty", nullptr, emptyBoardBox, L"No scores yet. Finish a level to set your first record."},
        {"memory-boards-world-empty", nullptr, emptyBoardBox,
         L"No online scores yet. Finish a level and share your result."},
        {"memory-boards-world-empty",
         [](GameWindow& w) {
             // The world list of this new status is empty, so nothing keeps the loading text from
             // being drawn.
             bwk::arcade::OnlineStatus status;
             status.busy = true;
             status.loadingWorld = true;
             bwk::arcade::GameOnlineTestAccess::setStatus(w.online, status);
         },
         emptyBoardBox, L"Loading online scores..."},
        {"lander-boards-world-empty",
         [](GameWindow& w) {
             // Only worldText is set, so the case shows that this text is drawn word for word in
             // place of the default sentence.
             bwk::arcade::OnlineStatus status;
             status.worldText = "The first place awaits you.";
             bwk::arcade::GameOnlineTestAccess::setStatus(w.online, status);
         },
         emptyBoardBox, L"The first place awaits you."},
        // Rows: no empty text, also while a newer list loads.
        {"memory-boards-local", nullptr, emptyBoardBox, nullptr},
        {"memory-boards-world", nullptr, emptyBoardBox, nullptr},
        {"memory-boards-world",
         [](GameWindow& w) {
             // Copies the window's present status and changes one field, so the rows of the scene
             // stay in place. A status built from scratch would have no rows, and the box would no
             // longer be expected to be empty.
             bwk::arcade::OnlineStatus status = w.online.status();
             status.loadingWorld = true;
             bwk::arcade::GameOnlineTestAccess::setStatus(w.online, status);
         },
         emptyBoardBox, nullptr},
        {"memory-boards-local", nullptr, boardCaptionBox, L"Saved on this computer \u00b7 One entry per run"},
        {"lander-boards-local-empty", nullptr, boardCaptionBox, L"Saved on this computer \u00b7 One entry per run"},
        {"memory-boards-world", nullptr, boardCaptionBox, L"Verified replays \u00b7 Shared by players"},
        {"lander-boards-world-empty", nullptr, boardCaptionBox, L"Verified replays \u00b7 Shared by players"},
        {"memory-idle", nullptr, boardTitleBox, nullptr},
    });
}

TEST(PaintedText, BoardsRows)
{
    // The five texts of one row in column order. They are plain pointers, so a value-initialised
    // Row holds nulls, which stand for a row that is not drawn.
    struct Row {
        const wchar_t* rank;
        const wchar_t* player;
        const wchar_t* score;
        const wchar_t* level;
        const wchar_t* date;
    };
    struct BoardCase {
        const char* scene;
        Adjust adjust;
        // May hold fewer than ten rows; the check loop expects the places after the last one to be
        // blank. An empty list therefore tests that no row is drawn at all.
        std::vector<Row> rows; // all of them, in order
    };
    const BoardCase cases[] = {
        {"memory-boards-local",
         nullptr,
         {{L"1.", L"PLAYER", L"12000", L"12", L"2026-11-10"},
          {L"2.", L"WWWWWWWWWWWWWWWW", L"11000", L"11", L"2026-11-11"},
          {L"3.", L"Zo\u00eb", L"10000", L"10", L"2026-11-12"},
          {L"4.", L"Kai", L"9000", L"9", L"2026-11-13"},
          {L"5.", L"M_2", L"8000", L"8", L"2026-11-14"},
          {L"6.", L"Nia", L"7000", L"7", L"2026-11-15"},
          {L"7.", L"O.", L"6000", L"6", L"2026-11-16"},
          {L"8.", L"Pit", L"5000", L"5", L"2026-11-17"},
          {L"9.", L"Q", L"4000", L"4", L"2026-11-18"},
          {L"10.", L"Rae", L"3000", L"3", L"2026-11-19"}}},
        {"lander-boards-world",
         nullptr,
         {{L"1.", L"ASTRA", L"9000", L"10", L"2026-12-01"},
          {L"2.", L"bo", L"8300", L"9", L"2026-12-02"},
          {L"3.", L"Chlo\u00e9", L"7600", L"8", L"2026-12-03"},
          {L"4.", L"D-4.x_y", L"6900", L"7", L"2026-12-04"},
          {L"5.", L"ELEVEN CHARS", L"6200", L"6", L"2026-12-05"},
          {L"6.", L"f", L"5500", L"5", L"2026-12-06"},
          {L"7.", L"Gus", L"4800", L"4", L"2026-12-07"},
          {L"8.", L"H", L"4100", L"3", L"2026-12-08"},
          {L"9.", L"Ida", L"3400", L"2", L"2026-12-09"},
          {L"10.", L"Jo", L"2700", L"1", L"2026-12-01"}}},
        // The WORLD tab of a window with a local list shows the world's rows.
        {"memory-boards-local",
         [](GameWindow& w) {
             // The tab has to be switched as well as the status filled, since the scene opens on
             // LOCAL and its ten local rows would be drawn otherwise.
             w.worldTab = true;
             bwk::arcade::OnlineStatus status;
             status.world.push_back(bwk::arcade::WorldEntry{"Ann", "2026-12-24", 777, 3, 90});
             // The byte \xc3 opens a two-byte UTF-8 sequence that is not completed, so the name
             // cannot be decoded and the row must show PLAYER. Its score, level and date are still
             // drawn as usual.
             status.world.push_back(bwk::arcade::WorldEntry{"\xc3", "2026-12-25", 55, 1, 12});
             bwk::arcade::GameOnlineTestAccess::setStatus(w.online, status);
         },
         {{L"1.", L"Ann", L"777", L"3", L"2026-12-24"}, {L"2.", L"PLAYER", L"55", L"1", L"2026-12-25"}}},
        // A nickname that is not UTF-8 shows as PLAYER.
        {"memory-boards-local-empty",
         [](GameWindow& w) { w.localScores = {ScoreEntry{42, 2, "2026-01-02", "run-x", "\xe2\x82"}}; },
         {{L"1.", L"PLAYER", L"42", L"2", L"2026-01-02"}}},
        {"memory-boards-local-empty", nullptr, {}},
        {"memory-boards-world-empty", nullptr, {}},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.adjust != nullptr ? " (adjusted)" : ""));
        // One frame serves all fifty boxes of a case, ten rows of five columns, so the window is
        // painted once per case and not once per text.
        const std::vector<DrawnText> texts = paintedTexts(c.scene, c.adjust);
        // Runs over all ten places even when the case lists fewer rows, so that a surplus row is
        // noticed. Two entries, for example, leave eight places that must be blank.
        for (std::size_t i = 0; i < 10; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            // Row 0 lies at y = 225 and row 9 at 225 + 207 = 432. That last row ends at 455,
            // exactly where the caption box begins. These values are whole numbers, so the exact
            // box comparison holds.
            const float y = 225.0f + 23.0f * static_cast<float>(i);
            const bool shown = i < c.rows.size();
            // Captures by reference and is used only within this pass of the loop, so it sees the
            // current value of shown.
            const auto expect = [&](const CanvasBox& box, const wchar_t* text) {
                std::vector<std::wstring> expected;
                // The text is null when the row is not shown, and building a std::wstring from a
                // null pointer is undefined; this test keeps that from happening.
                if (shown)
                    expected.push_back(text);
                EXPECT_EQ(textsIn(texts, box), expected) << describe(box);
            };
            // Only the chosen branch of the conditional is evaluated, so rows[i] is not read past
            // the end of a short list.
            const Row row = shown ? c.rows[i] : Row{};
            // The rank has a column of its own to the left of the headings. The other four columns
            // use the same x and width as the headings PLAYER, SCORE, LEVEL and DATE.
            expect({48, y, 44, 23}, row.rank);
            expect({100, y, 166, 23}, row.player);
            expect({282, y, 126, 23}, row.score);
            expect({426, y, 80, 23}, row.level);
            expect({532, y, 146, 23}, row.date);
        }
    }
}

//==============================================================================
// How each kind of text is drawn: size, colour, alignment, weight, wrapping.
TEST(PaintedText, SizesColoursAndWeights)
{
    // Here a text is identified by its wording and not by its box, so the wording must be one
    // whose first occurrence in the scene has the style to be checked.
    struct StyleCase {
        const char* scene;
        Adjust adjust;
        const wchar_t* text;
        // Compared exactly. The sizes in the table are whole or half numbers, which a float holds
        // without rounding.
        float size;
        // Alpha, red, green and blue from the highest byte down. The colours in the table start
        // with ff, so they are fully opaque.
        std::uint32_t colour;
        int align; // 0 left, 1 centre
        bool semibold;
        // True for just two texts of the table, the instructions of the memory game and the
        // sentence of an empty board; the others must be drawn without wrapping.
        bool wrap;
    };
    constexpr std::uint32_t text = 0xffeaf1f5, ink = 0xff1e2c37, muted = 0xffa9bbc8;
    // Button labels come in three styles: accent is 14.5, dark ink and semibold; dark is 13.5,
    // light and regular; disabled is 13.5 in grey. State moves a label between them: SHARE ONLINE
    // is accent but turns grey as VERIFYING 40%, SAVED is drawn in the dark style, and THRUST is
    // accent while thrust is on.
    const StyleCase cases[] = {
        {"memory-idle", nullptr, L"NUVOMA", 16, ink, 0, true, false},
        {"lander-idle", nullptr, L"LANDER", 27, ink, 0, true, false},
        {"memory-idle", nullptr, L"Take a little break", 14, 0xff30353a, 0, false, false},
        {"memory-idle", nullptr, L"MISSES", 12.5f, muted, 0, false, false},
        {"memory-idle", nullptr, L"0 / 12", 19, text, 0, false, false},
        // Accent and dark button labels; a disabled one.
        {"memory-idle", nullptr, L"START", 14.5f, ink, 1, true, false},
        {"memory-idle", nullptr, L"CLOSE", 13.5f, text, 1, false, false},
        {"lander-flight", [](GameWindow& w) { w.run.lander.thrust = true; }, L"THRUST \u2191", 14.5f, ink, 1, true, false},
        {"memory-run-over", [](GameWindow& w) { setOnline(w, true, 40); }, L"VERIFYING 40%", 13.5f, 0xff7e92a1, 1, false,
         false},
        {"memory-run-over", nullptr, L"SHARE ONLINE", 14.5f, ink, 1, true, false},
        {"memory-run-over", [](GameWindow& w) { w.savedLocal = true; }, L"SAVED", 13.5f, text, 1, false, false},
        {"memory-idle", nullptr, L"BEST  0", 15, muted, 0, false, false},
        {"memory-idle", nullptr, L"Click pairs \u00b7 Arrows + Enter \u00b7 Space: pause \u00b7 R: retry level", 14, muted, 0,
         false, false},
        {"memory-idle", nullptr, L"Match synth waveforms. Longer streaks earn more points. Press START.", 14.5f, text, 0,
         false, true},
        {"memory-paused", nullptr, L"PAUSED", 23, text, 1, true, false},
        {"memory-paused", nullptr, L"Press SPACE or RESUME.", 14.5f, muted, 1, false, false},
        {"lander-all-complete", nullptr, L"ALL MISSIONS COMPLETE", 23, text, 1, true, false},
        {"lander-run-over", nullptr, L"SCORE  2345", 31, text, 1, true, false},
        {"lander-run-over", nullptr, L"Enter your nickname", 14.5f, muted, 1, false, false},
        {"lander-run-over", nullptr, L"PLAYER", 16, text, 1, false, false},
        {"lander-run-over", nullptr, L"Sharing makes your nickname and score public.", 13, muted, 1, false, false},
        {"lander-idle", nullptr, L"CROSSING", 12.5f, muted, 0, false, false},
        {"lander-idle", nullptr, L"CALM", 12.5f, muted, 1, false, false},
        {"lander-idle", nullptr, L"LANDING PAD", 12.5f, text, 1, false, false},
        {"memory-boards-local", nullptr, L"TOP 10", 23, text, 0, true, false},
        {"memory-boards-local", nullptr, L"DATE", 13, muted, 0, false, false},
        {"memory-boards-local", nullptr, L"Kai", 14, text, 0, false, false},
        {"memory-boards-local", nullptr, L"10.", 14, text, 0, false, false},
        {"memory-boards-local-empty", nullptr, L"No scores yet. Finish a level to set your first record.", 15, muted, 1,
         false, true},
        {"memory-boards-world", nullptr, L"Verified replays \u00b7 Shared by players", 12.5f, muted, 1, false, false},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + narrow(c.text));
        // Must stay a named variable, since t points into it for the rest of the loop body.
        const std::vector<DrawnText> texts = paintedTexts(c.scene, c.adjust);
        const DrawnText* t = find(texts, c.text);
        // A missing text ends the whole test here, so the cases after it are not run; the checks
        // below would otherwise dereference null. The trace set above names the scene and the text
        // that was not found.
        ASSERT_NE(t, nullptr);
        // The style checks use EXPECT, so a text with several wrong properties reports all of them
        // in one run.
        EXPECT_EQ(t->size, c.size);
        EXPECT_EQ(t->colour, c.colour);
        EXPECT_EQ(t->align, c.align);
        EXPECT_EQ(t->semibold, c.semibold);
        EXPECT_EQ(t->wrap, c.wrap);
    }
}
