// vykdata message TEXT [FACE.png] OUT.png: a message window caught in the middle of its typing, drawn by the
// game's own window, text and sprite routines over a scene, as a 640 x 480 PNG. The text (UTF-8) may hold the
// game's control codes. With a face picture (its alpha is the face mask) the face has slid in at the right
// and the box stands to its left.
#include "ui/message.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "platform/image.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"
#include "tools/vykdata/window.h"
#include "tools/writers/sprites.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

namespace {

// The face picture as a direct-colour sprite in a new slot, its alpha as the face mask; -1 on failure.
int LoadFace(const std::string& path, std::string* error) {
  plat::Picture picture;
  if (!plat::ReadPng(path, &picture)) {
    *error = "message: cannot read the face " + path;
    return -1;
  }
  if (picture.width < 1 || picture.height < 1 || picture.width > 640 || picture.height > 480) {
    *error = "message: a face is at most 640 x 480";
    return -1;
  }
  writers::SpriteImage image;
  image.width = picture.width;
  image.height = picture.height;
  std::vector<uint8_t> alpha;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const uint8_t* p = &picture.rgba[static_cast<size_t>(i) * 4];
    image.pixels.push_back(writers::StoredDirectPixel(p[0] >> 3, p[1] >> 3, p[2] >> 3));
    image.covered.push_back(p[3] != 0);
    alpha.push_back(p[3]);
  }
  std::vector<uint8_t> file = writers::WriteSpriteFile({image}, 2);
  const int slot = AllocSpriteSlot();
  ReadSpriteLibrary(slot, file.data(), static_cast<uint32_t>(file.size()), "face", true);
  std::vector<uint8_t> mask = writers::WriteFaceMask(picture.width, picture.height, alpha);
  CopyFaceMask(mask.data(), static_cast<uint32_t>(mask.size()));
  return slot;
}

// The game ends itself on a broken control code; the inspector says so on its error line instead. Checks
// every code the window would read (those outside highlighted spans) as the window does.
bool CheckCodes(const std::string& text, std::string* error) {
  bool span = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsSjisLeadByte(static_cast<uint8_t>(c))) {
      ++i;
      continue;
    }
    if (span) {
      span = c != ']';
      continue;
    }
    if (c == '[') span = true;
    if (c != '/') continue;
    size_t digits = 0;
    long number = 0;
    while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      if (++digits > 9) return *error = "message: Invalid Control Sequence", false;
      number = number * 10 + (text[++i] - '0');
    }
    const char letter = i + 1 < text.size() ? static_cast<char>(std::tolower(text[++i])) : 0;
    if (letter == 'c' && number >= 7) return *error = "message: Invalid Text Color", false;
    if (letter != 'c' && letter != 'd' && letter != 'n' && letter != '~') {
      return *error = "message: Invalid Control Code", false;
    }
  }
  return true;
}

// The frame loop's passes, with the frame's draw.
void RunFrame() {
  DispatchWindowMouse();
  UpdateWindows();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) BackBufferPixels[y * 640 + x] = VykdataScenePixel(x, y);
  DrawWindows();
}

}  // namespace

int VykdataMessage(int argc, char** argv) {
  const std::string text = plat::Utf8ToCp932(argv[0]);
  const char* facePath = argc == 3 ? argv[1] : nullptr;
  const char* out = argv[argc - 1];
  std::string codeError;
  if (!CheckCodes(text, &codeError)) return VykdataFail(kToolFailed, codeError);
  PixelFormat = 16;
  InitTextSystem();
  if (TheGlyphCache.FontHandle() == plat::kNoFont)
    return VykdataFail(kToolFailed, "message: no Japanese font was found");

  static uint16_t pixels[640 * 480];
  BackBufferPixels = pixels;
  SkinDrawTarget = nullptr;
  WindowSkin.drawWindow = DrawWindow565;
  VykdataLoadWallpaper();
  WallpaperBlend = 1;

  int face = -1, faceWidth = 0;
  if (facePath) {
    std::string error;
    face = LoadFace(facePath, &error);
    if (face < 0) return VykdataFail(kToolFailed, error);
    faceWidth = SpriteSlot.records[face][0].width;
  }

  // The box near the bottom, left of the face, sized to the text; the speaker stands in the meadow below it.
  const int32_t room = (face >= 0 ? 624 - faceWidth - 8 : 624) - 32;
  int32_t width = 0, height = 0;
  MeasureMessageText(text.c_str(), &width, &height, room - 40);
  if (width > room) width = room;
  if (width < 160) width = 160;
  if (height < 64) height = 64;
  if (height > 160) height = 160;
  const int32_t boxX = 16, boxY = 480 - height - 24;
  CreateWindowRoot(nullptr);

  // A first run finds how many frames the first page types for; the second stops at about two thirds.
  int typing = 0;
  int32_t slot = OpenMessageWindow(boxX + 60, boxY + height + 16, boxX, boxY, width, height, text.c_str(), 1, 30,
                                   -1, 0, 1, kNoColourOverride);
  for (int i = 0; i < 2000 && MessageWindowTable[slot]; ++i) {
    const MessageWindow* w = MessageWindowTable[slot];
    if (w->msgState == MessageWindowState::kWaiting && w->waitReason != WaitReason::kPause) break;
    typing += w->msgState == MessageWindowState::kTyping || w->msgState == MessageWindowState::kWaiting;
    RunFrame();
  }
  if (MessageWindowTable[slot]) MessageWindowTable[slot]->Destroy(1);
  // The text walk changes its copy (pauses run once), so the second window starts from the text again.
  slot = OpenMessageWindow(boxX + 60, boxY + height + 16, boxX, boxY, width, height, text.c_str(), 1, 30, face, 0,
                           1, kNoColourOverride);
  const int frames = MessageWindowTable[slot]->growFrames + 1 + (typing * 2 + 2) / 3;
  for (int i = 0; i < frames && MessageWindowTable[slot]; ++i) RunFrame();
  DestroyWindowRoot();

  plat::Picture picture = plat::PictureFrom16(pixels, 640, 480, 640, plat::kMasks565);
  BackBufferPixels = nullptr;
  if (!plat::WritePng(out, picture)) return VykdataFail(kToolFailed, std::string("message: cannot write ") + out);
  return 0;
}
