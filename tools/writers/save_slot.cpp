/*
 * Assembles the plain blocks of a saved game and hands them to the slot core, which calls back
 * into WriteGivenBlock for the bytes of each block. The person and walker functions make entries
 * for FieldPartContent's lists, and FieldPartPlain joins those into the field block.
 * MinimalSaveSlot gives a complete starting content whose blocks a caller can replace before
 * WriteSaveSlotFile writes it.
 */
#include "tools/writers/save_slot.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstring>

#include "base/files.h"
#include "platform/files.h"
#include "platform/system.h"
#include "tools/writers/bytes.h"

namespace writers {
namespace {

// The context is the SaveSlotContent that WriteSaveSlotFile put into the SaveBlockWriter. An empty
// block writes nothing and counts as success.
bool WriteGivenBlock(int32_t file, int block, void* context) {
  const SaveSlotContent* content = static_cast<const SaveSlotContent*>(context);
  const std::vector<uint8_t>& bytes = content->blocks[block];
  if (bytes.empty()) return true;
  return WriteScrambled(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, file);
}

}  // namespace

// No list lengths are stored, so the number of people, walkers, objects and cells alone decides
// where the later parts begin. The scene words and ambient name take 98 bytes: that is the whole
// part for an empty map, and one person makes it 446.
std::vector<uint8_t> FieldPartPlain(const FieldPartContent& f) {
  Bytes b;
  auto block = [&b](const std::vector<uint8_t>& bytes, size_t size) {
    // Forces the exact size: short input is padded with zeros, long input is cut.
    for (size_t i = 0; i < size; ++i) b.U8(i < bytes.size() ? bytes[i] : 0);
  };
  for (const std::vector<uint8_t>& p : f.people) block(p, 348);
  for (const std::vector<uint8_t>& w : f.walkers) block(w, 320);
  for (const FieldPartContent::Object& o : f.objects) {
    for (int32_t v : {o.tileX, o.tileY, o.pixelX, o.pixelY, o.frame, o.state}) b.U32(static_cast<uint32_t>(v));
  }
  for (uint8_t cell : f.terrain) b.U8(cell);
  // Copies the floats' bits, where a cast would convert the value: 1.5 must be stored as
  // 0x3FC00000, not as 1.
  uint32_t ax, ay;
  std::memcpy(&ax, &f.accumulatorX, 4);
  std::memcpy(&ay, &f.accumulatorY, 4);
  for (int32_t v : {f.controlMode, f.fadeKind, f.fadeLevel, f.cameraLeft, f.cameraTop, f.cameraRight,
                    f.cameraBottom, f.playerActive, f.paused, f.divisorX, f.divisorY, f.baseX, f.baseY,
                    static_cast<int32_t>(ax), static_cast<int32_t>(ay), f.musicTrack})
    b.U32(static_cast<uint32_t>(v));
  for (size_t i = 0; i < 10; ++i) b.U8(i < f.ambient.size() ? static_cast<uint8_t>(f.ambient[i]) : 0);
  for (int32_t v : {f.musicLevel, f.soundLevel, f.battle[0], f.battle[1], f.backdropX, f.backdropY})
    b.U32(static_cast<uint32_t>(v));
  return b.data();
}

namespace {

// A new route of `steps` steps at (x, y): destination and current cell there, search limit 200, the first step
// there, the rest empty, last and next step 0 (people and walkers have 30 steps, the player 200).
void NewRoute(Bytes& b, int32_t x, int32_t y, int steps = 30) {
  // The last two of these seven words are the first step, so the loop below starts at 1. With 30
  // steps that makes 7 + 58 + 2 = 67 words, or 268 bytes.
  for (int32_t v : {x, y, x, y, 200, x, y}) b.U32(static_cast<uint32_t>(v));
  for (int i = 1; i < steps; ++i) {
    b.U32(0);
    b.U32(0);
  }
  b.U32(0);
  b.U32(0);
}

}  // namespace

// 10 words, the 67-word route and 10 more words give the 348 bytes that FieldPartPlain reserves
// per person; a changed list here must keep that sum.
std::vector<uint8_t> PersonPartPlain(const PersonPartContent& p) {
  Bytes b;
  for (int32_t v : {p.tileX, p.tileY, p.pixelX, p.pixelY, p.frame, p.state, p.x1, p.y1, p.x2, p.y2})
    b.U32(static_cast<uint32_t>(v));
  NewRoute(b, p.tileX, p.tileY);
  for (int32_t v : {p.facing, p.step, p.messageCursor, p.personState, p.countdown, p.retries, p.talkWindow,
                    p.talkRequest, p.eventNumber, p.animation})
    b.U32(static_cast<uint32_t>(v));
  return b.data();
}

// 8 + 67 + 5 words make the 320 bytes of a walker's entry. The rectangle comes before the pixel
// position here, the reverse of a person's block.
std::vector<uint8_t> WalkerPartPlain(const WalkerPartContent& w) {
  Bytes b;
  for (int32_t v : {w.tileX, w.tileY, w.x1, w.y1, w.x2, w.y2, w.pixelX, w.pixelY}) b.U32(static_cast<uint32_t>(v));
  NewRoute(b, w.tileX, w.tileY);
  for (int32_t v : {w.facing, w.state, w.countdown, w.retries, w.respawnCountdown})
    b.U32(static_cast<uint32_t>(v));
  return b.data();
}

std::vector<uint8_t> PlayerPartPlain(const PlayerPartContent& p) {
  Bytes b;
  for (int32_t v : {p.tileX, p.tileY, p.pixelX, p.pixelY, p.frame, p.state}) b.U32(static_cast<uint32_t>(v));
  // 200 steps make this route 407 words, so the block is 6 + 407 + 11 = 424 words.
  NewRoute(b, p.tileX, p.tileY, 200);
  for (int32_t v : {p.facing, p.step, p.walkState, p.tick, 0, p.contactPause, p.command, p.replan, p.targetX,
                    p.targetY, p.animation})
    b.U32(static_cast<uint32_t>(v));
  return b.data();
}

SaveSlotContent MinimalSaveSlot(const std::string& zone, uint32_t boxes) {
  SaveSlotContent content;
  content.zone = zone;
  for (int b = 0; b < kSaveBlocks; ++b) content.blocks[b].assign(kMinBlockBytes[b], 0);
  // Each box adds 16 zero bytes at the end of the block: 3 boxes add 48.
  content.blocks[kBlockGameState].resize(kMinBlockBytes[kBlockGameState] + 16 * boxes, 0);
  content.blocks[kBlockField] = FieldPartPlain({});
  // The map state's zone name lies at byte 4; the disc drive (-1) and the start event (-1) beside it.
  std::vector<uint8_t>& map = content.blocks[kBlockMapState];
  // At most 11 bytes are copied; a shorter name is followed by the zeros assigned above.
  std::memcpy(map.data() + 4, zone.data(), zone.size() < 11 ? zone.size() : 11);
  std::memset(map.data(), 0xFF, 4);
  std::memset(map.data() + 52, 0xFF, 4);
  // The event part ends with the pending start event: none (-1).
  std::vector<uint8_t>& events = content.blocks[kBlockEvents];
  // Counted from the end, so it follows the block's size in kMinBlockBytes.
  std::memset(events.data() + events.size() - 4, 0xFF, 4);
  return content;
}

bool WriteSaveSlotFile(const std::string& programFolder, int slot, const SaveSlotContent& content) {
  SaveHeader header{};
  std::memcpy(header.zone, content.zone.data(), content.zone.size() < 11 ? content.zone.size() : 11);
  std::memcpy(header.leaderName, content.leaderName.data(),
              content.leaderName.size() < 32 ? content.leaderName.size() : 32);
  header.level = content.level;
  header.hours = content.hours;
  header.minutes = content.minutes;

  // The current directory belongs to the whole process, so other threads using relative paths are
  // affected until it is restored below.
  std::string previous = plat::CurrentDirectory();
  if (!plat::SetCurrentDirectory(programFolder)) return false;
  // The cast only satisfies the untyped context pointer; WriteGivenBlock reads the content as
  // const.
  SaveBlockWriter blocks{WriteGivenBlock, const_cast<SaveSlotContent*>(&content)};
  bool ok = WriteSlotFile(slot, header, blocks);
  std::string host;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, slot);
  // Resolved before the old directory is restored, because the slot's path is relative. A time of
  // 0 counts as given; negative values leave the time of the write.
  if (ok && content.modified >= 0 && plat::ResolvePath(path, &host)) {
    struct utimbuf times {
      static_cast<time_t>(content.modified), static_cast<time_t>(content.modified)
    };
    ok = utime(host.c_str(), &times) == 0;
  }
  plat::SetCurrentDirectory(previous);
  return ok;
}

}  // namespace writers
