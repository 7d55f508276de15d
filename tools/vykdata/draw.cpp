// vykdata draw DIR 555|565 OUT.png OP...: a scene drawn from the archives of a program folder by the game's own
// loaders and sprite drawing, in order, onto the whole back buffer of a headless display, as PNG.
//
// A broken or missing file is the command's error line with the game's reason (VykdataEnterFolder).
#include "gfx/draw.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/picturerows.h"
#include "gfx/sprite.h"
#include "menu/screens.h"
#include "platform/image.h"
#include "tools/vykdata/commands.h"

namespace {

// Sprite indices and positions are taken within these bounds (a position far beyond the screen draws nothing
// as surely as one just past it).
constexpr long kNumberLimit = 65535;

enum class OpKind { kFill, kPicture, kSprite, kRecord };

struct Op {
  std::string text;  // as given, for the error line
  OpKind kind = OpKind::kFill;
  uint32_t rgb = 0;
  std::string name, palette;  // palette "-": direct colour
  int index = 0, x = 0, y = 0;
};

bool ParseNumber(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end || v < -kNumberLimit || v > kNumberLimit) return false;
  *out = static_cast<int>(v);
  return true;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// One operation of the command line; false with the reason for a malformed one.
bool ParseOp(const std::string& text, Op* op, std::string* why) {
  op->text = text;
  size_t eq = text.find('=');
  if (eq == std::string::npos) {
    *why = "not fill=, picture=, sprite= or record=";
    return false;
  }
  std::string word = text.substr(0, eq), value = text.substr(eq + 1);
  if (word == "fill") {
    op->kind = OpKind::kFill;
    if (value.size() != 6 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      *why = "the colour is six hex digits RRGGBB";
      return false;
    }
    op->rgb = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
    return true;
  }
  if (word == "picture") {
    op->kind = OpKind::kPicture;
    op->name = value;
    if (value.empty()) *why = "no picture name";
    return !value.empty();
  }
  if (word != "sprite" && word != "record") {
    *why = "not fill=, picture=, sprite= or record=";
    return false;
  }
  op->kind = word == "sprite" ? OpKind::kSprite : OpKind::kRecord;
  std::vector<std::string> parts = Split(value, ',');
  if (parts.size() != 5 || parts[0].empty() || parts[1].empty()) {
    *why = "takes LIB,PAL,INDEX,X,Y";
    return false;
  }
  op->name = parts[0];
  op->palette = parts[1];
  if (!ParseNumber(parts[2], &op->index) || !ParseNumber(parts[3], &op->x) || !ParseNumber(parts[4], &op->y)) {
    *why = "INDEX, X and Y are whole numbers from -" + std::to_string(kNumberLimit) + " to " +
           std::to_string(kNumberLimit);
    return false;
  }
  return true;
}

// ---- the operations ----

void Fill(uint32_t rgb) {
  // The picture loader's own conversion of one pixel of blue, green, red.
  const uint8_t bgr[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                          static_cast<uint8_t>(rgb >> 16)};
  uint16_t pixel = 0;
  ConvertPictureRows(bgr, 1, 1, &pixel, 1, PixelFormat);
  for (int i = 0; i < kBackBufferWidth * kBackBufferHeight; ++i) BackBufferPixels[i] = pixel;
}

void DrawFromLibrary(const Op& op) {
  const bool direct = op.palette == "-";
  const int slot =
      direct ? LoadDirectSpriteLibrary(op.name.c_str()) : LoadSpriteLibrary(op.name.c_str(), op.palette.c_str());
  if (LockFrame()) {
    if (op.kind == OpKind::kRecord) {
      // The record form takes the record itself: an index outside the library names none, and none is drawn.
      const bool inside = op.index >= 0 && op.index < SpriteSlot.count[slot];
      DrawSpriteRecord(op.x, op.y, inside ? &SpriteSlot.records[slot][op.index] : nullptr);
    } else if (direct) {
      DrawDirectSprite(op.x, op.y, slot, op.index);
    } else {
      DrawSprite(op.x, op.y, slot, op.index);
    }
    UnlockFrame();
  }
  FreeSpriteSlot(slot);
}

bool Run(const Op& op) {
  switch (op.kind) {
    case OpKind::kFill:
    case OpKind::kPicture:
      if (!LockFrame()) return false;
      if (op.kind == OpKind::kFill) {
        Fill(op.rgb);
      } else {
        LoadFullScreenPicture(op.name.c_str(), BackBufferPixels, kBackBufferWidth);
      }
      UnlockFrame();
      return true;
    case OpKind::kSprite:
    case OpKind::kRecord:
      DrawFromLibrary(op);
      return true;
  }
  return false;
}

}  // namespace

int VykdataDraw(int argc, char** argv) {
  const std::string dir = argv[0], format = argv[1];
  if (format != "555" && format != "565") return VykdataFail(kToolUsageError, "draw: the format is 555 or 565");
  const plat::PixelMasks masks = format == "555" ? plat::kMasks555 : plat::kMasks565;
  const std::string out = VykdataOutputPath(argv[2]);
  std::vector<Op> ops(static_cast<size_t>(argc - 3));
  for (int i = 3; i < argc; ++i) {
    std::string why;
    if (!ParseOp(argv[i], &ops[static_cast<size_t>(i - 3)], &why))
      return VykdataFail(kToolUsageError, std::string("draw: ") + argv[i] + ": " + why);
  }

  if (int code = VykdataEnterFolder("draw", dir, masks)) return code;  // the back buffer starts black
  for (const Op& op : ops) {
    VykdataLoading(op.text);
    if (!Run(op)) return VykdataFail(kToolFailed, "draw: " + op.text + ": the back buffer cannot be locked");
  }
  plat::Picture picture;
  if (LockFrame()) {
    picture = plat::PictureFrom16(BackBufferPixels, kBackBufferWidth, kBackBufferHeight, kBackBufferWidth, masks);
    UnlockFrame();
  }
  FreeAllSpriteSlots();
  DisplayShutdown();
  if (!plat::WritePng(out, picture)) return VykdataFail(kToolFailed, "draw: cannot write " + out);
  return 0;
}
