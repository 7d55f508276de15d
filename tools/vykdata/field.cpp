// vykdata map / chars: a field map's ground with what the map places marked on it, and a character's named
// animations, through the game's own map and character-file checks.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/arj.h"
#include "base/bytereader.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/unpack.h"
#include "field/charbase.h"
#include "field/map.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "platform/image.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"
#include "tools/writers/archive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The unpacked entry of a data archive in the folder; false (why says so) when it is not there or damaged.
bool LoadEntry(const std::string& dir, int number, const std::string& name, Bytes* out, std::string* why) {
  // Both files are read whole before the search, so an unreadable archive is told apart from an
  // absent entry. The wording of the failures matters: VykdataLoadMap recognises a damaged entry
  // by a message starting with "entry ".
  Bytes index, data;
  if (!VykdataReadFile(dir + "/" + writers::ArchiveIndexName(number), &index) ||
      !VykdataReadFile(dir + "/" + writers::ArchiveDataName(number), &data)) {
    *why = "cannot read archive " + std::to_string(number) + " in " + dir;
    return false;
  }
  uint32_t offset = 0, size = 0;
  if (!SearchArchiveRecords(index.data(), index.size(), name.c_str(), &offset, &size)) {
    *why = "no entry " + name + " in archive " + std::to_string(number);
    return false;
  }
  // The offset is tested first so that data.size() - offset cannot wrap below zero; adding offset
  // and size instead could overflow 32 bits. For example, offset 90 and size 20 in a file of 100
  // bytes fail, as 20 > 10.
  if (offset > data.size() || size > data.size() - offset || size > kWorkHalfSize) {
    *why = "entry " + name + " lies outside the data file";
    return false;
  }
  // The unpacked length is not known yet, so the buffer starts at the full limit, with its end
  // handed to ArchiveUnpack, and is cut to the returned length below.
  out->assign(kWorkHalfSize, 0);
  const uint8_t* src = data.data() + offset;
  uint8_t* dst = out->data();
  // An entry of size 0 skips the unpacker and succeeds with an empty result; a negative return
  // means damage.
  const int32_t n = size == 0 ? 0 : ArchiveUnpack(&src, src + size, &dst, out->data() + out->size());
  if (n < 0) {
    *why = "entry " + name + " is damaged";
    return false;
  }
  out->resize(static_cast<size_t>(n));
  return true;
}

// Repeats the top bits in the low ones so that the range is filled: 31 gives 248 | 7 = 255, 16
// gives 128 | 4 = 132. The mask lets callers pass a shifted pixel with higher channels still in
// it.
uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v & 31) << 3 | (v & 31) >> 2); }
// Scales 0..63 to 0..255, rounding down: 63 gives 255 and 32 gives 129.
uint8_t Widen6(uint8_t v) { return static_cast<uint8_t>((v & 63) * 255 / 63); }

struct Rgb {
  uint8_t r, g, b;
};

// An RGBA picture that starts fully transparent. The shapes all draw through Put, which drops
// pixels outside the picture, so a mark may hang over an edge or lie wholly outside.
class Canvas {
 public:
  Canvas(int w, int h) { picture_.width = w, picture_.height = h, picture_.rgba.assign(size_t(w) * h * 4, 0); }
  void Put(int x, int y, Rgb c, uint8_t alpha = 255) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    uint8_t* p = &picture_.rgba[(size_t(y) * picture_.width + x) * 4];
    // Mixes by alpha with what is there: red 200 at alpha 160 over 70 gives (32000 + 6650) / 255 =
    // 151. The stored alpha takes the larger value, so a translucent mark leaves opaque ground
    // opaque.
    p[0] = static_cast<uint8_t>((c.r * alpha + p[0] * (255 - alpha)) / 255);
    p[1] = static_cast<uint8_t>((c.g * alpha + p[1] * (255 - alpha)) / 255);
    p[2] = static_cast<uint8_t>((c.b * alpha + p[2] * (255 - alpha)) / 255);
    p[3] = std::max(p[3], alpha);
  }
  void Fill(int x0, int y0, int w, int h, Rgb c, uint8_t alpha = 255) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Put(x, y, c, alpha);
  }
  // The four bars lie inside the rectangle, so neighbouring cells' frames do not overlap. Corners
  // are painted twice, which changes nothing because the bars are opaque.
  void Frame(int x0, int y0, int w, int h, int thick, Rgb c) {
    Fill(x0, y0, w, thick, c);
    Fill(x0, y0 + h - thick, w, thick, c);
    Fill(x0, y0, thick, h, c);
    Fill(x0 + w - thick, y0, thick, h, c);
  }
  void Disc(int cx, int cy, int r, Rgb c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) Put(cx + x, cy + y, c);
  }
  const plat::Picture& picture() const { return picture_; }

 private:
  plat::Picture picture_;
};

