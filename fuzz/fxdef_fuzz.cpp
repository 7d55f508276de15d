// Effect definition files on any bytes, through data archive 5 as the battle's effects and the field's map
// effects load them. The first byte chooses the form (bit 0): 0 a packed entry "EFUZZ._OB" loaded whole, 1 the
// raw entry "OBD.OBC" read piece by piece; the rest is the file. A file the check accepts is read, and the rows
// must then be the file's own, each name ending inside its 10 bytes; each sound row's name is then handed to
// the sound player as a timeline hands it (any name: the player tests it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytereader.h"
#include "fuzz/support.h"
#include "gfx/fxdefinition.h"
#include "gfx/objects.h"
#include "platform/headless/control.h"
#include "sound/effects.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the effect definition reader %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseProgramFolder();
  if (size < 1 || size > (1u << 20)) return 0;
  const bool raw = (data[0] & 1) != 0;
  const std::vector<uint8_t> file(data + 1, data + size);
  const uint32_t length = static_cast<uint32_t>(file.size());
  // The packed form is checked as the reader checks what it unpacked; the raw form as it reads its pieces.
  if (CheckFxDefinitionFile(file.data(), length)) return 0;
  if (raw) {
    fuzz::PutArchive(kObjectArchive, {{"OBD.OBC", file, writers::Pack::kRaw}});
  } else {
    fuzz::PutArchive(kObjectArchive, {{"EFUZZ._OB", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(file)}});
  }
  FxDefinitionRows rows{};
  ReadFxDefinitionFile(raw ? "OBD" : "EFUZZ", &rows);
  ByteReader r(file.data(), file.size());
  if (rows.count != r.U32()) Finding("read another row count");
  if (rows.count > 0 && !rows.rows) Finding("kept no rows");
  for (uint32_t i = 0; i < rows.count; ++i) {
    const FxRow& row = rows.rows[i];
    FxRow stored;
    stored.type = r.U16();
    r.Bytes(stored.name, sizeof stored.name);
    stored.startFrame = r.I32();
    stored.dx = r.I32();
    stored.dy = r.I32();
    if (!r.ok()) Finding("read rows past the file");
    if (!std::memchr(row.name, 0, sizeof row.name)) Finding("kept a name without its end");
    if (row.type != stored.type || std::memcmp(row.name, stored.name, sizeof row.name) != 0 ||
        row.startFrame != stored.startFrame || row.dx != stored.dx || row.dy != stored.dy) {
      Finding("kept a row that is not the file's");
    }
    // A sound row as a timeline plays it: the program folder has no sound files, so every name is refused or
    // not found (the retry screen gives up here), and none is played.
    plat::WaveFormat format;
    const uint8_t* samples = nullptr;
    uint32_t bytes = 0;
    if (row.type != 0 && LoadEffectFile(row.name, &format, &samples, &bytes)) Finding("played a sound of no file");
  }
  FreeFxDefinitionRows(&rows);
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
