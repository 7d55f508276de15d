// Saved games: the slot files "save\Vykran%02d.sav", their header, blocks and trailer, the backup slot, the
// check a slot must pass before it is loaded, and the rows the load and save screens show. Saving and
// restoring the running game, and the screens themselves, are the menus' (menu/savegame.h).
//
// A slot file is the 56-byte header, then the blocks of their owners in this order: the map state, the game
// state block with the treasure boxes, the field part, the place sets, the player and the event state, all
// through the scrambling writer; then one plain byte, the 8-bit sum of every byte before it as stored.
//
// A slot file is never written in place. The trailer is taken from the file layer's running sum of the bytes
// written to that one handle (StartWriteSum, base/files.h), so it covers exactly what is on disk before it; the
// temporary name is made by plat::CreateUniqueFile (O_EXCL|O_NOFOLLOW), so a link planted there is never written
// through, and the backup copy is plat::BackupFile (never through a link, itself a temporary file renamed into
// place). The one step after the backup copy is the rename, so when that alone fails slot 11 already holds a copy
// of the unchanged slot. The block owners are called through a SaveBlockWriter (a function and a context), so
// tests and the writer in tools/writers give fixed block bytes to the same core: the format has one encoder.
//
// The check (VerifySaveSlot) asks more than the sum, which alone would pass an empty file, a two-byte "xx" or a
// cut file whose last byte happens to match; FieldScene.restoreSlot is set only after it passes. A slot refused as
// not-a-file or unreadable still shows its row (with a cleared header), so choosing it brings the damaged-slot
// notice. The rows' dates come from the file's modification time in local time, formatted in the C locale; the one
// row builder serves the save and load screens and the title's load screen.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kPlayerSlots = 10;
// Slot 11 holds the previous content of the slot last overwritten.
inline constexpr int kBackupSlot = 11;
inline constexpr int kSaveSlotCount = 11;
inline constexpr size_t kSaveSlotPathSize = 32;

struct SaveHeader {
  char zone[12];        // the zone name, NUL-terminated
  char leaderName[32];  // the leader's display name; not always NUL-terminated
  uint32_t level;       // the leader's level
  uint32_t hours;       // play time
  uint32_t minutes;
};
static_assert(sizeof(SaveHeader) == 56);

// The blocks that follow the header, in file order.
enum SaveBlock : int {
  kBlockMapState = 0,
  kBlockGameState = 1,
  kBlockField = 2,
  kBlockPlaceSets = 3,
  kBlockPlayer = 4,
  kBlockEvents = 5,
  kSaveBlocks = 6,
};
// The fewest bytes each block can have (the field part and the event state grow with the map, the game state
// with the treasure boxes of the master tables).
inline constexpr uint32_t kMinBlockBytes[kSaveBlocks] = {664, 18964, 22 * 4 + 10, 8 + 256, 1696, 2400 + 24 + 4};
// A slot shorter than this (plus 16 bytes per treasure box) cannot hold a saved game.
inline constexpr uint32_t kMinSaveBytes = 56 + 664 + 18964 + 98 + 264 + 1696 + 2428 + 1;
uint32_t MinimumSaveBytes();

// "save\Vykran%02d.sav" of the slot (1 to 11).
void SaveSlotPath(char* buffer, size_t size, int slot);
// True when the slot's name is there: a file (readable or not), a link or anything else. The load screen shows
// each such slot as a row, and loading one that is no readable saved game brings the damaged-slot notice.
bool SaveSlotExists(int slot);

// ---- writing ----

// Writes block b (a SaveBlock) of a saved game to the open file through the scrambling writer; false unless
// every byte was written. The game's writer calls the owners of the blocks; tests and tools give fixed bytes.
struct SaveBlockWriter {
  bool (*write)(int32_t file, int block, void* context);
  void* context;
};

