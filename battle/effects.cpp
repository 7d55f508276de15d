// Effect objects: the definition and instance tables, timelines, parts, after-images, pop-ups and the hit
// flash.
#include "battle/effects.h"

#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "battle/state.h"
#include "gfx/drawqueue.h"
#include "gfx/objects.h"
#include "platform/system.h"
#include "sound/effects.h"

FxDefinition FxDefinitions[kFxDefinitions];
FxInstance FxInstances[kFxInstances];

namespace {

// ---- pop-ups ----

constexpr int32_t kPopUpLayer = 4;
// Each set holds ten sprites in the order 0 to 9, because StepNumber adds the digit to the first
// one.
constexpr int32_t kPositiveDigits = 65, kNegativeDigits = 75, kItemDigits = 85;
constexpr int32_t kLevelUpSprite = 166, kMissSprite = 181, kBreakSprite = 172;
constexpr int32_t kDigitPitch = 10;
constexpr int32_t kFlashLevels[4] = {16, 31, 21, 11};

// The draw mode of a pop-up of delay d at its age: -1 nothing yet, -2 over; a white flash fading for 8
// frames, 32 plain frames, then 9 frames of fading out.
int32_t PopUpMode(int32_t d, int32_t age) {
  // With d = 5, ages 5 to 12 give modes 28 down to 21, ages 13 to 44 give 0, ages 45 to 53 give 18
  // down to 10, and age 54 gives -2. Callers must filter out -1 and -2 before they draw.
  if (age < d) return -1;
  if (age <= d + 7) return d - age + 28;
  if (age <= d + 39) return 0;
  if (age <= d + 48) return d - age + 58;
  return -2;
}

void QueuePopUp(int32_t x, int32_t y, int32_t sprite, int32_t mode) {
  const int32_t slot = BattleParams.WindowSlot2;
  if (mode == 0) {
    QueueSprite(x, y, slot, sprite, kPopUpLayer);
  } else {
    QueueSpriteMode(x, y, slot, sprite, kPopUpLayer, mode);
  }
}

// The digits of the value ("%d", without the sign) and their count.
int32_t Digits(int32_t value, char* out, size_t size) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  // The sign is skipped in the text instead of negating the value, so the lowest 32-bit number
  // works too. Its 11 characters fit the buffer.
  const char* p = text[0] == '-' ? text + 1 : text;
  std::snprintf(out, size, "%s", p);
  return static_cast<int32_t>(std::strlen(out));
}

void StepNumber(FxInstance& f) {
  const int32_t mode = PopUpMode(f.layer, f.age);
  if (mode == -2) {
    FreeFxInstance(static_cast<int32_t>(&f - FxInstances));
    return;
  }
  char digits[16];
  const int32_t n = Digits(f.value, digits, sizeof digits);
  // Both kinds centre the row of digits: three digits give -15, so they start at x - 15, x - 5 and
  // x + 5. A plain number keeps x and holds the offset in mode, while an item number moves x
  // itself and so must do it only once, at age 1.
  if (f.kind == kFxNumber) {
    f.mode = -5 * n;
  } else if (f.age == 1) {
    f.mode = -5 * n;
    f.x += f.mode;
  }
  if (mode == -1) return;
  // The sign is never drawn. A negative value shows in its own digit set, except in an item
  // number, which has one set for both.
  const int32_t first = f.kind == kFxItemNumber ? kItemDigits : f.value < 0 ? kNegativeDigits : kPositiveDigits;
  const int32_t x0 = f.kind == kFxNumber ? f.x + f.mode : f.x;
  for (int32_t i = 0; i < n; ++i) QueuePopUp(x0 + kDigitPitch * i, f.y, first + (digits[i] - '0'), mode);
}

void StepMark(FxInstance& f, int32_t sprite) {
  const int32_t mode = PopUpMode(f.layer, f.age);
  if (mode == -2) {
    FreeFxInstance(static_cast<int32_t>(&f - FxInstances));
    return;
  }
  if (mode != -1) QueuePopUp(f.x, f.y, sprite, mode);
}

// ---- timelines and parts ----

bool RowIsSound(const FxRow& row) { return row.type != 0; }

