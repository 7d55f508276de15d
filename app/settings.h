// The game's settings under its registry key, HKEY_LOCAL_MACHINE "SOFTWARE\Sorrel\vyk_win".
//
// The settings key is opened by an explicit call in main after the platform is up (so tests can choose the store
// first) and closed when WinMain returns. With sound off ("/SAFE", or no sound device) the mixer keeps no volume
// base, so the settings leave the stored "_SynVol" as it was instead of writing 0 over it. The shutdown writes the
// settings back only once they have been read from the open key: a start that stops earlier (a fatal error in the
// display's set-up, a retry screen given up before the settings step) leaves the file as it was.
#pragma once
#include <cstdint>

inline constexpr const char* kSettingsKeyPath = "SOFTWARE\\Sorrel\\vyk_win";
// The marker value and its text: another text (or none) means the key's values are not ours, and every
// default is written again.
inline constexpr const char* kSettingsMarkerName = "________";
inline constexpr const char kSettingsMarker[] = "ラノヴァの設定値";
static_assert(sizeof kSettingsMarker == 17, "the marker is 8 double-byte characters");

// The open key, 0 while closed.
extern uint32_t SettingsKey;

// Opens (or creates) the key; writes every default when the key is new or its marker is wrong.
void OpenSettingsKey();
void CloseSettingsKey();
// Reads the settings into the game's globals (at game start-up).
void LoadSettings();
// Writes the volume base and the wallpaper number back (at game shutdown); nothing when the open key's
// settings were never read.
void SaveSettings();

// True when the value was read. A binary value is read into a buffer cleared first (a missing value is 0);
// a string value always ends with a NUL within the buffer, whatever was stored.
bool GetBinarySetting(const char* name, void* buffer, uint32_t length);
bool GetStringSetting(const char* name, char* buffer, uint32_t length);
bool SetBinarySetting(const char* name, const void* data, uint32_t length);
// A length of -1 writes the text with its NUL.
bool SetStringSetting(const char* name, const char* text, int32_t length);
void WriteDisplayName();
void WriteDefaultSettings();
