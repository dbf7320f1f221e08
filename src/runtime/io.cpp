/*
 * Routes file calls through the callbacks in the calling thread's record, and supplies the default
 * callbacks that act on the system's files. A call such as ioRead fetches the record, hands its
 * arguments and the stored user data to the installed function, and passes the answer back. The
 * `Exactly` and `SeekTo` helpers sit on top and turn those answers into a bool. Callbacks are
 * replaced in the record itself, so a change reaches that thread's next call and leaves other
 * threads as they were.
 */
#include "runtime/io.h"

#include "platform/files.h"
#include "runtime/thread_record.h"

namespace zokap {
namespace {

// A record may hold null functions, since ioInstall stores them as given. Such a call fails with
// -1 instead of jumping to null.
template <class Function, class... Arguments>
int32_t dispatch(Function function, Arguments... arguments) {
  return function ? function(arguments...) : -1;
}

template <class Function>
void keepWhenNull(IoCallback<Function>& wanted, const IoCallback<Function>& current) {
  if (!wanted.function) wanted.function = current.function;
}

platform::OpenMode openModeOf(int32_t oflag, int32_t pmode) {
  using namespace platform;
  OpenMode mode{.access = Access::Read, .sharing = Sharing::None, .creation = Creation::OpenExisting};
  // Later tests override earlier ones: IO_RDWR beats IO_WRONLY, and IO_CREAT beats IO_TRUNC.
  // File::create passes IO_RDWR, IO_CREAT and IO_TRUNC with IO_PMODE_WRITE, and so gets ReadWrite
  // and CreateAlways but Sharing::None, as the write bit counts only beside the read bit.
  if (oflag & IO_WRONLY) mode.access = Access::Write;
  if (oflag & IO_RDWR) mode.access = Access::ReadWrite;
  if (pmode & IO_PMODE_READ) mode.sharing = pmode & IO_PMODE_WRITE ? Sharing::ReadWrite : Sharing::Read;
  if (oflag & IO_TRUNC) mode.creation = Creation::TruncateExisting;
  if (oflag & IO_CREAT) mode.creation = Creation::CreateAlways;
  mode.readOnly = mode.access == Access::Read;
  return mode;
}

}  // namespace

int32_t ioOpen(const char* name, int32_t oflag, int32_t pmode) {
  const ThreadIoRecord& record = thrCurrentRecord();
  return dispatch(record.openFn, name, oflag, pmode, record.openUserData);
}

int32_t ioRead(int32_t handle, void* buffer, uint32_t count) {
  const ThreadIoRecord& record = thrCurrentRecord();
  return dispatch(record.readFn, handle, buffer, count, record.readUserData);
}

int32_t ioWrite(int32_t handle, const void* buffer, uint32_t count) {
  const ThreadIoRecord& record = thrCurrentRecord();
  return dispatch(record.writeFn, handle, buffer, count, record.writeUserData);
}

int32_t ioSeek(int32_t handle, int32_t offset, int32_t origin) {
  const ThreadIoRecord& record = thrCurrentRecord();
  return dispatch(record.seekFn, handle, offset, origin, record.seekUserData);
}

int32_t ioClose(int32_t handle) {
  const ThreadIoRecord& record = thrCurrentRecord();
  return dispatch(record.closeFn, handle, record.closeUserData);
}

bool ioReadExactly(int32_t handle, void* buffer, uint32_t count) {
  // A short transfer is a failure, although the bytes it did move stay moved. std::cmp_equal
  // compares by value: with ==, an answer of -1 would become 4294967295 and match a count of that
  // size.
  return count == 0 || std::cmp_equal(ioRead(handle, buffer, count), count);
}

bool ioWriteExactly(int32_t handle, const void* buffer, uint32_t count) {
  return count == 0 || std::cmp_equal(ioWrite(handle, buffer, count), count);
}

bool ioSeekTo(int32_t handle, uint32_t position) {
  const auto offset = static_cast<int32_t>(position);
  // A position above 2147483647 turns negative in the cast and is refused before the callback
  // runs: 2147483648 becomes -2147483648.
  return offset >= 0 && ioSeek(handle, offset, IO_SEEK_SET) == offset;
}

int32_t ZOKAP_CALL ioFileOpen(const char* name, int32_t oflag, int32_t pmode, void* /*userData*/) {
  return platform::openFile(name, openModeOf(oflag, pmode));
}

int32_t ZOKAP_CALL ioFileRead(int32_t handle, void* buffer, uint32_t count, void* /*userData*/) {
  return platform::readFile(handle, buffer, count);
}

int32_t ZOKAP_CALL ioFileWrite(int32_t handle, const void* buffer, uint32_t count, void* /*userData*/) {
  // Tested first, so the buffer plays no part in a truncation.
  if (count == 0) return platform::truncateFile(handle) ? 0 : -1;
  return platform::writeFile(handle, buffer, count);
}

int32_t ZOKAP_CALL ioFileSeek(int32_t handle, int32_t offset, int32_t origin, void* /*userData*/) {
  using platform::Origin;
  return platform::seekFile(handle, offset,
                            origin == IO_SEEK_SET   ? Origin::Start
                            : origin == IO_SEEK_CUR ? Origin::Current
                                                    : Origin::End);
}

int32_t ZOKAP_CALL ioFileClose(int32_t handle, void* /*userData*/) { return platform::closeFile(handle) ? 0 : -1; }

IoCallbacks ioCallbacksOf(const ThreadIoRecord& record) {
  return {{record.openFn, record.openUserData},
          {record.readFn, record.readUserData},
          {record.writeFn, record.writeUserData},
          {record.seekFn, record.seekUserData},
          {record.closeFn, record.closeUserData}};
}

void ioInstall(ThreadIoRecord& record, const IoCallbacks& callbacks) {
  record.openFn = callbacks.open.function;
  record.readFn = callbacks.read.function;
  record.writeFn = callbacks.write.function;
  record.seekFn = callbacks.seek.function;
  record.closeFn = callbacks.close.function;
  record.openUserData = callbacks.open.userData;
  record.readUserData = callbacks.read.userData;
  record.writeUserData = callbacks.write.userData;
  record.seekUserData = callbacks.seek.userData;
  record.closeUserData = callbacks.close.userData;
}

bool ioSwapCallbacks(IoCallbacks& callbacks) {
  // The thread's own record is needed here, made now if there is none, because the shared fallback
  // is constant. On failure `callbacks` stays untouched.
  ThreadIoRecord* record = thrOwnRecord();
  if (!record) return false;
  // A copy, because ioInstall overwrites the record below while the old five must survive for the
  // caller.
  const IoCallbacks current = ioCallbacksOf(*record);
  keepWhenNull(callbacks.open, current.open);
  keepWhenNull(callbacks.read, current.read);
  keepWhenNull(callbacks.write, current.write);
  keepWhenNull(callbacks.seek, current.seek);
  keepWhenNull(callbacks.close, current.close);
  // std::exchange leaves the old five in `callbacks` and yields the merged new ones for
  // installing. A second swap would undo the first only where no old function was null; ioInstall
  // restores them in either case.
  ioInstall(*record, std::exchange(callbacks, current));
  return true;
}

}  // namespace zokap