// Starts one row of a timeline at (x, y): a sprite part becomes a part instance, a sound is played. The
// part's instance, or kNoFxPart.
int32_t StartRow(int32_t definition, int32_t row, int32_t x, int32_t y) {
  FxDefinition& d = FxDefinitions[definition];
  const FxRow& r = d.rows[row];
  const FxPartEntry& p = d.parts[row];
  if (RowIsSound(r)) {
    PlaySoundEffect(p.sound);
    plat::Trace("fx-sound %s", p.sound);
    return kNoFxPart;
  }
  const int32_t i = AllocFxInstance(kFxPart);
  // With no free instance the part is dropped before liveParts is raised, so the timeline does not
  // wait for it.
  if (i == kNoFxInstance) return kNoFxPart;
  FxInstance& f = FxInstances[i];
  f.x = x + r.dx;
  f.y = y + r.dy;
  f.slot = p.slot;
  f.frame = 0;
  f.layer = p.header[2];
  f.mode = p.header[4];
  // StepPart finds its entry through this row and definition pair. The count raised below must be
  // lowered once per part, which EndPart does.
  f.ref = row;
  f.value = definition;
  d.liveParts += 1;
  return i;
}

void StepTimeline(FxInstance& f) {
  // UpdateEffects raises the age before the step, so the first step sees frame 0. After
  // SpawnEffectNow the first step sees frame 1 and does not start the rows of frame 0 again.
  const int32_t t = f.age - 1;
  const int32_t definition = f.value;
  FxDefinition& d = FxDefinitions[definition];
  bool later = false;
  // All rows are scanned on each frame, so they need not be sorted by start frame.
  for (int32_t row = 0; row < d.rowCount; ++row) {
    if (d.rows[row].startFrame == t) StartRow(definition, row, f.x, f.y);
    if (d.rows[row].startFrame > t) later = true;
  }
  // Running parts read the definition's entries by index, so it may be freed only when none is
  // left and no row is still to come.
  if (!later && d.liveParts == 0) {
    FreeFxDefinition(definition);
    FreeFxInstance(static_cast<int32_t>(&f - FxInstances));
  }
}

void EndPart(FxInstance& f) {
  FxDefinition& d = FxDefinitions[f.value];
  if (d.liveParts > 0) d.liveParts -= 1;
  FreeFxInstance(static_cast<int32_t>(&f - FxInstances));
}

void StepPart(FxInstance& f) {
  const FxPartEntry& p = FxDefinitions[f.value].parts[f.ref];
  // Frames per step below 1 count as 1.
  const int32_t period = p.header[1] < 1 ? 1 : p.header[1];
  // With a period of 3, ages 1 to 3 show entry 0 and ages 4 to 6 entry 1. A sequence of two
  // entries ends at age 7, and an empty one at the first step, undrawn.
  const int32_t step = (f.age - 1) / period;
  if (step < 0 || static_cast<uint32_t>(step) >= p.sequenceLength) {
    EndPart(f);
    return;
  }
  // Sequence values count sprites from 0 here, while frame counts from 1.
  f.frame = static_cast<int32_t>(p.sequence[step]) + 1;
  if (f.mode != 0) {
    QueueSpriteMode(f.x, f.y, f.slot, f.frame, f.layer, f.mode);
  } else {
    QueueSprite(f.x, f.y, f.slot, f.frame, f.layer);
  }
}

void StepAfterImage(FxInstance& f) {
  // Drawing comes before the countdown, so the last mode drawn is kDrawTranslucent + 1, and an
  // image started at or below kDrawTranslucent is still shown once.
  QueueSpriteMode(f.x, f.y, f.slot, f.frame, 1, f.mode);
  f.mode -= 1;
  if (f.mode <= kDrawTranslucent) FreeFxInstance(static_cast<int32_t>(&f - FxInstances));
}

// Ages 1 to 7 flash with modes 27 to 21, then the mark stays plain. This step sets no end, so the
// instance stays taken until it is freed elsewhere.
void StepLevelUp(FxInstance& f) { QueuePopUp(f.x, f.y, kLevelUpSprite, f.age <= 7 ? 28 - f.age : 0); }

void StepHitFlash(FxInstance& f) {
  // FlashLevel is one value for the whole battle. While several flashes run, the one stepped last
  // in the walk decides it.
  if (f.age >= 1 && f.age <= 4) {
    BattleParams.FlashLevel = kFlashLevels[f.age - 1];
    return;
  }
  BattleParams.FlashLevel = 0;
  FreeFxInstance(static_cast<int32_t>(&f - FxInstances));
}

