// vykdemo OUT: builds the demo data set from the project's writers alone: OUT/install (the program folder)
// and OUT/disc (the game disc). Every picture is drawn here from plain shapes and text, so that each screen
// says what it is at a glance; the movies are encoded by Debian's ffmpeg from frames drawn the same way.
//
// The pictures' text is the text drawer's ASCII glyphs, scaled, so the set does not depend on the fonts installed.
// The title's sunrise lives in the halves of pictures 2..4: each half is the right half of the title with the sun
// one step higher, and the labels that reach into the right half are drawn into every half, so whichever half the
// cycle shows the menu reads the same. The town's tile set is packed by Debian's arj program (arj a -m1), as tile
// sets on a game disc are, so the game's ARJ reader is tried on the real tool's output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "app/winmain.h"
#include "data/roster.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "platform/system.h"
#include "tools/demo/battle.h"
#include "tools/demo/canvas.h"
#include "tools/demo/field.h"
#include "tools/demo/gear.h"
#include "tools/demo/magic.h"
#include "tools/demo/saves.h"
#include "tools/demo/things.h"
#include "tools/exit_status.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/picture.h"
#include "tools/writers/sprites.h"
#include "tools/writers/wallpaper.h"
#include "tools/writers/wave.h"
#include "tools/writers/world_cells.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using namespace demo;

// ---- the title ----

// The menu items in screen coordinates (the game tests field x, which is screen x - 8).
struct Item {
  const char* label;
  int x0, y0, x1, y1;  // inclusive
};
const Item kItems[3] = {{"NEW GAME", 153 + 8, 275, 358 + 8, 303},
                        {"LOAD", 186 + 8, 344, 350 + 8, 371},
                        {"QUIT", 283 + 8, 414, 355 + 8, 441}};

void DrawItemLabel(Canvas* c, const Item& item, uint32_t colour) {
  int cx = (item.x0 + item.x1 + 1) / 2;
  TextCentred(c, cx, item.y0 + 2, item.label, 2.0, 1.5, colour);
}

// The title's base: the sky, the name of the game, the three items.
Canvas TitleBase() {
  Canvas c(640, 480);
  c.Gradient(0x101848, 0x402050);
  c.Fill(0, 400, 640, 480, 0x183018);  // the ground
  TextCentred(&c, 320, 60, "THE SAGA OF VYKRAN", 3.0, 3.0, 0xF0E0A0);
  TextCentred(&c, 320, 120, "- TITLE SCREEN -", 1.0, 1.0, 0xC0C0FF);
  for (const Item& item : kItems) DrawItemLabel(&c, item, 0xFFFFFF);
  TextCentred(&c, 320, 456, "demo data set", 1.0, 1.0, 0x80A080);
  return c;
}

// One right-half frame of the sunrise the background cycle plays: the base's right half with the sun at
// step n (0: no sun, 1..6 rising). The item labels that reach into the right half stay where they are.
Canvas RightHalf(const Canvas& base, int n) {
  Canvas half(320, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) half.rgb[static_cast<size_t>(y) * 320 + x] = base.At(x + 320, y);
  if (n > 0) {
    Canvas sun(320, 480, 0xFF00FF);
    sun.Disc(200, 390 - 30 * n, 34, 0xF0B040 + static_cast<uint32_t>(n * 0x000800));
    char label[16];
    std::snprintf(label, sizeof label, "%d", n);
    TextCentred(&sun, 200, 390 - 30 * n - 12, label, 2.0, 1.5, 0x603000);
    for (int y = 150; y < 400; ++y)
      for (int x = 60; x < 320; ++x) {
        uint32_t s = sun.At(x, y);
        if (s != 0xFF00FF) half.Put(x, y, s);
      }
    // The labels that reach into the right half stay in front of the sun.
    for (const Item& item : kItems) {
      if (item.x1 < 320) continue;
      Canvas label(640, 480, 0xFF00FF);
      DrawItemLabel(&label, item, 0xFFFFFF);
      for (int y = item.y0 - 2; y <= item.y1 + 2; ++y)
        for (int x = 320; x < 640; ++x)
          if (label.At(x, y) != 0xFF00FF) half.Put(x - 320, y, label.At(x, y));
    }
  }
  return half;
}

Canvas Join(const Canvas& left, int leftX, const Canvas& right, int rightX) {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) {
      c.rgb[static_cast<size_t>(y) * 640 + x] = left.At(leftX + x, y);
      c.rgb[static_cast<size_t>(y) * 640 + 320 + x] = right.At(rightX + x, y);
    }
  return c;
}

// The highlight of each item (drawn at (320, 240)): a golden frame and the label in gold.
std::vector<uint8_t> TitleMenuSprites(std::vector<uint8_t>* palette) {
  std::vector<uint32_t> colours = {0x000000, 0xFFD040, 0x000000};
  std::vector<writers::SpriteImage> sprites;
  for (const Item& item : kItems) {
    int w = item.x1 - item.x0 + 1 + 8, h = item.y1 - item.y0 + 1 + 8;
    Canvas c(w, h, kKey);
    c.Frame(0, 0, w, h, 2, 0xFFD040);
    Canvas label(640, 480, kKey);
    DrawItemLabel(&label, item, 0xFFD040);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p = label.At(item.x0 - 4 + x, item.y0 - 4 + y);
        if (p != kKey) c.Put(x, y, p == 0xFFD040 ? 0xFFD040 : 0x000001);
      }
    colours[2] = 0x000001;
    sprites.push_back(SpriteOf(c, kKey, colours, item.x0 - 4 - 320, item.y0 - 4 - 240));
  }
  *palette = Palette(colours);
  return writers::WriteSpriteFile(sprites, 1);
}

// ---- the load and save screens ----

constexpr int kPanelWidth = 400, kPanelHeight = 316;

// The panel of the load screens (11 rows, the last the backup) or of the camp menu's save screen (10 rows).
std::vector<uint8_t> SlotPanelSprites(const char* title, int rows, std::vector<uint8_t>* palette) {
  std::vector<uint32_t> colours = {0x000000, 0x203060, 0x6080C0, 0xFFFFFF, 0x4060A0, 0xC09030, 0x182448};
  Canvas panel(kPanelWidth, kPanelHeight, 0x203060);
  panel.Frame(0, 0, kPanelWidth, kPanelHeight, 3, 0x6080C0);
  panel.Fill(6, 6, kPanelWidth - 6, 40, 0x182448);
  Text(&panel, 16, 10, title, 2.0, 1.5, 0xFFFFFF, 0x000000);
  for (int n = 0; n < rows; ++n) {
    int y = 58 + 22 * n;
    if (n % 2 == 0) panel.Fill(8, y, kPanelWidth - 8, y + 20, 0x182448);
  }
  // Sprite 1: the row under the pointer; sprite 2: the row pressed (both 380 x 20).
  Canvas hover(380, 20, kKey), pressed(380, 20, 0x4060A0);
  hover.Frame(0, 0, 380, 20, 2, 0xC09030);
  pressed.Frame(0, 0, 380, 20, 2, 0xFFFFFF);
  // Any colour the sprites use outside the palette falls back to index 0.
  std::vector<writers::SpriteImage> sprites = {SpriteOf(panel, kKey, colours, 0, 0),
                                               SpriteOf(hover, kKey, colours, 0, 0),
                                               SpriteOf(pressed, kKey, colours, 0, 0)};
  *palette = Palette(colours);
  return writers::WriteSpriteFile(sprites, 1);
}