// A cell rectangle given by two corners in either order, as pixels.
void CellRect(Canvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int thick, Rgb colour) {
  // Both corners belong to the area, hence the + 1 in the sizes: x1 = 5 and x2 = 3 give left 3,
  // right 5 and a width of 3 cells.
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2),
                bottom = std::max(y1, y2);
  c.Frame(left * kTileWidth, top * kTileHeight, (right - left + 1) * kTileWidth, (bottom - top + 1) * kTileHeight,
          thick, colour);
}

// Indexed by the result of MapObjectClassOf, as is kClassNames below; the two tables must keep the
// same order.
constexpr Rgb kClassColours[] = {
    {250, 230, 60},  // B signboard
    {150, 90, 40},   // D door
    {230, 60, 230},  // E effect
    {255, 150, 30},  // H light post
    {60, 220, 230},  // O animated object
    {255, 200, 0},   // T treasure box
};
constexpr const char* kClassNames[] = {"sign", "door", "effect", "light post", "object", "treasure box"};

// A name may fill its field with no terminating zero, so the length is bounded by the field size.
std::string Name10(const char* field) { return std::string(field, strnlen(field, kMapRecordNameSize)); }

}  // namespace

// Returns 0 with the unscrambled image and its parsed view, or kToolFailed with the reason in why.
// The archive stays -1 when no archive yields the entry, but is already set when the entry loads
// and then fails to parse.
int VykdataLoadMap(const std::string& dir, const std::string& mapName, std::vector<uint8_t>* image,
                   MapFileView* view, std::string* entry, int* archive, std::string* why) {
  std::string name = mapName;
  // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
  // accept.
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  *entry = name + "._AC";
  *archive = -1;
  std::string damaged;
  // The first archive with a loadable entry wins. A damaged copy does not stop the search, so a
  // good one in a later archive is still used.
  for (int number : {2, 3, 4}) {
    if (LoadEntry(dir, number, *entry, image, why)) {
      *archive = number;
      break;
    }
    // Damage is remembered because a later archive may overwrite why with a plain "no entry"; if
    // nothing loads, the damage is the more useful reason to report.
    if (why->compare(0, 6, "entry ") == 0) damaged = *why;
  }
  if (*archive < 0) {
    *why = damaged.empty() ? "no entry " + *entry + " in data archives 2 to 4 of " + dir : damaged;
    return kToolFailed;
  }
  // Unscrambles in place, and must come before the parse, which reads plain bytes.
  UnscrambleCopy(image->data(), image->data(), static_cast<uint32_t>(image->size()));
  if (const char* broken = ParseMapFile(image->data(), static_cast<uint32_t>(image->size()), view)) {
    *why = *entry + " is broken: " + broken;
    return kToolFailed;
  }
  return 0;
}

