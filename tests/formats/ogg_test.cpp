// Ogg pages and Vorbis comment packets read and written: byte literals annotated field by
// field, the checksums of real encoders' pages, and pages laid out anew that a real Ogg reader
// accepts.

#include "formats/ogg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/byte_order.h"
#include "formats/formats_test_support.h"
#include "support/program_test.h"

namespace {

using formats_test::B;
using formats_test::Bytes;
using formats_test::Fixture;
using formats_test::FromText;
using formats_test::Join;
using formats_test::Slice;

const char* const kOggFixtures[] = {"ogg/oggenc_tags.ogg", "ogg/comment_split_pages.ogg",
                                    "ogg/big_comment_pages.ogg", "ogg/vorbiscomment_empty.ogg"};

// The whole pages of a file, each as its bytes.
std::vector<Bytes> Pages(const Bytes& file) {
  ByteWindow window(file);
  std::vector<Bytes> pages;
  std::optional<OggPage> page;
  for (uint64_t pos = 0; ReadOggPage(window, pos, page) && page; pos = page->End()) {
    pages.push_back(Slice(file, pos, page->End() - pos));
  }
  return pages;
}

// The first `count` packets of the file's first stream.
std::vector<Bytes> Packets(const Bytes& file, size_t count) {
  ByteWindow window(file);
  std::optional<OggPage> first;
  EXPECT_TRUE(ReadOggPage(window, 0, first));
  std::vector<Bytes> packets;
  if (!first) return packets;
  OggPacketReader reader(window, *first);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      EXPECT_TRUE(reader.NextPacket());
    }
    Bytes packet;
    EXPECT_TRUE(reader.TakeRest(packet));
    packets.push_back(packet);
  }
  return packets;
}

using OggPageTest = test::ProgramTest;

TEST_F(OggPageTest, ParsesAndRendersTheHeader) {
  const Bytes bytes = B({
      'O', 'g', 'g', 'S',                              // capture pattern
      0x00,                                            // version
      0x02,                                            // header type: beginning of stream
      0x40, 0x1F, 0, 0, 0, 0, 0, 0,                    // granule position 8000
      0x5D, 0x4E, 0x00, 0x00,                          // serial 0x4E5D
      0x07, 0x00, 0x00, 0x00,                          // sequence 7
      0x78, 0x56, 0x34, 0x12,                          // checksum
      0x03,                                            // three segments
      0xFF, 0x10, 0x00,                                // lacing values
  });
  const std::optional<OggPageHeader> header = ParseOggPageHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(*header, (OggPageHeader{0, kOggBeginningOfStream, 8000, 0x4E5D, 7, 0x12345678,
                                    B({0xFF, 0x10, 0x00})}));
  EXPECT_EQ(header->Size(), 30u);
  EXPECT_EQ(header->BodySize(), 255u + 16u);
  EXPECT_EQ(RenderOggPageHeader(*header), bytes);
  EXPECT_FALSE(ParseOggPageHeader(Slice(bytes, 0, 29)));  // ends inside the segment table
  Bytes notOgg = bytes;
  notOgg[3] = 's';
  EXPECT_FALSE(ParseOggPageHeader(notOgg));
  EXPECT_EQ(FindOggCapture(Join({FromText("xxOgg"), bytes})), 5u);
  EXPECT_FALSE(FindOggCapture(FromText("OggOgg")));
}

TEST_F(OggPageTest, RealPagesRoundTripAndTheirChecksumsMatch) {
  for (const char* fixture : kOggFixtures) {
    SCOPED_TRACE(fixture);
    const std::vector<Bytes> pages = Pages(Fixture(fixture));
    ASSERT_GE(pages.size(), 3u);
    for (const Bytes& page : pages) {
      const std::optional<OggPageHeader> header = ParseOggPageHeader(page);
      ASSERT_TRUE(header);
      EXPECT_EQ(RenderOggPageHeader(*header), Slice(page, 0, header->Size()));
      EXPECT_EQ(OggPageChecksum(page), header->checksum);
      const Bytes body = Slice(page, header->Size(), page.size() - header->Size());
      EXPECT_EQ(RenderOggPage(*header, body), page);
    }
  }
}

