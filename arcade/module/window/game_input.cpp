// Mouse and keyboard of the game window: client pixels to canvas units, the
// hit test, press-and-release clicks, the keyboard map of both games and the
// lander's held controls.
#include "game_window.h"

#include "card_rects.h"

#include <windowsx.h>

using namespace bwk::arcade;

namespace {

// Left is 1, right 2 and thrust 4, so left with thrust is 5. Any other id gives 0, which leaves
// the bits unchanged when masked out.
std::int32_t controlBit(std::int32_t id)
{
    switch (id) {
    case commandId::landerLeft:
        return 1;
    case commandId::landerThrust:
        return 4;
    case commandId::landerRight:
        return 2;
    default:
        return 0;
    }
}

bool insideButton(std::int32_t id, float x, float y)
{
    const CanvasBox* box = findButtonRect(id);
    return box != nullptr && box->contains(x, y);
}

} // namespace

//==============================================================================
CanvasPoint GameWindow::clientToCanvas(LPARAM lParam) const
{
    RECT client{};
    if (hwnd != nullptr)
        GetClientRect(hwnd, &client);
    // The signed macros matter while the mouse is captured: a pointer 5 pixels left of the client
    // area must arrive as -5, not 65531.
    return clientPointToCanvas(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), client.right - client.left,
                               client.bottom - client.top);
}

// Tests follow what is on top, and each covering state returns before the board beneath it is
// tried. The result is a command id, a card index or -1 for nothing.
std::int32_t GameWindow::hitTest(float x, float y) const
{
    // Relies on the ids from primary to boards being consecutive.
    for (std::int32_t id = commandId::primary; id <= commandId::boards; ++id) {
        if (insideButton(id, x, y))
            return id;
    }
    if (boardsView) {
        if (insideButton(commandId::localTab, x, y))
            return commandId::localTab;
        if (insideButton(commandId::worldTab, x, y))
            return commandId::worldTab;
        return -1;
    }
    if (isLevelComplete() && nextLevelBox.contains(x, y))
        return commandId::nextLevel;
    if (runFinishedWithScore()) {
        for (std::int32_t id : {commandId::nickname, commandId::saveLocal, commandId::shareOnline}) {
            if (insideButton(id, x, y))
                return id;
        }
        return -1;
    }
    // A run that ended without a score has no result panel, but its board must not react either.
    if (isRunOver() || isLevelComplete())
        return -1;
    if (kind == 1) {
        for (std::int32_t id : {commandId::landerLeft, commandId::landerThrust, commandId::landerRight}) {
            if (insideButton(id, x, y))
                return id;
        }
        return -1;
    }
    // The index itself is the id, which onCommand takes as the card to pick.
    const std::int32_t cards = static_cast<std::int32_t>(run.memory.faces.size());
    for (std::int32_t i = 0; i < cards; ++i) {
        if (cardRect(run.memory, i).contains(x, y))
            return i;
    }
    return -1;
}

// Turns one press or release into the complete set of held controls. The first press also starts a
// waiting mission and then counts as a control, because the status is read again after
// primaryAction.
void GameWindow::pressControl(std::int32_t id, bool down)
{
    if (kind != 1)
        return;
    if (down && run.lander.status == 0)
        primaryAction();
    const bool pressed = down && gameStatus() == 1;
    const std::int32_t bit = controlBit(id);
    const std::int32_t current = landerControlBits();
    // Holding thrust (4) and adding left gives 5; releasing thrust then leaves 1. A press while
    // the game is not running is treated as a release.
    const std::int32_t bits = pressed ? (current | bit) : (current & ~bit);
    // Only changes are recorded, so the automatic repeat of a held key adds nothing to the run.
    if (landerFlying() && bits != current)
        run.recordAndApply(command::controls, static_cast<std::uint16_t>(bits));
}

//==============================================================================
GameWindow::MessageResult GameWindow::onMouseMove(WPARAM, LPARAM lParam)
{
    const CanvasPoint p = clientToCanvas(lParam);
    const std::int32_t id = hitTest(p.x, p.y);
    // Repaints when the target changes, not on every movement.
    if (id != hoverId) {
        hoverId = id;
        repaint();
    }
    return 0;
}

GameWindow::MessageResult GameWindow::onLeftButtonDown(WPARAM, LPARAM lParam)
{
    const CanvasPoint p = clientToCanvas(lParam);
    pressedId = hitTest(p.x, p.y);
    const std::int32_t id = pressedId;
    // Takes the keyboard back from the nickname field, so the game keys work again after a click.
    SetFocus(hwnd);
    // With the capture, the release arrives even when the pointer has left the window.
    SetCapture(hwnd);
    // Lander controls have the highest ids and act while held; everything below them waits for the
    // release.
    if (id >= commandId::landerLeft)
        pressControl(id, true);
    repaint();
    return 0;
}

