// ASF structures read and written: byte literals annotated field by field, round trips, and
// the headers of real muxers' and taggers' files.

#include "formats/asf.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/byte_order.h"
#include "formats/formats_test_support.h"
#include "support/program_test.h"

namespace {

using formats_test::B;
using formats_test::Bytes;
using formats_test::Fixture;
using formats_test::Join;
using formats_test::Slice;

Bytes Utf16(std::u16string_view text) {
  Bytes out;
  for (const char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

Bytes Le(uint64_t value, size_t width) {
  Bytes out;
  AppendLittleEndian(out, value, width);
  return out;
}

Bytes GuidBytes(const Guid& guid) { return Bytes(guid.begin(), guid.end()); }

using AsfGuidTest = test::ProgramTest;

TEST_F(AsfGuidTest, TextFormsGiveTheStoredBytes) {
  // The first three groups little-endian, the last two as written.
  EXPECT_EQ(GuidBytes(kAsfHeaderObject), B({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6,
                                            0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}));
  EXPECT_EQ(GuidBytes(kAsfPadding), B({0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45, 0xA4,
                                       0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8}));
  // FFmpeg's file: the Header Object first, the Data Object right after the header.
  const Bytes file = Fixture("wma/ffmpeg_tags.wma");
  EXPECT_EQ(Slice(file, 0, 16), GuidBytes(kAsfHeaderObject));
  EXPECT_EQ(Slice(file, 734, 16), GuidBytes(kAsfDataObject));
  // Its File Properties Object, the first of the header's objects, holds the file's size
  // after its object header and its 16-byte File ID.
  EXPECT_EQ(Slice(file, 30, 16), GuidBytes(kAsfFileProperties));
  EXPECT_EQ(LittleEndian64(std::span(file).subspan(30 + 40)), file.size());
}

using AsfObjectTest = test::ProgramTest;

TEST_F(AsfObjectTest, HeadersAndPreamblesBothWays) {
  const Bytes object = Join({GuidBytes(kAsfPadding),                       // GUID
                             B({0x10, 0x04, 0, 0, 0, 0, 0, 0})});          // size 1040
  EXPECT_EQ(ParseAsfObjectHeader(object), (AsfObjectHeader{kAsfPadding, 1040}));
  const auto rendered = RenderAsfObjectHeader({kAsfPadding, 1040});
  EXPECT_EQ(Bytes(rendered.begin(), rendered.end()), object);
  EXPECT_FALSE(ParseAsfObjectHeader(Slice(object, 0, 23)));

  // FFmpeg's Header Object: 734 bytes, six objects, reserved bytes 1 and 2.
  const Bytes file = Fixture("wma/ffmpeg_tags.wma");
  const Bytes header = Slice(file, 0, kAsfHeaderObjectSize);
  EXPECT_EQ(ParseAsfHeaderObject(header), (AsfHeaderObject{734, 6, 1, 2}));
  const auto again = RenderAsfHeaderObject(*ParseAsfHeaderObject(header));
  EXPECT_EQ(Bytes(again.begin(), again.end()), header);
  EXPECT_FALSE(ParseAsfHeaderObject(Slice(file, 180, kAsfHeaderObjectSize)));  // another GUID

  // Mutagen's Header Extension Object: 98 bytes, the reserved GUID and 6, 52 bytes of objects.
  const Bytes tagged = Fixture("wma/mutagen_track_dword.wma");
  const Bytes extension = Slice(tagged, 134, kAsfHeaderExtensionSize);
  EXPECT_EQ(ParseAsfHeaderExtension(extension),
            (AsfHeaderExtension{98, kAsfHeaderExtensionReserved, 6, 52}));
  const auto extensionAgain = RenderAsfHeaderExtension(*ParseAsfHeaderExtension(extension));
  EXPECT_EQ(Bytes(extensionAgain.begin(), extensionAgain.end()), extension);
}

struct Walked {
  std::vector<uint64_t> offsets;
  std::vector<Guid> guids;
  std::vector<bool> truncated;
};

Walked WalkObjects(const Bytes& bytes, uint64_t start, uint64_t end) {
  ByteWindow window(bytes);
  AsfObjectWalk walk(window, start, end);
  Walked walked;
  std::optional<AsfObject> object;
  while (walk.Next(object) && object) {
    walked.offsets.push_back(object->offset);
    walked.guids.push_back(object->guid);
    walked.truncated.push_back(object->Truncated());
  }
  return walked;
}

using AsfObjectWalkTest = test::ProgramTest;

TEST_F(AsfObjectWalkTest, WalksARealHeaderAndTheObjectsInsideItsExtension) {
  const Bytes file = Fixture("wma/mutagen_track_dword.wma");
  const Walked top = WalkObjects(file, kAsfHeaderObjectSize, 1759);
  EXPECT_EQ(top.offsets, (std::vector<uint64_t>{30, 134, 232, 346, 446, 528, 708}));
  EXPECT_EQ(top.guids[1], kAsfHeaderExtension);
  EXPECT_EQ(top.guids[4], kAsfContentDescription);
  EXPECT_EQ(top.guids[5], kAsfExtendedContentDescription);
  EXPECT_EQ(top.guids[6], kAsfPadding);
  const Walked inside = WalkObjects(file, 134 + kAsfHeaderExtensionSize, 134 + 98);
  EXPECT_EQ(inside.offsets, (std::vector<uint64_t>{180, 206}));
}

TEST_F(AsfObjectWalkTest, SizesAreCheckedAgainstTheBytesLeft) {
  const Bytes padding = Join({GuidBytes(kAsfPadding), Le(24, 8)});
  const Bytes tooSmall = Join({GuidBytes(kAsfPadding), Le(23, 8)});
  const Bytes pastTheEnd = Join({GuidBytes(kAsfPadding), Le(1000, 8), Bytes(16, 0)});
  // A size too small for an object header ends the walk: nothing after it can be found.
  EXPECT_EQ(WalkObjects(Join({padding, tooSmall, padding}), 0, 72).offsets,
            (std::vector<uint64_t>{0}));
  // A size past the end is held at the end.
  const Walked held = WalkObjects(Join({padding, pastTheEnd}), 0, 64);
  EXPECT_EQ(held.offsets, (std::vector<uint64_t>{0, 24}));
  EXPECT_EQ(held.truncated, (std::vector<bool>{false, true}));
  // Fewer than 24 bytes left are no object.
  EXPECT_EQ(WalkObjects(Join({padding, Bytes(23, 0)}), 0, 47).offsets, (std::vector<uint64_t>{0}));
}

using AsfContentDescriptionTest = test::ProgramTest;

TEST_F(AsfContentDescriptionTest, ParsesAndRendersTheFiveStrings) {
  const Bytes object = Join({
      GuidBytes(kAsfContentDescription),
      Le(34 + 6 + 4, 8),                             // object size
      Le(6, 2), Le(4, 2), Le(0, 2), Le(0, 2), Le(0, 2),  // title, author, three empty lengths
      Utf16(u"Hi"), B({0, 0}),                       // title with its zero character
      Utf16(u"A"), B({0, 0}),                        // author
  });
  const std::optional<AsfContentDescription> parsed = ParseAsfContentDescription(object);
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)[AsfContentField::Title], EncodeAsfString(u"Hi"));
  EXPECT_EQ((*parsed)[AsfContentField::Author], EncodeAsfString(u"A"));
  EXPECT_TRUE((*parsed)[AsfContentField::Rating].empty());
  EXPECT_EQ(RenderAsfContentDescription(*parsed), object);

  // FFmpeg's object, byte for byte.
  const Bytes ffmpeg = Slice(Fixture("wma/ffmpeg_tags.wma"), 180, 88);
  const std::optional<AsfContentDescription> real = ParseAsfContentDescription(ffmpeg);
  ASSERT_TRUE(real);
  EXPECT_EQ((*real)[AsfContentField::Title], EncodeAsfString(u"FFmpeg Title"));
  EXPECT_EQ((*real)[AsfContentField::Author], EncodeAsfString(u"FFmpeg Artist"));
  EXPECT_EQ(RenderAsfContentDescription(*real), ffmpeg);

  // Lengths that run past the object, or an object cut short, are refused.
  Bytes overlong = object;
  overlong[24] = 200;
  EXPECT_FALSE(ParseAsfContentDescription(overlong));
  EXPECT_FALSE(ParseAsfContentDescription(Slice(object, 0, object.size() - 1)));
}

using AsfDescriptorTest = test::ProgramTest;

TEST_F(AsfDescriptorTest, EachValueTypeBothWays) {
  struct Case {
    AsfDescriptor descriptor;
    Bytes value;
    std::optional<uint64_t> number;
  };
  const Case cases[] = {
      {AsfStringDescriptor(u"WM/Genre", u"Rock"), Join({Utf16(u"Rock"), B({0, 0})}), {}},
      {{u"WM/Blob", AsfValueType::Bytes, B({1, 2, 3})}, B({1, 2, 3}), {}},
      {{u"WM/IsVBR", AsfValueType::Bool, B({1, 0, 0, 0})}, B({1, 0, 0, 0}), 1},
      {AsfDwordDescriptor(u"WM/Track", 5), B({5, 0, 0, 0}), 5},
      {{u"WM/Long", AsfValueType::Qword, Le(0x100000000, 8)}, Le(0x100000000, 8), 0x100000000},
      {{u"WM/Short", AsfValueType::Word, B({0x34, 0x12})}, B({0x34, 0x12}), 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.descriptor.type));
    const Bytes name = Join({Utf16(c.descriptor.name), B({0, 0})});
    const Bytes expected = Join({
        Le(name.size(), 2), name,                      // name length, name with its zero
        Le(static_cast<uint16_t>(c.descriptor.type), 2),  // value type
        Le(c.value.size(), 2), c.value,                // value length, value
    });
    EXPECT_EQ(RenderAsfDescriptor(c.descriptor), expected);
    const Bytes object = RenderAsfExtendedContentDescription({&c.descriptor, 1});
    EXPECT_EQ(ParseAsfExtendedContentDescription(object),
              std::vector<AsfDescriptor>{c.descriptor});
    EXPECT_EQ(AsfNumberValue(c.descriptor.type, c.value), c.number);
  }
  EXPECT_FALSE(AsfNumberValue(AsfValueType::Dword, B({1, 0, 0})));  // too short for its type
}

