// The byte window: over a real file on disk it gives what it gives over the same bytes in
// memory, wherever the views fall, and it reports each kind of file failure.

#include "formats/byte_window.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/formats_test_support.h"
#include "formats/id3.h"
#include "support/program_test.h"

namespace {

using formats_test::Bytes;

// Checks ByteWindow by comparing its views with bytes worked out independently. SetUp writes
// random bytes to a temporary device and keeps a copy in bytes_, which is the reference for the
// views read from disk. The other tests compare a resynchronised window with
// RemoveUnsynchronisation run over the whole input, and inject file faults to see which failure is
// reported and whether the window recovers.
class ByteWindowTest : public test::ProgramTest {
 protected:
  // A file of three windows and a bit, its bytes all different from their neighbours.
  void SetUp() override {
    bytes_.resize(3 * ByteWindow::kCapacity + 1000);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (uint8_t& b : bytes_) b = static_cast<uint8_t>(random());
    test::WriteDeviceFile(u"\\w.bin", std::string(bytes_.begin(), bytes_.end()));
  }
  // Gives a newly opened file on each call, so no test depends on where an earlier one left the
  // position.
  platform::File Open() {
    return platform::CreateFile(u"\\w.bin", platform::Access::Read, platform::Share::None,
                                platform::Disposition::OpenExisting);
  }
  test::TempDevice device_;
  Bytes bytes_;
};

TEST_F(ByteWindowTest, FileAndMemoryGiveTheSameViews) {
  platform::File file = Open();
  ASSERT_TRUE(file.IsOpen());
  ByteWindow onFile(file);
  ByteWindow inMemory(bytes_);
  ASSERT_EQ(onFile.Size(), bytes_.size());
  const uint64_t size = bytes_.size();
  struct View {
    uint64_t offset;
    size_t count;
  };
  // Forwards, backwards, across the window's edge, larger than it, and past the end.
  const View views[] = {{0, 10},        {8190, 10}, {100, 20},     {5, ByteWindow::kCapacity + 9},
                        {size - 4, 10}, {size, 1},  {size + 7, 1}, {16000, 0},
                        {24000, 8192}};
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << v.offset << "+" << v.count);
    std::span<const uint8_t> a;
    std::span<const uint8_t> b;
    ASSERT_TRUE(onFile.View(v.offset, v.count, a));
    ASSERT_TRUE(inMemory.View(v.offset, v.count, b));
    EXPECT_EQ(Bytes(a.begin(), a.end()), Bytes(b.begin(), b.end()));
    // A view is cut by the window's capacity and by the end of the file: 10 bytes asked for at
    // size - 4 give 4. The test for offsets at or past the end must come first, because size -
    // offset is unsigned and would wrap to a huge number.
    const size_t expected = v.offset >= size ? 0
                                             : std::min<uint64_t>({v.count, ByteWindow::kCapacity,
                                                                   size - v.offset});
    EXPECT_EQ(a.size(), expected);
    if (!a.empty()) {
      // Checks against the source bytes too, as the two windows could agree on the same wrong
      // place.
      EXPECT_EQ(a[0], bytes_[v.offset]);
    }
  }
  Bytes copied;
  // CopyOut has to gather several windows here, where a single View would be cut at the capacity.
  // The 1000 extra bytes in the file leave room for the start at 3.
  ASSERT_TRUE(onFile.CopyOut(3, 3 * ByteWindow::kCapacity, copied));
  EXPECT_EQ(copied, Bytes(bytes_.begin() + 3, bytes_.begin() + 3 + 3 * ByteWindow::kCapacity));
}

TEST_F(ByteWindowTest, ResynchronisedViewsAreThoseOfTheBytesWithUnsynchronisationUndone) {
  // Runs of FF and 00 everywhere, so that pairs fall on every window edge.
  Bytes raw(5 * ByteWindow::kCapacity + 77);
  std::mt19937 random(5);
  // Each of the three values comes up about a third of the time, so FF is often followed by 00.
  for (uint8_t& b : raw) b = random() % 3 == 0 ? 0xFF : random() % 2 == 0 ? 0x00 : 0x41;
  test::WriteDeviceFile(u"\\u.bin", std::string(raw.begin(), raw.end()));
  platform::File file = platform::CreateFile(u"\\u.bin", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(file.IsOpen());
  ByteWindow onFile(file);
  // Reads through onFile, starting at byte 3, so its positions do not line up with those of the
  // file.
  ByteWindow resynchronised(onFile, 3, raw.size(), ByteWindow::Resynchronised{});
  // Undoes everything in one pass as the reference. The result is shorter than the input, and the
  // offsets below count in these shortened bytes.
  const Bytes plain = RemoveUnsynchronisation(std::span<const uint8_t>(raw).subspan(3));
  const uint64_t views[][2] = {{0, 10},     {8185, 20},   {9000, 8192}, {100, 5},
                               {30000, 30}, {plain.size() - 5, 10}, {plain.size() + 3, 4}};
  for (const auto& v : views) {
    SCOPED_TRACE(testing::Message() << v[0] << "+" << v[1]);
    std::span<const uint8_t> got;
    ASSERT_TRUE(resynchronised.View(v[0], static_cast<size_t>(v[1]), got));
    // Both ends are held at the size, so the view that starts 3 past the end expects nothing and
    // the one 5 before it expects 5 bytes.
    const uint64_t from = std::min<uint64_t>(v[0], plain.size());
    const uint64_t to = std::min<uint64_t>(v[0] + v[1], plain.size());
    EXPECT_EQ(Bytes(got.begin(), got.end()), Bytes(plain.begin() + from, plain.begin() + to));
  }
}

TEST_F(ByteWindowTest, EachFileFailureIsToldApart) {
  struct Case {
    platform::FileOperation operation;
    ByteWindow::Failure failure;
  };
  const Case cases[] = {
      {platform::FileOperation::Size, ByteWindow::Failure::Size},
      {platform::FileOperation::Seek, ByteWindow::Failure::Seek},
      {platform::FileOperation::Read, ByteWindow::Failure::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    platform::File file = Open();
    // Injected after the file is opened but before the window is built, so that the window's own
    // request for the size can fail.
    platform::InjectFileFault(c.operation, platform::kErrorReadFault);
    ByteWindow window(file);
    std::span<const uint8_t> bytes;
    EXPECT_FALSE(window.View(100, 10, bytes));  // at 100: away from where the file stands
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(window.LastFailure(), c.failure);
    platform::ClearFileFaults();
    // Seek and read failures pass once the fault is cleared, and the same window then gives its
    // bytes. A size failure stays with the window, so a new one is needed.
    EXPECT_EQ(window.View(100, 10, bytes), c.failure != ByteWindow::Failure::Size);
  }
}

}  // namespace