TEST_F(OggPageTest, TheChecksumIsTheOggCrc) {
  // The check value of CRC-32 with polynomial 04C11DB7, initial value 0, no reflection and no
  // final inversion.
  EXPECT_EQ(OggCrc(FromText("123456789")), 0x89A1897Fu);
  EXPECT_EQ(OggCrc(FromText("6789"), OggCrc(FromText("12345"))), 0x89A1897Fu);

  // A page renumbered gets the checksum of its new bytes.
  Bytes page = Pages(Fixture("ogg/oggenc_tags.ogg"))[2];
  RenumberOggPage(page, 9);
  const std::optional<OggPageHeader> header = ParseOggPageHeader(page);
  EXPECT_EQ(header->sequence, 9u);
  EXPECT_EQ(header->checksum, OggPageChecksum(page));
  PutLittleEndian(std::span<uint8_t>(page).subspan(kOggChecksumOffset), 0, 4);
  EXPECT_NE(ParseOggPageHeader(page)->checksum, header->checksum);
  StampOggPageChecksum(page);
  EXPECT_EQ(ParseOggPageHeader(page)->checksum, header->checksum);
}

// Renumbered in step, a page gets the checksum a full computation gives when its checksum was
// right, and keeps a wrong one exactly as wrong.
TEST_F(OggPageTest, RenumberingInStepKeepsTheChecksumAsRightOrWrongAsItWas) {
  for (const Bytes& original : Pages(Fixture("ogg/writer_noise.ogg"))) {
    for (const uint32_t sequence : {0u, 1u, 7u, 0x12345678u, 0xFFFFFFFFu}) {
      Bytes step = original;
      Bytes full = original;
      RenumberOggPageInStep(step, sequence);
      RenumberOggPage(full, sequence);
      EXPECT_EQ(step, full);
      Bytes damaged = original;
      damaged.back() ^= 0x40;
      const uint32_t error = OggPageChecksum(damaged) ^ ParseOggPageHeader(damaged)->checksum;
      RenumberOggPageInStep(damaged, sequence);
      EXPECT_EQ(OggPageChecksum(damaged) ^ ParseOggPageHeader(damaged)->checksum, error);
    }
  }
}

using OggLacingTest = test::ProgramTest;

TEST_F(OggLacingTest, PacketSizesToSegmentTablesAndBack) {
  struct Case {
    std::vector<size_t> sizes;
    Bytes lacing;
  };
  const Case cases[] = {
      {{0}, B({0})},
      {{254}, B({254})},
      {{255}, B({255, 0})},  // a whole 255 needs a 0 to end the packet
      {{300}, B({255, 45})},
      {{510, 3}, B({255, 255, 0, 3})},
      {{30, 167, 2184}, Join({B({30, 167}), Bytes(8, 255), B({144})})},  // oggenc's headers
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OggLacing(c.sizes), c.lacing);
    EXPECT_EQ(OggPacketSizes(c.lacing), (OggLacedPackets{c.sizes, false}));
  }
  // A packet that goes on on the next page ends the table with 255.
  EXPECT_EQ(OggPacketSizes(B({10, 255, 255})), (OggLacedPackets{{10, 510}, true}));
}

using OggPacketReaderTest = test::ProgramTest;

TEST_F(OggPacketReaderTest, AssemblesPacketsAcrossPages) {
  // The comment packet of this file is split across two pages inside "ARTIST=".
  const Bytes file = Fixture("ogg/comment_split_pages.ogg");
  const std::vector<Bytes> packets = Packets(file, 3);
  EXPECT_EQ(packets[0].size(), 30u);
  EXPECT_EQ(packets[1].size(), 255u + 90u);
  EXPECT_TRUE(IsVorbisHeader(packets[1], kVorbisComment));
  EXPECT_TRUE(IsVorbisHeader(packets[2], kVorbisSetup));

  // Part of a packet taken, the rest skipped: the next packet starts where it should.
  ByteWindow window(file);
  std::optional<OggPage> first;
  ASSERT_TRUE(ReadOggPage(window, 0, first));
  OggPacketReader reader(window, *first);
  ASSERT_TRUE(reader.NextPacket());
  Bytes start;
  ASSERT_TRUE(reader.Take(7, start));
  EXPECT_EQ(start, Slice(packets[1], 0, 7));
  ASSERT_TRUE(reader.Skip(300));
  ASSERT_TRUE(reader.NextPacket());
  Bytes setup;
  ASSERT_TRUE(reader.TakeRest(setup));
  EXPECT_EQ(setup, packets[2]);
}

using VorbisCommentsTest = test::ProgramTest;