TEST_F(AsfDescriptorTest, RealObjectsRoundTripAndBrokenOnesAreRefused) {
  struct Case {
    const char* fixture;
    size_t offset;
    size_t size;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {"wma/ffmpeg_tags.wma", 268, 252,
       {u"WM/TrackNumber", u"title", u"Author", u"WM/AlbumTitle", u"WM/Genre"}},
      {"wma/mutagen_track_dword.wma", 528, 180,
       {u"WM/AlbumTitle", u"WM/Genre", u"WM/GenreID", u"WM/Track"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Bytes object = Slice(Fixture(c.fixture), c.offset, c.size);
    const auto descriptors = ParseAsfExtendedContentDescription(object);
    ASSERT_TRUE(descriptors);
    std::vector<std::u16string> names;
    for (const AsfDescriptor& d : *descriptors) names.push_back(d.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(RenderAsfExtendedContentDescription(*descriptors), object);
  }
  const std::vector<AsfDescriptor> two{AsfStringDescriptor(u"WM/Genre", u"Jazz"),
                                       AsfDwordDescriptor(u"WM/Track", 2)};
  const Bytes object = RenderAsfExtendedContentDescription(two);
  Bytes moreCounted = object;
  moreCounted[24] = 3;  // the count says three
  EXPECT_FALSE(ParseAsfExtendedContentDescription(moreCounted));
  Bytes cutValue = object;
  cutValue[16] = static_cast<uint8_t>(object.size() - 2);  // the object's size cuts the last value
  EXPECT_FALSE(ParseAsfExtendedContentDescription(cutValue));
}

using AsfDescriptorWalkTest = test::ProgramTest;

TEST_F(AsfDescriptorWalkTest, ValuesPastTheEndAreHeldAtIt) {
  // Count 1; name "A"; type 0; value length 100 with only 2 bytes there.
  const Bytes body = Join({Le(1, 2), Le(4, 2), Utf16(u"A"), B({0, 0}), Le(0, 2), Le(100, 2),
                           B({'x', 0})});
  ByteWindow window(body);
  AsfDescriptorWalk walk(window, 0, body.size());
  std::optional<AsfDescriptorPlace> place;
  ASSERT_TRUE(walk.Next(place));
  ASSERT_TRUE(place);
  EXPECT_EQ(walk.Count(), 1);
  EXPECT_EQ(place->nameStart, 4u);
  EXPECT_EQ(place->valueStart, 12u);
  EXPECT_EQ(place->storedValueLength, 100);
  EXPECT_EQ(place->valueLength, 2u);
  EXPECT_TRUE(place->Truncated());
  ASSERT_TRUE(walk.Next(place));
  EXPECT_FALSE(place);
}

}  // namespace
