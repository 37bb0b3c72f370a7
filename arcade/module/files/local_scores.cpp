// The local top-10 file of a game window. Reading and writing the file are
// not built yet: the list stays as it is and nothing is saved.
#include "game_window.h"

void GameWindow::loadLocalScores()
{
}

void GameWindow::saveLocalScore()
{
}