// The small digits: sprites 0..9, 8 x 16 cells in light cyan, each drawn a pixel left of its cell.
std::vector<uint8_t> DigitSprites(std::vector<uint8_t>* palette) {
  std::vector<uint32_t> colours = {0x000000, 0xA0F0FF, 0x000000};
  std::vector<writers::SpriteImage> sprites;
  for (int d = 0; d < 10; ++d) {
    Canvas c(8, 16, kKey);
    char text[2] = {static_cast<char>('0' + d), 0};
    int w = 0;
    std::vector<uint8_t> mask = TextMask(text, &w);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (mask[static_cast<size_t>(y) * 8 + x]) c.Put(x, y, 0xA0F0FF);
    // A pixel to the left, so that the outlined "/" the labels print after a number (as in "120/ 120") keeps
    // clear of its last digit.
    sprites.push_back(SpriteOf(c, kKey, colours, -1, 0));
  }
  *palette = Palette(colours);
  return writers::WriteSpriteFile(sprites, 1);
}

// The mouse cursor: shape 0 an arrow, white with a black outline.
std::vector<uint8_t> CursorSet(std::vector<uint8_t>* palette) {
  static const char* kArrow[] = {"X",        "XX",       "X.X",       "X..X",       "X...X",       "X....X",
                                 "X.....X",  "X......X", "X.......X", "X........X", "X.....XXXXX", "X..X..X",
                                 "X.X X..X", "XX  X..X", "X    X..X", "     X..X",  "      XX"};
  Canvas c(11, 17, kKey);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; kArrow[y][x]; ++x) {
      if (kArrow[y][x] == 'X') c.Put(x, y, 0x000001);
      if (kArrow[y][x] == '.') c.Put(x, y, 0xFFFFFF);
    }
  std::vector<uint32_t> colours = {0x000000, 0xFFFFFF, 0x000001};
  *palette = Palette(colours);
  return writers::WriteCursorSet({SpriteOf(c, kKey, colours, 0, 0)});
}

// ---- the other screens ----

Canvas Notice(uint32_t top, uint32_t bottom, const char* big, const char* small, uint32_t colour) {
  Canvas c(640, 480);
  c.Gradient(top, bottom);
  TextCentred(&c, 320, 180, big, 4.0, 4.0, colour);
  TextCentred(&c, 320, 280, small, 1.5, 1.5, 0xFFFFFF);
  return c;
}

Canvas DiscPicture(int n) {
  char big[32], small[64];
  std::snprintf(big, sizeof big, "DISC %d", n);
  std::snprintf(small, sizeof small, "Please insert disc %d, then press a key", n);
  Canvas c = Notice(0x202020, 0x404040, big, small, 0xE0E0E0);
  c.Disc(320, 390, 50, 0xC0C0C8);
  c.Disc(320, 390, 12, 0x202020);
  return c;
}

// ---- sound ----

std::vector<uint8_t> Tune(const std::vector<double>& notes, double noteSeconds, double volume) {
  const int rate = 22050;
  writers::Bytes b;
  for (double hz : notes) {
    int n = static_cast<int>(rate * noteSeconds);
    for (int i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / rate;
      double envelope = std::exp(-3.0 * t / noteSeconds);
      double v =
          hz > 0 ? std::sin(2 * std::numbers::pi * hz * t) * 0.7 + std::sin(4 * std::numbers::pi * hz * t) * 0.2
                 : 0;
      int16_t s = static_cast<int16_t>(v * envelope * volume * 32767);
      b.U16(static_cast<uint16_t>(s));
      b.U16(static_cast<uint16_t>(s));
    }
  }
  return b.data();
}

// ---- the field's screens ----

// The loading indicator, drawn at (416, 400): ten frames of a row of ten small squares under "LOADING", the
// square of the frame's number lit.
std::vector<uint8_t> LoadingSprites(std::vector<uint8_t>* palette) {
  std::vector<uint32_t> colours = {0x000000, 0x405060, 0xF0E0A0, 0xC0C0FF};
  std::vector<writers::SpriteImage> sprites;
  for (int n = 0; n < 10; ++n) {
    Canvas c(120, 36, kKey);
    Text(&c, 2, 0, "LOADING", 1.0, 1.0, 0xC0C0FF, 0x000000);
    for (int k = 0; k < 10; ++k) c.Fill(2 + 11 * k, 22, 2 + 11 * k + 8, 30, k == n ? 0xF0E0A0 : 0x405060);
    sprites.push_back(SpriteOf(c, kKey, colours, 0, 0));
  }
  *palette = Palette(colours);
  return writers::WriteSpriteFile(sprites, 1);
}

// The window skin's choice buttons: normal, under the pointer, pressed.
constexpr int kAnswerWidth = 152;
std::vector<uint8_t> SkinButtons(std::vector<uint8_t>* palette) {
  std::vector<uint32_t> colours = {0x000000, 0x203060, 0x6080C0, 0xC09030, 0xFFFFFF};
  std::vector<writers::SpriteImage> sprites;
  for (uint32_t frame : {0x6080C0u, 0xC09030u, 0xFFFFFFu}) {
    Canvas c(160, 20, 0x203060);
    c.Frame(0, 0, 160, 20, 2, frame);
    sprites.push_back(SpriteOf(c, kKey, colours, 0, 0));
  }
  // Sprites 3, 4 and 5: a question's answer, as it stands, under the pointer and pressed; narrow enough that
  // the second answer stays inside the frame of the narrowest window that shows two side by side: the door's,
  // 450 wide, whose second answer stands 283 pixels from its left edge (its frame is 5 pixels thick).
  for (uint32_t frame : {0x203060u, 0x6080C0u, 0xC09030u}) {
    Canvas c(kAnswerWidth, 24, 0x203060);
    c.Frame(0, 0, kAnswerWidth, 24, 2, frame);
    sprites.push_back(SpriteOf(c, kKey, colours, 0, 0));
  }
  *palette = Palette(colours);
  return writers::WriteSpriteFile(sprites, 1);
}

// ---- the camp menu ----

// A button's picture: a box with its word, framed in gold under the pointer, filled when pressed, greyed
// where the zone refuses it.
enum class Look { kHover, kPressed, kRefused };
constexpr uint32_t kCampPanel = 0x283850, kCampFrame = 0x90A8D0, kCampGold = 0xE0B040, kCampText = 0xFFF0D0,
                   kCampGrey = 0x707070, kCampPress = 0x506890;
// The lists' rows stand on a pale ground: the game prints a row that cannot be chosen (goods the party cannot
// afford, magic it cannot cast here) in dark red and the others in grey, each outlined in black, which the dark
// panel would swallow.
constexpr uint32_t kCampPale = 0xD8D0B8;
const std::vector<uint32_t> kCampColours = {0x000000,  kCampPanel, kCampFrame, kCampGold, kCampText,
                                            kCampGrey, kCampPress, 0x000001,   kCampPale};
constexpr uint8_t kCampPaleIndex = 8;

// The pale ground of a list of `rows` rows (20 pixels each) and `width` at (x, y) of a panel's picture.
void PaleGround(writers::SpriteImage* panel, int x, int y, int width, int rows) {
  for (int py = y; py < y + 20 * rows; ++py)
    for (int px = x; px < x + width; ++px)
      panel->pixels[static_cast<size_t>(py * panel->width + px)] = kCampPaleIndex;
}

