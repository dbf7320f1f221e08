// Each calling thread's settings: its I/O callbacks, bitmap defaults, progress callback and hot key.
// A record is made on first need and ends with its thread, or when the module is unloaded. Finding it takes no lock.
#pragma once

#include <zokap/filter.h>

namespace zokap {

// The calling thread's record if it has one; never makes it.
ThreadIoRecord* thrFindRecord();
// The record to write to, made if need be. Null when there is no memory for it.
ThreadIoRecord* thrOwnRecord();
// The record to read from: without memory for one, a shared record that is all zero, so that all I/O fails.
const ThreadIoRecord& thrCurrentRecord();

// Copies the host's callbacks, their user data and its bitmap defaults into the calling thread's record. Null does
// nothing.
void thrAdoptHostRecord(const ThreadIoRecord* host);

inline int32_t thrGetXResolution() { return thrCurrentRecord().xResolution; }
inline int32_t thrGetYResolution() { return thrCurrentRecord().yResolution; }
inline int32_t thrGetDitherMethod() { return thrCurrentRecord().ditherMethod; }
inline void* thrGetColorCache() { return thrCurrentRecord().colorMatchCache; }
// Answers the previous cache. The record never frees one.
void* thrSetColorCache(void* cache);

// Destroys the calling thread's record, as the thread ends: on POSIX systems its slot calls this, on Windows DllMain.
// The caller holds a ThreadEnding.
void thrEndThread();

// Destroys every thread's record. No other thread may be inside the module.
void thrShutdown();

}  // namespace zokap