int32_t PopUp(int32_t kind, const BattleUnit* unit, int32_t value, int32_t delay) {
  const int32_t i = AllocFxInstance(kind);
  if (i == kNoFxInstance) return i;
  FxInstance& f = FxInstances[i];
  // The position is copied once, so the pop-up does not follow a moving unit. Without a unit it
  // stays at 0, 0, where AllocFxInstance left it.
  if (unit) {
    f.x = unit->PixelX;
    f.y = unit->PixelY - 10;
  }
  f.slot = BattleParams.WindowSlot2;
  // For pop-ups this field carries the delay that PopUpMode takes as d. They are drawn on
  // kPopUpLayer instead.
  f.layer = delay;
  f.value = value;
  return i;
}

}  // namespace

// ---- the tables ----

void InitEffects() {
  // Zero means free in both tables. Nothing is released here, so definitions that are still loaded
  // must go through ShutdownEffects first.
  std::memset(FxInstances, 0, sizeof FxInstances);
  std::memset(FxDefinitions, 0, sizeof FxDefinitions);
}

void ShutdownEffects() {
  for (int32_t i = 0; i < kFxDefinitions; ++i) FreeFxDefinition(i);
  std::memset(FxInstances, 0, sizeof FxInstances);
}

int32_t AllocFxInstance(int32_t kind) {
  for (int32_t i = 0; i < kFxInstances; ++i) {
    if (FxInstances[i].kind != kFxFree) continue;
    // The whole record is cleared, because FreeFxInstance resets only kind and age and leaves the
    // other fields of the last use.
    FxInstances[i] = FxInstance{};
    FxInstances[i].kind = kind;
    return i;
  }
  return kNoFxInstance;
}

void FreeFxInstance(int32_t instance) {
  // kNoFxInstance lies just outside the table, so a failed allocation may be passed in without
  // effect.
  if (instance < 0 || instance >= kFxInstances) return;
  FxInstances[instance].kind = kFxFree;
  FxInstances[instance].age = 0;
}

void LoadEffectPart(int32_t definition, int32_t row) {
  FxDefinition& d = FxDefinitions[definition];
  FxPartEntry& p = d.parts[row];
  ObjectSprites sprites;
  ReadObjectSpriteFile(d.rows[row].name, &sprites, p.colours);
  std::memcpy(p.header, sprites.header, sizeof p.header);
  // The entry takes over the sequence and the sprite slot from the local record. FreeFxDefinition
  // gives them back.
  p.sequenceLength = sprites.sequenceLength;
  p.sequence = sprites.sequence;
  p.slot = sprites.slot;
}

void FreeFxDefinition(int32_t definition) {
  if (definition < 0 || definition >= kFxDefinitions) return;
  FxDefinition& d = FxDefinitions[definition];
  for (int32_t row = 0; d.parts && row < d.rowCount; ++row) {
    FxPartEntry& p = d.parts[row];
    ObjectSprites sprites{};
    sprites.sequenceLength = p.sequenceLength;
    sprites.sequence = p.sequence;
    sprites.slot = p.slot;
    FreeObjectSprites(&sprites);
  }
  // MemFree is given the size that was allocated, so rowCount must not change while the definition
  // is loaded. The record is cleared last because the releases above still read its count and
  // pointers.
  if (d.parts) MemFree(d.parts, static_cast<uint32_t>(d.rowCount) * sizeof(FxPartEntry));
  FxDefinitionRows rows{static_cast<uint32_t>(d.rowCount), d.rows};
  FreeFxDefinitionRows(&rows);
  d = FxDefinition{};
}

int32_t SpawnEffect(const char* name, int32_t x, int32_t y) {
  int32_t slot = 0;
  while (slot < kFxDefinitions && FxDefinitions[slot].inUse) ++slot;
  if (slot == kFxDefinitions) return kNoFxDefinition;
  FxDefinitionRows rows;
  ReadFxDefinitionFile(name, &rows);
  FxDefinition& d = FxDefinitions[slot];
  d = FxDefinition{};
  d.inUse = 1;
  d.rowCount = static_cast<int32_t>(rows.count);
  d.rows = rows.rows;
  if (d.rowCount > 0) {
    d.parts = static_cast<FxPartEntry*>(MemAlloc(static_cast<uint32_t>(d.rowCount) * sizeof(FxPartEntry)));
    // Sound rows never fill in a sequence, so the zeroes give FreeFxDefinition a null pointer and
    // length 0 for them.
    std::memset(d.parts, 0, static_cast<uint32_t>(d.rowCount) * sizeof(FxPartEntry));
  }
  for (int32_t row = 0; row < d.rowCount; ++row) {
    FxPartEntry& p = d.parts[row];
    // A zeroed slot would look like sprite slot 0 when the entry is freed. LoadEffectPart replaces
    // the -1 for sprite rows.
    p.slot = -1;
    if (RowIsSound(d.rows[row])) {
      std::snprintf(p.sound, sizeof p.sound, "%s", d.rows[row].name);
    } else {
      LoadEffectPart(slot, row);
    }
  }
  const int32_t i = AllocFxInstance(kFxTimeline);
  if (i == kNoFxInstance) {
    // No timeline would ever free it.
    FreeFxDefinition(slot);
    return kNoFxDefinition;
  }
  FxInstance& f = FxInstances[i];
  f.x = x;
  f.y = y;
  f.ref = slot;
  f.value = slot;
  return slot;
}

