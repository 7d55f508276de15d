// The game's settings under its registry key.
#pragma once
#include <cstdint>

void OpenSettingsKey();
void CloseSettingsKey();
void LoadSettings();
void SaveSettings();

// Where the music files are: 1 under the program folder, 2 on the game disc.
extern uint8_t InstallKind;