// Later marks cover earlier ones: ground first, then areas, people and objects. The listing goes
// to standard output along the way, so it is already printed if writing the PNG fails.
int VykdataMap(int argc, char** argv) {
  const std::string dir = argv[0], out = argv[2];
  Bytes image;
  std::string why, entry;
  int archive = -1;
  MapFileView v;
  if (VykdataLoadMap(dir, argv[1], &image, &v, &entry, &archive, &why) != 0) {
    return VykdataFail(kToolFailed, "map: " + why);
  }
  const FieldMapHeader& h = v.header;
  const int w = h.width * kTileWidth, ht = h.height * kTileHeight;
  Canvas canvas(w, ht);

  // The ground: the tile set from the disc folder when one is given, else the terrain in two shades.
  MapChipSet set;
  // Needed without a disc folder too: the cell loop tests the set's state and FreeMapChipSet is
  // called on it either way.
  InitMapChipSet(&set);
  if (argc > 3) {
    std::string file = h.groundTileSet;
    // The file on the disc has the map's tile set name with its last letter replaced by k. When no
    // file matches, the lookup returns the plain joined path, so the read fails and the error
    // names it.
    file.back() = 'k';
    const std::string path = VykdataFindIgnoringCase(VykdataFindIgnoringCase(argv[3], "maps"), file);
    Bytes arj;
    if (!VykdataReadFile(path, &arj)) return VykdataFail(kToolFailed, "map: cannot read " + path);
    uint8_t* member = nullptr;
    uint32_t size = 0;
    int result = ArjUnpack(arj.data(), arj.size(), &member, &size);
    if (result != kArjOk) return VykdataFail(kToolFailed, "map: " + path + ": " + ArjResultText(result));
    if (const char* bad = CheckMapChipFile(member, size)) {
      // A member that fails the check never reaches ReadMapChipSet, so it is freed here.
      MemFree(member, size);
      return VykdataFail(kToolFailed, "map: " + path + ": " + bad);
    }
    ReadMapChipSet(&set, member, size, path.c_str());  // the display is not up: the tiles stay 5-5-5
  }
  for (int32_t cy = 0; cy < h.height; ++cy) {
    for (int32_t cx = 0; cx < h.width; ++cx) {
      const uint8_t terrain = v.terrain[cy * h.width + cx] & 63;
      const int x0 = cx * kTileWidth, y0 = cy * kTileHeight;
      // The set may be smaller than the map. Cells beyond it, and cells whose tile number is
      // negative or too high, fall back to the terrain shades.
      const bool inSet = set.state != 0 && cx < set.width && cy < set.height;
      const int tile = inSet ? set.ground[cy * set.width + cx] : -1;
      if (tile >= 0 && tile < set.tileCount) {
        const uint16_t* pixels = set.tiles + size_t(tile) * kTilePixels;
        for (int y = 0; y < kTileHeight; ++y) {
          for (int x = 0; x < kTileWidth; ++x) {
            const uint16_t p = pixels[y * kTileWidth + x];
            // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, so 0x7C00 comes out
            // as pure red, 255.
            canvas.Put(x0 + x, y0 + y, {Widen5(p >> 10), Widen5(p >> 5), Widen5(p)});
          }
        }
      } else {
        canvas.Fill(x0, y0, kTileWidth, kTileHeight, terrain & 1 ? Rgb{70, 70, 80} : Rgb{120, 150, 110});
        canvas.Frame(x0, y0, kTileWidth, kTileHeight, 1, {90, 110, 85});
      }
      // A blocked cell is crossed out lightly.
      if (terrain & 1) {
        // Both diagonals advance one row at a time, with x scaled by width over height so they
        // span a cell that is not square. Multiplying before dividing keeps the fraction from
        // being lost.
        for (int i = 0; i < kTileHeight; ++i) {
          canvas.Put(x0 + i * kTileWidth / kTileHeight, y0 + i, {200, 40, 40}, 160);
          canvas.Put(x0 + kTileWidth - 1 - i * kTileWidth / kTileHeight, y0 + i, {200, 40, 40}, 160);
        }
      }
    }
  }
  FreeMapChipSet(&set);

  std::printf(
      "%s (archive %d): %d x %d cells, ground %s%s, %u people, %u event bytes, %u messages, %u areas "
      "(%u walkers), %u objects\n",
      entry.c_str(), archive, h.width, h.height, h.groundTileSet, h.backdropFlag ? " with a backdrop" : "",
      v.peopleCount, v.eventBytes, v.messageCount, v.areaCount, v.walkerCount, v.objectCount);
  for (uint32_t i = 0; i < v.areaCount; ++i) {
    EnemyArea a;
    // Records are copied out of the byte image rather than cast in place, as they need not be
    // aligned there.
    std::memcpy(&a, v.areas + i * sizeof a, sizeof a);
    CellRect(canvas, a.x1, a.y1, a.x2, a.y2, 3, {220, 30, 30});
    std::printf("area %s: cells (%d, %d)-(%d, %d), %u walkers%s\n", Name10(a.group).c_str(), a.x1, a.y1, a.x2,
                a.y2, a.walkers, a.respawn ? ", respawning" : "");
  }
  for (uint32_t i = 0; i < v.peopleCount; ++i) {
    NpcRecord p;
    std::memcpy(&p, v.people + i * sizeof p, sizeof p);
    // A person without a rectangle has kNotPlaced in x1; the disc is drawn regardless.
    if (p.x1 != kNotPlaced) CellRect(canvas, p.x1, p.y1, p.x2, p.y2, 1, {60, 90, 255});
    const int cx = p.tileX * kTileWidth + kTileWidth / 2, cy = p.tileY * kTileHeight + kTileHeight / 2;
    // The white disc is two pixels larger in radius, leaving a rim that stands out on any ground.
    canvas.Disc(cx, cy, 9, {255, 255, 255});
    canvas.Disc(cx, cy, 7, {40, 80, 255});
    std::printf("person %s at (%d, %d)\n", Name10(p.name).c_str(), p.tileX, p.tileY);
  }
  for (uint32_t i = 0; i < v.objectCount; ++i) {
    MapObjectRecord o;
    std::memcpy(&o, v.objects + i * sizeof o, sizeof o);
    const int kind = MapObjectClassOf(o.name);
    // The object's dx and dy are pixel offsets from the centre of its cell, so the mark can lie
    // off-centre or in another cell.
    const int x = o.tileX * kTileWidth + kTileWidth / 2 + o.dx, y = o.tileY * kTileHeight + kTileHeight / 2 + o.dy;
    canvas.Fill(x - 7, y - 7, 14, 14, {0, 0, 0});
    canvas.Fill(x - 5, y - 5, 10, 10, kClassColours[kind]);
    std::printf("%s %s at (%d, %d) pixel (%d, %d)\n", kClassNames[kind], Name10(o.name).c_str(), o.tileX, o.tileY,
                x, y);
  }
  if (!plat::WritePng(out, canvas.picture())) return VykdataFail(kToolFailed, "map: cannot write " + out);
  return 0;
}

