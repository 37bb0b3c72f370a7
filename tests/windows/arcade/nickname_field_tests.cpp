// The nickname field of the game window: when it is shown, where it is placed
// and with which font, the wide text of a nickname, and Escape inside it.
#include "test_support.h"
#include "window_test_steps.h"

#include "button_rects.h"
#include "canvas.h"
#include "draw_primitives.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace windowtest;

/** The nickname field's box in the window's client coordinates. */
static RECT fieldInClient(const GameWindow& w)
{
    // HWND_DESKTOP as the source means screen coordinates, which is what GetWindowRect returns.
    // The count of 2 makes MapWindowPoints treat the RECT as its two corner points.
    RECT field{};
    GetWindowRect(w.nicknameEdit, &field);
    MapWindowPoints(HWND_DESKTOP, w.hwnd, reinterpret_cast<POINT*>(&field), 2);
    return field;
}

//==============================================================================
struct FieldCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in the suite and
    // hold only characters that GoogleTest accepts in a name.
    const char* name;
    std::int32_t kind;
    // Runs on the open window and writes the run's state directly, without playing.
    std::function<void(GameWindow&)> setup;
    bool visible;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name instead
// of dumping the bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class NicknameField : public GameWindowTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(NicknameField, ShownOnlyUnderAFinishedRunWithAScore)
{
    const FieldCase& c = GetParam();
    openWindow(c.kind);
    c.setup(*window);
    // The setup changed fields behind the window's back, so the layout is asked for explicitly
    // before visibility is read.
    window->layoutNicknameEdit();
    pumpPending();
    // IsWindowVisible returns a BOOL, and the comparison turns it into a real bool. It also needs
    // the parent to be visible, so the true cases depend on the game window being shown.
    EXPECT_EQ(IsWindowVisible(window->nicknameEdit) != FALSE, c.visible);
}

// Kind 0 opens the memory game and kind 1 the lander. The field is expected for a run that ended
// with status 4 and a score above zero, and for the lander's last landing.
INSTANTIATE_TEST_SUITE_P(
    Window, NicknameField,
    ::testing::Values(FieldCase{"Idle", 0, idle, false}, FieldCase{"Playing", 1, playing, false},
                      FieldCase{"MemoryOverWithScore", 0, [](GameWindow& w) { finishMemoryRun(w, 10); }, true},
                      FieldCase{"MemoryOverWithoutScore", 0, [](GameWindow& w) { finishMemoryRun(w, 0); }, false},
                      FieldCase{"MemoryLevelComplete", 0,
                                [](GameWindow& w) {
                                    // A score alone is not enough: with status 3 the memory game
                                    // has completed a level, and the field stays hidden.
                                    w.run.memory.status = 3;
                                    w.run.memory.score = 900;
                                },
                                false},
                      FieldCase{"UnderTheBoardsView", 0,
                                [](GameWindow& w) {
                                    // The same run as in MemoryOverWithScore, so the boards view
                                    // alone accounts for the different result.
                                    finishMemoryRun(w, 10);
                                    w.boardsView = true;
                                },
                                false},
                      FieldCase{"LanderCrashedWithScore", 1,
                                [](GameWindow& w) {
                                    w.run.lander.status = 4;
                                    w.run.lander.score = 1600;
                                },
                                true},
                      FieldCase{"LanderSixthLanding", 1,
                                [](GameWindow& w) {
                                    w.run.lander.status = 3;
                                    // The index counts from zero, so 5 is the sixth landing. The
                                    // next case has the same status 3 with index 4 and expects no
                                    // field.
                                    w.run.lander.missionIndex = 5;
                                    w.run.lander.score = 12000;
                                },
                                true},
                      FieldCase{"LanderEarlierLanding", 1,
                                [](GameWindow& w) {
                                    w.run.lander.status = 3;
                                    w.run.lander.missionIndex = 4;
                                    w.run.lander.score = 8000;
                                },
                                false}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, NicknameFieldIsPlacedDisabledWhileBusyAndKeepsItsFontFloor)
{
    openWindow(0);
    finishMemoryRun(*window, 250);
    window->nickname = "ZOE";
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    wchar_t text[64] = {};
    GetWindowTextW(window->nicknameEdit, text, 64);
    EXPECT_STREQ(text, L"ZOE");
    EXPECT_TRUE(IsWindowEnabled(window->nicknameEdit));
    EXPECT_EQ(SendMessageW(window->nicknameEdit, EM_GETLIMITTEXT, 0, 0), 32);

    // The client area is the canvas at scale 1: the field's box as it stands.
    RECT client{};
    GetClientRect(window->hwnd, &client);
    ASSERT_EQ(client.right, 720);
    ASSERT_EQ(client.bottom, 650);
    const RECT field = fieldInClient(*window);
    EXPECT_EQ(field.left, 144);
    EXPECT_EQ(field.top, 318);
    EXPECT_EQ(field.right - field.left, 432);
    EXPECT_EQ(field.bottom - field.top, 34);
    EXPECT_EQ(window->editFontHeight, 16);
    EXPECT_NE(window->editFont, nullptr);

    // The busy flag reaches the field through the layout, hence a layout call after each change of
    // the flag.
    bwk::arcade::GameOnlineTestAccess::setBusy(window->online, true);
    window->layoutNicknameEdit();
    EXPECT_FALSE(IsWindowEnabled(window->nicknameEdit));
    bwk::arcade::GameOnlineTestAccess::setBusy(window->online, false);
    window->layoutNicknameEdit();
    EXPECT_TRUE(IsWindowEnabled(window->nicknameEdit));

    // Enter in the field is SAVE LOCAL.
    window->savedLocal = true;
    // Posted rather than sent, so that the key passes through the message loop as a real key press
    // does.
    PostMessageW(window->nicknameEdit, WM_KEYDOWN, VK_RETURN, 1);
    pumpPending();
    EXPECT_TRUE(window->savedLocal);
    EXPECT_EQ(window->statusText, L"Saved to local TOP 10. You can also share your result online.");
    // Compares the whole file, so a second entry or a different line ending would also fail.
    EXPECT_EQ(savedFile(window->scoresPath, testDay()), "BWK_ARCADE_V3\r\n" + topTenLine(250, 1, window->runId, "ZOE"));

    // The boards view hides it.
    window->onCommand(commandId::boards);
    EXPECT_FALSE(IsWindowVisible(window->nicknameEdit));
}

// A resize of the window lays the shown field out again for the new client
// area: at 1080 x 975 the canvas is at scale 1.5.
TEST_F(GameWindowTest, NicknameFieldFollowsAResize)
{
    openWindow(1);
    window->run.lander.status = 4;
    window->run.lander.score = 1600;
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    // Starts as the wanted client area. AdjustWindowRectEx grows it by the frame, which can make
    // left and top negative, so the outer size is taken as differences.
    RECT outer{0, 0, 1080, 975};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window->hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window->hwnd, GWL_EXSTYLE)));
    SetWindowPos(window->hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // No layout call here: the resize itself has to move the field. The expected values are those
    // of scale 1 times 1.5, such as 144 to 216 and 318 to 477.
    pumpPending();
    RECT client{};
    GetClientRect(window->hwnd, &client);
    ASSERT_EQ(client.right, 1080);
    ASSERT_EQ(client.bottom, 975);
    const RECT field = fieldInClient(*window);
    EXPECT_EQ(field.left, 216);
    EXPECT_EQ(field.top, 477);
    EXPECT_EQ(field.right - field.left, 648);
    EXPECT_EQ(field.bottom - field.top, 51);
    EXPECT_EQ(window->editFontHeight, 24);
}

