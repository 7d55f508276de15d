// The two-method unpacker of archive entries.
//
// A packed entry is a chain of blocks: a u16 little-endian block size (counting itself and the data, not the
// continuation byte), the data, and a continuation byte (non-zero: another block follows). A first data byte
// of 0 selects the bit-coded method B, any other value the byte-coded method A. The output runs on across
// blocks, and back-copies may reach into the output of earlier blocks.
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

// The index records of the data archives: 32 bytes each after a 16-byte header. A record's name is 16
// bytes, NUL-terminated unless it fills them all, and is compared byte for byte (case matters); then come
// the u32 offset of the stored entry in the data file and its u32 stored size.
inline constexpr uint32_t kArchiveIndexHeaderSize = 16;
inline constexpr uint32_t kArchiveRecordSize = 32;
inline constexpr uint32_t kArchiveNameSize = 16;
// True when the record is the named entry; its offset and stored size are then kept.
bool MatchArchiveRecord(const uint8_t* record, const char* name, uint32_t* offset, uint32_t* size);
// The search over an index held in memory, record by record from byte 16: offset and size 0 and false when
// no record matches (a last record cut short is not read).
bool SearchArchiveRecords(const uint8_t* index, size_t indexSize, const char* name, uint32_t* offset,
                          uint32_t* size);
