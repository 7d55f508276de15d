/*
 * Turns an object's name into its archive entry and reads that entry into header words, a frame
 * sequence and a sprite slot. ResolveObjectFileName picks the path: a packed entry is loaded whole
 * into FileBuffer and checked before anything is allocated, while a raw one is read front to back
 * from the open file, each piece checked against the entry's size first. Both paths share
 * ReadHeader and CopySequence, and FreeObjectSprites releases what either produced.
 */
#include "gfx/objects.h"

#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/errors.h"
#include "base/memory.h"
#include "base/sjis.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"

const char* const ObcNames[kObcNameCount] = {"OBD",      "OTHUN8",   "OCLOUD_L", "OE_MAG3", "OE_MAG5", "OE_MAG2",
                                             "O2MUG-S2", "O2MUG-S4", "ODARK7",   "ODARK7_", "OBOMB",   "OGARO"};

namespace {

// The header words and the sequence length (none in the layout without a sequence).
void ReadHeader(ByteReader& r, ObjectSprites* out, ObjectLayout layout) {
  for (int i = 0; i < kObjectHeaderWords; ++i) out->header[i] = r.I32();
  out->sequenceLength = layout == ObjectLayout::kSequence ? r.U32() : 0;
}

uint32_t BankOffset(ObjectLayout layout) {
  return layout == ObjectLayout::kSequence ? kObjectSequenceOffset : kObjectHeaderSize;
}

// The n frame numbers of the sequence, whose bytes the caller has checked are there.
uint32_t* CopySequence(ByteReader& r, uint32_t n) {
  // An empty sequence stays null, so nothing is allocated for it.
  if (n == 0) return nullptr;
  auto* sequence = static_cast<uint32_t*>(MemAlloc(n * 4));
  for (uint32_t i = 0; i < n; ++i) sequence[i] = r.U32();
  return sequence;
}

}  // namespace

bool ResolveObjectFileName(const char* objectName, char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  const char* name = objectName ? objectName : "";
  bool raw = false;
  for (const char* obc : ObcNames) {
    // Compared before the upper-casing below, so "OBOMB" gives the raw "OBOMB.OBC" but "obomb" the
    // packed "OBOMB._OB".
    if (std::strcmp(name, obc) == 0) raw = true;
  }
  std::snprintf(out, outSize, raw ? "%s.OBC" : "%s._OB", name);
  // A name cut by the buffer still ends in its extension.
  size_t len = std::strlen(out), nameLen = std::strlen(name);
  // With 32 bytes and a 40-byte name, 31 characters were kept; the extension overwrites positions
  // 27 to 30 and the terminator lands at 31.
  if (len < nameLen + 4 && outSize > 5) std::snprintf(out + outSize - 5, 5, "%s", raw ? ".OBC" : "._OB");
  for (size_t i = 0; out[i]; ++i) {
    uint8_t c = static_cast<uint8_t>(out[i]);
    if (IsSjisLeadByte(c)) {
      // The second byte of a pair can have the value of a lowercase letter, and changing it would
      // name another character.
      if (out[i + 1]) ++i;
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    }
  }
  return raw;
}

bool ValidObjectSpriteFile(const uint8_t* bytes, uint32_t length, ObjectLayout layout) {
  ByteReader r(bytes, length);
  r.Skip(kObjectHeaderSize);
  if (layout == ObjectLayout::kNoSequence) {
    return r.ok() && ValidSpriteBankImage(bytes + r.position(), static_cast<uint32_t>(r.remaining()));
  }
  const uint32_t n = r.U32();
  // Dividing the remaining bytes instead of multiplying n keeps a huge count from wrapping past
  // the test: with 32 bytes left, n may be at most 8.
  if (!r.ok() || n > r.remaining() / 4) return false;
  r.Skip(static_cast<size_t>(n) * 4);
  return ValidSpriteBankImage(bytes + r.position(), static_cast<uint32_t>(r.remaining()));
}

void ReadObjectSpriteFile(const char* objectName, ObjectSprites* out, uint16_t* colours, ObjectLayout layout) {
  char name[kObjectFileNameSize];
  const bool raw = ResolveObjectFileName(objectName, name, sizeof name);
  *out = ObjectSprites{};
  // Zero is a valid slot number, so -1 marks that FreeObjectSprites has no slot to free.
  out->slot = -1;
  ArchiveFile archive;
  if (!raw) {
    LoadArchiveEntry(&archive, name, kObjectArchive);
    const uint32_t length = LoadedEntrySize;
    // Everything is checked first, so that nothing is taken for a file that is refused.
    if (!ValidObjectSpriteFile(FileBuffer, length, layout)) FatalBrokenFile(name, nullptr);
    ByteReader r(FileBuffer, length);
    ReadHeader(r, out, layout);
    const uint32_t n = out->sequenceLength;
    out->sequence = CopySequence(r, n);
    out->slot =
        ReadSpriteBankFromImage(FileBuffer + r.position(), static_cast<uint32_t>(r.remaining()), name, colours);
    return;
  }
  // A raw entry: the stored bytes are the file; read from the data file at the entry.
  OpenArchiveEntry(&archive, name, kObjectArchive);
  const uint32_t length = archive.size;
  const uint32_t headBytes = BankOffset(layout);
  uint8_t head[kObjectSequenceOffset];
  if (length < headBytes || ReadFileData(&archive.file, head, headBytes, sizeof head) != headBytes) {
    FatalBrokenFile(name, nullptr);
  }
  ByteReader header(head, headBytes);
  ReadHeader(header, out, layout);
  const uint32_t n = out->sequenceLength;
  // The subtraction cannot wrap, since an entry shorter than its head was refused above.
  if (n > (length - headBytes) / 4) FatalBrokenFile(name, nullptr);
  if (n > 0) {
    auto* stored = static_cast<uint8_t*>(MemAlloc(n * 4));
    if (ReadFileData(&archive.file, stored, n * 4, n * 4) != n * 4) FatalBrokenFile(name, nullptr);
    ByteReader sequence(stored, n * 4);
    out->sequence = CopySequence(sequence, n);
    MemFree(stored, n * 4);
  }
  // The file now stands at the bank, so this must follow the head and sequence reads. A 1000-byte
  // entry with 5 frames leaves 1000 - 68 - 20 = 912 bytes for it.
  out->slot = ReadSpriteBankFromFile(&archive.file, length - headBytes - 4 * n, name, colours);
  CloseFileHandle(&archive.file);
}

void FreeObjectSprites(ObjectSprites* sprites) {
  if (!sprites) return;
  // The size freed comes from sequenceLength, so the length is cleared only afterwards.
  MemFree(sprites->sequence, sprites->sequenceLength * 4);
  sprites->sequence = nullptr;
  sprites->sequenceLength = 0;
  if (sprites->slot >= 0) FreeSpriteSlot(sprites->slot);
  sprites->slot = -1;
}
