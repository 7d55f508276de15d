#include "app/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytereader.h"
#include "base/program.h"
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

uint8_t GetByte(const char* name) {
  uint8_t value = 0;
  GetBinarySetting(name, &value, 1);
  return value;
}

// Values written together as one change of the store. Each value's bytes are copied in, so a caller's
// buffer may go before the set is written.
class SettingsSet {
 public:
  void Binary(const char* name, const void* data, uint32_t length) { Add(name, plat::kRegBinary, data, length); }
  void Byte(const char* name, uint8_t value) { Binary(name, &value, 1); }
  // A text with its terminator (length -1), or length bytes of it.
  void Text(const char* name, const char* text, int32_t length = -1) {
    Add(name, plat::kRegString, text,
        length == -1 ? static_cast<uint32_t>(std::strlen(text) + 1) : static_cast<uint32_t>(length));
  }
  // False (nothing written) when the set overflowed its room or the store refused it.
  bool Write() const { return !overflow_ && plat::RegSetValues(SettingsKey, values_, count_); }
  // Opens the key, a missing key created holding the set: one rewrite of the settings file.
  plat::RegKey CreateKey(const char* path, bool* created) const {
    return plat::RegCreateKeyWith(path, values_, overflow_ ? 0 : count_, created);
  }

 private:
  void Add(const char* name, uint32_t type, const void* data, uint32_t length) {
    if (count_ == kValues || length > sizeof bytes_ - used_) {
      overflow_ = true;
      return;
    }
    if (length) std::memcpy(bytes_ + used_, data, length);
    values_[count_++] = plat::RegValue{name, type, bytes_ + used_, length};
    used_ += length;
  }
  static constexpr uint32_t kValues = 32;
  plat::RegValue values_[kValues] = {};
  uint8_t bytes_[2048] = {};
  uint32_t count_ = 0, used_ = 0;
  bool overflow_ = false;
};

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

namespace {

// The defaults as one set, written to the store as one rewrite of the settings file.
void AddDefaults(SettingsSet& set) {
  set.Text("DisplayName", kDisplayName, static_cast<int32_t>(std::strlen(kDisplayName)));
  set.Text(kSettingsMarkerName, kSettingsMarker);
  set.Byte("_Kabegami", 1);
  set.Text("_Kabegami_", "01～08:壁紙");
  set.Text("_Font", kFontName);
  set.Text("_Font_", "使用フォント");
  const uint8_t volume[2] = {0xFF, 0x7F};  // 32767
  set.Binary("_SynVol", volume, 2);
  set.Text("_SynVol_", "ボリューム");
  set.Byte("_EtcMode1", 2);
  set.Byte("_EtcMode2", 0);
  set.Text("_EtcMode_", "0:なし,1:年月日,2:時間,3:Eld,4:プレイ時間,5:マップ完成率");
  set.Text("_EtcMode__", "(PageUp,PageDownで表示ON/OFFのヤツね)");
  set.Byte("_KeyBoard", 0);
  static const Comment kKeyboardComments[] = {
      {"_KeyBoard_0", "0:移動～(十字キー), マウス～CTRL＋(十字キー)"},
      {"_KeyBoard_1", "1:移動～(十字キー), マウス～SHIFT＋(十字キー)"},
      {"_KeyBoard_2", "2:移動～CTRL＋(十字キー), マウス～(十字キー)"},
      {"_KeyBoard_3", "3:移動～SHIFT＋(十字キー), マウス～(十字キー)"},
  };
  for (const Comment& c : kKeyboardComments) set.Text(c.name, c.text);
  set.Byte("_EtcPos", 0);
  set.Text("_EtcPos_", "0:右下,1:右,2:左上,3:左,4:中央");
  // The install kind was chosen by the installer: it survives unless it is missing or unusable.
  uint8_t install = 0;
  if (!ReadInstallByte(&install) || install == 255) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", 1);
    set.Text("Install", text);
  }
  set.Text("Install_", "ここはいじらないでね(マジで)");
}

}  // namespace

void WriteDefaultSettings() {
  SettingsSet set;
  AddDefaults(set);
  set.Write();
}

void OpenSettingsKey() {
  g_settingsRead = false;
  // A first start creates the key with the defaults in it, in one rewrite of the settings file (no key is open
  // yet, so the defaults hold no install kind read from it).
  bool created = false;
  SettingsKey = 0;
  SettingsSet defaults;
  AddDefaults(defaults);
  SettingsKey = defaults.CreateKey(kSettingsKeyPath, &created);
  if (created) return;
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
  SettingsSet set;
  if (SoundEnabled) {
    uint32_t base = GetVolumeBase();
    uint8_t volume[2] = {static_cast<uint8_t>(base), static_cast<uint8_t>(base >> 8)};
    set.Binary("_SynVol", volume, 2);
  }
  set.Byte("_Kabegami", static_cast<uint8_t>(WallpaperNumber));
  set.Write();
}
