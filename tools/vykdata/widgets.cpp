// vykdata widgets OUT.png [555|565]: a sample of each list, slider, panel, picture, animation and gauge widget,
// drawn by the game's own window tree into the back buffer of a headless display, as a PNG.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/objects.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "gfx/text.h"
#include "menu/camppanels.h"
#include "platform/headless/control.h"
#include "platform/image.h"
#include "platform/system.h"
#include "tools/vykdata/commands.h"
#include "tools/vykdata/window.h"
#include "tools/writers/archive.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/window.h"

namespace {

// The sample's palette (6-bit channels).
enum Ink : uint16_t {
  kClear = 0,
  kNavy,
  kCream,
  kBevel,
  kBar,
  kRed,
  kGreen,
  kBlue,
  kTrack,
  kArrow,
  kThumb,
  kYellow,
  kWhite,
  kPicker,
  kFace,
  kHover,
  kPressed,
  kInkCount
};
const writers::Rgb6 kInks[kInkCount] = {{0, 0, 0},    {5, 8, 20},   {62, 56, 42}, {32, 28, 20}, {36, 48, 63},
                                        {60, 14, 12}, {14, 52, 18}, {18, 34, 62}, {9, 11, 22},  {46, 46, 54},
                                        {34, 40, 60}, {63, 60, 22}, {63, 63, 63}, {10, 16, 30}, {26, 30, 48},
                                        {38, 44, 62}, {18, 22, 38}};

std::array<writers::Rgb6, 256> Palette() {
  std::array<writers::Rgb6, 256> p{};
  for (int i = 0; i < kInkCount; ++i) p[i] = kInks[i];
  return p;
}

writers::SpriteImage Blank(int w, int h, uint16_t ink) {
  writers::SpriteImage s;
  s.width = w;
  s.height = h;
  s.pixels.assign(static_cast<size_t>(w) * h, ink);
  return s;
}
void Rect(writers::SpriteImage* s, int x0, int y0, int x1, int y1, uint16_t ink) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (x >= 0 && y >= 0 && x < s->width && y < s->height)
        s->pixels[static_cast<size_t>(y) * s->width + x] = ink;
}
// A framed panel: a cream edge, a dark bevel, the fill.
writers::SpriteImage Panel(int w, int h, uint16_t fill) {
  writers::SpriteImage s = Blank(w, h, kCream);
  Rect(&s, 2, 2, w - 3, h - 3, kBevel);
  Rect(&s, 3, 3, w - 4, h - 4, fill);
  return s;
}
// An arrow of the ink in a 16 x 16 box, pointing up or down.
writers::SpriteImage Arrow(uint16_t back, bool up) {
  writers::SpriteImage s = Blank(16, 16, back);
  for (int r = 0; r < 6; ++r) {
    int y = up ? 5 + r : 10 - r;
    Rect(&s, 7 - r, y, 8 + r, y, kWhite);
  }
  return s;
}
// A diamond icon; the rest of its box is transparent.
writers::SpriteImage Diamond(uint16_t ink) {
  writers::SpriteImage s = Blank(16, 16, ink);
  s.covered.assign(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) s.covered[y * 16 + x] = (x > 7 ? x - 8 : 7 - x) + (y > 7 ? y - 8 : 7 - y) < 8;
  return s;
}
// A four-pointed sparkle of the ink, radius r, in a 32 x 32 box centred on its origin.
writers::SpriteImage Star(uint16_t ink, int r) {
  writers::SpriteImage s = Blank(32, 32, ink);
  s.xOffset = s.yOffset = -16;
  s.covered.assign(1024, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16 < 0 ? 16 - x : x - 16, dy = y - 16 < 0 ? 16 - y : y - 16;
      // |dx| * |dy| small: the arms; near the centre: the core.
      s.covered[y * 32 + x] = (dx * dy <= r && dx <= r && dy <= r) || dx * dx + dy * dy <= r * r / 6;
    }
  return s;
}

// Sprites of the sample's bank.
enum Sprite {
  kItemsPanel,
  kHighlight,
  kIconRed,
  kIconGreen,
  kIconBlue,
  kUpPressed,
  kThumbSprite,
  kDownPressed,
  kPickerPanel,
  kSpriteButtonNormal,
  kSpriteButtonHover,
  kSpriteButtonPressed,
};

constexpr int kListX = 12, kListY = 36, kListRows = 8, kListWidth = 268;
constexpr int kTrackX = kListX + kListWidth;  // the slider, local to the panel
constexpr int kTrackLength = 160 - 16 - 16 - 24;