// A button's word centred in its box of w x h at (x, y): its lines (split at '\n') one under the other. A sign
// before a number is drawn small by hand over the number where the whole would be too wide, so that "+10" keeps
// its cross.
void DrawWord(Canvas* c, int x, int y, int w, int h, const char* word, uint32_t colour) {
  std::vector<std::string> lines(1);
  for (const char* p = word; *p; ++p) {
    if (*p == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += *p;
    }
  }
  int top = y + (h - 16 * static_cast<int>(lines.size())) / 2;
  for (const std::string& line : lines) {
    const bool sign = (line[0] == '+' || line[0] == '-') && line.size() > 1 && FitScale(line.c_str(), w) < 1.0;
    if (sign) {
      // The sign, 7 pixels wide, over the number.
      const std::string digits = line.substr(1);
      const int mid = x + w / 2, signY = top;
      c->Fill(mid - 3, signY, mid + 4, signY + 1, colour);
      if (line[0] == '+') c->Fill(mid, signY - 2, mid + 1, signY + 3, colour);
      TextCentred(c, mid, top + 5, digits.c_str(), 1.0, 1.0, colour);
    } else {
      TextCentred(c, x + w / 2, top, line.c_str(), FitScale(line.c_str(), w), 1.0, colour);
    }
    top += 16;
  }
}

writers::SpriteImage CampButton(int w, int h, const char* word, Look look) {
  Canvas c(w, h, look == Look::kHover ? kKey : look == Look::kPressed ? kCampPress : kCampPanel);
  c.Frame(0, 0, w, h, 2, look == Look::kRefused ? kCampGrey : kCampGold);
  DrawWord(&c, 0, 0, w, h, word, look == Look::kRefused ? kCampGrey : kCampText);
  return SpriteOf(c, kKey, kCampColours, 0, 0);
}

// A panel with its title and the words of its buttons where they stand.
struct CampWord {
  const char* word;
  int x, y, w, h;
};
writers::SpriteImage CampPanel(int w, int h, const char* title, const std::vector<CampWord>& words) {
  Canvas c(w, h, kCampPanel);
  c.Frame(0, 0, w, h, 3, kCampFrame);
  Text(&c, 8, 6, title, 1.0, 1.0, kCampGold);
  for (const CampWord& word : words) {
    c.Frame(word.x, word.y, word.x + word.w, word.y + word.h, 1, kCampFrame);
    DrawWord(&c, word.x, word.y, word.w, word.h, word.word, kCampText);
  }
  return SpriteOf(c, kKey, kCampColours, 0, 0);
}

// A library: sprite 0 the panel, then each button's hover and pressed pictures in order, then the extra ones.
std::vector<uint8_t> CampLibrary(const writers::SpriteImage& panel, const std::vector<CampWord>& buttons,
                                 std::vector<writers::SpriteImage> extra, std::vector<uint8_t>* palette) {
  std::vector<writers::SpriteImage> sprites = {panel};
  for (const CampWord& b : buttons) {
    sprites.push_back(CampButton(b.w, b.h, b.word, Look::kHover));
    sprites.push_back(CampButton(b.w, b.h, b.word, Look::kPressed));
  }
  for (writers::SpriteImage& e : extra) sprites.push_back(std::move(e));
  *palette = Palette(kCampColours);
  return writers::WriteSpriteFile(sprites, 1);
}

void WorldMapPictures(std::vector<writers::ArchiveItem>* items);

// The name a character's pictures carry: the short name of its sheet for the two the demo gives sheets to (the
// name its status tab and its battle row show), else its id.
std::string ShownName(const RosterEntry& r) {
  if (&r == &kRoster[0]) return DemoLeaderSheet().shortName;
  if (&r == &kRoster[3]) return DemoMemberSheet().shortName;
  return r.id + 2;
}

// A member's small picture: the first letter of its name, light with a dark rim, in a gold frame, on no ground.
// The shop draws it as a shadow for a member who cannot take the weapon (the pixels it covers darkened, its
// colours unused), so there the frame and the letter's shape are what shows.
writers::SpriteImage SmallPortrait(const std::string& letter) {
  Canvas c(24, 24, kKey);
  c.Frame(0, 0, 24, 24, 2, kCampGold);
  DrawWord(&c, 0, 0, 24, 24, letter.c_str(), kCampText);
  Canvas rimmed = c;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      if (c.At(x, y) != kKey) continue;
      bool nearLetter = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          nearLetter |= nx >= 0 && ny >= 0 && nx < 24 && ny < 24 && c.At(nx, ny) == kCampText;
        }
      if (nearLetter) rimmed.Put(x, y, 0x000000);
    }
  }
  return SpriteOf(rimmed, kKey, kCampColours, -12, -12);
}

