/*
 * Serialises a map section by section into one growing buffer, noting where each begins, and
 * scrambles the result as a whole. The event block arrives as finished bytes, which EventBlock can
 * produce from plain records.
 */
#include "tools/writers/field_map.h"

#include "tools/writers/scrambled.h"

namespace writers {

std::vector<uint8_t> EventBlock(const std::vector<MapEvent>& events) {
  EventBlockWriter w;
  for (const MapEvent& e : events) {
    w.Event(e.number, e.maxRuns, e.spare);
    for (const auto& c : e.conditions) w.RawCond(c);
    for (const auto& c : e.commands) w.RawCmd(c);
  }
  return w.Bytes();
}

Bytes MapFilePlain(const MapFileContent& m, MapFileSections* sections) {
  MapFileSections at{};
  Bytes b;
  b.Fixed(m.groundTileSet, 16);
  b.I32(m.backdropFlag);
  b.Fixed(m.backdropTileSet, 16);
  b.I32(m.width);
  b.I32(m.height);
  b.I32(m.backdropWidth);
  b.I32(m.backdropHeight);
  b.Zeros(20);
  b.I32(m.weather);
  b.Zeros(12);
  b.I32(m.shadowStyle);
  b.I32(m.shadowLength);
  b.I32(m.worldCell);
  // The header comes to 128 bytes here, so the people section begins at 128.
  b.Zeros(28);

  at.people = b.size();
  b.U32(static_cast<uint32_t>(m.people.size()));
  for (const MapPerson& p : m.people) {
    b.Fixed(p.name, 10);
    b.U16(p.number);
    for (int32_t v : {p.tileX, p.tileY, p.x1, p.y1, p.x2, p.y2, p.messages[0], p.messages[1], p.messages[2]}) {
      b.I32(v);
    }
  }
  at.events = b.size();
  b.Raw(m.events.data(), m.events.size());
  at.terrain = b.size();
  // A width or height of zero or less gives no terrain; otherwise the grid is exactly width *
  // height bytes, with surplus input ignored.
  const size_t cells = m.width > 0 && m.height > 0 ? static_cast<size_t>(m.width) * m.height : 0;
  for (size_t i = 0; i < cells; ++i) b.U8(i < m.terrain.size() ? m.terrain[i] : 0);
  // The backdrop goes in at whatever length it has, without being fitted to its width and height.
  if (m.backdropFlag != 0) b.Raw(m.backdrop.data(), m.backdrop.size());
  at.messages = b.size();
  b.U32(static_cast<uint32_t>(m.messages.size()));
  if (!m.messages.empty()) {
    uint32_t offset = 0;
    for (size_t i = 0; i < m.messages.size(); ++i) {
      // The running offset advances by the true text length even where a substitute is stored, so
      // later offsets stay right.
      b.U32(i < m.messageOffsets.size() ? m.messageOffsets[i] : offset);
      offset += static_cast<uint32_t>(m.messages[i].size()) + 1;
    }
    // One extra offset gives the total text size: "AB" and "C" store 0, 3 and 5. With no messages
    // the section is only its zero count.
    b.U32(offset);
    for (const std::string& s : m.messages) {
      b.Raw(s);
      b.U8(0);
    }
  }
  at.areas = b.size();
  b.U32(static_cast<uint32_t>(m.areas.size()));
  for (const MapEnemyArea& a : m.areas) {
    b.Fixed(a.group, 10);
    b.U16(a.unused);
    for (int32_t v : {a.startX, a.startY, a.x1, a.y1, a.x2, a.y2}) b.I32(v);
    b.U32(a.walkers);
    b.I32(a.respawn);
    // Lands at byte 44 of the area record (12 + 6 * 4 + 4 + 4), making it 48 bytes long.
    b.I32(a.unused44);
  }
  at.objects = b.size();
  b.U32(static_cast<uint32_t>(m.objects.size()));
  for (const MapObject& o : m.objects) {
    b.Fixed(o.name, 10);
    b.U16(o.number);
    for (int32_t v : {o.tileX, o.tileY, o.dx, o.dy}) b.I32(v);
    b.U32(o.extra);
  }
  b.Raw(m.trailing.data(), m.trailing.size());
  if (sections) *sections = at;
  return b;
}

std::vector<uint8_t> MapFile(const MapFileContent& map) { return Scramble(MapFilePlain(map).data()); }

}  // namespace writers
