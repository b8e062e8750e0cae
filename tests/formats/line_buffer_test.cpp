#include "formats/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_test.h"

namespace {

using LineBufferTest = test::ProgramTest;

// Every line of `bytes` as "<status>:<bytes>", read in chunks of `chunk` bytes with the limit,
// each over-long line skipped to its end.
template <size_t UnitBytes>
std::vector<std::string> Lines(const std::string& bytes, size_t chunk, size_t limitUnits) {
  size_t offset = 0;
  LineBuffer<UnitBytes> lines(
      [&](void* buffer, uint32_t count, uint32_t& got) {
        got = static_cast<uint32_t>(std::min<size_t>(count, bytes.size() - offset));
        std::copy_n(bytes.data() + offset, got, static_cast<char*>(buffer));
        offset += got;
        return true;
      },
      chunk);
  using Status = typename LineBuffer<UnitBytes>::Status;
  std::vector<std::string> found;
  for (;;) {
    std::string_view line;
    Status status = lines.Next(line, limitUnits);
    if (status == Status::End || status == Status::Failed) break;
    const char* name = status == Status::Line ? "L" : status == Status::TooLong ? "T" : "U";
    found.push_back(std::string(name) + ":" + std::string(line));
    if (status == Status::TooLong) {
      EXPECT_TRUE(lines.SkipLine());
    }
  }
  return found;
}

TEST_F(LineBufferTest, BytesInAnyChunks) {
  struct Case {
    std::string bytes;
    size_t limit;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"ab\ncd\r\n\nlast", 8, {"L:ab", "L:cd\r", "L:", "U:last"}},
      {"ab\n", 8, {"L:ab"}},
      {"", 8, {}},
      {"abcdefgh\nxy\n", 4, {"T:abcd", "L:xy"}},
      {"abc\nabcd\n", 4, {"L:abc", "T:abcd"}},
      {"abcdefgh", 4, {"T:abcd"}},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{64}}) {
      EXPECT_EQ(Lines<1>(c.bytes, chunk, c.limit), c.lines) << c.bytes << " in chunks of " << chunk;
    }
  }
}

TEST_F(LineBufferTest, Utf16UnitsEndAtAnLfUnitOnly) {
  using namespace std::string_literals;
  // "a", LF, U+0A62 U+6300 (bytes 62 0A 00 63: the 0A 00 at an odd offset is no line end), LF,
  // and a lone last byte.
  const std::string bytes = "a\0\n\0\x62\x0A\0\x63\n\0z"s;
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{64}}) {
    EXPECT_EQ(Lines<2>(bytes, chunk, 16),
              (std::vector<std::string>{"L:a\0"s, "L:\x62\x0A\0\x63"s}))
        << chunk;
  }
  EXPECT_EQ(Lines<2>("a\0b\0c\0\n\0"s, 3, 2), (std::vector<std::string>{"T:a\0b\0"s}));
}

}  // namespace
