/*
 * Collects event records through chained calls and serialises them on request. Event opens a
 * record, and each later condition or command joins the newest one, so Event has to come first.
 * The typed helpers build zero-filled 44-byte items and check lengths before writing, while the
 * raw ones append an item unchanged.
 */
#include "tools/writers/event_block.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/writers/bytes.h"

namespace writers {

namespace {

// Ends the process, so callers need no error path after it.
[[noreturn]] void Misuse(const std::string& what) {
  std::fprintf(stderr, "event block writer: %s\n", what.c_str());
  std::abort();
}

void PutI32(EventItem& item, size_t offset, int32_t v) {
  for (int i = 0; i < 4; ++i) item[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The text at offset with its NUL, in a field of at most `most` characters.
void PutText(EventItem& item, size_t offset, std::string_view text, size_t most, const char* field) {
  if (text.size() > most) {
    Misuse(std::string(field) + " \"" + std::string(text) + "\" is longer than " + std::to_string(most) +
           " bytes");
  }
  // The NUL is not copied: items start zeroed, and `most` leaves at least one byte of the field
  // untouched.
  std::memcpy(item.data() + offset, text.data(), text.size());
}

// The limit of ten follows from the item size: 4 bytes for the first number and 10 * 4 for
// operands make 44.
EventItem Numbers(int32_t first, std::initializer_list<int32_t> params, const char* what) {
  if (params.size() > 10) Misuse(std::string(what) + " with more than 10 operands");
  EventItem item{};
  PutI32(item, 0, first);
  size_t offset = 4;
  for (int32_t p : params) PutI32(item, offset, p), offset += 4;
  return item;
}

}  // namespace

// The reference points into records_, so it is used at once and not kept across a later Event,
// which may reallocate the vector.
EventBlockWriter::Record& EventBlockWriter::Current() {
  if (records_.empty()) Misuse("a condition or command before any event");
  return records_.back();
}

EventBlockWriter& EventBlockWriter::Event(int32_t number, int32_t maxRuns, int32_t spare) {
  // The record stores spare before maxRuns, the reverse of the parameter order.
  records_.push_back({number, spare, maxRuns, {}, {}});
  return *this;
}

EventBlockWriter& EventBlockWriter::Cond(int32_t kind, std::initializer_list<int32_t> params) {
  Current().conditions.push_back(Numbers(kind, params, "a condition"));
  return *this;
}

EventBlockWriter& EventBlockWriter::CondText(int32_t kind, std::string_view text) {
  EventItem item{};
  PutI32(item, 0, kind);
  // 39 characters from byte 4 end at byte 42, leaving byte 43 for the NUL.
  PutText(item, 4, text, 39, "a condition's text");
  Current().conditions.push_back(item);
  return *this;
}

EventBlockWriter& EventBlockWriter::CmdN(int32_t opcode, std::initializer_list<int32_t> params) {
  Current().commands.push_back(Numbers(opcode, params, "a command"));
  return *this;
}

EventBlockWriter& EventBlockWriter::CmdS(int32_t opcode, std::string_view name,
                                         std::initializer_list<int32_t> values) {
  // Seven values from byte 14 end at byte 41; an eighth would run past the 44-byte item.
  if (values.size() > 7) Misuse("a named command with more than 7 values");
  EventItem item{};
  PutI32(item, 0, opcode);
  PutText(item, 4, name, 9, "a command's name");
  size_t offset = 14;
  for (int32_t v : values) PutI32(item, offset, v), offset += 4;
  Current().commands.push_back(item);
  return *this;
}

EventBlockWriter& EventBlockWriter::CmdSS(int32_t opcode, std::string_view id, std::string_view text) {
  EventItem item{};
  PutI32(item, 0, opcode);
  PutText(item, 4, id, 9, "a command's id");
  // The id's field ends at byte 13, NUL included, and this text fills at most bytes 14 to 42.
  PutText(item, 14, text, 29, "a command's second text");
  Current().commands.push_back(item);
  return *this;
}

EventBlockWriter& EventBlockWriter::CmdAnim(int32_t person, std::string_view name, int32_t frames) {
  EventItem item{};
  PutI32(item, 0, 280);
  PutI32(item, 4, person);
  PutText(item, 8, name, 19, "an animation name");
  PutI32(item, 28, frames);
  Current().commands.push_back(item);
  return *this;
}

EventBlockWriter& EventBlockWriter::RawCond(const EventItem& item) {
  Current().conditions.push_back(item);
  return *this;
}

EventBlockWriter& EventBlockWriter::RawCmd(const EventItem& item) {
  Current().commands.push_back(item);
  return *this;
}

std::vector<uint8_t> EventBlockWriter::Bytes() const {
  // Qualified because inside this class the plain name Bytes means the method.
  writers::Bytes b;
  for (const Record& r : records_) {
    b.I32(r.number);
    b.I32(r.spare);
    b.I32(r.maxRuns);
    // Both counts precede the items, and conditions come before commands whatever order the calls
    // were made in.
    b.U32(static_cast<uint32_t>(r.conditions.size()));
    b.U32(static_cast<uint32_t>(r.commands.size()));
    for (const EventItem& c : r.conditions) b.Raw(c.data(), c.size());
    for (const EventItem& c : r.commands) b.Raw(c.data(), c.size());
  }
  // The terminator stands where the next record's number would be, so an empty writer yields just
  // these four bytes.
  b.I32(-1);
  return b.data();
}

}  // namespace writers