TEST(NicknameFieldLayout, FollowsTheCanvasScaleWithAFontFloor)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        NicknameFieldLayout expected;
    };
    // The scale is the smaller of width / 720 and height / 650, and the canvas is centred. At 1000
    // x 650 the scale is 1 and the left margin (1000 - 720) / 2 = 140, so x is 144 + 140 = 284. At
    // 540 x 487 the height decides: 432 * 0.7492 = 323.7 becomes 323.
    const Case cases[] = {
        {720, 650, {144, 318, 432, 34, 16}},
        {1440, 1300, {288, 636, 864, 68, 32}},
        {1000, 650, {284, 318, 432, 34, 16}},   // letterboxed left and right
        {720, 1000, {144, 493, 432, 34, 16}},   // letterboxed above and below
        {540, 487, {108, 238, 323, 25, 12}},    // 11.98 pixels: the floor
        {360, 325, {72, 159, 216, 17, 12}},     // 8 pixels would be too small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const NicknameFieldLayout l = nicknameFieldLayout(c.width, c.height);
        EXPECT_EQ(l.x, c.expected.x);
        EXPECT_EQ(l.y, c.expected.y);
        EXPECT_EQ(l.width, c.expected.width);
        EXPECT_EQ(l.height, c.expected.height);
        EXPECT_EQ(l.fontHeight, c.expected.fontHeight);
    }
}

TEST(NicknameText, WideTextOfTheNickname)
{
    // Valid UTF-8 becomes UTF-16: the bytes C3 AB give U+00EB. A lead byte without its
    // continuation, or the byte FF, makes the whole nickname fall back to PLAYER; the readable
    // part "bad" is not kept.
    EXPECT_EQ(nicknameToWide("PLAYER"), L"PLAYER");
    EXPECT_EQ(nicknameToWide("Zo\xC3\xAB"), L"Zo\u00EB");
    EXPECT_EQ(nicknameToWide("\xE4\xB8\xAD"), L"\u4E2D");
    EXPECT_EQ(nicknameToWide("bad\xC3"), L"PLAYER");
    EXPECT_EQ(nicknameToWide("\xFF"), L"PLAYER");
}

TEST_F(GameWindowTest, EscapeInTheNicknameFieldGivesTheFocusBack)
{
    openWindow(0);
    finishMemoryRun(*window, 300);
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    window->focusNicknameEdit();
    // Without the focus in the field first, the later check that the game window has it would
    // prove nothing.
    ASSERT_EQ(GetFocus(), window->nicknameEdit);
    SetWindowTextW(window->nicknameEdit, L"ZOE");

    const HWND field = window->nicknameEdit;
    PostMessageW(field, WM_KEYDOWN, VK_ESCAPE, 1);
    pumpPending();
    EXPECT_EQ(GetFocus(), window->hwnd);
    // Escape in the field is the field's own: the window stays open.
    EXPECT_TRUE(IsWindow(window->hwnd));
    EXPECT_TRUE(IsWindowVisible(field));
    wchar_t text[64] = {};
    GetWindowTextW(field, text, 64);
    // Escape only moves the focus; the text entered so far is neither cleared nor restored.
    EXPECT_STREQ(text, L"ZOE");
}