// Every picture the camp menu loads, each control labelled with what it does.
void CampMenuPictures(std::vector<writers::ArchiveItem>* items) {
  std::vector<uint8_t> palette;
  auto add = [&](const char* name, std::vector<uint8_t> sp) {
    items->emplace_back(std::string(name) + "._sp", std::move(sp));
    items->emplace_back(std::string(name) + "._pa", palette);
  };
  // The main menu: sprites 1..8 items, status, system, formation; 9 the refused formation; 10, 11 the world
  // map; 12 the refused world map.
  // The buttons are 40 pixels square: each carries its Japanese word over a short English one, both whole.
  const std::vector<CampWord> main = {{"道具\nITEM", 12, 27, 40, 40},
                                      {"状態\nSTAT", 56, 27, 40, 40},
                                      {"設定\nSYS", 12, 73, 40, 40},
                                      {"隊列\nFORM", 56, 73, 40, 40}};
  std::vector<writers::SpriteImage> mainExtra = {
      CampButton(40, 40, "隊列\nFORM", Look::kRefused), CampButton(84, 28, "MAP", Look::kHover),
      CampButton(84, 28, "MAP", Look::kPressed), CampButton(84, 28, "MAP", Look::kRefused)};
  // The world map button has no picture of its own until the pointer is on it: the panel carries its word (the
  // refused picture covers it where the map is not allowed).
  std::vector<CampWord> mainPanel = main;
  mainPanel.push_back({"MAP", 13, 120, 84, 28});
  add("menu", CampLibrary(CampPanel(108, 206, "MENU", mainPanel), main, mainExtra, &palette));
  // The system window: save, load, then the wallpapers, the backdrop, title and quit.
  const std::vector<CampWord> system = {{"SAVE", 19, 35, 80, 40}, {"LOAD", 107, 35, 80, 40}};
  std::vector<writers::SpriteImage> systemExtra;
  for (const char* w : {"W1", "W2", "W3", "W4", "BLEND"}) {
    systemExtra.push_back(CampButton(w[0] == 'B' ? 86 : 42, 20, w, Look::kHover));
    systemExtra.push_back(CampButton(w[0] == 'B' ? 86 : 42, 20, w, Look::kPressed));
  }
  for (const char* w : {"TITLE", "QUIT"}) {
    systemExtra.push_back(CampButton(180, 18, w, Look::kHover));
    systemExtra.push_back(CampButton(180, 18, w, Look::kPressed));
  }
  add("sysm", CampLibrary(CampPanel(206, 264, "SYSTEM",
                                    {{"SAVE", 19, 35, 80, 40},
                                     {"LOAD", 107, 35, 80, 40},
                                     {"VOLUME", 39, 78, 130, 18},
                                     {"TITLE", 14, 221, 180, 18},
                                     {"QUIT", 14, 239, 180, 18}}),
                          system, systemExtra, &palette));
  // The status window: the member tabs (1, 2), the equipment (3, 4), the list's arrows and thumb (5..7), its
  // bar (8), the list tabs (9..16), the compare pages (17..25) and the sort toggle (26, 27). The member tabs and
  // the equipment slots carry the member's and the item's names as their captions: their pictures have no word.
  std::vector<writers::SpriteImage> status;
  for (const int width : {128, 120}) {
    status.push_back(CampButton(width, 24, "", Look::kHover));
    status.push_back(CampButton(width, 24, "", Look::kPressed));
  }
  status.push_back(CampButton(14, 14, "^", Look::kPressed));
  status.push_back(CampButton(14, 14, "v", Look::kPressed));
  status.push_back(CampButton(14, 14, "=", Look::kHover));
  status.push_back(CampButton(186, 20, "", Look::kPressed));
  for (const char* w : {"MAGIC", "TECH", "SKILL", "GEAR"}) {
    status.push_back(CampButton(92, 22, w, Look::kHover));
    status.push_back(CampButton(92, 22, w, Look::kPressed));
  }
  for (const char* w : {"W", "A", "S"}) {
    status.push_back(CampButton(42, 22, w, Look::kHover));
    status.push_back(CampButton(42, 22, w, Look::kPressed));
    status.push_back(CampButton(42, 22, w, Look::kRefused));
  }
  // The sort toggle stands 23 pixels from the window's right edge: its picture is the sort mark, bars from
  // long to short.
  for (const Look look : {Look::kHover, Look::kPressed}) {
    writers::SpriteImage sort = CampButton(22, 22, "", look);
    for (int bar = 0; bar < 3; ++bar) {
      for (int y = 5 + 5 * bar; y < 7 + 5 * bar; ++y) {
        for (int x = 4; x < 18 - 4 * bar; ++x) {
          sort.pixels[static_cast<size_t>(y * 22 + x)] = 4;
          if (!sort.covered.empty()) sort.covered[static_cast<size_t>(y * 22 + x)] = 1;
        }
      }
    }
    status.push_back(sort);
  }
  // As tall as the screen below it: the chosen item's values and texts stand at its foot. The member tabs run
  // along its top, so its title stands at its right end; the values on the right (each ending at x 409) have
  // their names before them.
  Canvas statusPanel(618, 432, kCampPanel);
  statusPanel.Frame(0, 0, 618, 432, 3, kCampFrame);
  Text(&statusPanel, 618 - 8 - 48, 8, "STATUS", 1.0, 1.0, kCampGold);
  const char* statNames[] = {"STR", "DEX", "INT", "ATTACK", "SP", "AC", "MR", "SPEED"};
  for (int i = 0; i < 8; ++i) Text(&statusPanel, 318, 55 + 16 * i, statNames[i], 1.0, 1.0, kCampGold);
  const struct {
    const char* name;
    int y;
  } leftNames[] = {{"LEVEL", 128}, {"EXP", 154}, {"NEXT", 180}, {"HP", 215}, {"MP", 241}};
  for (const auto& n : leftNames) Text(&statusPanel, 150, n.y, n.name, 1.0, 1.0, kCampGold);
  // The list (at (409, 128), 8 rows, 188 wide) on the pale ground.
  writers::SpriteImage statusPicture = SpriteOf(statusPanel, kKey, kCampColours, 0, 0);
  PaleGround(&statusPicture, 409, 128, 188, 8);
  add("status", CampLibrary(statusPicture, {}, status, &palette));
  // The item list (at (7, 24), 14 rows, 321 wide) on the pale ground.
  writers::SpriteImage itemsPicture = CampPanel(340, 350, "ITEMS", {});
  PaleGround(&itemsPicture, 7, 24, 321, 14);
  add("itemp", CampLibrary(itemsPicture, {},
                           {CampButton(14, 14, "^", Look::kPressed), CampButton(14, 14, "v", Look::kPressed),
                            CampButton(14, 14, "=", Look::kHover), CampButton(320, 20, "", Look::kPressed)},
                           &palette));
  // The formation's positions lie 48 x 32 apart; a position's button fills its cell, and its small portrait is
  // drawn about the cell's middle.
  add("arrange",
      CampLibrary(CampPanel(176, 150, "FORMATION", {}), {}, {CampButton(48, 32, "", Look::kPressed)}, &palette));
  WorldMapPictures(items);
  // No title and no words: the battle draws the chosen entry's name and lines over the whole panel (at
  // (432, 368), to the play area's right edge), down to a spell's area under its heading at y 440.
  Canvas help(200, 96, kCampPanel);
  help.Frame(0, 0, 200, 96, 2, kCampFrame);
  add("btlhelp", CampLibrary(SpriteOf(help, kKey, kCampColours, 0, 0), {}, {}, &palette));
  // The member names (sprite = roster index), the item icons, the small portraits (roster index + 12).
  // The small portraits: the pickers' faces (roster index), then the formation's (roster index + 12).
  std::vector<writers::SpriteImage> names, portraits;
  for (const RosterEntry& r : kRoster) {
    // Standing on the panel's face point, centred above it.
    portraits.push_back(CampButton(48, 48, ShownName(r).substr(0, 2).c_str(), Look::kPressed));
    portraits.back().xOffset = -24;
    portraits.back().yOffset = -48;
  }
  for (const RosterEntry& r : kRoster) {
    names.push_back(CampButton(120, 22, ShownName(r).c_str(), Look::kHover));
    portraits.push_back(SmallPortrait(ShownName(r).substr(0, 1)));
  }
  add("charname",
      CampLibrary(names[0], {}, std::vector<writers::SpriteImage>(names.begin() + 1, names.end()), &palette));
  add("icon", CampLibrary(CampButton(16, 16, "o", Look::kHover), {}, {}, &palette));
  // The shop: the panel, an unused picture, the list's bar, arrows and thumb, the tabs (buy, sell, repair; normal
  // and pressed), the leave button (hover, pressed), the comparison's arrows (better, the same, worse), the
  // quantity box's frame and its +1, -1, +10, -10 and OK spots (each plain and hot).
  std::vector<writers::SpriteImage> shop = {
      CampButton(8, 8, "", Look::kHover), CampButton(258, 20, "", Look::kPressed),
      CampButton(14, 14, "^", Look::kPressed), CampButton(14, 14, "v", Look::kPressed),
      CampButton(14, 14, "=", Look::kHover)};
  for (const char* w : {"BUY", "SELL", "REPAIR"}) {
    shop.push_back(CampButton(110, 20, w, Look::kHover));
    shop.push_back(CampButton(110, 20, w, Look::kPressed));
  }
  shop.push_back(CampButton(110, 24, "LEAVE", Look::kHover));
  shop.push_back(CampButton(110, 24, "LEAVE", Look::kPressed));
  for (const char* w : {"+", "=", "-"}) shop.push_back(CampButton(14, 14, w, Look::kHover));
  shop.push_back(CampPanel(280, 100, "", {}));
  for (const auto& [w, width, height] :
       {std::tuple{"+1", 23, 21}, {"-1", 23, 21}, {"+10", 22, 27}, {"-10", 22, 27}, {"OK", 64, 20}}) {
    shop.push_back(CampButton(width, height, w, Look::kHover));
    shop.push_back(CampButton(width, height, w, Look::kPressed));
  }
  // The leave button has no picture of its own until the pointer is on it: the panel carries its word. The
  // goods list (at (6, 30), 16 rows of 20 pixels, 258 wide) lies on the pale ground.
  writers::SpriteImage shopPanel = CampPanel(440, 440, "", {{"LEAVE", 298, 168, 110, 24}});
  PaleGround(&shopPanel, 6, 30, 258, 16);
  add("shop", CampLibrary(shopPanel, {}, shop, &palette));
  // The yes/no panel: its buttons have no picture of their own until the pointer is on them, so the panel
  // carries their words; then yes (hover, pressed) and no (hover, pressed).
  const std::vector<CampWord> answers = {{"YES", 64, 77, 96, 24}, {"NO", 200, 77, 96, 24}};
  add("ynp", CampLibrary(CampPanel(360, 110, "", answers), answers, {}, &palette));
  add("schar", CampLibrary(portraits[0], {},
                           std::vector<writers::SpriteImage>(portraits.begin() + 1, portraits.end()), &palette));
  // The target pickers' panel (a member's HP and MP at its foot, the face above them).
  add("usp",
      CampLibrary(CampPanel(120, 136, "", {{"HP", 8, 84, 18, 16}, {"MP", 8, 103, 18, 16}}), {}, {}, &palette));
}

