// Field map files "%s._AC" (data archives 2 to 4): the header, people, the event block (kept as bytes), the
// terrain, the backdrop grid, the message table, enemy areas and map objects, every byte scrambled.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/bytes.h"
#include "tools/writers/event_block.h"

namespace writers {

struct MapPerson {
  std::string name{};  // the character file, cut to 10 bytes
  uint16_t number = 0;
  int32_t tileX = 0, tileY = 0;
  int32_t x1 = 9999, y1 = 9999, x2 = 9999, y2 = 9999;
  std::array<int32_t, 3> messages{-1, -1, -1};
};

struct MapEnemyArea {
  std::string group{};
  uint16_t unused = 0;
  int32_t startX = 9999, startY = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t walkers = 0;
  int32_t respawn = 0;
  int32_t unused44 = 0;
};

struct MapObject {
  std::string name{};  // its first letter picks the class
  uint16_t number = 0;
  int32_t tileX = 0, tileY = 0;
  int32_t dx = 0, dy = 0;
  uint32_t extra = 0;
};

// One event record: number, spare, max runs, then the conditions and commands (44 bytes each, as given).
struct MapEvent {
  int32_t number = 0, spare = 0, maxRuns = 0;
  std::vector<std::array<uint8_t, 44>> conditions{}, commands{};
};
// The event block of the records, ended by -1, through the event-block writer (event_block.h, whose typed
// helpers write the commands' layouts).
std::vector<uint8_t> EventBlock(const std::vector<MapEvent>& events);

struct MapFileContent {
  std::string groundTileSet{};  // cut to 16 bytes
  int32_t backdropFlag = 0;
  std::string backdropTileSet{};
  int32_t width = 1, height = 1;
  int32_t backdropWidth = 0, backdropHeight = 0;
  int32_t weather = 0, shadowStyle = 0, shadowLength = 0, worldCell = 0;
  std::vector<MapPerson> people{};
  std::vector<uint8_t> events = EventBlockWriter().Bytes();  // the event block (event_block.h)
  std::vector<uint8_t> terrain{};                            // width * height bytes (shorter: padded with 0)
  std::vector<uint8_t> backdrop{};                           // written only with the backdrop flag set
  std::vector<std::string> messages{};                       // each stored with its NUL, offsets in order
  std::vector<uint32_t> messageOffsets{};  // stored in place of the first texts' own offsets (to break them)
  std::vector<MapEnemyArea> areas{};
  std::vector<MapObject> objects{};
  std::vector<uint8_t> trailing{};  // bytes after the last object, which no reader reads
};

// Where the sections of a written map begin (byte offsets into the plain bytes).
struct MapFileSections {
  size_t people, events, terrain, messages, areas, objects;
};

// The plain bytes (and where their sections begin), and the file as stored.
Bytes MapFilePlain(const MapFileContent& map, MapFileSections* sections = nullptr);
std::vector<uint8_t> MapFile(const MapFileContent& map);

}  // namespace writers
