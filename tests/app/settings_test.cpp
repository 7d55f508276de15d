// Registry settings: the defaults and the marker, the read rules, what is written back.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "menu/infoline.h"
#include "platform/registry.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/music.h"
#include "tests/support/headless_fixture.h"
#include "ui/wallpaper.h"

namespace {

class SettingsTest : public HeadlessTest {
 protected:
  void TearDown() override {
    // The key is closed while the headless platform of the base fixture is still up.
    CloseSettingsKey();
    HeadlessTest::TearDown();
  }
  // The value's bytes as stored ("" with found false when missing).
  static std::string Stored(const char* name, bool* found = nullptr) {
    char buf[256];
    // Goes in as the room in the buffer and comes back as the stored size. The string is built
    // from that size, so NUL bytes inside or at the end of a value are kept and can be compared.
    uint32_t length = sizeof buf;
    bool ok = plat::RegQueryValue(SettingsKey, name, buf, &length, nullptr);
    if (found) *found = ok;
    return ok ? std::string(buf, length) : std::string();
  }
  static void StoreString(const char* name, const std::string& bytes) {
    // Exactly the given bytes are stored. A caller who wants a terminator adds '\0' itself, and
    // several cases leave it out on purpose.
    plat::RegSetValue(SettingsKey, name, plat::kRegString, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  static void StoreBinary(const char* name, std::vector<uint8_t> bytes) {
    plat::RegSetValue(SettingsKey, name, plat::kRegBinary, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  // Reopens the key (a restart of the program).
  static void Restart() {
    CloseSettingsKey();
    // Opening is the step that checks the marker and, if it is wrong, writes the defaults again;
    // it also makes the settings count as not yet read.
    OpenSettingsKey();
  }
};

// Every name a first start writes, in writing order. A new default needs an entry here at its own
// place, or the comparison with the file fails.
const char* const kDefaultOrder[] = {
    "DisplayName", "________",    "_Kabegami",   "_Kabegami_", "_Font",      "_Font_",    "_SynVol",
    "_SynVol_",    "_EtcMode1",   "_EtcMode2",   "_EtcMode_",  "_EtcMode__", "_KeyBoard", "_KeyBoard_0",
    "_KeyBoard_1", "_KeyBoard_2", "_KeyBoard_3", "_EtcPos",    "_EtcPos_",   "Install",   "Install_",
};

TEST_F(SettingsTest, FirstStartWritesEveryDefaultInOrder) {
  std::string file = vyktest::MakeTempDir("settings") + "/vykran/registry";
  // The file has to be chosen before the key is opened, since opening already writes the defaults.
  plat::UseRegistryFile(file);
  OpenSettingsKey();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The comparison is byte for byte. The display name is stored without a NUL, the explanatory
  // texts with one, and the volume low byte first: FF 7F is 0x7FFF.
  const Case cases[] = {
      {"DisplayName", "ラノヴァ"},
      {"________", std::string(kSettingsMarker, sizeof kSettingsMarker)},
      {"_Kabegami", "\x01"},
      {"_Kabegami_", std::string("01～08:壁紙") + '\0'},
      {"_Font", std::string("ＭＳ ゴシック") + '\0'},
      {"_SynVol", "\xFF\x7F"},
      {"_EtcMode1", "\x02"},
      {"_EtcMode2", std::string(1, '\0')},
      {"_KeyBoard", std::string(1, '\0')},
      {"_KeyBoard_2", std::string("2:移動～CTRL＋(十字キー), マウス～(十字キー)") + '\0'},
      {"_EtcPos", std::string(1, '\0')},
      {"_EtcPos_", std::string("0:右下,1:右,2:左上,3:左,4:中央") + '\0'},
      {"Install", std::string("1") + '\0'},
      {"Install_", std::string("ここはいじらないでね(マジで)") + '\0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Stored(c.name), c.bytes) << c.name;
  // The file lists the values in the order they were written.
  std::ifstream in(file);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    // A value's line starts with its quoted name, so the text between the first two quotes is
    // taken; lines that start otherwise, such as the key's, are skipped.
    if (line.size() > 1 && line[0] == '"') names.push_back(line.substr(1, line.find('"', 1) - 1));
  }
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kDefaultOrder), std::end(kDefaultOrder)));
  // Later tests go back to the registry in memory and leave this file alone.
  plat::UseMemoryRegistry();
}

// A first start writes the file once (the key with every default in it), the end of a run once.
TEST_F(SettingsTest, EachSetIsOneRewriteOfTheFile) {
  std::string file = vyktest::MakeTempDir("settings") + "/vykran/registry";
  plat::UseRegistryFile(file);
  plat::headless::ClearTrace();
  OpenSettingsKey();
  // The 21 defaults must reach the file in one rewrite, not one for each value.
  EXPECT_EQ(Lines("settings-written ").size(), 1u);
  // Without this read SaveSettings would write nothing, as the test on saving before reading
  // shows.
  LoadSettings();
  WallpaperNumber = 3;
  plat::headless::ClearTrace();
  SaveSettings();
  EXPECT_EQ(Lines("settings-written ").size(), 1u);
  EXPECT_EQ(Stored("_Kabegami"), "\x03");

  plat::UseMemoryRegistry();
}

TEST_F(SettingsTest, TheMarkerDecidesWhetherTheDefaultsAreWrittenAgain) {
  OpenSettingsKey();
  // Stored low byte first, so this is 0x1234, a value that differs from the default and shows
  // whether the defaults were written over it.
  StoreBinary("_SynVol", {0x34, 0x12});
  StoreString("Install", std::string("2") + '\0');
  Restart();
  EXPECT_EQ(Stored("_SynVol"), "\x34\x12") << "a good marker keeps the values";

  StoreString("________", "something else");
  Restart();
  EXPECT_EQ(Stored("_SynVol"), "\xFF\x7F") << "a lost marker rewrites every default";
  EXPECT_EQ(Stored("Install"), std::string("2") + '\0') << "but the install kind survives";
  EXPECT_EQ(Stored("________"), std::string(kSettingsMarker, sizeof kSettingsMarker));

  // Unlike the "2" above, this kind doesn't survive the rewrite. The emptied marker on the next
  // line is what sets the rewrite off.
  StoreString("Install", std::string("255") + '\0');
  StoreString("________", "");
  Restart();
  EXPECT_EQ(Stored("Install"), std::string("1") + '\0') << "an unusable install kind becomes 1";
}

// A wallpaper outside 1 to 4 becomes 1 and a placement above 4 becomes 0. Movies are turned off by
// "off" or "OFF", but not by the mixed "Off". Volume bytes are low byte first: 10 27 is 0x2710, or
// 10000.
TEST_F(SettingsTest, ReadRules) {
  struct Case {
    const char* name;
    std::string bytes;
    bool binary;
    uint32_t* global;
    uint32_t expect;
  };
  // Local copies that the cases point to. They are filled again after each LoadSettings, so the
  // volume, which is read through a function, can be checked the same way as the plain globals.
  uint32_t wallpaper = 0, media = 0, install = 0, placement = 0, layout = 0, volume = 0, mode1 = 0;
  const Case cases[] = {
      {"_Kabegami", std::string(1, '\0'), true, &wallpaper, 1},
      {"_Kabegami", "\x05", true, &wallpaper, 1},
      {"_Kabegami", "\x04", true, &wallpaper, 4},
      {"_Kabegami", std::string("\x03\x00", 2), true, &wallpaper,
       1},  // longer than its byte: unreadable, so missing
      {"DirectXMedia", std::string("Off") + '\0', false, &media, 1},
      {"DirectXMedia", std::string("off") + '\0', false, &media, 0},
      {"DirectXMedia", std::string("OFF") + '\0', false, &media, 0},
      {"DirectXMedia", "off", false, &media, 0},  // stored without its NUL
      {"DirectXMedia", "offoffoffo", false, &media, 1},
      {"Install", std::string("257") + '\0', false, &install, 1},
      {"Install", std::string("3") + '\0', false, &install, 2},
      {"Install", std::string("2") + '\0', false, &install, 2},
      {"Install", "1", false, &install, 1},
      {"_EtcPos", "\x05", true, &placement, 0},
      {"_EtcPos", "\x04", true, &placement, 4},
      {"_KeyBoard", "\x07", true, &layout, 7},
      {"_SynVol", "\x10", true, &volume, 16},  // a shorter value fills the low byte
      {"_SynVol", "\x10\x27", true, &volume, 10000},
      {"_EtcMode1", "\x05", true, &mode1, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    // Opened before the case's value is stored: the store needs the open key, and opening later
    // could write a default over the value.
    OpenSettingsKey();
    if (c.binary) {
      StoreBinary(c.name, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    } else {
      StoreString(c.name, c.bytes);
    }
    LoadSettings();
    wallpaper = static_cast<uint32_t>(WallpaperNumber);
    media = UseDirectShowMovies;
    install = InstallKind;
    placement = InfoLinePlacement;
    layout = KeyboardLayout;
    volume = GetVolumeBase();
    mode1 = InfoLineModes[0];
    EXPECT_EQ(*c.global, c.expect) << c.name << " = " << c.bytes;
    CloseSettingsKey();
  }
  // The global outlives the test, so the layout is put back to its default.
  KeyboardLayout = 0;
}

TEST_F(SettingsTest, MissingValuesTakeTheirRules) {
  // A key of ours (the marker is right) without any other value.
  uint32_t key = plat::RegCreateKey(kSettingsKeyPath, nullptr);
  // The right marker alone makes OpenSettingsKey accept the key and write no defaults, so
  // LoadSettings really meets missing values.
  plat::RegSetValue(key, kSettingsMarkerName, plat::kRegString, kSettingsMarker, sizeof kSettingsMarker);
  plat::RegCloseKey(key);
  OpenSettingsKey();
  LoadSettings();
  EXPECT_EQ(UseDirectShowMovies, 1);
  // A missing volume reads as 0, not as the 0x7FFF a first start stores. The install kind differs
  // in the same way: 2 when missing, but 1 as the written default.
  EXPECT_EQ(GetVolumeBase(), 0u);
  EXPECT_EQ(VolumeLevel, 31u);
  EXPECT_EQ(WallpaperNumber, 1);
  EXPECT_EQ(InstallKind, 2u);
  EXPECT_EQ(InfoLineModes[0], 0u);
}

TEST_F(SettingsTest, StringSettingsAreAlwaysTerminated) {
  OpenSettingsKey();
  struct Case {
    std::string stored;
    bool read;
    std::string text;
  };
  const Case cases[] = {
      {"ABCDEFGHI", true, "ABCDEFGHI"},  // no NUL, one byte short of the buffer
      {"ABCDEFGHIJ", false, ""},         // no NUL, exactly the buffer: too long to terminate
      {std::string("ABCDEFGH") + '\0', true, "ABCDEFGH"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    StoreString("Probe", c.stored);
    // Ten bytes hold nine characters and the NUL. Nine stored letters without a NUL can still be
    // terminated; ten can't, so the read fails and must leave an empty string.
    char buf[10];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(GetStringSetting("Probe", buf, sizeof buf), c.read) << c.stored;
    EXPECT_EQ(std::string(buf), c.text) << c.stored;
  }
}

TEST_F(SettingsTest, SaveWritesTheVolumeBaseAndWallpaperBack) {
  OpenSettingsKey();
  LoadSettings();
  SetVolumeBase(4660);
  WallpaperNumber = 3;
  SaveSettings();
  Restart();
  // Both values are changed after the restart, so the expected ones can only come from the
  // registry.
  WallpaperNumber = 1;
  SetVolumeBase(0);
  LoadSettings();
  EXPECT_EQ(GetVolumeBase(), 4660u);
  EXPECT_EQ(WallpaperNumber, 3);
  EXPECT_EQ(Stored("_SynVol"), "\x34\x12");
  EXPECT_EQ(Stored("_Kabegami"), "\x03");
}

// Saving is tied to a read since the key was opened. Otherwise a start that broke off early would
// replace the player's values with the program's start values.
TEST_F(SettingsTest, NothingIsWrittenBackBeforeTheSettingsWereRead) {
  OpenSettingsKey();
  StoreBinary("_SynVol", {0xE8, 0x03});
  StoreBinary("_Kabegami", {0x03});
  // The start stopped before the settings were read: the game's values are their start values.
  SetVolumeBase(65535);
  WallpaperNumber = 1;
  // Must change nothing: the stored volume stays 0x03E8, although the game holds 65535 by now.
  SaveSettings();
  EXPECT_EQ(Stored("_SynVol"), "\xE8\x03");
  EXPECT_EQ(Stored("_Kabegami"), "\x03");
  // Read, then changed: the changes are written.
  LoadSettings();
  SetVolumeBase(4660);
  WallpaperNumber = 2;
  SaveSettings();
  EXPECT_EQ(Stored("_SynVol"), "\x34\x12");
  EXPECT_EQ(Stored("_Kabegami"), "\x02");
  // A key opened again has not been read yet.
  Restart();
  SetVolumeBase(65535);
  WallpaperNumber = 4;
  // The key was reopened without LoadSettings, so the values saved before the restart must stay.
  SaveSettings();
  EXPECT_EQ(Stored("_SynVol"), "\x34\x12");
  EXPECT_EQ(Stored("_Kabegami"), "\x02");
}

TEST_F(SettingsTest, WithSoundOffTheStoredVolumeBaseStays) {
  OpenSettingsKey();
  StoreBinary("_SynVol", {0x34, 0x12});
  // Switched off before the read, so that loading and saving both run without sound and the stored
  // volume has to come through untouched.
  SoundEnabled = 0;
  LoadSettings();
  SaveSettings();
  EXPECT_EQ(Stored("_SynVol"), "\x34\x12");
  // Global state that the other tests expect to be on.
  SoundEnabled = 1;
}

}  // namespace
