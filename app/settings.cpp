#include "app/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/winmain.h"
#include "base/bytereader.h"
#include "gfx/input.h"
#include "menu/infoline.h"
#include "platform/registry.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/music.h"
#include "ui/wallpaper.h"

uint32_t SettingsKey = 0;

namespace {

// Set once the open key's values have been read into the game: until then the game's volume base and
// wallpaper are start values, not the player's, and nothing is written back.
bool g_settingsRead = false;

struct Comment {
  const char* name;
  const char* text;
};

constexpr const char* kDisplayName = "ラノヴァ";
constexpr const char* kFontName = "ＭＳ ゴシック";

bool SetByte(const char* name, uint8_t value) { return SetBinarySetting(name, &value, 1); }

uint8_t GetByte(const char* name) {
  uint8_t value = 0;
  GetBinarySetting(name, &value, 1);
  return value;
}

void SetComment(const char* name, const char* text) { SetStringSetting(name, text, -1); }

// The low byte of the "Install" value's decimal number; false when it cannot be read.
bool ReadInstallByte(uint8_t* value) {
  char text[10];
  if (!GetStringSetting("Install", text, sizeof text)) return false;
  *value = static_cast<uint8_t>(std::strtol(text, nullptr, 10) & 0xFF);
  return true;
}

}  // namespace

bool GetBinarySetting(const char* name, void* buffer, uint32_t length) {
  if (length) std::memset(buffer, 0, length);
  uint32_t got = length;
  return plat::RegQueryValue(SettingsKey, name, buffer, &got, nullptr);
}

bool GetStringSetting(const char* name, char* buffer, uint32_t length) {
  if (length == 0) return false;
  buffer[0] = 0;
  uint32_t got = length - 1;
  if (!plat::RegQueryValue(SettingsKey, name, buffer, &got, nullptr)) {
    buffer[0] = 0;
    return false;
  }
  buffer[got] = 0;
  return true;
}

bool SetBinarySetting(const char* name, const void* data, uint32_t length) {
  return plat::RegSetValue(SettingsKey, name, plat::kRegBinary, data, length);
}

bool SetStringSetting(const char* name, const char* text, int32_t length) {
  uint32_t n = length == -1 ? static_cast<uint32_t>(std::strlen(text) + 1) : static_cast<uint32_t>(length);
  return plat::RegSetValue(SettingsKey, name, plat::kRegString, text, n);
}

void WriteDisplayName() {
  SetStringSetting("DisplayName", kDisplayName, static_cast<int32_t>(std::strlen(kDisplayName)));
}

void WriteDefaultSettings() {
  WriteDisplayName();
  SetStringSetting(kSettingsMarkerName, kSettingsMarker, -1);
  SetByte("_Kabegami", 1);
  SetComment("_Kabegami_", "01～08:壁紙");
  SetStringSetting("_Font", kFontName, -1);
  SetComment("_Font_", "使用フォント");
  uint8_t volume[2] = {0xFF, 0x7F};  // 32767
  SetBinarySetting("_SynVol", volume, 2);
  SetComment("_SynVol_", "ボリューム");
  SetByte("_EtcMode1", 2);
  SetByte("_EtcMode2", 0);
  SetComment("_EtcMode_", "0:なし,1:年月日,2:時間,3:Eld,4:プレイ時間,5:マップ完成率");
  SetComment("_EtcMode__", "(PageUp,PageDownで表示ON/OFFのヤツね)");
  SetByte("_KeyBoard", 0);
  static const Comment kKeyboardComments[] = {
      {"_KeyBoard_0", "0:移動～(十字キー), マウス～CTRL＋(十字キー)"},
      {"_KeyBoard_1", "1:移動～(十字キー), マウス～SHIFT＋(十字キー)"},
      {"_KeyBoard_2", "2:移動～CTRL＋(十字キー), マウス～(十字キー)"},
      {"_KeyBoard_3", "3:移動～SHIFT＋(十字キー), マウス～(十字キー)"},
  };
  for (const Comment& c : kKeyboardComments) SetComment(c.name, c.text);
  SetByte("_EtcPos", 0);
  SetComment("_EtcPos_", "0:右下,1:右,2:左上,3:左,4:中央");
  // The install kind was chosen by the installer: it survives unless it is missing or unusable.
  uint8_t install = 0;
  if (!ReadInstallByte(&install) || install == 255) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", 1);
    SetStringSetting("Install", text, -1);
  }
  SetComment("Install_", "ここはいじらないでね(マジで)");
}

void OpenSettingsKey() {
  g_settingsRead = false;
  bool created = false;
  SettingsKey = plat::RegCreateKey(kSettingsKeyPath, &created);
  if (created) {
    WriteDefaultSettings();
    return;
  }
  char marker[80];
  if (!GetStringSetting(kSettingsMarkerName, marker, sizeof marker) || std::strcmp(marker, kSettingsMarker) != 0) {
    WriteDefaultSettings();
  }
}

void CloseSettingsKey() {
  if (SettingsKey) plat::RegCloseKey(SettingsKey);
  SettingsKey = 0;
  g_settingsRead = false;
}

void LoadSettings() {
  char media[10];
  bool off = GetStringSetting("DirectXMedia", media, sizeof media) &&
             (std::strcmp(media, "OFF") == 0 || std::strcmp(media, "off") == 0);
  UseDirectShowMovies = off ? 0 : 1;

  VolumeLevel = 31;
  uint8_t volume[2] = {0, 0};
  GetBinarySetting("_SynVol", volume, 2);
  SetVolumeBase(ByteReader(volume, sizeof volume).U16());

  uint8_t wallpaper = GetByte("_Kabegami");
  WallpaperNumber = wallpaper >= 1 && wallpaper <= 4 ? wallpaper : 1;

  KeyboardLayout = GetByte("_KeyBoard");

  InfoLineModes[0] = GetByte("_EtcMode1");
  InfoLineModes[1] = GetByte("_EtcMode2");
  uint8_t placement = GetByte("_EtcPos");
  InfoLinePlacement = placement >= 5 ? 0 : placement;

  uint8_t install = 0;
  ReadInstallByte(&install);
  InstallKind = install == 1 || install == 2 ? install : 2;
  g_settingsRead = true;
}

void SaveSettings() {
  // A start that stopped before the settings were read (a fatal error, a retry screen given up) leaves them
  // as they are stored.
  if (!g_settingsRead) return;
  // With sound off (/SAFE, or no sound device) the mixer keeps no volume base: the stored one stays, so
  // that the next start with sound is not silent.
  if (SoundEnabled) {
    uint32_t base = GetVolumeBase();
    uint8_t volume[2] = {static_cast<uint8_t>(base), static_cast<uint8_t>(base >> 8)};
    SetBinarySetting("_SynVol", volume, 2);
  }
  SetByte("_Kabegami", static_cast<uint8_t>(WallpaperNumber));
}
