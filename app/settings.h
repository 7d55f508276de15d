// The game's settings under its registry key.
#pragma once

void OpenSettingsKey();
void CloseSettingsKey();
void LoadSettings();
void SaveSettings();
