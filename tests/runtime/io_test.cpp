/*
 * Runs the same I/O calls on real files and on memory streams. A stream puts its own callbacks in
 * the thread's record, so opening a file then reaches the stream, and its end brings back the
 * callbacks it found.
 */
#include "runtime/io.h"

#include <gtest/gtest.h>

#include "runtime/mem_stream.h"
#include "runtime/owners.h"
#include "support/files.h"
#include "support/resources.h"

namespace zokap {
namespace {

using test::Blob;
using test::blobOf;

Blob copyOf(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Files, OnlyCreationMakesAFileAndAnEmptyWriteEndsIt) {
  const test::ResourceWatch watch;
  const test::TempDir dir;
  const std::string name = dir / "file";
  EXPECT_FALSE(File::openForRead(name.c_str()));
  // Opening to write and truncate does not create the file either.
  EXPECT_FALSE(File(name.c_str(), IO_RDWR | IO_TRUNC, IO_PMODE_WRITE));

  File file = File::create(name.c_str());
  EXPECT_TRUE(ioWriteExactly(file.handle(), "abcdef", 6));
  EXPECT_EQ(ioSeek(file.handle(), -2, 7), 4);  // any unknown origin is the end
  // ioWriteExactly with no bytes leaves the file alone; had it cut at 4, the text could not end as
  // "abcde". ioWrite with none cuts at the position, here 5.
  EXPECT_TRUE(ioWriteExactly(file.handle(), "", 0));
  EXPECT_EQ(ioSeek(file.handle(), 1, IO_SEEK_CUR), 5);
  EXPECT_EQ(ioWrite(file.handle(), "", 0), 0);
  EXPECT_TRUE(file.close());
  EXPECT_EQ(test::readFile(name), blobOf("abcde"));

  file = File::openForRead(name.c_str());
  char text[10];
  EXPECT_EQ(ioRead(file.handle(), text, sizeof text), 5);
  EXPECT_EQ(ioWrite(file.handle(), "x", 1), -1);
  EXPECT_EQ(ioSeek(file.handle(), -1, IO_SEEK_SET), -1);
}

TEST(MemStream, ReadOnlyStreamEndsWithItsData) {
  const Blob data = blobOf("0123456789");
  MemStream stream;
  ASSERT_EQ(memStreamBegin(stream, data), STATUS_OK);
  const File file = File::openForRead("any name");
  char text[100];
  EXPECT_TRUE(ioSeekTo(file.handle(), 4));
  EXPECT_EQ(ioRead(file.handle() + 1, text, sizeof text), -1);
  EXPECT_EQ(ioRead(file.handle(), text, sizeof text), 6);
  EXPECT_EQ(ioRead(file.handle(), text, sizeof text), 0);
  EXPECT_EQ(ioWrite(file.handle(), "x", 1), -1);
  // A position past the end is allowed, but a read there fails, where one right at the end gives
  // 0.
  EXPECT_EQ(ioSeek(file.handle(), 1, IO_SEEK_END), 11);
  EXPECT_EQ(ioRead(file.handle(), text, 1), -1);
}

TEST(MemStream, FixedStreamZeroesGapsAndComesShortWhenFull) {
  Blob buffer(6, 0xEE);
  MemStream stream;
  ASSERT_EQ(memStreamBegin(stream, 0, buffer.data(), 6), STATUS_OK);
  // The skipped bytes 0 and 1 lose their 0xEE, and of six bytes only the four that fit are
  // written.
  ioSeek(MSTREAM_HANDLE, 2, IO_SEEK_SET);
  EXPECT_EQ(ioWrite(MSTREAM_HANDLE, "abcdef", 6), 4);
  EXPECT_EQ(copyOf(memStreamEnd(stream)), (Blob{0, 0, 'a', 'b', 'c', 'd'}));
}

TEST(MemStream, GrowsInStepsAndShrinksOnClose) {
  test::ResourceWatch watch;
  const Blob data = test::randomBytes(40000, 1);
  MemStream stream;
  ASSERT_EQ(memStreamBegin(stream, MSTREAM_GROW | MSTREAM_SHRINK, nullptr, 0), STATUS_OK);
  EXPECT_EQ(ioWrite(MSTREAM_HANDLE, "x", 1), 1);
  EXPECT_EQ(stream.capacity, 32768U);
  // The growth fails, so the write fills what is left of the block: 32768 - 1 = 32767.
  EXPECT_EQ(watch.failing(1, [&] { return ioWrite(MSTREAM_HANDLE, data.data(), 40000); }), 32767);
  ioSeek(MSTREAM_HANDLE, -4, IO_SEEK_SET);
  EXPECT_EQ(ioWrite(MSTREAM_HANDLE, data.data(), 8), -1);  // the end would wrap to 4

  // The temporary File closes at the end of this statement, and that close shrinks the block. Only
  // then is the buffer's address final, so the owner takes it afterwards.
  EXPECT_TRUE(ioWriteExactly(File::create("").handle(), data.data(), 40000));
  const GlobalPtr<uint8_t> block(stream.buffer);
  EXPECT_EQ(stream.capacity, 40000U);
  EXPECT_EQ(copyOf(memStreamEnd(stream)), data);
}

TEST(MemStream, StreamsNestAndRestoreEvenNullCallbacks) {
  // Only the read callback is set, so restoring must bring back nulls too.
  const ThreadIoRecord host{.readFn = ioFileRead};
  thrAdoptHostRecord(&host);
  const Blob outerData = blobOf("o");
  const Blob innerData = blobOf("i");
  char letter = 0;
  {
    MemStream outer;
    ASSERT_EQ(memStreamBegin(outer, outerData), STATUS_OK);
    {
      MemStream inner;
      ASSERT_EQ(memStreamBegin(inner, innerData), STATUS_OK);
      EXPECT_TRUE(ioReadExactly(MSTREAM_HANDLE, &letter, 1) && letter == 'i');
    }
    EXPECT_TRUE(ioReadExactly(MSTREAM_HANDLE, &letter, 1) && letter == 'o');
  }
  // The bytes before ditherMethod hold the callbacks. Were a null skipped, the stream's open
  // callback would still be there for ioOpen to call.
  EXPECT_EQ(std::memcmp(&thrCurrentRecord(), &host, offsetof(ThreadIoRecord, ditherMethod)), 0);
  EXPECT_EQ(ioOpen("name", IO_RDONLY, 0), -1);
}

}  // namespace
}  // namespace zokap
