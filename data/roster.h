// The party roster and the game state block.
#pragma once

void NewGameRoster();
