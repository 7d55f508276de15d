// The event block of a field map: records of number, spare, max runs, the condition and command counts, then
// the 44-byte conditions and commands, ended by -1. The typed helpers write each operand layout of the
// command language; a text longer than its field allows (with its NUL) stops the program with a message, as
// any misuse of a writer does.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace writers {

using EventItem = std::array<uint8_t, 44>;

class EventBlockWriter {
 public:
  // A new record; the conditions and commands that follow are its own.
  EventBlockWriter& Event(int32_t number, int32_t maxRuns, int32_t spare = 0);
  // A condition of p1.. (at most 10), or of a text at byte 4 (kinds 21, 22, 101, 102; at most 39 bytes).
  EventBlockWriter& Cond(int32_t kind, std::initializer_list<int32_t> params = {});
  EventBlockWriter& CondText(int32_t kind, std::string_view text);
  // Ten i32 operands p1.. at 4, 8, ... (at most 10).
  EventBlockWriter& CmdN(int32_t opcode, std::initializer_list<int32_t> params = {});
  // A name at 4 (at most 9 bytes) and i32 values at 14, 18, ... (at most 7).
  EventBlockWriter& CmdS(int32_t opcode, std::string_view name, std::initializer_list<int32_t> values = {});
  // An id at 4 (at most 9 bytes) and a second text at 14 (at most 29).
  EventBlockWriter& CmdSS(int32_t opcode, std::string_view id, std::string_view text);
  // NPCANIM (280): the person at 4, the animation name at 8 (at most 19 bytes), the frame count at 28.
  EventBlockWriter& CmdAnim(int32_t person, std::string_view name, int32_t frames);
  // Items as given, for blocks that break a rule.
  EventBlockWriter& RawCond(const EventItem& item);
  EventBlockWriter& RawCmd(const EventItem& item);

  // The records and the terminating -1.
  std::vector<uint8_t> Bytes() const;

 private:
  struct Record {
    int32_t number, spare, maxRuns;
    std::vector<EventItem> conditions, commands;
  };
  Record& Current();
  std::vector<Record> records_;
};

}  // namespace writers
