/*
 * Loads a character file and splits it into its parts. LoadCharGraphics unpacks the entry into
 * FileBuffer, has ParseCharFile check the sizes and work out the offsets, then copies or decodes
 * each part from there. CopyCharAnimations does no length check, so it needs a layout that
 * ParseCharFile has accepted.
 */
#include "gfx/charfile.h"

#include <cstring>

#include "base/archive.h"
#include "base/errors.h"
#include "base/memory.h"
#include "gfx/fieldmap.h"
#include "gfx/shadow.h"
#include "gfx/spritebank.h"

const char* ParseCharFile(const uint8_t* file, uint32_t length, CharFileLayout* layout) {
  if (!file || length < kCharHeaderSize) return "no header";
  const uint32_t bank = SpriteBankImageLength(file + kCharHeaderSize, length - kCharHeaderSize);
  if (bank == 0) return "sprite bank";
  // With a bank of 1,000 bytes the rows start at 1,400 and the battle block at 17,784, so the file
  // needs at least 18,184 bytes.
  const uint32_t animations = kCharHeaderSize + bank;
  // The file is read part by part: whatever follows the battle block is never read.
  if (length - animations < kCharAnimationBytes + kCharBattleSize) return "animations";
  *layout = {kCharHeaderSize, bank, animations, animations + kCharAnimationBytes};
  return nullptr;
}

void CopyCharAnimations(CharAnimation* rows, const uint8_t* file, const CharFileLayout& layout) {
  std::memcpy(rows, file + layout.animationOffset, kCharAnimationBytes);
  for (int i = 0; i < kCharAnimations; ++i) {
    CharAnimation& a = rows[i];
    // The rows' names are compared as strings; the step walk wraps at the count and reads 10 indices at most.
    a.name[sizeof a.name - 1] = 0;
    // The count is unsigned, so only 0 is raised to 1; a stored -1 reads as 4,294,967,295 and
    // becomes 10.
    if (a.stepCount < 1) a.stepCount = 1;
    if (a.stepCount > kCharAnimationSteps) a.stepCount = kCharAnimationSteps;
  }
}

void LoadCharGraphics(const char* entryName, CharGraphics* graphics) {
  ArchiveFile archive;
  LoadArchiveEntry(&archive, entryName, 1);
  CharFileLayout layout;
  if (const char* why = ParseCharFile(FileBuffer, LoadedEntrySize, &layout)) FatalBrokenFile(entryName, why);
  UnscrambleCopy(graphics->header, FileBuffer, kCharHeaderSize);
  const uint8_t* cursor = FileBuffer + layout.bankOffset;
  graphics->spriteSlot = ReadSpriteBank(&cursor, layout.bankLength, entryName);
  const int32_t style = FieldMap.header.shadowStyle;
  // Needs the slot just filled and the field map's header. Styles above 3 wrap into 1..3 (4 gives
  // 1, 6 gives 3); zero and negative styles build nothing.
  if (style > 0) BuildShadowBank(graphics->spriteSlot, (style - 1) % 3 + 1, FieldMap.header.shadowLength);
  CopyCharAnimations(graphics->animations, FileBuffer, layout);
  std::memcpy(graphics->battle, FileBuffer + layout.battleOffset, kCharBattleSize);
}
