// Character files "%s._ch" (data archive 1, stored under the lower-cased name): what the field's character
// graphics table and the battle's units both read.
//
// A character file: a 400-byte scrambled header (bytes 16..399 the character sheet, whose first 32 bytes are
// the display name), a sprite bank (gfx/spritebank.h), 256 animation rows of 64 bytes and a 400-byte block for
// the battle, all plain. The file is checked whole when it loads; a file that breaks it is the fatal error
// "Broken File : NAME".
//
// ParseCharFile checks the header, a whole sprite bank, the 256 rows and the battle block; a row's step count is
// taken into 1..10, and a fixed animation name the file lacks gives row 0 (CharAnimationRow). The same check
// answers the inspector (vykdata chars) without ending anything.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kCharAnimations = 256;
inline constexpr uint32_t kCharAnimationSteps = 10;
inline constexpr uint32_t kCharHeaderSize = 400;
inline constexpr uint32_t kCharBattleSize = 400;
inline constexpr size_t kCharNameSize = 12;

// One animation: after framesPerStep updates the step advances, wrapping after stepCount steps; the shown
// frame is the step's sprite index + 1.
struct CharAnimation {
  char name[16];  // NUL-terminated
  uint32_t framesPerStep;
  uint32_t stepCount;  // 1..10 once loaded (a stored count outside is brought into that range)
  uint32_t sprites[kCharAnimationSteps];
};
static_assert(sizeof(CharAnimation) == 64);
inline constexpr uint32_t kCharAnimationBytes = kCharAnimations * sizeof(CharAnimation);

// Where the parts of a character file lie, as ParseCharFile finds them.
struct CharFileLayout {
  uint32_t bankOffset;  // 400
  uint32_t bankLength;
  uint32_t animationOffset;
  uint32_t battleOffset;
};
// Null when the unpacked file holds every part (the header, a whole sprite bank, the animations and the battle
// block; bytes after the battle block are not read), else what is wrong with it.
const char* ParseCharFile(const uint8_t* file, uint32_t length, CharFileLayout* layout);
// The file's kCharAnimations rows into rows, each name ended inside its field and each step count brought
// into 1..10.
void CopyCharAnimations(CharAnimation* rows, const uint8_t* file, const CharFileLayout& layout);

// What a loaded character file gives: its header unscrambled, its sprite bank in a sprite slot of its own, its
// animation rows and its battle block.
struct CharGraphics {
  uint8_t header[kCharHeaderSize];
  int32_t spriteSlot;
  CharAnimation animations[kCharAnimations];
  uint8_t battle[kCharBattleSize];
};
// Loads the entry (its stored, lower-case name "NAME._ch") of data archive 1 into graphics; a shadow style of
// the current field map other than 0 builds the bank's shadows. A broken file is the fatal error
// "Broken File : ENTRY (WHY)".
void LoadCharGraphics(const char* entryName, CharGraphics* graphics);
