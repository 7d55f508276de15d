// Names from the game's data that become file names (a sound effect, a tile set, an enemy group, a map's
// ambient sound, the names a saved game carries): the one test that such a name names a file of one folder.
// The test knows no alphabet: any byte a file name may hold is the name's own, so dots inside a name ("a..b")
// and double-byte characters are plain. A format that asks for more (the two digits of a zone name) tests that
// itself.
#pragma once
#include <cstddef>

// True for a name of 1 to maxLength bytes that names a file in one folder: no separator ('\\' or '/'), no
// drive colon, no control byte, and not "." or "..". A double-byte character (base/sjis.h) is taken whole, so
// its trail byte is never a separator (the trail of "表" is 0x5C). Reads at most maxLength + 1 bytes.
bool IsPlainFileName(const char* name, size_t maxLength);

// The same for a name stored in a field of `size` bytes: it ends (a NUL) inside the field and is empty or a
// plain file name.
bool IsPlainNameField(const char* field, size_t size);
