// The two-method unpacker of archive entries.
//
// A packed entry is a chain of blocks: a u16 little-endian block size (counting itself and the data, not the
// continuation byte), the data, and a continuation byte (non-zero: another block follows). A first data byte
// of 0 selects the bit-coded method B, any other value the byte-coded method A. The output runs on across
// blocks, and back-copies may reach into the output of earlier blocks.
//
// The archive loader (base/archive.cpp) turns a refused stream into the fatal error naming the data file and the
// entry. Method B's block size is not used to stop (its end code does), so the stored size is the bound there.
//
// Speed: literals, runs and copies are moved in 8- to 32-byte words whenever the destination has room past the
// copy, the common short ones in a fixed number of moves (32 or 64 bytes of a copy, 128 of a run) whatever their
// length, since a loop's end is hard to foresee; a copy whose offset is below 16 repeats its pattern (a period of
// 2, 4 or 8 spread by a multiply); a copy from 16 or more bytes back moves 16 or 32 bytes at a time. Method B
// takes a stretch of 0 flags as a batch of literals and decodes a copy's code from the flag bits at once (length
// from a 256-entry table): when the code runs past the flag unit, the next unit is taken from where the bit reader
// would fetch it (before the copy's first byte or behind it) and set above the bits left. Runs, the end code and
// the last few bytes of the input go bit by bit. Method A takes a copy's first length extension without a branch,
// and further ones eight bytes at a time. bench/unpack.cpp measures both methods against zlib's inflate;
// tests/base/unpack_test.cpp checks both against a plain bit-by-bit reader on varied and broken streams.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kUnpackCorrupt = -1;

// Unpacks the entry at *src into *dst and returns the number of bytes written; both pointers are left behind
// what was consumed and written. Input is read only below srcEnd, output written only below dstEnd, and no
// back-copy reaches before the output's start (*dst on entry). A stream that would break one of these
// bounds, or a back-copy offset of 0, returns kUnpackCorrupt (the pointers then stand where the fault was
// met). Bytes between the written end and dstEnd may be overwritten (the copy loops write in wide words).
// The capacity must stay below 2 GiB.
int32_t ArchiveUnpack(const uint8_t** src, const uint8_t* srcEnd, uint8_t** dst, uint8_t* dstEnd);
