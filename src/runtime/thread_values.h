// The thread-value store: keys, and under each key one value for each thread id. Unlike the system's thread-local
// storage it can reach every thread's value, which is what unloading the module needs. A value stays until its key is
// deleted or its thread takes it back.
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
// Removes the calling thread's value and answers it, without calling the destructor. Null when it has none.
void* thrValueTake(ThreadValueKey* key);
// For a child of fork(), whose one thread has a new id: `kept`, the value of the thread that forked, becomes the
// calling thread's, and every other value under the key is destroyed.
void thrValueKeepOnly(ThreadValueKey* key, const void* kept);

}  // namespace zokap