GameWindow::MessageResult GameWindow::onLeftButtonUp(WPARAM, LPARAM lParam)
{
    const CanvasPoint p = clientToCanvas(lParam);
    // Copied first, because ReleaseCapture below sends a message that makes onCaptureChanged reset
    // pressedId and clear the controls. The release of the control is recorded before that.
    const std::int32_t pressed = pressedId;
    pressedId = -1;
    if (landerFlying()) {
        const std::int32_t current = landerControlBits();
        const std::int32_t bits = current & ~controlBit(pressed);
        if (bits != current)
            run.recordAndApply(command::controls, static_cast<std::uint16_t>(bits));
    }
    if (hwnd != nullptr && GetCapture() == hwnd)
        ReleaseCapture();
    // A click counts only when press and release hit the same target, so sliding off a button
    // cancels it. Lander controls have already done their work.
    if (pressed == hitTest(p.x, p.y) && pressed < commandId::landerLeft)
        onCommand(pressed);
    return 0;
}

// Once the capture is gone the button release may go elsewhere, so all controls are let go here
// rather than left stuck.
GameWindow::MessageResult GameWindow::onCaptureChanged(WPARAM, LPARAM)
{
    run.setControls(0);
    run.lander.left = run.lander.right = run.lander.thrust = run.lander.thrusting = false;
    pressedId = -1;
    repaint();
    return 0;
}

GameWindow::MessageResult GameWindow::onKeyDown(WPARAM wParam, LPARAM lParam)
{
    const UINT key = static_cast<UINT>(wParam);
    // Bit 30 tells that the key was already down, which marks an automatic repeat.
    const bool repeat = (lParam & (1 << 30)) != 0;
    // Without this test, holding SPACE would switch between pause and play over and over.
    if (!repeat) {
        switch (key) {
        case VK_RETURN:
            if (gameStatus() == 3 || gameStatus() == 4) {
                primaryAction();
                return 0;
            }
            break;
        case VK_ESCAPE:
            // Escape leaves one layer at a time: the boards, then full screen, then the window.
            if (boardsView) {
                boardsView = false;
                layoutNicknameEdit();
                repaint();
            } else if (fullScreen) {
                toggleFullScreen();
            } else {
                close();
            }
            return 0;
        case VK_F11:
            toggleFullScreen();
            return 0;
        case 'R':
            retryLevel();
            return 0;
        case VK_SPACE:
            primaryAction();
            return 0;
        default:
            break;
        }
    }
    if (kind == 1)
        landerKey(key, repeat);
    else
        memoryKey(key, repeat);
    return 0;
}

// Repeats are accepted for the arrows, so holding one keeps the cursor moving. Each move tests n
// first, because the remainder by zero is undefined.
void GameWindow::memoryKey(UINT key, bool repeat)
{
    const std::int32_t n = static_cast<std::int32_t>(run.memory.faces.size());
    std::int32_t& cursor = run.memory.cursor;
    switch (key) {
    case VK_RETURN:
        if (!repeat) {
            const std::int32_t status = gameStatus();
            if (status == 1 || status == 2)
                onCommand(cursor);
            else
                primaryAction();
        }
        break;
    case VK_RIGHT:
    case VK_TAB:
        if (n > 0)
            cursor = (cursor + 1) % n;
        break;
    case VK_LEFT:
        // Adding n keeps the remainder from going negative: from card 0 of 16, (0 - 1 + 16) % 16
        // is 15.
        if (n > 0)
            cursor = (cursor - 1 + n) % n;
        break;
    case VK_UP:
        // With 4 columns and 16 cards, up from card 1 gives 13, the same column in the last row;
        // down from 13 returns to 1.
        if (n > 0)
            cursor = (cursor - run.memory.cols + n) % n;
        break;
    case VK_DOWN:
        if (n > 0)
            cursor = (cursor + run.memory.cols) % n;
        break;
    default:
        break;
    }
    repaint();
}

// Repeated arrow presses need no filter, since pressControl ignores unchanged bits; Enter does, or
// holding it would toggle the pause.
void GameWindow::landerKey(UINT key, bool repeat)
{
    switch (key) {
    case VK_LEFT:
        pressControl(commandId::landerLeft, true);
        break;
    case VK_UP:
        pressControl(commandId::landerThrust, true);
        break;
    case VK_RIGHT:
        pressControl(commandId::landerRight, true);
        break;
    case VK_RETURN:
        if (!repeat)
            primaryAction();
        break;
    default:
        break;
    }
}

GameWindow::MessageResult GameWindow::onKeyUp(WPARAM wParam, LPARAM)
{
    if (kind != 1)
        return 0;
    switch (wParam) {
    case VK_LEFT:
        pressControl(commandId::landerLeft, false);
        break;
    case VK_UP:
        pressControl(commandId::landerThrust, false);
        break;
    case VK_RIGHT:
        if (landerFlying()) {
            const std::int32_t current = landerControlBits();
            // Clears the right bit alone: right with thrust, 6, becomes 4.
            const std::int32_t bits = current & ~2;
            if (bits != current)
                run.recordAndApply(command::controls, static_cast<std::uint16_t>(bits));
        }
        break;
    default:
        break;
    }
    return 0;
}
