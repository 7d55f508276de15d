// Saved games "save\Vykran%02d.sav": the header and the plain bytes of each block, written by the game's own
// slot core (data/saveslot.h), so that the format has one writer. The block bytes are given plain; the core
// scrambles them and adds the trailer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/saveslot.h"

namespace writers {

struct SaveSlotContent {
  std::string zone = "00";
  std::string leaderName{};  // CP932 bytes, cut to 32
  uint32_t level = 1, hours = 0, minutes = 0;
  std::vector<uint8_t> blocks[kSaveBlocks];  // plain bytes, in SaveBlock order
  int64_t modified = -1;                     // the file's modification time (seconds since the epoch); -1 now
};

// The field part of a saved game (block 2) for a map of that many people, walkers, objects and cells: the
// people's and walkers' blocks as given (348 and 320 bytes each, zeros when missing), each object's six words,
// the terrain, then the scene words.
struct FieldPartContent {
  std::vector<std::vector<uint8_t>> people{}, walkers{};
  struct Object {
    int32_t tileX = 9999, tileY = 0, pixelX = 0, pixelY = 0, frame = 0, state = 0;
  };
  std::vector<Object> objects{};
  std::vector<uint8_t> terrain{};
  int32_t controlMode = 0, fadeKind = 0, fadeLevel = 0;
  int32_t cameraLeft = 0, cameraTop = 0, cameraRight = 0, cameraBottom = 0;
  int32_t playerActive = 0, paused = 0;
  int32_t divisorX = 1, divisorY = 1, baseX = 0, baseY = 0;
  float accumulatorX = 0, accumulatorY = 0;
  int32_t musicTrack = 0;
  std::string ambient{};  // cut to 10 bytes
  int32_t musicLevel = 31, soundLevel = 31, battle[2] = {0, 0}, backdropX = 0, backdropY = 0;
};
std::vector<uint8_t> FieldPartPlain(const FieldPartContent& field);

// A person's block of the field part (348 bytes): the object's six words, the rectangle, a new 30-step route
// at its tile (268 bytes), then facing, step, message cursor, state, countdown, retries, talk window, talk
// request, event number and the animation row.
struct PersonPartContent {
  int32_t tileX = 9999, tileY = 0, pixelX = 0, pixelY = 0, frame = 0, state = 0;
  int32_t x1 = 9999, y1 = 9999, x2 = 9999, y2 = 9999;
  int32_t facing = 2, step = 0, messageCursor = 0, personState = 0, countdown = 1, retries = 0, talkWindow = -1;
  int32_t talkRequest = 0, eventNumber = -1, animation = 0;
};
std::vector<uint8_t> PersonPartPlain(const PersonPartContent& person);
// A walker's block of the field part (320 bytes): tile x, y, the rectangle, pixel x, y, a new 30-step route at
// its tile, then facing, state, countdown, retries and the respawn countdown.
struct WalkerPartContent {
  int32_t tileX = 9999, tileY = 0, x1 = 9999, y1 = 9999, x2 = 9999, y2 = 9999, pixelX = 0, pixelY = 0;
  int32_t facing = 2, state = 0, countdown = 1, retries = 0, respawnCountdown = 0;
};
std::vector<uint8_t> WalkerPartPlain(const WalkerPartContent& walker);

// The player's part of a saved game (block 4, 1,696 bytes): the object's six words, an empty route of 1,628
// bytes, then facing, step, state, tick, a spare word, contact pause, command, replan flag, target x and y, and
// the animation row.
struct PlayerPartContent {
  int32_t tileX = 9999, tileY = 0, pixelX = 0, pixelY = 0, frame = 0, state = 0;
  int32_t facing = 2, step = 0, walkState = 0, tick = 0, contactPause = 0, command = 0, replan = 0;
  int32_t targetX = 9999, targetY = 0, animation = 0;
};
std::vector<uint8_t> PlayerPartPlain(const PlayerPartContent& player);

// The smallest well-formed saved game for master tables with `boxes` treasure boxes: every block at its
// fixed size and zero, but the map state's zone name (also the header's), the -1 words that say "none" (the
// map state's disc drive and start event, the event part's pending start) and the field part, which is that of
// a map with nothing on it (FieldPartPlain of its defaults).
SaveSlotContent MinimalSaveSlot(const std::string& zone, uint32_t boxes);
// Writes the slot into programFolder's "save" folder (the current directory is the folder for the time of
// the write). False when the core refuses or fails.
bool WriteSaveSlotFile(const std::string& programFolder, int slot, const SaveSlotContent& content);

}  // namespace writers
