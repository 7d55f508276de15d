// vykdata text TEXT OUT.png: the text (UTF-8, turned into the game's code page) drawn outlined in white by
// the game's own text drawer, over the dark blue of a window, as a PNG picture of the line.
#include "gfx/text.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

int VykdataText(int, char** argv) {
  std::string text = plat::Utf8ToCp932(argv[0]);
  InitTextSystem();
  if (TheGlyphCache.FontHandle() == plat::kNoFont)
    return VykdataFail(kToolFailed, "text: no Japanese font was found");
  // One 8-pixel column per byte, and a margin of 2 around the outline.
  const int width = 8 * static_cast<int>(text.size()) + 4;
  const int height = 20;
  std::vector<uint16_t> pixels(static_cast<size_t>(width * height), 0x0010);
  SetTextColor(0xFFFF);
  DrawOutlinedTextInto(TextTarget{pixels.data(), width, width, height}, 2, 2, text.c_str());
  plat::Picture picture = plat::PictureFrom16(pixels.data(), width, height, width, plat::kMasks565);
  if (!plat::WritePng(argv[1], picture))
    return VykdataFail(kToolFailed, std::string("text: cannot write ") + argv[1]);
  return 0;
}