std::vector<writers::SpriteImage> BankSprites() {
  std::vector<writers::SpriteImage> s;
  writers::SpriteImage items = Panel(304, 236, kNavy);
  // The slider's track and its arrows are part of the panel's picture; the buttons draw only when pressed.
  Rect(&items, kTrackX, kListY, kTrackX + 15, kListY + 159, kTrack);
  for (bool up : {true, false}) {
    writers::SpriteImage a = Arrow(kTrack, up);
    int top = up ? kListY : kListY + 144;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        items.pixels[static_cast<size_t>(top + y) * items.width + kTrackX + x] = a.pixels[y * 16 + x];
  }
  s.push_back(items);
  s.push_back(Blank(248, 16, kBar));
  s.push_back(Diamond(kRed));
  s.push_back(Diamond(kGreen));
  s.push_back(Diamond(kBlue));
  s.push_back(Arrow(kArrow, true));
  writers::SpriteImage thumb = Blank(16, 24, kThumb);
  Rect(&thumb, 4, 11, 11, 12, kWhite);
  s.push_back(thumb);
  s.push_back(Arrow(kArrow, false));
  s.push_back(Panel(120, 150, kPicker));
  s.push_back(Panel(88, 22, kFace));
  s.push_back(Panel(88, 22, kHover));
  s.push_back(Panel(88, 22, kPressed));
  return s;
}

// A 48 x 48 face in direct colour (no palette).
writers::SpriteImage Face() {
  writers::SpriteImage s = Blank(48, 48, writers::StoredDirectPixel(8, 10, 18));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      int dx = x - 24, dy = y - 26;
      uint16_t px = s.pixels[y * 48 + x];
      if (dx * dx + dy * dy < 17 * 17) px = writers::StoredDirectPixel(30, 24, 18);
      if (y < 18 && dx * dx + (y - 18) * (y - 18) < 20 * 20) px = writers::StoredDirectPixel(12, 7, 4);
      if ((dx == -7 || dx == 7) && y >= 24 && y <= 27) px = writers::StoredDirectPixel(2, 2, 6);
      if (y == 34 && dx >= -5 && dx <= 5) px = writers::StoredDirectPixel(20, 6, 6);
      s.pixels[y * 48 + x] = px;
    }
  return s;
}

// The rows of the item list: the text pointer is the record, as the game's inventory rows are.
struct SampleItem {
  char name[24];
  char count[8];
};
const SampleItem kItems[] = {
    {"やくそう", "12"},    {"どくけしそう", "3"}, {"まほうのみず", "5"}, {"せいすい", "1"},
    {"ちからのたね", "2"}, {"けむりだま", "4"},   {"きんのかぎ", "1"},   {"ふしぎなちず", "1"},
    {"つばさのはね", "7"}, {"いのちのみ", "1"},   {"ほしのかけら", "9"}, {"ふるびたてがみ", "1"},
};

void DrawItemRow(int32_t x, int32_t y, int32_t rightLimit, const char* text) {
  const auto* item = reinterpret_cast<const SampleItem*>(text);
  DrawOutlinedText(x, y, item->name);
  DrawOutlinedTextRight(rightLimit - 8, y, item->count);
}

uint16_t Rgb565or555(int r, int g, int b) {
  return static_cast<uint16_t>(PixelFormat == 16 ? (r << 11 | g << 6 | b) : (r << 10 | g << 5 | b));
}

// Data archive 5 with the sparkle animation, in a folder of its own that becomes the program folder.
bool WriteSparkleArchive(std::string* folder) {
  char dir[] = "/tmp/vykdata-widgets-XXXXXX";
  if (!mkdtemp(dir)) return false;
  *folder = dir;
  std::vector<writers::SpriteImage> frames;
  for (int r = 6; r <= 13; ++r) frames.push_back(Star(r % 2 ? kYellow : kWhite, r));
  std::vector<uint8_t> file =
      writers::WriteObjectSpriteFile(2, 15, {0, 1, 2, 3, 4, 5, 6, 7}, writers::WriteSpriteBank(Palette(), frames));
  return writers::WriteArchive(*folder, kObjectArchive, {{"OSPARK._OB", file}});
}

void RemoveFolder(const std::string& folder) {
  std::remove((folder + "/" + writers::ArchiveIndexName(kObjectArchive)).c_str());
  std::remove((folder + "/" + writers::ArchiveDataName(kObjectArchive)).c_str());
  rmdir(folder.c_str());
}

}  // namespace

