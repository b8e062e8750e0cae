// The WMA reader on hand-built ASF headers: broken sizes and counts, value types, the order of
// precedence, invalid headers and read failures.

#include "scan/wma_tags.h"

#include <string>
#include <vector>

#include "scan/tags_test_support.h"

namespace {

using namespace std::string_literals;
using tags_test::Le16;
using tags_test::Le32;
using tags_test::Le64;
using tags_test::ReadBytes;
using tags_test::Utf16Le;

// The inherited SetUp resets the tables and turns warnings on before each test, so a test here may
// add genres or clear Preferences.showWarnings without restoring them.
class WmaTagsTest : public tags_test::TagReaderTest {};

// GUIDs as stored: Header, Content Description, Extended Content Description, and one the
// reader does not know (File Properties).
const std::string kHeader = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s;
// The s suffix is needed because the GUIDs contain zero bytes: built from a plain literal, this
// string would stop at the first one and hold 10 bytes instead of 16, shifting every field after
// it.
const std::string kContent = "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s;
const std::string kExtended = "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50"s;
const std::string kOther = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65"s;

// An object: GUID, 64-bit size (its own 24 bytes included unless given), body.
std::string Object(const std::string& guid, const std::string& body, uint64_t size = 0) {
  // A size of 0 stands for "work it out", so a stored size of 0 can't be asked for. A body of 500
  // bytes gives 524. A given size changes only the size field and leaves the body as it is, which
  // is how the cases make the two disagree.
  return guid + Le64(size != 0 ? size : 24 + body.size()) + body;
}

// The Header Object: GUID, 64-bit size, 32-bit object count, two reserved bytes, objects; then
// stands-in for the data that follows.
std::string Asf(const std::string& objects, uint64_t size = 0) {
  // The fixed part is 16 + 8 + 4 + 2 = 30 bytes. The object count is written as 2 however many
  // objects are passed, and the computed size leaves out the 1100 trailing zeros, so they lie
  // outside the header.
  return kHeader + Le64(size != 0 ? size : 30 + objects.size()) + Le32(2) + "\x01\x02" + objects +
         std::string(1100, '\0');
}

// UTF-16LE with its zero character.
std::string Terminated(std::string_view ascii) { return Utf16Le(ascii) + "\0\0"s; }

// Content Description: five 16-bit lengths (title, author, copyright, description, rating),
// then the title and the author.
std::string Content(const std::string& title, const std::string& author) {
  // The lengths count bytes, not characters, and include the terminator if the caller added one:
  // Terminated("Song") is stored as 10. The last three lengths are 0, so nothing has to follow the
  // author.
  return Object(kContent, Le16(static_cast<uint32_t>(title.size())) +
                              Le16(static_cast<uint32_t>(author.size())) + Le16(0) + Le16(0) +
                              Le16(0) + title + author);
}

// Attribute writes these numbers into the file, so they are part of the layout and can't be
// renumbered.
enum Type : uint16_t { kString = 0, kBytes = 1, kDword = 3, kQword = 4, kWord = 5 };

// An attribute: 16-bit name length, UTF-16LE name with zero, 16-bit type, 16-bit value length,
// value.
std::string Attribute(std::string_view name, Type type, const std::string& value) {
  // The name length is in bytes with the terminator: "WM/AlbumTitle" has 13 characters and takes
  // 28. Its value therefore starts at byte 2 + 28 + 2 + 2 = 34 of the attribute, and cutting the
  // attribute to 38 bytes leaves 4 value bytes, "Di", under a stored length of 10.
  const std::string encoded = Terminated(name);
  return Le16(static_cast<uint32_t>(encoded.size())) + encoded + Le16(type) +
         Le16(static_cast<uint32_t>(value.size())) + value;
}

// The default count stands for the real number of attributes. It lies outside the 16-bit range, so
// any count the field can hold, 65535 included, may still be passed to contradict the list.
std::string Extended(const std::vector<std::string>& attributes, uint32_t count = 0xFFFFFFFF) {
  std::string body = Le16(count != 0xFFFFFFFF ? count : static_cast<uint32_t>(attributes.size()));
  for (const std::string& a : attributes) body += a;
  // The object size follows the bytes really present, even when the count or a value length claims
  // more, so the object's end is the limit the reader has to respect.
  return Object(kExtended, body);
}

// An ID3v2.3 text frame of encoding 0, as some converters left them in a binary attribute.
std::string Id3Frame(std::string_view id, std::string_view text) {
  // The frame size is big-endian, unlike the ASF fields, and covers the encoding byte plus the
  // text: "Pop" gives 4. Of the three zeros, two are the frame flags and the last is the encoding
  // byte, the only one counted in the size.
  return std::string(id) + tags_test::Be32(static_cast<uint32_t>(text.size() + 1)) + "\0\0\0"s +
         std::string(text);
}

// Expected values run title, artist, album, genre, track. Where the tags give nothing, the title
// is "f", from the file name \f.wma, and the others are "Unknown", "  None" and -1.
TEST_F(WmaTagsTest, HeadersAndAttributesGiveWhatTheyHold) {
  const std::string content = Content(Terminated("Song"), Terminated("Singer"));
  // Some cases depend on exact offsets. Here substr(24) drops the GUID and size that Content
  // already added, so Object can put a false size on the same body. The cut at 60 keeps the
  // 30-byte header start and 30 bytes of the content object: its 24-byte start and three of its
  // five lengths, so no text is left.
  const tags_test::ByteCase cases[] = {
      {"objects the reader does not know are stepped over",
       Asf(Object(kOther, std::string(500, 'x')) + content),
       {"Song", "Singer", "Unknown", "  None", -1}},
      {"a Header Object size far beyond the file is cut at the file's end",
       Asf(content, 0xFFFFFFFFFFFFFFFF),
       {"Song", "Singer", "Unknown", "  None", -1}},
      {"an object size beyond the header is cut at the header's end",
       Asf(Object(kContent, Content(Terminated("Song"), Terminated("Singer")).substr(24),
                  0x7FFFFFFFFFFFFFFF)),
       {"Song", "Singer", "Unknown", "  None", -1}},
      {"an object size below 24 ends the walk",
       Asf(Object(kOther, "", 3) + content),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"a text that runs past its object is not used",
       Asf(Object(kContent, Le16(200) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + "S\0"s)),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"an attribute count larger than the list",
       Asf(Extended({Attribute("WM/AlbumTitle", kString, Terminated("Disc"))}, 65535)),
       {"f", "Unknown", "Disc", "  None", -1}},
      {"a value that runs past its object is cut there",
       Asf(Extended({Attribute("WM/AlbumTitle", kString, Terminated("Disc")).substr(0, 38)})),
       {"f", "Unknown", "Di", "  None", -1}},
      {"numbers of each width, WM/GenreID as a number",
       Asf(Extended(
           {Attribute("WM/Track", kWord, Le16(7)), Attribute("WM/GenreID", kDword, Le32(17))})),
       {"f", "Unknown", "Unknown", "Rock", 7}},
      {"a huge number is held, not wrapped",
       Asf(Extended({Attribute("WM/Track", kQword, Le64(0xFFFFFFFFFFFF))})),
       {"f", "Unknown", "Unknown", "  None", 999999999}},
      {"WM/GenreID of 149 or more names a genre of its own",
       Asf(Extended({Attribute("WM/GenreID", kString, Terminated("(200)"))})),
       {"f", "Unknown", "Unknown", "Genre ID:200", -1}},
      {"WM/GenreID without digits gives no genre",
       Asf(Extended({Attribute("WM/GenreID", kString, Terminated("(abc)"))})),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"an empty WM/Genre leaves the genre to WM/GenreID",
       Asf(Extended({Attribute("WM/Genre", kString, Terminated("")),
                     Attribute("WM/GenreID", kString, Terminated("(8)"))})),
       {"f", "Unknown", "Unknown", "Jazz", -1}},
      {"WM/TrackNumber is not WM/Track",
       Asf(Extended({Attribute("WM/TrackNumber", kString, Terminated("3"))})),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"attributes win over embedded frames, which fill the rest",
       Asf(Extended({Attribute("ID3", kBytes,
                               Id3Frame("TALB", "Frame Album") + Id3Frame("TPE1", "Frame Artist") +
                                   Id3Frame("TCON", "Pop")),
                     Attribute("WM/AlbumTitle", kString, Terminated("Attribute Album"))})),
       {"f", "Frame Artist", "Attribute Album", "Pop", -1}},
      {"frames in a binary value larger than one read, around a cover picture",
       Asf(Extended({Attribute("ID3", kBytes,
                               Id3Frame("TIT2", "Before Cover") +
                                   Id3Frame("APIC", std::string(12000, '\x7F')) +
                                   Id3Frame("TRCK", "6"))})),
       {"Before Cover", "Unknown", "Unknown", "  None", 6}},
      {"a later attribute of the same name wins",
       Asf(Extended({Attribute("WM/AlbumTitle", kString, Terminated("First")),
                     Attribute("WM/AlbumTitle", kString, Terminated("Second"))})),
       {"f", "Unknown", "Second", "  None", -1}},
      {"a file cut inside the header",
       Asf(content + Extended({})).substr(0, 60),
       {"f", "Unknown", "Unknown", "  None", -1}},
  };
  // Each case overwrites the same device file, and the message log must stay empty: the damage in
  // this table is tolerated silently and still yields a song.
  tags_test::ExpectByteCases(ReadWmaTags, cases, u"\\f.wma");
}

TEST_F(WmaTagsTest, AFileThatIsNotAsfIsSkippedWithAWarningWhenWarningsAreOn) {
  // Only the first GUID byte differs from a well-formed file, so the refusal can come from nothing
  // but the GUID check.
  const std::string notAsf = "\x31"s + Asf(Content(Terminated("S"), Terminated("A"))).substr(1);
  const std::string tooShort = kHeader + Le64(30);  // the right GUID, but 24 bytes
  for (const std::string* bytes : {&notAsf, &tooShort}) {
    for (bool warnings : {true, false}) {
      Preferences.showWarnings = warnings;
      // Without this, the box from an earlier round would still be in the log and break both the
      // exact comparison and the check for an empty log.
      platform::ClearMessageLog();
      // The file is refused with either setting; the preference decides only whether the user is
      // told.
      EXPECT_FALSE(ReadBytes(ReadWmaTags, *bytes, u"\\Music\\bad.wma").yielded);
      if (warnings) {
        EXPECT_EQ(
            test::LoggedMessages(),
            std::vector<std::string>{
                "Warning: File:\\Music\\bad.wma has an invalid header and will be skipped!  "});
        // LoggedMessages gives only the caption and text, so the button and icon style is checked
        // on the log entry itself.
        EXPECT_EQ(platform::MessageLog()[0].style, platform::kMbOk | platform::kMbIconInformation);
      } else {
        EXPECT_TRUE(platform::MessageLog().empty());
      }
    }
  }
}

TEST_F(WmaTagsTest, ReadFailuresAreReportedWithTheirCodesAndYieldNoSong) {
  // The picture's attribute reaches past the first read, so the attributes after it need one
  // more read.
  test::CopyFixture("wma/mutagen_picture_first.wma", u"\\p.wma");
  // With warnings off, the boxes expected below show that read errors are reported regardless of
  // this preference, unlike an invalid header.
  Preferences.showWarnings = false;
  // Skipping 0 reads fails the very first one, which is reported as a header error.
  tags_test::ExpectReadFailure(ReadWmaTags, u"\\p.wma", platform::FileOperation::Read,
                               platform::kErrorReadFault, 0,
                               "Error 1054: Error Reading WMA File Header!");
  // Skipping 1 lets the header read succeed and fails the next, which has its own code. This needs
  // a fixture that takes at least two reads; with a smaller one the fault would never trigger and
  // a song would be yielded.
  tags_test::ExpectReadFailure(ReadWmaTags, u"\\p.wma", platform::FileOperation::Read,
                               platform::kErrorReadFault, 1, "Error 2001: Error Reading WMA File!");
}

}  // namespace
