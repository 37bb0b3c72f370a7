// One entry of a game's local top 10, as the window holds it.
#pragma once

#include "bwk/arcade/top_ten.h"

using bwk::arcade::ScoreEntry;