TEST_F(VorbisCommentsTest, ParsesAndRendersThePacket) {
  const Bytes packet = B({
      0x03, 'v', 'o', 'r', 'b', 'i', 's',  // type and signature
      2, 0, 0, 0, 'M', 'e',                 // vendor length and vendor
      2, 0, 0, 0,                           // two comments
      3, 0, 0, 0, 'A', '=', 'b',            // length and "A=b"
      7, 0, 0, 0, 'T', 'I', 'T', 'L', 'E', '=', 'x',
      0x01,                                 // framing bit
  });
  const std::optional<VorbisComments> comments = ParseVorbisComments(packet);
  ASSERT_TRUE(comments);
  EXPECT_EQ(*comments, (VorbisComments{"Me", {"A=b", "TITLE=x"}}));
  EXPECT_EQ(RenderVorbisComments(*comments), packet);

  struct Broken {
    const char* what;
    Bytes packet;
  };
  Bytes noFraming = packet;
  noFraming.back() = 0;
  Bytes countTooLarge = packet;
  countTooLarge[13] = 3;
  Bytes lengthPastEnd = packet;
  lengthPastEnd[24] = 200;
  const Broken broken[] = {
      {"no framing bit", noFraming},
      {"more comments counted than there are", countTooLarge},
      {"a length past the end", lengthPastEnd},
      {"cut in the vendor", Slice(packet, 0, 12)},
      {"another header", Join({B({0x05}), Slice(packet, 1, packet.size() - 1)})},
  };
  for (const Broken& b : broken) EXPECT_FALSE(ParseVorbisComments(b.packet)) << b.what;
}

TEST_F(VorbisCommentsTest, RealCommentPacketsRoundTrip) {
  for (const char* fixture : kOggFixtures) {
    SCOPED_TRACE(fixture);
    const Bytes packet = Packets(Fixture(fixture), 2)[1];
    const std::optional<VorbisComments> comments = ParseVorbisComments(packet);
    ASSERT_TRUE(comments);
    EXPECT_EQ(RenderVorbisComments(*comments), packet);
  }
  const std::optional<VorbisComments> oggenc =
      ParseVorbisComments(Packets(Fixture("ogg/oggenc_tags.ogg"), 2)[1]);
  EXPECT_EQ(oggenc->comments,
            (std::vector<std::string>{"title=Vorbis Title", "artist=Vorbis Artist", "genre=Rock",
                                      "album=Vorbis Album", "tracknumber=4"}));
}

TEST_F(VorbisCommentsTest, FieldNamesMatchInAnyCase) {
  const Bytes comment = FromText("TrackNumber=7");
  ASSERT_EQ(VorbisNameLength(comment), 11u);
  EXPECT_TRUE(VorbisNameIs(Slice(comment, 0, 11), "TRACKNUMBER"));
  EXPECT_FALSE(VorbisNameIs(Slice(comment, 0, 5), "TRACKNUMBER"));
  EXPECT_FALSE(VorbisNameLength(FromText("no equals sign")));
  EXPECT_TRUE(IsVorbisHeader(FromText("\x03VORBIS"), kVorbisComment, true));
  EXPECT_FALSE(IsVorbisHeader(FromText("\x03VORBIS"), kVorbisComment));
}

using VorbisStreamTest = test::ProgramTest;

