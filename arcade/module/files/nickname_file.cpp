// The nickname file of a game window. Not built yet: the nickname stays as it
// is and nothing is written.
#include "game_window.h"

void GameWindow::loadPlayerName()
{
}

bool GameWindow::saveNickname()
{
    return false;
}
