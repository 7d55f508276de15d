// Object sprite files: the sprites of effect parts, ground objects, doors and the animation windows, entries
// of data archive 5 named after their object.
//
// Layout with a sequence (little-endian): a 64-byte header of 16 words (word 1 the timeline frames per
// sequence step, word 2 the draw-queue layer, word 3 nonzero when a ground object blocks its cell, word 4 the
// DrawMode), u32 sequence length s, s u32 frame numbers (0-based) in the order shown, then a sprite bank
// (gfx/spritebank.h). Doors leave the sequence out.
//
// "%s.OBC" is raw for the twelve listed objects, "%s._OB" packed for every other, both in data archive 5. A file
// is checked whole before anything is kept, the sequence against the entry as well as the bank; a file that breaks
// it is the fatal error "Broken File : NAME".
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kObjectHeaderSize = 64;
inline constexpr int kObjectHeaderWords = 16;
inline constexpr uint32_t kObjectSequenceOffset = 68;  // after the header and the sequence length
inline constexpr int kObjectArchive = 5;
// Room for a resolved entry name: the object's name (cut to fit) and its extension.
inline constexpr size_t kObjectFileNameSize = 32;

// The objects stored as raw entries, read piece by piece: "%s.OBC"; every other object is "%s._OB".
inline constexpr int kObcNameCount = 12;
extern const char* const ObcNames[kObcNameCount];

// The entry name of an object in data archive 5, upper-cased (ASCII letters only; the second byte of a
// double-byte character is never touched): "%s.OBC" for a name equal byte for byte to one of ObcNames
// (true: a raw entry read piece by piece), else "%s._OB" (false: a packed entry loaded whole). out holds
// outSize bytes; a name too long for it is cut.
bool ResolveObjectFileName(const char* objectName, char* out, size_t outSize);

// An object sprite file with a sequence, as read.
struct ObjectSprites {
  int32_t header[kObjectHeaderWords];
  uint32_t sequenceLength;
  uint32_t* sequence;  // sequenceLength frame numbers (owned; null when there are none)
  int32_t slot;        // the sprite bank's slot (owned)
};

// The two layouts: with a sequence (effect parts, ground objects, animation windows), or without (doors: the
// bank follows the header at once; the sequence is left empty).
enum class ObjectLayout : int32_t { kSequence, kNoSequence };

// True when the bytes of an entry are a whole object sprite file: the header, a sequence that fits, a whole
// sprite bank after it (ValidSpriteBankImage). What ReadObjectSpriteFile checks of a packed entry before it
// takes anything; a raw entry, read piece by piece, must pass the same.
bool ValidObjectSpriteFile(const uint8_t* bytes, uint32_t length, ObjectLayout layout = ObjectLayout::kSequence);

// Reads the object's sprite file from data archive 5: the header, the sequence and the bank into a new
// sprite slot. A sequence that does not fit the entry, or a broken bank, is the fatal error naming the entry;
// a missing entry shows the archive's retry screen. colours: 256 colours of the caller's that the frames are
// drawn through (the palette converted into them) instead of a palette slot.
// layout: the door files leave the sequence out.
void ReadObjectSpriteFile(const char* objectName, ObjectSprites* out, uint16_t* colours = nullptr,
                          ObjectLayout layout = ObjectLayout::kSequence);
// Frees the sequence and the slot.
void FreeObjectSprites(ObjectSprites* sprites);