// ---- the last chapter: the world map, the staff roll ----

constexpr uint32_t kSea = 0x183868, kSeaLight = 0x285088, kLand = 0x4C7A38, kLandDark = 0x3A5E2A, kRock = 0x8A8070,
                   kSnow = 0xE8E8F0, kSand = 0xC8B070, kRoof = 0xB04030, kWall = 0xE0D0B0, kTree = 0x20501C,
                   kPort = 0x3070C0, kCave = 0x302820, kRoute = 0xF0E0A0, kPlate = 0x202838, kFlag = 0xE04040,
                   kPartyBlue = 0x4060E0, kSkin = 0xF0C8A0;
const std::vector<uint32_t> kWorldColours = {
    kKey,  0x000000, kSea,  kSeaLight, kLand,  kLandDark, kRock,      kSnow, kSand,      kRoof,     kWall,
    kTree, kPort,    kCave, kRoute,    kPlate, kFlag,     kPartyBlue, kSkin, kCampFrame, kCampGold, kCampText};

// The world map (592 x 432, drawn with its left edge at screen x 8): a sea with one continent along the places
// of the world map, their marks standing at screen (x * 8, y * 8).
writers::SpriteImage WorldMapPicture() {
  Canvas c(592, 432, kSea);
  for (int y = 0; y < 432; y += 6)
    for (int x = (y / 6) % 2 * 9; x < 592; x += 18) c.Put(x, y, kSeaLight);
  // The continent: a disc of land round each place's mark (picture x = screen x - 8), mountains on the west.
  const int land[][3] = {{60, 23, 40}, {60, 51, 30}, {45, 29, 40}, {27, 19, 56}, {22, 22, 48},
                         {28, 29, 56}, {24, 37, 44}, {19, 32, 40}, {14, 21, 48}, {38, 11, 48},
                         {29, 10, 40}, {42, 21, 44}, {40, 36, 36}, {20, 12, 40}, {33, 26, 44}};
  for (const auto& l : land) c.Disc(l[0] * 8 + 4, l[1] * 8 + 12, l[2] + 6, kLandDark);
  for (const auto& l : land) c.Disc(l[0] * 8 + 4, l[1] * 8 + 12, l[2], kLand);
  c.Disc(42 * 8 + 4, 21 * 8 + 12, 30, kSand);  // the desert
  for (int m = 0; m < 9; ++m) {
    const int mx = 100 + m * 22, my = 150 + (m % 3) * 18;
    for (int row = 0; row < 14; ++row)
      c.Fill(mx - row, my + row, mx + row + 1, my + row + 1, row < 4 ? kSnow : kRock);
  }
  c.Frame(0, 0, 592, 432, 3, kCampFrame);
  Text(&c, 16, 404, "WORLD MAP", 1.0, 1.0, kCampGold);
  return SpriteOf(c, kKey, kWorldColours, 0, 0);
}

// A 24 x 24 mark of a place's kind: 0 town, 1 fort, 2 desert, 3 forest, 4 mountain, 5 port, 6 cave, 7 village.
writers::SpriteImage PlaceMark(int kind) {
  Canvas c(24, 24, kKey);
  c.Disc(12, 12, 11, 0x000000);
  c.Disc(12, 12, 10, kWall);
  switch (kind) {
    case 0:
    case 7:
      c.Fill(5, 11, 19, 19, kWall);
      for (int row = 0; row < 6; ++row) c.Fill(12 - row - 1, 5 + row, 12 + row + 1, 6 + row, kRoof);
      c.Fill(10, 14, 14, 19, kCave);
      if (kind == 0) c.Fill(16, 6, 18, 12, kRoof);
      break;
    case 1:
      c.Fill(5, 8, 19, 19, kRock);
      for (int x = 5; x < 19; x += 4) c.Fill(x, 5, x + 2, 8, kRock);
      break;
    case 2:
      c.Disc(12, 15, 7, kSand);
      break;
    case 3:
      c.Disc(8, 12, 5, kTree);
      c.Disc(16, 11, 5, kTree);
      c.Disc(12, 7, 5, kTree);
      break;
    case 4:
      for (int row = 0; row < 12; ++row) c.Fill(12 - row, 6 + row, 12 + row + 1, 7 + row, row < 4 ? kSnow : kRock);
      break;
    case 5:
      c.Fill(6, 14, 18, 18, kPort);
      c.Fill(11, 5, 13, 14, kCave);
      c.Fill(13, 6, 18, 11, kWall);
      break;
    default:
      c.Disc(12, 14, 6, kCave);
      break;
  }
  return SpriteOf(c, kKey, kWorldColours, 0, 0);
}

// The party's little figure: frame f of 4 bobs by a pixel.
writers::SpriteImage PartyFigure(int f, int size) {
  Canvas c(size, size + 4, kKey);
  const int bob = f % 2;
  c.Disc(size / 2, 3 + bob, size / 4, kSkin);
  c.Fill(size / 4, size / 2 + bob, size - size / 4, size + bob, kPartyBlue);
  c.Frame(size / 4, size / 2 + bob, size - size / 4, size + bob, 1, 0x000000);
  return SpriteOf(c, kKey, kWorldColours, 0, 0);
}

// A cell's icon in the area view (12 wide): 0 the town square, 1 a house, 2 a wood, 3 a clearing, 4 the pass,
// 5 the shrine, the rest a plain stone.
writers::SpriteImage CellIcon(int icon) {
  Canvas c(12, 12, kKey);
  c.Frame(0, 0, 12, 12, 1, 0x000000);
  const uint32_t fill[] = {kWall, kRoof, kTree, kLand, kRock, kCampGold};
  c.Fill(1, 1, 11, 11, icon < 6 ? fill[icon] : kRock);
  return SpriteOf(c, kKey, kWorldColours, 0, 0);
}

// The map icons: 0..3 the party on the world map, 4..11 the place marks, 12 the name plate, 13 the label flag,
// 14..25 the cell icons, 26..29 the party in the area view.
std::vector<writers::SpriteImage> MapIcons() {
  std::vector<writers::SpriteImage> icons;
  for (int f = 0; f < 4; ++f) icons.push_back(PartyFigure(f, 12));
  for (int kind = 0; kind < 8; ++kind) icons.push_back(PlaceMark(kind));
  Canvas plate(160, 24, kPlate);
  plate.Frame(0, 0, 160, 24, 2, kCampGold);
  icons.push_back(SpriteOf(plate, kKey, kWorldColours, 0, 0));
  Canvas flag(8, 12, kKey);
  flag.Fill(0, 0, 1, 12, 0x000000);
  flag.Fill(1, 0, 8, 6, kFlag);
  icons.push_back(SpriteOf(flag, kKey, kWorldColours, 0, 0));
  for (int icon = 0; icon < 12; ++icon) icons.push_back(CellIcon(icon));
  for (int f = 0; f < 4; ++f) icons.push_back(PartyFigure(f, 10));
  return icons;
}

