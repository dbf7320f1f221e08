// The thread-value store: keys, and under each key one value for each thread id. Unlike the system's thread-local
// storage it can reach every thread's value, which is what unloading the module needs. A value outlives its thread.
#pragma once

namespace zokap {

struct ThreadValueKey;

// Runs for each value when its key is deleted, with no lock held.
using ThreadValueDestructor = void (*)(void* value);

// Null when there is no memory.
ThreadValueKey* thrKeyCreate(ThreadValueDestructor destructor);
// False for a key that is not listed.
bool thrKeyDelete(ThreadValueKey* key);
void thrKeyDeleteAll();
bool thrKeyIsValid(const ThreadValueKey* key);

// The calling thread's value; a key that is not listed has none and takes none.
bool thrValueSet(ThreadValueKey* key, void* value);
void* thrValueGet(const ThreadValueKey* key);

}  // namespace zokap