// The slot file core: the whole save holds the slot's lock ("save\VykranNN.lck"), so saves of one slot by
// two programs take turns; it first removes the temporary files a killed save of the slot left. The header,
// the blocks and the trailer go to a new temporary file beside the slot ("save\VykranNN.tmp-xxxxxx",
// created exclusively, never through a link), every write checked, the trailer summed while writing; the
// file is flushed to the disk; then an existing slot file that is a regular file is copied over the backup
// slot (unless slot is the backup itself; under the backup's lock, keeping the slot's permissions) and the
// temporary file renamed over the slot (a slot that is a link is replaced, never copied). On any failure the
// temporary file is removed and the slot and the backup are left as they were. Creates the "save" folder
// when it is missing. True when the slot holds the new game.
bool WriteSlotFile(int slot, const SaveHeader& header, const SaveBlockWriter& blocks);

// ---- checking and loading ----

// kNotAFile: the slot's name is a link or a folder; kUnreadable: the file is there but cannot be opened.
enum class SlotCheck { kPassed, kMissing, kShort, kBadSum, kBadZone, kNotAFile, kUnreadable };
const char* SlotCheckName(SlotCheck result);
// The test a slot must pass before it is loaded: the file holds at least a saved game's fixed part, every
// byte could be read, the trailer equals the sum, and the header's zone name is a zone name. The file is read
// once, whole, and the test made on those bytes. Shows nothing; on kPassed the header (zone name
// NUL-terminated) is in *header when given, and the bytes checked are kept as the slot's checked image (in place
// of any earlier one) until the next passed check, a check of the same slot or ForgetCheckedSlotImage.
SlotCheck VerifySaveSlot(int slot, SaveHeader* header);
// The bytes the last passed check of the slot read (its length in *length), or null when the last passed check
// was of another slot or the image has been forgotten. A restore reads these, never the file again: a save
// renamed over the slot after its check (another program's) is not mixed into the game the check passed.
const uint8_t* CheckedSlotImage(int slot, uint32_t* length);
void ForgetCheckedSlotImage();
// The last line of the save notices.
inline constexpr const char* kSaveNoticeLastLine = "　　何かキーを押してください。　　";
// The notice of a saved game that cannot be used (four lines on the retry screen, a mouse button answers).
void ShowBrokenSaveNotice();

// True for a zone name as a saved game may carry it: two decimal digits, "00" to "26", NUL-terminated in
// the field of n bytes.
bool IsZoneName(const char* field, size_t n);

// ---- the rows of the load and save screens ----

// What a slot's row shows.
struct SaveSlotRow {
  bool present = false;    // the slot's file exists
  char number[8] = {};     // "%2d" of the slot, "避" for the backup slot
  char name[33] = {};      // the header's leader name, NUL-terminated
  char level[16] = {};     // "%3d"
  char playTime[24] = {};  // "%03d:%02d" of hours and minutes
  char date[16] = {};      // "%Y/%m/%d" of the file's modification, local time
  char clock[8] = {};      // "%I:%M"
  char halfDay[8] = {};    // "%p" ("AM", "PM")
};
// Reads the slot's 56-byte header through the unscrambling reader, the zone name NUL-terminated (the leader
// name stays as stored: copy it into 33 bytes to show it). False when the file cannot be opened (the header
// is cleared) or is shorter than a header (the bytes it lacks are cleared).
bool ReadSaveHeader(int slot, SaveHeader* header);
// The row of slot n from its file's header (through the unscrambling reader) and modification time. A slot
// that is there but cannot be read, or is a link or a folder, is present with a cleared header.
void ReadSlotRow(int slot, SaveSlotRow* row);
// The same from a header and a modification time (seconds since the epoch).
void FormatSlotRow(int slot, const SaveHeader& header, int64_t modified, SaveSlotRow* row);
// Row n lies at this y of the panel.
inline constexpr int SlotRowY(int slot) { return 58 + 22 * (slot - 1); }
