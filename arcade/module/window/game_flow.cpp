// Commands of the game window and the flow of a game: start, pause and
// resume, next level, retry, new game, sound cues, the boards view and the
// preconditions of SAVE LOCAL and SHARE ONLINE.
#include "game_window.h"

using namespace bwk::arcade;

// Card indices share the id space with the buttons and land in the default branch. A refused
// command still reaches the repaint, which shows its new status text.
void GameWindow::onCommand(std::int32_t id)
{
    switch (id) {
    case commandId::primary:
    case commandId::nextLevel:
        primaryAction();
        break;
    case commandId::newGame:
        newGame();
        break;
    case commandId::fullScreen:
        toggleFullScreen();
        break;
    case commandId::close:
        close();
        break;
    case commandId::sound:
        soundOn = !soundOn;
        // The cue also tests the device: if the push reports a failure, playCue switches the sound
        // off again.
        if (soundOn)
            playCue(0);
        else
            sound.stop();
        break;
    case commandId::boards: {
        saveNickname();
        // Read before the calls below, so the toggle reverses what was shown at the click.
        const bool wasShown = boardsView;
        pauseAndRelease();
        boardsView = !wasShown;
        loadLocalScores();
        layoutNicknameEdit();
        break;
    }
    case commandId::nickname:
        focusNicknameEdit();
        break;
    case commandId::worldTab:
        saveNickname();
        pauseAndRelease();
        boardsView = true;
        worldTab = true;
        online.fetchWorld();
        armTimers();
        break;
    case commandId::localTab:
        worldTab = false;
        boardsView = true;
        loadLocalScores();
        layoutNicknameEdit();
        break;
    case commandId::saveLocal:
    case commandId::shareOnline: {
        // The view also offers these buttons only for a finished run with a score; the test holds
        // for any other way the command arrives.
        if (!runFinishedWithScore())
            break;
        if (online.status().busy) {
            statusText = L"Your score is being verified. Please wait.";
            break;
        }
        saveNickname();
        if (id == commandId::saveLocal) {
            savedLocal = false;
            saveLocalScore();
            break;
        }
        if (online.isShared(run)) {
            statusText = L"This result has already been shared online.";
            break;
        }
        if (!run.replayValid) {
            statusText = L"Online replay limit reached. Use SAVE LOCAL to keep your score.";
            break;
        }
        // Sharing saves locally first, so the score does not depend on whether the share can
        // start.
        savedLocal = false;
        saveLocalScore();
        if (online.share(run, nickname)) {
            shareStarted = true;
            // The window's text outranks the online one in chosenStatusText and has to go for the
            // progress to appear.
            statusText.clear();
            shareShown = false;
            armTimers();
        } else {
            statusText = L"Could not start sharing this result. Your local score is kept.";
        }
        break;
    }
    default:
        // Rejects -1, the result of a click on nothing, and indices beyond the board: with 16
        // cards, id 20 does nothing.
        if (id >= 0 && id < 36 && kind == 0 && !boardsView &&
            static_cast<std::size_t>(id) < run.memory.faces.size()) {
            // The counts before the pick tell its outcome afterwards: completing the level gives
            // cue 3, one more pair cue 1, one more miss cue 2, and a plain turn cue 0.
            const std::int32_t pairsBefore = run.memory.pairsFound;
            const std::int32_t missesBefore = run.memory.misses;
            if (run.recordAndApply(command::pick, static_cast<std::uint16_t>(id))) {
                if (gameStatus() == 3)
                    playCue(3);
                else if (run.memory.pairsFound > pairsBefore)
                    playCue(1);
                else if (run.memory.misses > missesBefore)
                    playCue(2);
                else
                    playCue(0);
            }
            layoutNicknameEdit();
            if (gameStatus() != 1)
                killFrameTimer();
        }
        break;
    }
    repaint();
}

// One action whose meaning follows the status: 0 starts, 1 pauses, 2 resumes, 3 goes on to the
// next level or a new game, and 4 retries. It closes the boards view in every case.
void GameWindow::primaryAction()
{
    boardsView = false;
    const std::int32_t status = gameStatus();

    if (status == 3) {
        if (isRunOver()) { // the lander landed on its sixth mission
            newGame();
            return;
        }
        savedLocal = false;
        statusText.clear();
        run.recordAndApply(command::nextLevel, 0);
        playCue(13);
        armTimers();
        return;
    }
    if (status == 4) {
        retryLevel();
        return;
    }

    if (status == 0) {
        run.recordAndApply(command::start, 0);
    } else if (status == 1 || status == 2) {
        if (status == 1) {
            // Controls are released before the pause, so no engine is still held on resuming.
            run.setControls(0);
            pauseRun();
        } else if (kind == 1) {
            run.lander.status = 1;
        } else {
            run.memory.status = 1;
        }
    }
    // Covers the pause as well as a start that did not take effect.
    if (gameStatus() != 1) {
        run.setControls(0);
        sound.stop();
    }
    armTimers();
}

// Shared by newGame and retryLevel. It resets the save and share marks of the old result but
// leaves runId alone, so a retry stays in the same run while newGame assigns a fresh id.
void GameWindow::leaveResult()
{
    saveNickname();
    shareShown = false;
    shareStarted = false;
    sound.stop();
    boardsView = false;
    savedLocal = false;
    statusText.clear();
}

void GameWindow::newGame()
{
    leaveResult();
    worldTab = false; // NEW GAME alone goes back to the LOCAL board
    runId = freshRunId();
    run.reset(freshSeed(), true);
    armTimers();
}

void GameWindow::retryLevel()
{
    leaveResult();
    run.recordAndApply(command::retry, 0);
    armTimers();
}

void GameWindow::playCue(std::int32_t code)
{
    if (!soundOn)
        return;
    if (!sound.push(code)) {
        soundOn = false;
        // Joins the audio thread and clears the failure, so switching the sound on later makes a
        // new attempt.
        sound.stop();
    }
}

void GameWindow::focusNicknameEdit()
{
    if (nicknameEdit != nullptr && IsWindowVisible(nicknameEdit))
        SetFocus(nicknameEdit);
}