// The Vorbis stream is the first stream that begins near the start of the file and says
// "vorbis" in its first packet; other streams' first pages are passed over.
TEST_F(VorbisStreamTest, IsFoundAmongTheStreamsThatBeginTheFile) {
  const Bytes vorbis = Fixture("ogg/oggenc_tags.ogg");
  OggPageHeader other;
  other.type = kOggBeginningOfStream;
  other.serial = 77;
  other.lacing = B({7});
  const Bytes theora = RenderOggPage(other, FromText("\x80theora"));
  struct Case {
    const char* what;
    Bytes file;
    std::optional<uint64_t> offset;
  };
  const Case cases[] = {
      {"alone", vorbis, 0},
      {"after another stream's first page", Join({theora, vorbis}), theora.size()},
      {"after bytes that are no page", Join({FromText("junk"), vorbis}), 4},
      {"only after the first 4096 bytes", Join({Bytes(kVorbisStreamSearch, 'x'), vorbis}),
       std::nullopt},
      {"another stream only", theora, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWindow window(c.file);
    std::optional<OggPage> page;
    ASSERT_TRUE(FindVorbisStream(window, page));
    EXPECT_EQ(page ? std::optional<uint64_t>(page->offset) : std::nullopt, c.offset);
  }
}

using OggPaginateTest = test::ProgramTest;

TEST_F(OggPaginateTest, LaysPacketsOutAsTheEncoderDid) {
  // oggenc put the comment and setup headers together on the second page.
  const Bytes file = Fixture("ogg/oggenc_tags.ogg");
  const std::vector<Bytes> pages = Pages(file);
  const std::vector<Bytes> packets = Packets(file, 3);
  const std::vector<Bytes> headers(packets.begin() + 1, packets.end());
  const std::vector<Bytes> laid = PaginateOggPackets(headers, *ParseOggPageHeader(pages[1]));
  ASSERT_EQ(laid.size(), 1u);
  EXPECT_EQ(laid[0], pages[1]);
}

TEST_F(OggPaginateTest, LongPacketsGoOnOnNextPages) {
  Bytes big(70000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  const std::vector<Bytes> packets{big, B({1, 2, 3})};
  OggPageHeader first;
  first.type = kOggBeginningOfStream;
  first.serial = 99;
  first.sequence = 4;
  first.granulePosition = 0;
  const std::vector<Bytes> pages = PaginateOggPackets(packets, first, kOggEndOfStream);
  ASSERT_EQ(pages.size(), 2u);
  const OggPageHeader one = *ParseOggPageHeader(pages[0]);
  const OggPageHeader two = *ParseOggPageHeader(pages[1]);
  // 70000 bytes take 274 full segments and one of 130: 255 on the first page, where no packet
  // ends, and the rest on the second, which goes on with it and ends both packets.
  EXPECT_EQ(one.lacing, Bytes(255, 255));
  EXPECT_EQ(one.type, kOggBeginningOfStream);
  EXPECT_EQ(one.granulePosition, kOggNoGranule);
  EXPECT_EQ(one.sequence, 4u);
  EXPECT_EQ(two.lacing, Join({Bytes(19, 255), B({130, 3})}));
  EXPECT_EQ(two.type, kOggContinued | kOggEndOfStream);
  EXPECT_EQ(two.granulePosition, 0u);
  EXPECT_EQ(two.sequence, 5u);
  for (const Bytes& page : pages) {
    EXPECT_EQ(OggPageChecksum(page), ParseOggPageHeader(page)->checksum);
  }
  Bytes joined;
  for (const Bytes& page : pages) joined.insert(joined.end(), page.begin(), page.end());
  EXPECT_EQ(Packets(joined, 2), packets);
}

// Runs a shell command; its exit status and output.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(OggPaginateTest, HeaderPagesLaidOutAnewPassOgginfo) {
  if (RunCommand("command -v ogginfo >/dev/null 2>&1").first != 0) GTEST_SKIP() << "no ogginfo";
  // The comment packet grown past what one page holds, the header pages laid out anew and the
  // audio pages renumbered after them: what a tag writer does when the comments must grow.
  const Bytes file = Fixture("ogg/oggenc_tags.ogg");
  const std::vector<Bytes> pages = Pages(file);
  std::vector<Bytes> packets = Packets(file, 3);
  VorbisComments comments = *ParseVorbisComments(packets[1]);
  comments.comments.push_back("COMMENT=" + std::string(70000, 'x'));
  comments.comments.push_back("TITLE=Grown");
  packets[1] = RenderVorbisComments(comments);
  const std::vector<Bytes> headers =
      PaginateOggPackets({packets.begin() + 1, packets.end()}, *ParseOggPageHeader(pages[1]));
  ASSERT_EQ(headers.size(), 2u);
  Bytes rebuilt = pages[0];
  for (const Bytes& page : headers) rebuilt.insert(rebuilt.end(), page.begin(), page.end());
  uint32_t sequence = 1 + static_cast<uint32_t>(headers.size());
  for (size_t i = 2; i < pages.size(); ++i) {
    Bytes page = pages[i];
    RenumberOggPage(page, sequence++);
    rebuilt.insert(rebuilt.end(), page.begin(), page.end());
  }
  test::TempDevice device;
  test::WriteDeviceFile(u"\\grown.ogg", std::string(rebuilt.begin(), rebuilt.end()));
  const auto [status, output] =
      RunCommand("ogginfo '" + test::HostPath(u"\\grown.ogg").string() + "' 2>&1");
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
  EXPECT_NE(output.find("TITLE=Grown"), std::string::npos) << output;
}

}  // namespace