// Checks the file's layout before the sprite reader touches the bank, then collects the named
// animations, sizes a grid to fit them and draws each step's sprite. The sprite slots must stay
// filled until the last step is drawn.
int VykdataChars(int, char** argv) {
  const std::string dir = argv[0], out = argv[2];
  std::string name = argv[1];
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string entry = name + "._ch";
  Bytes file;
  std::string why;
  if (!LoadEntry(dir, 1, entry, &file, &why)) return VykdataFail(kToolFailed, "chars: " + why);
  CharFileLayout layout;
  if (const char* broken = ParseCharFile(file.data(), static_cast<uint32_t>(file.size()), &layout))
    return VykdataFail(kToolFailed, "chars: " + entry + " is broken: " + broken);
  ResetSpriteSlots();
  // The bank opens with its palette, three bytes a colour, which the drawing below reads straight
  // from the file's bytes.
  const uint8_t* bank = file.data() + layout.bankOffset;
  const int slot = ReadSpriteBankFromImage(bank, layout.bankLength, entry.c_str());
  const int32_t frames = SpriteSlot.count[slot];
  const SpriteRecord* records = SpriteSlot.records[slot];

  std::vector<CharAnimation> rows;
  for (int i = 0; i < kCharAnimations; ++i) {
    CharAnimation a;
    std::memcpy(&a, file.data() + layout.animationOffset + i * sizeof a, sizeof a);
    // Ends the name within its field, in the copy only, so that reading it as a string cannot run
    // on into the next fields.
    a.name[sizeof a.name - 1] = 0;
    if (a.name[0]) rows.push_back(a);
  }
  // One byte more than the 32 unscrambled, so the text keeps a terminating zero even when all 32
  // are used.
  char shown[33] = {};
  UnscrambleCopy(shown, file.data() + 16, 32);
  std::printf("%s: \"%s\", %d sprites, %zu named animations\n", entry.c_str(), plat::Cp932ToUtf8(shown).c_str(),
              frames, rows.size());
  if (rows.empty()) {
    FreeAllSpriteSlots();
    return VykdataFail(kToolFailed, "chars: " + entry + " has no named animations");
  }
  // One row a line, its steps left to right in cells as large as the largest sprite.
  int cellW = 1, cellH = 1;
  for (int32_t i = 0; i < frames; ++i)
    cellW = std::max(cellW, records[i].width), cellH = std::max(cellH, records[i].height);
  // The four extra pixels are a one-pixel frame and a one-pixel gap on each side, which is why
  // sprites are placed at + 2.
  cellW += 4, cellH += 4;
  size_t steps = 1;
  // The same clamp as in the drawing loop, so the canvas fits what is drawn: a step count of 0
  // shows one step, and 12 shows ten.
  for (const CharAnimation& a : rows) steps = std::max<size_t>(steps, std::clamp<uint32_t>(a.stepCount, 1, 10));
  Canvas canvas(static_cast<int>(steps) * cellW, static_cast<int>(rows.size()) * cellH);
  for (size_t r = 0; r < rows.size(); ++r) {
    const CharAnimation& a = rows[r];
    const uint32_t count = std::clamp<uint32_t>(a.stepCount, 1, 10);
    std::string line = plat::Cp932ToUtf8(a.name) + ": " + std::to_string(a.framesPerStep) + " frames a step:";
    for (uint32_t s = 0; s < count; ++s) {
      const uint32_t index = a.sprites[s];
      line += " " + std::to_string(index);
      const int x0 = static_cast<int>(s) * cellW, y0 = static_cast<int>(r) * cellH;
      canvas.Frame(x0, y0, cellW, cellH, 1, {128, 128, 128});
      // An index outside the bank is listed as "(none)" and leaves an empty frame, so later steps
      // keep their columns.
      if (index >= static_cast<uint32_t>(frames)) {
        line += "(none)";
        continue;
      }
      const SpriteRecord& sprite = records[index];
      if (sprite.width <= 0 || sprite.height <= 0) continue;
      std::vector<uint8_t> p(size_t(sprite.width) * sprite.height);
      DecodeRleToPicture(sprite.data, static_cast<uint32_t>(sprite.size), sprite.width, sprite.height, 640,
                         p.data());
      for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
          const uint8_t c = p[size_t(y) * sprite.width + x];
          // Pixels marked kNoPixel are skipped, leaving the canvas transparent there.
          if (c == kNoPixel) continue;
          canvas.Put(x0 + 2 + x, y0 + 2 + y,
                     {Widen6(bank[3 * c]), Widen6(bank[3 * c + 1]), Widen6(bank[3 * c + 2])});
        }
      }
    }
    std::printf("%s\n", line.c_str());
  }
  // The records belong to the slots, so they are released after the last sprite is decoded; the
  // canvas holds its own pixels for the PNG.
  FreeAllSpriteSlots();
  if (!plat::WritePng(out, canvas.picture())) return VykdataFail(kToolFailed, "chars: cannot write " + out);
  return 0;
}