void WorldMapPictures(std::vector<writers::ArchiveItem>* items) {
  const std::vector<uint8_t> palette = Palette(kWorldColours);
  items->emplace_back("worldmap._sp", writers::WriteSpriteFile({WorldMapPicture()}, 1));
  items->emplace_back("worldmap._pa", palette);
  items->emplace_back("mapicon._sp", writers::WriteSpriteFile(MapIcons(), 1));
  items->emplace_back("mapicon._pa", palette);
}

// The world's cells: the three maps of the story (each visited when its map is entered) and two places not
// reached, so that the completion counts five cells; one always-shown label for each of the three places.
writers::WorldCellContent DemoWorldCells() {
  const auto grid = [](int col, int row) { return static_cast<uint16_t>(row * 44 + col); };
  writers::WorldCellContent w;
  w.cells = {
      {.index = kDemoTownCell, .position = grid(19, 29), .icon = 0, .place = 9},
      {.index = 593, .position = grid(23, 31), .icon = 1, .place = 9},
      {.index = kDemoForestCell, .position = grid(18, 20), .icon = 2, .links = {191, 0xFFFF, 0xFFFF}, .place = 10},
      {.index = 191, .position = grid(24, 22), .icon = 3, .place = 10},
      {.index = kDemoPassCell, .position = grid(26, 24), .icon = 4, .place = 11}};
  w.labels = {{.place = 9, .slot = 0, .cell = -1, .name = 9, .position = grid(19, 26)},
              {.place = 10, .slot = 0, .cell = -1, .name = 10, .position = grid(18, 17)},
              {.place = 11, .slot = 0, .cell = -1, .name = 11, .position = grid(26, 21)}};
  return w;
}

constexpr int kRollStrip = 850;

// The staff roll's tall picture (624 x 3,400, shown from its foot up): the pass at dawn at the bottom, the sky
// rising to the night and its stars at the top; cut into the four 850-row strips of "ed02_0" .. "ed02_3" (the
// roll of any zone but "23" and "26").
void StaffRollPictures(std::vector<writers::ArchiveItem>* items) {
  Canvas c(624, 3400);
  c.Gradient(0x081030, 0xF0A060);
  for (int i = 0; i < 240; ++i) {
    const int x = (i * 151) % 624, y = (i * 97) % 1700;
    c.Put(x, y, 0xFFFFF0);
    if (i % 5 == 0) c.Disc(x, y, 1, 0xFFFFF0);
  }
  c.Disc(470, 420, 46, 0xF8F0D0);
  c.Disc(490, 405, 42, 0x0A1434);
  c.Disc(312, 3400 + 120, 700, 0x402818);
  for (int row = 0; row < 420; ++row)
    c.Fill(312 - row * 2 / 3, 2980 + row, 312 + row * 2 / 3 + 1, 2981 + row, 0x5A4A3A);
  c.Disc(312, 2950, 60, 0xFFE0A0);
  for (int k = 0; k < 4; ++k) {
    Canvas strip(624, kRollStrip);
    std::copy(c.rgb.begin() + static_cast<ptrdiff_t>(k) * 624 * kRollStrip,
              c.rgb.begin() + static_cast<ptrdiff_t>(k + 1) * 624 * kRollStrip, strip.rgb.begin());
    items->emplace_back("ed02_" + std::to_string(k) + "._sp",
                        writers::WriteSpriteFile({DirectSpriteOf(strip)}, 2));
  }
  // The staff list: lines of text on nothing (the strips show through), 624 x 3,120; its last lines stand in
  // the middle of the screen when it stops. The scene's caption heads it: the picture pans down while the list
  // rises, so a caption in the picture would leave the screen by its foot while the roll goes on.
  Canvas list(624, 3120, kKey);
  TextCentred(&list, 312, 40, "THE PASS AT DAWN", 2.0, 2.0, 0xFFF0D0);
  const char* const lines[] = {"VYKRAN",
                               "",
                               "a demo of the game's own engine",
                               "",
                               "STORY",
                               "the town",
                               "the forest path",
                               "the pass",
                               "",
                               "PROGRAM",
                               "the founding engineers",
                               "",
                               "PICTURES",
                               "drawn from plain shapes by vykdemo",
                               "",
                               "MUSIC",
                               "tunes of sine waves",
                               "",
                               "スタッフ",
                               "ありがとう"};
  int y = 560;
  for (const char* line : lines) {
    if (line[0]) TextCentred(&list, 312, y, line, 2.0, 2.0, kCampText);
    y += 80;
  }
  TextCentred(&list, 312, 2860, "THANK YOU FOR PLAYING", 2.0, 2.0, kCampGold);
  items->emplace_back("staff._sp", writers::WriteSpriteFile({SpriteOf(list, kKey, kWorldColours, 0, 0)}, 1));
  items->emplace_back("staff._pa", Palette(kWorldColours));
}

// A member's portrait (direct colour): a face-sized card with the character's name.
std::vector<uint8_t> Portrait(const std::string& name, uint32_t colour) {
  Canvas c(96, 112, colour);
  c.Frame(0, 0, 96, 112, 2, kCampGold);
  c.Disc(48, 44, 24, 0xF0C8A0);
  TextCentred(&c, 48, 84, name.c_str(), 1.0, 1.0, kCampText);
  return writers::WriteSpriteFile({DirectSpriteOf(c)}, 2);
}

// ---- the movies ----

bool Run(const std::vector<std::string>& args) { return RunProgram(args); }

// A movie to encode: its frames (all of one size), their rate and, when toneHz is not 0, a sound track of that
// tone as long as the pictures.
struct MovieTake {
  std::string out;
  std::vector<Canvas> frames;
  int fps = 15;
  int toneHz = 0;
};