int32_t SpawnEffectNow(const char* name, int32_t x, int32_t y) {
  const int32_t slot = SpawnEffect(name, x, y);
  if (slot == kNoFxDefinition) return kNoFxPart;
  int32_t timeline = 0;
  // The kind must be tested too, since a part or a number can hold the same value. SpawnEffect
  // succeeded, so the search finds its timeline.
  while (timeline < kFxInstances &&
         !(FxInstances[timeline].kind == kFxTimeline && FxInstances[timeline].value == slot)) {
    ++timeline;
  }
  FxInstance& f = FxInstances[timeline];
  // This counts frame 0 as played, so StepTimeline goes on with frame 1.
  f.age += 1;
  int32_t last = kNoFxPart;
  const FxDefinition& d = FxDefinitions[slot];
  for (int32_t row = 0; row < d.rowCount; ++row) {
    if (d.rows[row].startFrame != 0) continue;
    const int32_t part = StartRow(slot, row, f.x, f.y);
    if (part != kNoFxPart) last = part;
  }
  return last;
}

void UpdateEffects() {
  for (int32_t i = 0; i < kFxInstances; ++i) {
    FxInstance& f = FxInstances[i];
    if (f.kind == kFxFree) continue;
    f.age += 1;
    switch (f.kind) {
      case kFxAfterImage:
        StepAfterImage(f);
        break;
      case kFxTimeline:
        StepTimeline(f);
        break;
      case kFxPart:
        StepPart(f);
        break;
      case kFxNumber:
      case kFxItemNumber:
        StepNumber(f);
        break;
      case kFxLevelUp:
        StepLevelUp(f);
        break;
      case kFxHitFlash:
        StepHitFlash(f);
        break;
      case kFxMiss:
        StepMark(f, kMissSprite);
        break;
      case kFxBreak:
        StepMark(f, kBreakSprite);
        break;
      default:
        // Kinds without a step, such as 5 or 7, give their instance back at once.
        FreeFxInstance(i);
        break;
    }
  }
}

int32_t StartAfterImage(int32_t x, int32_t y, int32_t slot, int32_t frame, int32_t mode) {
  const int32_t i = AllocFxInstance(kFxAfterImage);
  if (i == kNoFxInstance) return i;
  FxInstance& f = FxInstances[i];
  f.x = x;
  f.y = y;
  f.slot = slot;
  f.frame = frame;
  f.mode = mode;
  return i;
}

int32_t ShowNumber(const BattleUnit* unit, int32_t value) { return PopUp(kFxNumber, unit, value, 0); }
int32_t ShowNumberDelayed(const BattleUnit* unit, int32_t value, int32_t delay) {
  return PopUp(kFxNumber, unit, value, delay);
}
int32_t ShowItemNumber(const BattleUnit* unit, int32_t value) { return PopUp(kFxItemNumber, unit, value, 0); }
int32_t ShowLevelUpMark(int32_t slot) {
  const BattleUnit* unit =
      BattleParams.Units && slot >= 0 && slot < BattleParams.UnitCount ? &BattleParams.Units[slot] : nullptr;
  return PopUp(kFxLevelUp, unit, 0, 0);
}
// The flash has no position, so the unit is ignored.
int32_t ShowHitFlash(const BattleUnit*) { return PopUp(kFxHitFlash, nullptr, 0, 0); }
int32_t ShowMissMark(const BattleUnit* unit, int32_t delay) { return PopUp(kFxMiss, unit, 0, delay); }
int32_t ShowBreakMark(const BattleUnit* unit, int32_t delay) { return PopUp(kFxBreak, unit, 0, delay); }
