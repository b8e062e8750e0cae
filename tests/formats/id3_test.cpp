// ID3 structures read and written: byte literals annotated field by field, round trips, and
// the tags of real taggers' files.

#include "formats/id3.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/formats_test_support.h"
#include "support/program_test.h"

namespace {

using namespace std::string_literals;
using formats_test::B;
using formats_test::Bytes;
using formats_test::Fixture;
using formats_test::FromText;
using formats_test::Slice;

using Id3HeaderTest = test::ProgramTest;

// The flags byte and the syncsafe size are checked in both directions: the bytes must parse to
// these fields, and the fields must render to the same bytes. Constructed bytes come first, then a
// header from an encoder's file.
TEST_F(Id3HeaderTest, ParsesAndRendersTheTenBytes) {
  const Bytes bytes = B({
      'I', 'D', '3',           // identifier
      0x04, 0x00,              // version 2.4.0
      0x80 | 0x40,             // flags: unsynchronisation, extended header
      0x00, 0x00, 0x02, 0x01,  // size 2 * 128 + 1 = 257, syncsafe
  });
  const std::optional<Id3v2Header> header = ParseId3v2Header(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(*header, (Id3v2Header{4, 0, kId3Unsynchronised | kId3ExtendedHeader, 257}));
  // The size field leaves out the ten header bytes, so the tag ends at 10 + 257 = 267.
  EXPECT_EQ(header->TagEnd(), 267u);
  const auto rendered = RenderId3v2Header(*header);
  EXPECT_EQ(Bytes(rendered.begin(), rendered.end()), bytes);

  // The header LAME wrote: ID3v2.3, no flags, 211 bytes of frames.
  const Bytes lame = Slice(Fixture("mp3/lame_id3v23.mp3"), 0, kId3v2HeaderSize);
  EXPECT_EQ(ParseId3v2Header(lame), (Id3v2Header{3, 0, 0, 211}));
  const auto again = RenderId3v2Header(*ParseId3v2Header(lame));
  EXPECT_EQ(Bytes(again.begin(), again.end()), lame);
}

TEST_F(Id3HeaderTest, RefusesWhatIsNoTagOfAKnownVersion) {
  // The s suffix matters: FromText takes a string_view, and one made from a plain literal would
  // stop at the first zero byte. All four cases would then be too short and would be refused for
  // the wrong reason.
  const Bytes cases[] = {
      FromText("ID3\x05\0\0\0\0\0\0"s),  // version 2.5
      FromText("ID3\x01\0\0\0\0\0\0"s),  // version 2.1
      FromText("ID4\x03\0\0\0\0\0\0"s),  // not "ID3"
      FromText("ID3\x03\0\0\0\0\0"s),    // nine bytes
  };
  for (const Bytes& bytes : cases) EXPECT_FALSE(ParseId3v2Header(bytes));
}

using Id3SyncsafeTest = test::ProgramTest;

TEST_F(Id3SyncsafeTest, SevenBitsInEachByteBothWays) {
  struct Case {
    uint32_t value;
    Bytes bytes;
  };
  // Each byte carries seven bits, highest first. 0x12345 is 74565 = 4 * 16384 + 70 * 128 + 69,
  // which gives 04 46 45. The values 127 and 128 sit on either side of the first carry into the
  // next byte.
  const Case cases[] = {
      {0, B({0x00, 0x00, 0x00, 0x00})},
      {127, B({0x00, 0x00, 0x00, 0x7F})},
      {128, B({0x00, 0x00, 0x01, 0x00})},
      {255, B({0x00, 0x00, 0x01, 0x7F})},
      {0x12345, B({0x00, 0x04, 0x46, 0x45})},
      {kMaxSyncsafe, B({0x7F, 0x7F, 0x7F, 0x7F})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto rendered = RenderSyncsafe(c.value);
    EXPECT_EQ(Bytes(rendered.begin(), rendered.end()), c.bytes);
    EXPECT_EQ(ReadSyncsafe(c.bytes), c.value);
    EXPECT_TRUE(IsSyncsafe(c.bytes));
  }
  // The last byte has its top bit set, which a syncsafe number cannot have.
  EXPECT_FALSE(IsSyncsafe(B({0x00, 0x00, 0x01, 0x80})));
}

using Id3UnsynchronisationTest = test::ProgramTest;

TEST_F(Id3UnsynchronisationTest, FalseSyncsAndZeroPairsAreEscapedAndRestored) {
  struct Case {
    const char* what;
    Bytes plain;
    Bytes unsynchronised;
  };
  // A zero goes in after FF when the next byte has its top three bits set, when it is 00, or when
  // nothing follows. The 00 case keeps removal unambiguous: without it, a plain FF 00 would lose
  // its own zero when read back. FF 12 needs no escape and must not grow.
  const Case cases[] = {
      {"false sync", B({0xFF, 0xE0}), B({0xFF, 0x00, 0xE0})},
      {"FF 00 itself", B({0xFF, 0x00}), B({0xFF, 0x00, 0x00})},
      {"FF at the end", B({0x41, 0xFF}), B({0x41, 0xFF, 0x00})},
      {"FF before a plain byte", B({0xFF, 0x12}), B({0xFF, 0x12})},
      {"two in a row", B({0xFF, 0xFF, 0xFB}), B({0xFF, 0x00, 0xFF, 0x00, 0xFB})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ApplyUnsynchronisation(c.plain), c.unsynchronised);
    EXPECT_EQ(RemoveUnsynchronisation(c.unsynchronised), c.plain);
  }
  // A fixed seed gives the same noise on each run, so a failure can be repeated. A quarter of the
  // bytes are forced to FF, because evenly spread noise would hold few of the pairs that need
  // escaping.
  std::mt19937 random(3);
  Bytes noise(4096);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
  const Bytes escaped = ApplyUnsynchronisation(noise);
  EXPECT_EQ(RemoveUnsynchronisation(escaped), noise);
  // The round trip alone would also pass if both functions returned their input unchanged, so the
  // escaped bytes are searched for a remaining sync: FF followed by a byte with its top three bits
  // set. Writing i + 1 on the left avoids subtracting from an unsigned size.
  for (size_t i = 0; i + 1 < escaped.size(); ++i) {
    EXPECT_FALSE(escaped[i] == 0xFF && (escaped[i + 1] & 0xE0) == 0xE0) << i;
  }
}

using Id3ExtendedHeaderTest = test::ProgramTest;

TEST_F(Id3ExtendedHeaderTest, SkippedByEachVersionsCount) {
  // ID3v2.3 counts the bytes after its size field, ID3v2.4 the whole extended header.
  const Bytes v23 = B({0x00, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0, 0, 'T'});
  const Bytes v24 = B({0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 'T'});
  // Both size fields say 6. For version 3 the four bytes of the field are added, 4 + 6 = 10; for
  // version 4 the 6 already includes them. In both arrays the result is the index of the 'T' that
  // stands for the first frame.
  EXPECT_EQ(Id3ExtendedHeaderSize(3, v23), 10u);
  EXPECT_EQ(Id3ExtendedHeaderSize(4, v24), 6u);

  // The window starts at the extended header itself, with no tag header before it, so pos starts
  // at 0. SkipId3ExtendedHeader moves pos in place and also returns true when there is nothing to
  // skip.
  ByteWindow window(v23);
  uint64_t pos = 0;
  ASSERT_TRUE(SkipId3ExtendedHeader(window, {3, 0, kId3ExtendedHeader, 11}, pos, v23.size()));
  EXPECT_EQ(pos, 10u);
  pos = 0;  // without the flag nothing is skipped; in ID3v2.2 the flag means compression
  ASSERT_TRUE(SkipId3ExtendedHeader(window, {3, 0, 0, 11}, pos, v23.size()));
  EXPECT_EQ(pos, 0u);
  ASSERT_TRUE(SkipId3ExtendedHeader(window, {2, 0, kId3ExtendedHeader, 11}, pos, v23.size()));
  EXPECT_EQ(pos, 0u);
  const Bytes cut = B({0x00, 0x00});  // the tag ends inside the size field
  ByteWindow short_window(cut);
  // pos is still 0 from the check before. It comes out as 2, the end passed in, so a truncated
  // extended header leaves no room for frames and does not count as a failure.
  ASSERT_TRUE(SkipId3ExtendedHeader(short_window, {4, 0, kId3ExtendedHeader, 2}, pos, 2));
  EXPECT_EQ(pos, 2u);
}

using Id3FrameHeaderTest = test::ProgramTest;

TEST_F(Id3FrameHeaderTest, EachVersionsLayoutBothWays) {
  struct Case {
    const char* what;
    uint8_t major;
    // Chooses how a version 2.4 size is read and written: 256 is 00 00 02 00 when syncsafe and 00
    // 00 01 00 when plain.
    bool plainSizes;
    Bytes bytes;
    Id3FrameHeader header;
  };
  const Case cases[] = {
      {"ID3v2.2: 3-character ID, 24-bit size", 2, false,
       B({'T', 'T', '2',         // identifier
          0x00, 0x01, 0x00}),    // size 256
       {"TT2", 256, 0, 0}},
      {"ID3v2.3: 32-bit size, two flag bytes", 3, false,
       B({'T', 'I', 'T', '2',    // identifier
          0x00, 0x00, 0x01, 0x00,  // size 256
          0x40, 0x20}),          // status: read only; format: group identifier
       {"TIT2", 256, 0x40, 0x20}},
      {"ID3v2.4: syncsafe size", 4, false,
       B({'T', 'I', 'T', '2', 0x00, 0x00, 0x02, 0x00,  // size 2 * 128 = 256
          0x00, 0x01}),                                // format: data length indicator
       {"TIT2", 256, 0, 0x01}},
      {"ID3v2.4 tag with plain sizes", 4, true,
       B({'T', 'I', 'T', '2', 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}), {"TIT2", 256, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseId3FrameHeader(c.bytes, c.major, c.plainSizes), c.header);
    EXPECT_EQ(RenderId3FrameHeader(c.header, c.major, c.plainSizes), c.bytes);
    // Each case holds a header and no content, so its length is the header size: six bytes for
    // version 2.2 and ten for the later ones.
    EXPECT_EQ(Id3FrameHeaderSize(c.major), c.bytes.size());
  }
  // A 2.4 size with a top bit set cannot be syncsafe: it is plain either way.
  EXPECT_EQ(ParseId3FrameHeader(B({'T', 'I', 'T', '2', 0, 0, 0x00, 0x80, 0, 0}), 4)->size, 128u);
  // Lower-case letters are not accepted in a frame identifier. The next check gives a header of
  // nine bytes, one too few.
  EXPECT_FALSE(ParseId3FrameHeader(B({'T', 'i', 't', '2', 0, 0, 0, 1, 0, 0}), 3));
  EXPECT_FALSE(ParseId3FrameHeader(B({'T', 'I', 'T', '2', 0, 0, 0, 1, 0}), 3));
}

TEST_F(Id3FrameHeaderTest, FormatFlagsLocateTheContent) {
  struct Case {
    uint8_t major;
    uint8_t format;
    bool tagUnsynchronised;
    Id3FrameContent content;
  };
  // The expected values are the bytes to skip before the content, whether it can be read, and
  // whether it is unsynchronised. A bit's meaning depends on the version: 0x40 is encryption in
  // 2.3 but a group identifier in 2.4. For 0x41 the skip is one group byte plus a four-byte data
  // length, 5 in total.
  const Case cases[] = {
      {3, 0x00, false, {0, true, false}},
      {3, 0x20, false, {1, true, false}},   // group identifier
      {3, 0x80, false, {0, false, false}},  // compressed
      {3, 0x40, false, {0, false, false}},  // encrypted
      {4, 0x41, false, {5, true, false}},   // group identifier and data length indicator
      {4, 0x02, false, {0, true, true}},    // this frame unsynchronised
      {4, 0x00, true, {0, true, true}},     // the whole tag unsynchronised
      {4, 0x08, false, {0, false, false}},  // compressed
      {2, 0xFF, true, {0, true, false}},    // ID3v2.2 frames have no flags
  };
  for (const Case& c : cases) {
    // The casts make the numbers print as digits; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << int(c.major) << " " << int(c.format));
    // The frame size of 4 is only a filler. The result follows from the version, the format byte
    // and the tag's flag, and skip is not limited by the size: it is 5 in the 0x41 case.
    const Id3FrameContent content =
        Id3FrameContentOf({"TIT2", 4, 0, c.format}, c.major, c.tagUnsynchronised);
    EXPECT_EQ(content.skip, c.content.skip);
    EXPECT_EQ(content.readable, c.content.readable);
    EXPECT_EQ(content.unsynchronised, c.content.unsynchronised);
  }
}

// What one walk over a tag found: the frame identifiers in file order, the offset where the walk
// stopped, and whether sizes were taken as plain.
struct Walked {
  std::vector<std::string> ids;
  uint64_t stop = 0;
  bool plainSizes = false;
};

// Walks the frames of a tag at the very start of the file. The file must begin with a header that
// parses, since its version and end set up the walk. Frames are expected right after the ten
// header bytes; an extended header is not skipped here.
Walked WalkTag(const Bytes& file) {
  const std::optional<Id3v2Header> header = ParseId3v2Header(file);
  EXPECT_TRUE(header);
  ByteWindow window(file);
  Id3FrameWalk walk(window, header->major, kId3v2HeaderSize, header->TagEnd());
  Walked walked;
  // Next reports the end of the frames by returning true with an empty frame, so the loop has to
  // test both the return value and the frame.
  std::optional<Id3Frame> frame;
  while (walk.Next(frame) && frame) walked.ids.push_back(frame->header.id);
  walked.stop = walk.Position();
  walked.plainSizes = walk.PlainSizes();
  return walked;
}

using Id3FrameWalkTest = test::ProgramTest;

TEST_F(Id3FrameWalkTest, WalksRealTagsToWhereTheirFramesEnd) {
  const Walked lame = WalkTag(Fixture("mp3/lame_id3v23.mp3"));
  EXPECT_EQ(lame.ids, (std::vector<std::string>{"TSSE", "TIT2", "TPE1", "TALB", "TCON", "TRCK",
                                                "TLEN"}));
  EXPECT_EQ(lame.stop, 221u);  // the tag's end: no padding
  // An ID3v2.4 tag whose 256-byte title has the plain size 00 00 01 00 (128 if syncsafe).
  const Walked plain = WalkTag(Fixture("mp3/id3v24_plain_sizes.mp3"));
  // Taken as syncsafe, the title's size would be 128 and the next header would be looked for in
  // the middle of the title. Finding the four later identifiers shows that the plain reading was
  // used for the walk itself.
  EXPECT_TRUE(plain.plainSizes);
  EXPECT_EQ(plain.ids, (std::vector<std::string>{"TIT2", "TPE1", "TALB", "TCON", "TRCK"}));
  const Walked v24 = WalkTag(Fixture("mp3/mutagen_id3v24_utf8.mp3"));
  // The opposite case: a 2.4 tag that must not be taken for one with plain sizes. The check for
  // identifiers makes sure that the answer does not come from a walk that found no frames.
  EXPECT_FALSE(v24.plainSizes);
  EXPECT_FALSE(v24.ids.empty());
}

TEST_F(Id3FrameWalkTest, StopsAtPaddingAndHoldsFramesAtTheTagsEnd) {
  const Bytes frames = formats_test::Join({
      RenderId3TextFrame("TIT2", kId3Latin1, u"Title", 3),  // 10 + 6 bytes
      B({0, 0, 0, 0, 0, 0, 0, 0}),                         // padding
  });
  // The tag size includes the padding: 16 bytes of frame and 8 of zeros make 24, so the tag ends
  // at 34, while the walk must stop at 10 + 16 = 26.
  const auto header = RenderId3v2Header({3, 0, 0, static_cast<uint32_t>(frames.size())});
  const Walked walked = WalkTag(formats_test::Join({Bytes(header.begin(), header.end()), frames}));
  EXPECT_EQ(walked.ids, std::vector<std::string>{"TIT2"});
  EXPECT_EQ(walked.stop, 26u);  // the padding starts after the one frame

  // A frame whose size reaches past the tag ends at the tag's end.
  const Bytes overlong = B({'I', 'D', '3', 3, 0, 0, 0, 0, 0, 14,
                            'T', 'I', 'T', '2', 0, 0, 0x10, 0, 0, 0, 0, 'A', 'B', 'C'});
  ByteWindow window(overlong);
  Id3FrameWalk walk(window, 3, kId3v2HeaderSize, overlong.size());
  std::optional<Id3Frame> frame;
  ASSERT_TRUE(walk.Next(frame));
  ASSERT_TRUE(frame);
  // The header keeps the size as written, 4096, and only end is cut back to 24. Content starts at
  // 20, so four bytes are left; code that reads the content has to go by end and not by the size.
  EXPECT_EQ(frame->header.size, 0x1000u);
  EXPECT_EQ(frame->end, overlong.size());
  // The walk goes on from the shortened end, finds no room for another frame and finishes
  // normally.
  ASSERT_TRUE(walk.Next(frame));
  EXPECT_FALSE(frame);
}

using Id3TextTest = test::ProgramTest;

TEST_F(Id3TextTest, EachEncodingWritesItsBytesAndReadsBack) {
  struct Case {
    uint8_t encoding;
    Bytes bytes;       // "Aé" unterminated
    Bytes terminator;  // what a terminated text adds
  };
  // The terminator is as wide as the encoding's code unit: two zero bytes for the UTF-16 forms,
  // one for the others. Only encoding 1 starts with a byte order mark.
  const Case cases[] = {
      {kId3Latin1, B({'A', 0xE9}), B({0})},
      {kId3Utf16, B({0xFF, 0xFE, 'A', 0x00, 0xE9, 0x00}), B({0, 0})},  // BOM, little-endian
      {kId3Utf16BigEndian, B({0x00, 'A', 0x00, 0xE9}), B({0, 0})},
      {kId3Utf8, B({'A', 0xC3, 0xA9}), B({0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.encoding));
    EXPECT_EQ(EncodeId3Text(c.encoding, u"A\u00E9", false), c.bytes);
    EXPECT_EQ(EncodeId3Text(c.encoding, u"A\u00E9", true), formats_test::Join({c.bytes, c.terminator}));
    // Decoding must drop both the byte order mark and the terminator, or the text would come back
    // longer than it went in.
    EXPECT_EQ(DecodeId3Text(c.encoding, EncodeId3Text(c.encoding, u"A\u00E9", true)), u"A\u00E9");
  }
  // Characters beyond U+00FF: the three Unicode encodings keep them, and a text that would go
  // into encoding 0 is written in encoding 1 instead.
  const std::u16string wide = u"\u041A\u0438\u043D\u043E \U0001D11E";
  // The last character, U+1D11E, lies outside the 16-bit range. It is a surrogate pair in UTF-16
  // and four bytes in UTF-8, so this also checks that pairs are joined and split correctly.
  for (const uint8_t encoding : {kId3Utf16, kId3Utf16BigEndian, kId3Utf8}) {
    EXPECT_EQ(DecodeId3Text(encoding, EncodeId3Text(encoding, wide, false)), wide);
  }
  EXPECT_EQ(Id3EncodingFor(wide, kId3Latin1), kId3Utf16);
  // é is E9 in Latin-1, so this text needs no wider encoding and the requested one is kept. The
  // next check keeps UTF-8 for the wide text, since that encoding can hold it.
  EXPECT_EQ(Id3EncodingFor(u"caf\u00E9", kId3Latin1), kId3Latin1);
  EXPECT_EQ(Id3EncodingFor(wide, kId3Utf8), kId3Utf8);
}

TEST_F(Id3TextTest, TextEncodingsAreDecodedByTheirOwnRules) {
  // The literal is split after FE because a hex escape takes in as many hex digits as follow, and
  // the A would become part of it. The s suffix keeps the zero bytes inside the string.
  const std::string le = "\xFF\xFE" "A\0\x06\x04"s;      // BOM FF FE, "A", U+0406
  const std::string be = "\xFE\xFF" "\0A\x04\x06"s;      // BOM FE FF
  EXPECT_EQ(DecodeId3Text(1, {reinterpret_cast<const uint8_t*>(le.data()), le.size()}),
            u"A\u0406");
  EXPECT_EQ(DecodeId3Text(1, {reinterpret_cast<const uint8_t*>(be.data()), be.size()}),
            u"A\u0406");
  const std::string be2 = "\0A\x04\x06"s;  // encoding 2: no BOM
  EXPECT_EQ(DecodeId3Text(2, {reinterpret_cast<const uint8_t*>(be2.data()), be2.size()}),
            u"A\u0406");
  const std::string multi = "One\0Two"s;  // of several values the first
  EXPECT_EQ(DecodeId3Text(3, {reinterpret_cast<const uint8_t*>(multi.data()), multi.size()}),
            u"One");
  // In UTF-8, E9 opens a three-byte sequence, and here nothing follows it.
  const std::string latin = "caf\xE9";  // not UTF-8: Windows-1252
  EXPECT_EQ(DecodeId3Text(0, {reinterpret_cast<const uint8_t*>(latin.data()), latin.size()}),
            u"caf\u00E9");
  // Encoding bytes run from 0 to 3. An unknown one gives no value, which a caller can tell apart
  // from an empty text.
  EXPECT_FALSE(DecodeId3Text(4, {}).has_value());
}

TEST_F(Id3TextTest, TextFramesRenderWhole) {
  // The size counts the encoding byte and the text but not the header: 1 + 2 = 3. No terminator is
  // written.
  EXPECT_EQ(RenderId3TextFrame("TIT2", kId3Latin1, u"Hi", 3),
            B({'T', 'I', 'T', '2', 0, 0, 0, 3,  // identifier, size 3
               0, 0,                            // flags
               kId3Latin1, 'H', 'i'}));         // encoding, text
  // The content is 1 encoding byte, 2 for the byte order mark and 4 for the text, 7 in total.
  // Version 2.2 has a three-byte size and no flag bytes.
  EXPECT_EQ(RenderId3TextFrame("TT2", kId3Utf16, u"Hi", 2),
            B({'T', 'T', '2', 0, 0, 7,  // identifier, size 7
               kId3Utf16, 0xFF, 0xFE, 'H', 0, 'i', 0}));
  // ID3v2.4: a 200-byte content has the syncsafe size 01 48.
  const Bytes frame = RenderId3TextFrame("TALB", kId3Utf8, std::u16string(199, u'x'), 4);
  // Bytes 4 to 7 are the size field. The content is 1 + 199 = 200 = 1 * 128 + 72, and 72 is 0x48.
  // Read as a plain number, the same bytes would give 328.
  EXPECT_EQ(Slice(frame, 4, 4), B({0, 0, 0x01, 0x48}));
  EXPECT_EQ(ParseId3FrameHeader(frame, 4)->size, 200u);
}

using Id3v1Test = test::ProgramTest;

TEST_F(Id3v1Test, ParsesAndRendersTheRecord) {
  // The ID3v1.1 tag LAME wrote: title, artist, album, no year or comment, track 3, genre 17.
  const Bytes file = Fixture("mp3/lame_id3v1.mp3");
  // An ID3v1 tag is the last 128 bytes of a file, so it is cut from the end.
  const Bytes lame = Slice(file, file.size() - kId3v1Size, kId3v1Size);
  const std::optional<Id3v1Tag> tag = ParseId3v1Tag(lame);
  ASSERT_TRUE(tag);
  EXPECT_EQ(*tag, (Id3v1Tag{"Quiet Title", "Lame Artist", "Lame Album", "", "", 3, 17}));
  const auto rendered = RenderId3v1Tag(*tag);
  EXPECT_EQ(Bytes(rendered.begin(), rendered.end()), lame);

  // Field by field: "TAG", title (3..32), artist (33..62), album (63..92), year (93..96),
  // comment (97..125), track byte (126), genre byte (127); texts are cut to their fields.
  const Id3v1Tag full{std::string(40, 't'), "a", "b", "19999", std::string(35, 'c'), 7, 255};
  // The title of 40 characters is cut to 30, and the year "19999" to "1999". A one-letter artist
  // shows the other side: the byte after it is zero.
  const auto bytes = RenderId3v1Tag(full);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "TAG");
  EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 33), std::string(30, 't'));
  EXPECT_EQ(bytes[33], 'a');
  EXPECT_EQ(bytes[34], 0);
  EXPECT_EQ(std::string(bytes.begin() + 93, bytes.begin() + 97), "1999");
  EXPECT_EQ(std::string(bytes.begin() + 97, bytes.begin() + 126), std::string(29, 'c'));
  EXPECT_EQ(bytes[126], 7);
  EXPECT_EQ(bytes[127], 255);
  // A title that fills its field has no zero after it, so the parser must stop at the field's
  // width and not run on into the artist.
  EXPECT_EQ(ParseId3v1Tag(bytes),
            (Id3v1Tag{std::string(30, 't'), "a", "b", "1999", std::string(29, 'c'), 7, 255}));
}

TEST_F(Id3v1Test, TheMarkerIsReadInAnyCaseAndNeedsAllBytes) {
  // The zeroed record has the full length, so in the next two checks only the marker decides. The
  // last check has a correct marker but just three bytes, and is refused for its length.
  Bytes tag(kId3v1Size, 0);
  tag[0] = 't';
  tag[1] = 'A';
  tag[2] = 'g';
  EXPECT_TRUE(ParseId3v1Tag(tag));
  tag[2] = 'x';
  EXPECT_FALSE(ParseId3v1Tag(tag));
  EXPECT_FALSE(ParseId3v1Tag(Bytes{'T', 'A', 'G'}));
}

}  // namespace