// Every take in one run of ffmpeg (its start-up is what costs, and each encoder's threads: one each is enough
// for such small pictures): raw frames in, Motion JPEG out. On a failure no take's file is left.
bool EncodeMovies(const std::vector<MovieTake>& takes, const std::string& work) {
  std::vector<std::string> args = {"ffmpeg", "-y", "-loglevel", "error"};
  std::vector<std::string> raws;
  bool written = true;
  for (size_t k = 0; k < takes.size(); ++k) {
    const MovieTake& t = takes[k];
    raws.push_back(work + "/movie" + std::to_string(k) + ".raw");
    FILE* f = t.frames.empty() ? nullptr : std::fopen(raws.back().c_str(), "wb");
    if (!f) {
      written = false;
      break;
    }
    // The canvas as it stands: each pixel's bytes are blue, green, red and a zero.
    static_assert(std::endian::native == std::endian::little);
    for (const Canvas& c : t.frames) {
      written = written && std::fwrite(c.rgb.data(), sizeof c.rgb[0], c.rgb.size(), f) == c.rgb.size();
    }
    written = std::fclose(f) == 0 && written;
    const Canvas& first = t.frames.front();
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "bgr0", "-s",
                             std::to_string(first.width) + "x" + std::to_string(first.height), "-r",
                             std::to_string(t.fps), "-i", raws.back()});
  }
  // The sound tracks are the inputs after the pictures.
  size_t input = takes.size();
  std::vector<size_t> tone(takes.size(), 0);
  for (size_t k = 0; k < takes.size(); ++k) {
    if (takes[k].toneHz == 0) continue;
    char sine[96];
    std::snprintf(sine, sizeof sine, "sine=frequency=%d:sample_rate=22050:duration=%g", takes[k].toneHz,
                  static_cast<double>(takes[k].frames.size()) / takes[k].fps);
    args.insert(args.end(), {"-f", "lavfi", "-i", sine});
    tone[k] = input++;
  }
  for (size_t k = 0; k < takes.size(); ++k) {
    args.insert(args.end(), {"-map", std::to_string(k) + ":v"});
    if (tone[k]) args.insert(args.end(), {"-map", std::to_string(tone[k]) + ":a"});
    args.insert(args.end(), {"-threads", "1", "-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"});
    if (tone[k]) args.insert(args.end(), {"-c:a", "pcm_s16le", "-ac", "2", "-shortest"});
    args.push_back(takes[k].out);
  }
  const bool ok = written && Run(args);
  std::error_code ec;
  for (const std::string& raw : raws) fs::remove(raw, ec);
  if (!ok) {
    for (const MovieTake& t : takes) fs::remove(t.out, ec);
  }
  return ok;
}

// 312 x 184 frames at 15 a second: the name of the game sliding in over a starry sky, 3 seconds, over a tone.
MovieTake OpeningMovie(const std::string& out) {
  const int w = 312, h = 184, frames = 45;
  MovieTake take{out, {}, 15, 330};
  for (int n = 0; n < frames; ++n) {
    Canvas c(w, h);
    c.Gradient(0x000010, 0x202060);
    for (int s = 0; s < 40; ++s) c.Put((s * 97 + n) % w, (s * 53) % (h - 40), 0xFFFFFF);
    int x = -200 + n * 10;
    if (x > 40) x = 40;
    Text(&c, x, 60, "VYKRAN", 3.0, 3.0, 0xF0E0A0);
    // The keys the title's opening movie stops for: Escape, Enter and either mouse button.
    TextCentred(&c, w / 2, 146, "OPENING MOVIE", 1.0, 1.0, 0xC0C0FF);
    TextCentred(&c, w / 2, 164, "Esc, Enter or a click skips", 1.0, 1.0, 0xC0C0FF);
    take.frames.push_back(std::move(c));
  }
  return take;
}

// A movie spell's, shown doubled and blended over the battle: 1.5 seconds at 10 frames a second of a ring in
// the school's colour bursting from the middle of a black picture (black adds nothing), a white core fading
// and the spell's code in a corner.
MovieTake SpellMovie(const std::string& out, const DemoSpellMovie& spell) {
  const int w = 312, h = 184, frames = 15;
  auto scaled = [](uint32_t c, int num, int den) {
    uint32_t r = 0;
    for (int shift = 0; shift < 24; shift += 8) r |= (((c >> shift) & 255) * num / den) << shift;
    return r;
  };
  MovieTake take{out, {}, 10, 0};
  for (int n = 0; n < frames; ++n) {
    Canvas c(w, h);
    const int outer = 10 + 8 * n, inner = outer * 2 / 3, core = n < 10 ? 24 - 2 * n : -1;
    const uint32_t ring = scaled(spell.colour, frames - n / 2, frames), white = scaled(0xFFFFFF, 10 - n, 10);
    // Only the rows and columns the ring reaches.
    for (int y = std::max(0, h / 2 - outer); y < std::min(h, h / 2 + outer + 1); ++y) {
      for (int x = std::max(0, w / 2 - outer); x < std::min(w, w / 2 + outer + 1); ++x) {
        const int d = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2);
        if (d <= core * core && core >= 0) {
          c.rgb[static_cast<size_t>(y) * w + x] = white;
        } else if (d <= outer * outer && d > inner * inner) {
          c.rgb[static_cast<size_t>(y) * w + x] = ring;
        }
      }
    }
    Text(&c, 6, h - 22, spell.code.c_str(), 1.0, 1.0, spell.colour);
    take.frames.push_back(std::move(c));
  }
  return take;
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) { return writers::SaveFile(path, bytes); }

}  // namespace

bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // What the program says on its standard output is not the builder's; its errors go to stderr.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vykdemo OUTPUT-FOLDER\n");
    return kToolUsageError;
  }
  // The save-slot writer goes through the game's own file layer.
  InstallProgram();
  plat::StartupWith(plat::BackendKind::Headless);
  std::string root = argv[1];
  std::string install = root + "/install", disc = root + "/disc";
  std::error_code ec;
  // A rebuild (./run builds the data set at every start) keeps the player's saved games: the save folder of the
  // earlier build is set aside while the rest is written anew, and the demo's own saved game goes into slot 1
  // only when that slot is free.
  const std::string saves = install + "/save", keptSaves = root + "/save.kept";
  fs::remove_all(keptSaves, ec);
  const bool keep = fs::is_directory(saves, ec);
  if (keep) fs::rename(saves, keptSaves, ec);
  if (keep && ec) {
    std::fprintf(stderr, "vykdemo: cannot set the saved games in %s aside: %s\n", saves.c_str(),
                 ec.message().c_str());
    return kToolFailed;
  }
  fs::remove_all(install, ec);
  fs::remove_all(disc, ec);
  fs::create_directories(install);
  fs::create_directories(disc + "/maps");
  if (keep) fs::rename(keptSaves, saves, ec);
  if (keep && ec) {
    std::fprintf(stderr, "vykdemo: cannot put the saved games back into %s (they are in %s): %s\n", saves.c_str(),
                 keptSaves.c_str(), ec.message().c_str());
    return kToolFailed;
  }
  PixelFormat = 16;

  // The title: picture 0 is the whole title; pictures 1..3 hold the six frames of the sunrise in their halves.
  Canvas base = TitleBase();
  std::vector<writers::ArchiveItem> items;
  auto picture = [&](const char* name, const Canvas& c) {
    items.emplace_back(name, writers::FullScreenPictureFile(c.rgb));
  };
  picture("1._bm", base);
  for (int n = 1; n <= 3; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%d._bm", n + 1);
    picture(name, Join(RightHalf(base, 2 * n - 1), 0, RightHalf(base, 2 * n), 0));
  }
  std::vector<uint8_t> palette;
  items.emplace_back("tmenu._sp", TitleMenuSprites(&palette));
  items.emplace_back("tmenu._pa", palette);
  items.emplace_back("ldpn._sp", SlotPanelSprites("LOAD GAME", 11, &palette));
  items.emplace_back("ldpn._pa", palette);
  items.emplace_back("svpn._sp", SlotPanelSprites("SAVE GAME", 10, &palette));
  items.emplace_back("svpn._pa", palette);
  items.emplace_back("snfont._sp", DigitSprites(&palette));
  items.emplace_back("snfont._pa", palette);
  items.emplace_back("default._cu", CursorSet(&palette));
  items.emplace_back("default._pa", palette);
  items.emplace_back("loading._sp", LoadingSprites(&palette));
  items.emplace_back("loading._pa", palette);
  items.emplace_back("tbtn._sp", SkinButtons(&palette));
  items.emplace_back("tbtn._pa", palette);
  CampMenuPictures(&items);
  StaffRollPictures(&items);
  items.emplace_back("s00cyra1f._sp", Portrait(ShownName(kRoster[0]), 0x304060));
  // The leader has a portrait of his own in each of the first two zones (the same name on another ground).
  items.emplace_back("s00cyray._sp", Portrait(ShownName(kRoster[0]), 0x403060));
  items.emplace_back("s00cyraj._sp", Portrait(ShownName(kRoster[0]), 0x404030));
  items.emplace_back("s00esme1f._sp", Portrait(ShownName(kRoster[3]), 0x305030));
  items.emplace_back("wall01._vi", writers::WallpaperTileFile(writers::WeaveTile(4, 6, 14)));
  items.emplace_back("wall02._vi", writers::WallpaperTileFile(writers::WeaveTile(14, 6, 4)));
  items.emplace_back("wall03._vi", writers::WallpaperTileFile(writers::WeaveTile(4, 12, 6)));
  items.emplace_back("wall04._vi", writers::WallpaperTileFile(writers::WeaveTile(10, 10, 10)));
  for (int n = 1; n <= 3; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "disk%d._bm", n);
    picture(name, DiscPicture(n));
  }
  picture("ending._bm",
          Notice(0x302010, 0x806030, "THE END", "Thank you for playing (Enter, Esc or a click)", 0xFFF0C0));
  picture("gover._bm",
          Notice(0x100000, 0x400000, "GAME OVER", "Enter, Esc or a click: back to the title", 0xFF4040));
  std::vector<writers::ArchiveItem> battleCharacters;
  if (!WriteDemoBattle(install, &items, &battleCharacters)) {
    std::fprintf(stderr, "vykdemo: cannot write the enemy pack in %s\n", install.c_str());
    return kToolFailed;
  }
  writers::ItemMaster itemTable;
  if (!WriteDemoThings(install, &items, &itemTable)) {
    std::fprintf(stderr, "vykdemo: cannot write data archive 5 in %s\n", install.c_str());
    return kToolFailed;
  }
  if (!writers::WriteArchive(install, 0, items)) {
    std::fprintf(stderr, "vykdemo: cannot write data archive 0 in %s\n", install.c_str());
    return kToolFailed;
  }

  // The new game's character sheets (archive 1) and the master tables.
  std::vector<writers::ArchiveItem> sheets;
  for (size_t k = 0; k < kRosterSize; ++k) {
    std::string name = kRoster[k].sheet;
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    sheets.emplace_back(name + "._ch", writers::CharacterFile(DemoRosterSheet(k)));
  }
  sheets.insert(sheets.end(), battleCharacters.begin(), battleCharacters.end());
  bool ok = WriteDemoField(install, disc, root, &sheets);
  writers::AttackMaster attacks = DemoBattleAttacks();
  AddDemoGear(&itemTable, &attacks);
  ok = ok && writers::WriteArchive(install, 1, sheets) && writers::WriteMasterTables(install, itemTable, attacks);
  ok = ok && writers::WriteWorldCells(install, DemoWorldCells());

  // Sound: the title's track 36, the ending's 41, the town's 1, the forest path's 2, the pass's 3, the staff
  // roll's 23, the battle's 14, the game-over sting.
  std::vector<double> title = {262, 330, 392, 523, 392, 330, 294, 349, 440, 587, 440, 349,
                               262, 330, 392, 523, 659, 523, 392, 330, 294, 247, 196, 0};
  std::vector<double> ending = {523, 494, 440, 392, 349, 330, 294, 262, 0, 0};
  // The town's tune, bright and even; the forest path's, low and slow.
  std::vector<double> town = {392, 440, 494, 587, 494, 440, 392, 330, 349, 392, 440, 392, 0};
  std::vector<double> forest = {196, 0, 233, 0, 175, 0, 196, 220, 0, 0};
  // The pass's, wide and open; the staff roll's, slow and warm.
  std::vector<double> pass = {262, 392, 330, 440, 392, 523, 0, 0};
  std::vector<double> roll = {330, 392, 440, 392, 349, 330, 294, 330, 262, 0, 0, 0};
  // The battle's (track 14, of every battle of the demo's kinds), quick and tense.
  std::vector<double> battle = {220, 262, 330, 262, 220, 262, 330, 392, 349, 294, 247, 294, 349, 294, 247, 196};
  // The music is on the disc and, as a full install copies it, in the program folder too (the "Install"
  // setting says which the game reads).
  for (const std::string& folder : {disc, install}) {
    ok = ok && Save(folder + "/bgm/Z036.wav", writers::WaveFile(Tune(title, 0.35, 0.35)));
    ok = ok && Save(folder + "/bgm/Z041.wav", writers::WaveFile(Tune(ending, 0.6, 0.35)));
    ok = ok && Save(folder + "/bgm/Z001.wav", writers::WaveFile(Tune(town, 0.3, 0.3)));
    ok = ok && Save(folder + "/bgm/Z002.wav", writers::WaveFile(Tune(forest, 0.5, 0.35)));
    ok = ok && Save(folder + "/bgm/Z003.wav", writers::WaveFile(Tune(pass, 0.45, 0.3)));
    ok = ok && Save(folder + "/bgm/Z023.wav", writers::WaveFile(Tune(roll, 0.8, 0.3)));
    ok = ok && Save(folder + "/bgm/Z014.wav", writers::WaveFile(Tune(battle, 0.18, 0.3)));
  }
  ok = ok && Save(install + "/Objs/Z101.sef", writers::WaveFile(Tune({220, 165, 110}, 0.3, 0.5)));
  // The inn's night: a soft falling jingle.
  ok = ok && Save(install + "/Objs/Z105.sef", writers::WaveFile(Tune({523, 392, 330, 262}, 0.4, 0.4)));
  // The battle's: its start (a rising chord), a party member's turn, a blow, a fall, the victory, the level-up
  // and the opening of a technique.
  const struct {
    const char* name;
    std::vector<double> notes;
  } battleSounds[] = {{"Z111", {196, 262, 392}}, {"TURN2", {660}},     {"BANAGAR2", {110}},
                      {"DIE32", {220, 110}},     {"Z103", {392, 523}}, {"Z106", {523, 659, 784}},
                      {"BANAGURD", {784, 1047}}};
  for (const auto& sound : battleSounds) {
    ok = ok && Save(install + "/Objs/" + sound.name + ".sef", writers::WaveFile(Tune(sound.notes, 0.12, 0.4)));
  }
  ok = ok && Save(disc + "/vyk_win.cd1", {});
  if (!fs::exists(saves + "/Vykran01.sav", ec)) ok = ok && WriteDemoSaves(install, itemTable, attacks);
  if (!ok) {
    std::fprintf(stderr, "vykdemo: cannot write the data set in %s\n", root.c_str());
    return kToolFailed;
  }
  // The opening movie on the disc; the movie spells' in the program folder, where a spell looks for its movie.
  std::vector<MovieTake> movies = {OpeningMovie(disc + "/maps/sorrel.avi")};
  for (const DemoSpellMovie& spell : DemoSpellMovies()) {
    movies.push_back(SpellMovie(install + "/Objs/" + spell.code + ".avi", spell));
  }
  if (!EncodeMovies(movies, root)) {
    std::fprintf(
        stderr,
        "vykdemo: ffmpeg could not make the movies (the title starts without its opening movie, the movie "
        "spells find none)\n");
  }
  std::printf("%s\n%s\n", install.c_str(), disc.c_str());
  return 0;
}
