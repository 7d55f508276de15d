// Title, load, insert-disc, ending and game-over screens.
#pragma once

void TitleJob();
void EndingJob();
void GameOverJob();
