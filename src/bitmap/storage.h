// Gives an initialised record its pixel storage, and changes the kind or the height of that storage.
// An operation that fails leaves the record with the storage, rows and height it had.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Storage types for bmpAllocate.
inline constexpr uint32_t MEM_MEMORY = 0x1;          // one mapping, or tiles when that cannot be had
inline constexpr uint32_t MEM_CALLER = 0x2;          // memory attached later with bmpSetCallerMemory
inline constexpr uint32_t MEM_NO_SINGLE = 0x4;       // tiles at once
inline constexpr uint32_t MEM_NO_TILES = 0x8;        // one mapping or nothing
inline constexpr uint32_t MEM_PACK_REQUEST = 0x200;  // MEM_PACKED at 1 bit, dropped at other depths
inline constexpr uint32_t MEM_PACKED = 0x300;        // rows kept as run lengths
inline constexpr uint32_t MEM_STRIP = 0x400;         // compressed strips at 1 and 24 bits, dropped at other depths

// The forms between which bmpSetStorage converts.
inline constexpr int32_t STORAGE_PLAIN = 0;
inline constexpr int32_t STORAGE_PACKED = 1;
inline constexpr int32_t STORAGE_STRIP = 2;

// Allocates storage in which every pixel is 0, and the byte table. Earlier storage is forgotten, not freed.
Status bmpAllocate(BitmapRecord* bitmap, uint32_t storageType);

// Releases the storage of an allocated record, whatever its kind. The rest of the record is bmpFree's business.
void bmpReleaseStorage(BitmapRecord* bitmap);

// Attaches exactly `dataSize` bytes to a MEM_CALLER bitmap; null detaches them.
Status bmpSetCallerMemory(BitmapRecord* bitmap, void* pixels, uint32_t size);

// A copy in the storage asked for that shares the source's palette and side record.
Status bmpCopyWithStorage(BitmapRecord* copy, BitmapRecord* source, bool packed, bool strip);

// Converts a bitmap to a STORAGE_ form.
Status bmpSetStorage(BitmapRecord* bitmap, int32_t form);

// Packs a plain 1-bit bitmap; makes a packed or strip one plain.
Status bmpTogglePacked(BitmapRecord* bitmap);

// Cuts rows off the end of the storage, or adds blank ones there. A packed bitmap that is cut is cut even when it
// answers ERR_NO_MEMORY.
Status bmpSetHeight(BitmapRecord* bitmap, int32_t height);

// Recounts `dataSize`: the runs of packed rows, the compressed bytes of strips, else the bytes of all rows.
Status bmpUpdateDataSize(BitmapRecord* bitmap);

// The identity table that a record gets with its storage. Null without memory; gmemFree releases it.
uint8_t* bmpCreateByteTable();

}  // namespace zokap