int VykdataWidgets(int argc, char** argv) {
  plat::PixelMasks masks = plat::kMasks565;
  if (argc == 2) {
    if (std::strcmp(argv[1], "555") == 0) {
      masks = plat::kMasks555;
    } else if (std::strcmp(argv[1], "565") != 0) {
      return VykdataFail(kToolUsageError, "widgets: the format is 555 or 565");
    }
  }
  const std::string out = VykdataOutputPath(argv[0]);  // before the move into the archive's folder
  std::string folder;
  if (!WriteSparkleArchive(&folder)) return VykdataFail(kToolFailed, "widgets: cannot write a temporary archive");

  plat::StartupWith(plat::BackendKind::Headless);
  plat::headless::ChooseScreenMasks(masks);
  WindowMinimised = 0;
  DisplayInit(640, 480, 16);
  ResetSpriteSlots();
  InitTextSystem();
  ProgramFolder = folder;
  plat::SetCurrentDirectory(folder);
  AllocWorkBlock();

  std::vector<uint8_t> bankBytes = writers::WriteSpriteBank(Palette(), BankSprites());
  auto newBank = [&] {
    return ReadSpriteBankFromImage(bankBytes.data(), static_cast<uint32_t>(bankBytes.size()), "sample bank");
  };
  const int bank = newBank();
  std::vector<uint8_t> faceLib = writers::WriteSpriteFile({Face()}, 2);
  const int faces = AllocSpriteSlot();
  ReadSpriteLibrary(faces, faceLib.data(), static_cast<uint32_t>(faceLib.size()), "faces._sp", true);

  CreateWindowRoot(nullptr);
  const uint16_t white = Rgb565or555(31, PixelFormat == 16 ? 62 : 31, 31);
  const uint16_t gold = Rgb565or555(31, PixelFormat == 16 ? 50 : 25, 8);

  // The items window: a zoom panel with a caption, an item list scrolled by two rows with its slider, a
  // pressed step button and a caption button.
  auto* items = new ZoomPanel(WindowRoot, 400, 16, 20, newBank(), kItemsPanel);
  items->state = WindowState::Shown;
  new TextLabel(items, 402, "どうぐ", 14, 12, gold, 2);
  auto* list =
      new ItemList(items, 401, kListX, kListY, kListRows, kListWidth, bank, bank, kHighlight, DrawItemRow);
  list->AttachSlider(403, kListWidth, 0, 1, kTrackLength, 0, bank, kUpPressed, kThumbSprite, kDownPressed);
  const int icons[] = {kIconGreen, kIconGreen, kIconBlue,  kIconBlue, kIconRed,  -1,
                       kIconRed,   -1,         kIconGreen, kIconRed,  kIconBlue, -1};
  for (int i = 0; i < 12; ++i) {
    list->AddRow(1001, icons[i], reinterpret_cast<const char*>(&kItems[i]), i == 6 || i == 7 ? 1 : 0);
  }
  list->ScrollBy(2);
  list->slider->SetValue(list->firstRow);
  list->pressedRow = 4;  // the highlighted row
  list->slider->downButton->pressed = 1;
  new CaptionButton(items, 404, 206, 204, "とじる", white, bank, kSpriteButtonNormal, kSpriteButtonHover,
                    kSpriteButtonPressed);

  // The item picker: two party members' panels, the first fully open with a use effect playing, the second
  // still zooming open; each with a face, an HP gauge it watches and a gauge set by clicking.
  static int32_t hp[2] = {132, 41}, hpMax[2] = {180, 95};
  auto* picker = new PickerGroup(WindowRoot, kItemPickerGroup);
  for (int i = 0; i < 2; ++i) {
    auto* p = new PickerPanel(picker, 610 + i, 340 + 140 * i, 24, newBank(), kPickerPanel, 3);
    new ImageWindow(p, 620 + i, 36, 14, faces, 0);
    new TextLabel(p, 630 + i, i == 0 ? "エルン" : "ミラ", 14, 70, white, 2);
    new WatchBarGauge(p, 640 + i, 12, 96, 108, 104, &hpMax[i], &hp[i], 0);
    new BarGauge(p, 650 + i, 12, 116, 108, 124, 100, i == 0 ? 75 : 30, 1);
    p->state = WindowState::Shown;
  }
  auto* first = static_cast<PickerPanel*>(picker->firstChild);
  // The use effect, in front of the panel's other children (translucency level 5).
  auto* effect = new AnimationWindow(first, 100, 60, "OSPARK");
  first->BringToFront(effect);
  for (int i = 0; i < 7; ++i) effect->Update();  // well into the effect
  auto* second = static_cast<PickerPanel*>(first->nextSibling);
  second->state = WindowState::Opening;
  second->frame = 4;

  // Gauges on the ground: empty, half, full and over the maximum (kept inside the gauge).
  auto* ground = new Window(WindowRoot, -1, 340, 220, WindowState::Shown);
  static int32_t gaugeValues[4] = {0, 50, 100, 180}, gaugeMax = 100;
  for (int i = 0; i < 4; ++i) {
    new WatchBarGauge(ground, -1, 0, 14 * i, 101, 14 * i + 8, &gaugeMax, &gaugeValues[i], 0);
  }
  // A transient panel, the camp menu panel and a save panel half closed.
  auto* transient = new TransientPanel(WindowRoot, 300, 24, 290, newBank(), kPickerPanel);
  transient->state = WindowState::Shown;
  new TextLabel(transient, 301, "ほぞん", 20, 20, white, 2);
  auto* camp = new CampMenuPanel(WindowRoot, 100, 170, 290, newBank(), kPickerPanel);
  camp->state = WindowState::Shown;
  auto* save = new SavePanel(WindowRoot, 2000, 316, 300, newBank(), kPickerPanel);
  save->state = WindowState::Closing;
  save->frame = 2;

  LockFrame();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) BackBufferPixels[y * 640 + x] = VykdataScenePixel(x, y);
  DrawWindows();
  plat::Picture picture = plat::PictureFrom16(BackBufferPixels, 640, 480, 640, masks);
  UnlockFrame();
  DestroyWindowRoot();
  FreeAllSpriteSlots();
  DisplayShutdown();
  RemoveFolder(folder);
  if (!plat::WritePng(out, picture)) return VykdataFail(kToolFailed, "widgets: cannot write " + out);
  return 0;
}
