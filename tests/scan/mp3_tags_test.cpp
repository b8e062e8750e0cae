// The MP3 reader on hand-built tags: layouts no tagger writes, broken input, read failures.

#include <random>
#include <string>
#include <vector>

#include "scan/mp3_tags.h"
#include "scan/tags_test_support.h"

namespace {

using namespace std::string_literals;
using tags_test::Be32;
using tags_test::ReadBytes;

// Feeds ReadMp3Tags files put together byte by byte and compares the song it returns or the error
// it reports. The small helpers nest: a text body goes into a frame, frames go into a tag behind
// its header, then filler audio and perhaps an ID3v1 tag follow. The helpers compute the sizes
// unless a case writes a header or frame by hand, often to make them wrong. Id3GenreIndex is
// tested directly, through the names its indexes lead to.
class Mp3TagsTest : public tags_test::TagReaderTest {};

// A 28-bit syncsafe integer: 7 bits in each of four bytes, most significant first.
std::string Syncsafe(uint32_t n) {
  // Each byte's top bit stays clear, so 257 becomes 00 00 02 01: 2 times 128 plus 1. Bits above
  // the 28th are dropped.
  return {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
}

// ID3v2 header: "ID3", major version, revision, flags, syncsafe size.
std::string Id3v2Header(uint8_t major, uint8_t flags, uint32_t size) {
  // The zero revision byte is appended as a character, since a string literal would end at it.
  // `size` leaves out these ten bytes and is not checked, which lets cases declare a wrong one.
  return std::string("ID3") + char(major) + '\0' + char(flags) + Syncsafe(size);
}

std::string Id3v2(uint8_t major, uint8_t flags, const std::string& frames) {
  return Id3v2Header(major, flags, static_cast<uint32_t>(frames.size())) + frames;
}

// ID3v2.3 frame: identifier, 32-bit size, two flag bytes (status, format), body.
std::string Frame(std::string_view id, const std::string& body, uint8_t format = 0) {
  // The size counts the body without the ten header bytes: Text("T") is two bytes, its frame
  // twelve.
  return std::string(id) + Be32(static_cast<uint32_t>(body.size())) + '\0' + char(format) + body;
}

// ID3v2.4 frame: as above with a syncsafe size.
std::string Frame24(std::string_view id, const std::string& body) {
  // The s suffix keeps both flag bytes; as a plain literal the text would be empty.
  return std::string(id) + Syncsafe(static_cast<uint32_t>(body.size())) + "\0\0"s + body;
}

// Body of a text frame of encoding 0.
std::string Text(std::string_view text) { return '\0' + std::string(text); }

// ID3v1: "TAG", title, artist, album (30 bytes each), year, comment (28), zero, track, genre.
std::string Id3v1(std::string_view title, std::string_view artist, std::string_view album,
                  uint8_t track, uint8_t genre) {
  // A text has to be at most 30 characters: with a longer one the unsigned subtraction wraps and
  // append throws. The fields add up to 128 bytes: 3 + 90 + 4 + 28 + 3.
  auto field = [](std::string_view s) { return std::string(s).append(30 - s.size(), '\0'); };
  return "TAG" + field(title) + field(artist) + field(album) + "1999" + std::string(28, '\0') +
         '\0' + char(track) + char(genre);
}

constexpr uint8_t kUnsynchronised = 0x80;

std::string Be24(uint32_t n) { return {char(n >> 16), char(n >> 8), char(n)}; }

// Picture bytes as an unsynchronised tag stores them: FF E0 (a false sync) written FF 00 E0,
// so the stored bytes are longer than `size` and the frame size counts the plain ones.
std::string UnsynchronisedPicture(size_t size) {
  std::string bytes;
  // Every step stands for two plain bytes and stores three, so 1536 * 1024 plain bytes become
  // 2359296 stored ones; `size` has to be even for the count to hold.
  for (size_t i = 0; i < size; i += 2) bytes += "\xFF\x00\xE0"s;
  return bytes;
}

// Stands for the MPEG audio after the tag.
std::string Audio(size_t n = 1200) { return std::string(n, '\x55'); }

struct GenreCase {
  const char16_t* text;
  const char* genre;
};

TEST_F(Mp3TagsTest, GenreTextsGiveNumbersOrNames) {
  const GenreCase cases[] = {
      {u"(17)", "Rock"},
      {u"(17)Rock", "Rock"},
      {u"Rock", "Rock"},
      {u"rock", "Rock"},  // genre names match without regard to case
      {u"17", "Rock"},    // ID3v2.4: digits alone are a genre number
      {u"(1)", "Classic Rock"},
      {u"(147)", "Synthpop"},
      {u"(200)", "Genre ID:200"},
      {u"(RX)", "(RX)"},  // not a number: the text is the name
      {u"(Live) Set", "(Live) Set"},
  };
  for (const GenreCase& c : cases) {
    // The result is an index into GenreTable, not necessarily the number in the text, so the check
    // goes through the name found there.
    const int32_t index = Id3GenreIndex(c.text);
    ASSERT_GE(index, 0) << c.genre;
    EXPECT_EQ(test::Printable(GenreTable[index].Name), c.genre);
  }
  EXPECT_EQ(Id3GenreIndex(u"(200)"), Id3GenreIndex(u"(200)"));  // appended once
  EXPECT_EQ(Id3GenreIndex(u""), -1);
}

TEST_F(Mp3TagsTest, LayoutsAndBrokenTagsGiveWhatTheyHold) {
  // Genre number 8 is Jazz, so a case that reaches all four frames expects T, A, B and Jazz; a
  // reader that stops early leaves the later ones at their defaults.
  const std::string fourFrames = Frame("TIT2", Text("T")) + Frame("TPE1", Text("A")) +
                                 Frame("TALB", Text("B")) + Frame("TCON", Text("(8)"));
  // The fixed seed makes the garbage the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string garbage(2048, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  garbage[0] = 'X';  // not "ID3"
  // A title of 299 letters below is cut to these 127. The cases keep c_str() pointers, so the long
  // expected texts need named strings that live until the cases have been run.
  const std::string longL(127, 'L');
  // After the three leading bytes the letters fall on odd offsets and their zeros on even ones.
  // Offset 128, where a syncsafe reading of the size would end, therefore holds a zero that looks
  // like padding.
  std::string utf16Title = "\x01\xFF\xFE"s;  // 256 bytes: size 00 00 01 00, 128 if syncsafe
  for (int i = 0; i < 126; ++i) utf16Title += "A\0"s;
  utf16Title += '\0';
  const std::string a126(126, 'A');

  // A case gives a description, the bytes, and the expected title, artist, album, genre and track.
  // "f", "Unknown", "Unknown", "  None" and -1 mean that nothing was read, the title being the
  // file's name. In the first case the frames take 10 + 9000 and 10 + 5 bytes, so zeros fill the
  // remaining 16384 - 9010 - 15. The 14 and 6 added to the picture sizes are the bytes before the
  // picture itself: encoding, format, type and empty description.
  const tags_test::ByteCase cases[] = {
      {"size bytes 0,1,0,0 are 16384: a title past 9000 bytes of another frame is found",
       Id3v2Header(3, 0, 16384) + Frame("PRIV", std::string(9000, 'p')) +
           Frame("TIT2", Text("Deep")) + std::string(16384 - 9010 - 15, '\0') + Audio(),
       {"Deep", "Unknown", "Unknown", "  None", -1}},
      {"a tag size of 256 MB in a 2 KB file is cut at the file's end",
       Id3v2Header(3, 0, 0x0FFFFFFF) + fourFrames + Audio(2000), {"T", "A", "B", "Jazz", -1}},
      {"a frame larger than the tag is cut at the tag's end",
       Id3v2Header(3, 0, 20) + "TIT2" + Be32(0x7FFFFFFF) + "\0\0\0Cut\0"s + "tail" + Audio(),
       {"Cut", "Unknown", "Unknown", "  None", -1}},
      {"a tag that ends inside a frame header", Id3v2Header(3, 0, 1000) + "TIT2\0\0"s,
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"garbage bytes give the defaults", garbage, {"f", "Unknown", "Unknown", "  None", -1}},
      {"garbage after an ID3v2 header", Id3v2Header(3, 0, 2000) + garbage.substr(0, 2000),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"an ID3v2 tag of version 5 is not read; ID3v1 is",
       Id3v2(5, 0, fourFrames) + Audio() + Id3v1("V1", "One", "Al", 2, 13),
       {"V1", "One", "Al", "Pop", 2}},
      {"a compressed frame is skipped, an encrypted one too",
       Id3v2(3, 0, Frame("TIT2", "xxxx", 0x80) + Frame("TPE1", "xxxx", 0x40) +
                       Frame("TRCK", Text("4"))) +
           Audio(),
       {"f", "Unknown", "Unknown", "  None", 4}},
      {"an extended header larger than the tag leaves nothing to read",
       Id3v2(4, 0x40, "\x7F\x7F\x7F\x7F"s + fourFrames) + Audio(),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"an ID3v2.3 extended header is skipped",
       Id3v2(3, 0x40, Be32(6) + std::string(6, '\0') + fourFrames) + Audio(),
       {"T", "A", "B", "Jazz", -1}},
      {"ID3v2.4 frame flags: unsynchronised, with a data length indicator",
       Id3v2(4, 0, "TIT2\0\0\0\x0C\0\x03"s + "\0\0\0\x08"s +  // size 12, flags, length
                       "\x01\xFF\x00\xFE" "O\0K\0"s +       // FF FE unsynchronised
                       Frame("TPE1", Text("A"))) +
           Audio(),
       {"OK", "A", "Unknown", "  None", -1}},
      {"an empty genre text leaves the genre to ID3v1",
       Id3v2(3, 0, Frame("TCON", Text("")) + Frame("TIT2", Text("T"))) + Audio() +
           Id3v1("", "", "", 40, 17),
       {"T", "", "", "Rock", -1}},
      {"a frame header at the end of a read keeps its identifier when the window moves on",
       Id3v2(4, 0, Frame24("PRIV", std::string(7980, 'p')) +  // the title's header at 8000
                       Frame24("TIT2", '\x03' + std::string(299, 'L')) +
                       Frame24("TPE1", "\x03" "A"s)) +
           Audio(),
       {longL.c_str(), "A", "Unknown", "  None", -1}},
      {"ID3v2.4 with plain sizes: a zero byte where the syncsafe size would end is no padding",
       Id3v2(4, 0, Frame("TIT2", utf16Title) + Frame("TPE1", Text("A")) +
                       Frame("TALB", Text("B")) + Frame("TRCK", Text("2"))) +
           Audio(),
       {a126.c_str(), "A", "B", "  None", 2}},
      {"an ID3v2.2 tag marked compressed is not read", Id3v2(2, 0x40, "TT2\0\0\x02\0X"s) + Audio(),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"frames of odd identifiers whose sizes fit are stepped over",
       Id3v2(3, 0, Frame("TCP ", Text("1")) + Frame("tcmp", Text("1")) +
                       Frame("TXX\0"s, Text("x")) + fourFrames) +
           Audio(),
       {"T", "A", "B", "Jazz", -1}},
      {"an ID3v2.2 frame of an odd identifier is stepped over",
       Id3v2(2, 0, "tcp\0\0\x02\0" "1"s + "TT2\0\0\x03\0" "Hi"s) + Audio(),
       {"Hi", "Unknown", "Unknown", "  None", -1}},
      {"an odd identifier with a size beyond the tag ends the frames",
       Id3v2(3, 0, "TCP " + Be32(5000) + "\0\0"s + fourFrames) + Audio(),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"an unsynchronised ID3v2.3 tag of 1.5 MB keeps the text frames after its cover art",
       Id3v2(3, kUnsynchronised,
             "APIC" + Be32(14 + 1536 * 1024) + "\0\0\0image/jpeg\0\x03\0"s +
                 UnsynchronisedPicture(1536 * 1024) + Frame("TIT2", Text("After")) + "TPE1" +
                 Be32(5) + "\0\0\x01\xFF\x00\xFE" "A\0"s) +
           Audio(),
       {"After", "A", "Unknown", "  None", -1}},
      {"an unsynchronised ID3v2.2 tag of 1.5 MB keeps them too",
       Id3v2(2, kUnsynchronised,
             "PIC"s + Be24(1536 * 1024 + 6) + "\0JPG\x03\0"s + UnsynchronisedPicture(1536 * 1024) +
                 "TT2\0\0\x06\0Later"s) +
           Audio(),
       {"Later", "Unknown", "Unknown", "  None", -1}},
      {"bytes that cannot be an identifier end the frames",
       Id3v2(3, 0, Frame("T-P1", Text("x")) + fourFrames) + Audio(),
       {"f", "Unknown", "Unknown", "  None", -1}},
  };
  tags_test::ExpectByteCases(ReadMp3Tags, cases, u"\\f.mp3");
}

TEST_F(Mp3TagsTest, LongTextsAreCutAtTheFieldWidthNotInsideACharacter) {
  std::string title;
  // Two UTF-16 units each make 400 units, far more than the field holds.
  for (int i = 0; i < 200; ++i) title += "\xF0\x9F\x8E\xB5";  // U+1F3B5, a surrogate pair
  const tags_test::ReadResult r =
      ReadBytes(ReadMp3Tags, Id3v2(4, 0, Frame("TIT2", '\x03' + title)) + Audio(), u"\\f.mp3");
  EXPECT_EQ(r.song.title.size(), 126u);  // 63 pairs: 127 units would split the 64th
  // Unit 124 starts the 63rd pair, so the text ends with a whole character at units 124 and 125.
  EXPECT_EQ(r.song.title[124], u'\xD83C');
}

TEST_F(Mp3TagsTest, ReadFailuresAreReportedWithTheirCodesAndYieldNoSong) {
  // Larger than the first read, so the tag's end and the ID3v1 tag need reads of their own.
  const std::string longTag =
      Id3v2(3, 0, Frame("PRIV", std::string(9000, 'p')) + Frame("TIT2", Text("T"))) + Audio();
  // The bytes do not begin with "ID3", so the reader goes on to the last 128 bytes, which lie
  // beyond the first read.
  const std::string v1Only = Audio(10000) + Id3v1("T", "A", "B", 1, 2);
  // `bytes` is a reference, so longTag and v1Only have to outlive the cases. `skip` is the number
  // of operations of that kind that succeed before the fault: with Read and 1, the first read
  // works and the second fails.
  struct Case {
    const char* what;
    const std::string& bytes;
    platform::FileOperation operation;
    uint32_t error;
    uint32_t skip;
    const char* message;
  };
  // Reads of v1Only with skip 0 and 1 fail at the two ends of the file and give different
  // messages, which tells apart the step that failed.
  const Case cases[] = {
      {"the first read", v1Only, platform::FileOperation::Read, platform::kErrorReadFault, 0,
       "Error 2001: Error Reading MP3 File Header!"},
      {"the file's size", v1Only, platform::FileOperation::Size, platform::kErrorReadFault, 0,
       "Error 2001: Error Reading MP3 File Header!"},
      {"the tag body", longTag, platform::FileOperation::Read, platform::kErrorReadFault, 1,
       "Error 2001: Error Reading MP3 File!"},
      {"the move to the ID3v1 tag", v1Only, platform::FileOperation::Seek,
       platform::kErrorAccessDenied, 0, "Error 1055: Error Reading f.mp3\r\nAccess is denied."},
      {"the ID3v1 read", v1Only, platform::FileOperation::Read, platform::kErrorReadFault, 1,
       "Error 1255: Error Reading f.mp3\r\nThe system cannot read from the specified device."},
  };
  Preferences.showWarnings = false;  // errors are shown whatever the preference
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteDeviceFile(u"\\Music\\f.mp3", c.bytes);
    tags_test::ExpectReadFailure(ReadMp3Tags, u"\\Music\\f.mp3", c.operation, c.error, c.skip,
                                 c.message);
  }
}

}  // namespace
