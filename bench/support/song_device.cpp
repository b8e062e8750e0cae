/*
 * Assembles small MP3, WMA and Ogg Vorbis files as byte strings and writes them into a folder tree
 * that stands for a device. Small helpers append integers in the byte order each format wants, and
 * format helpers wrap a finished payload in a header that carries its length, so the innermost
 * parts are built first. Where a size or checksum covers bytes that are not there yet, zeros hold
 * its place until the end. Names, genres and titles come from one seeded generator, and the
 * running song number picks the format, which makes the result repeatable.
 */
#include "support/song_device.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace bench {

namespace {

using Bytes = std::string;

// Low byte first: 0x0102 is stored as 02 01. Bits above the lower 16 are dropped, so lengths
// passed here must stay below 65,536.
void Put16(Bytes& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(Bytes& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
// High byte first, as ID3v2.3 frame sizes are stored.
void PutBig32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}
// Overwrites eight existing bytes, low byte first. The string must already reach to at + 8, as the
// index is not checked.
void Set64(Bytes& out, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// UTF-8 to UTF-16LE bytes with a terminating zero unit (the names here are BMP only).
Bytes Utf16Z(const std::string& utf8) {
  Bytes out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xE0 && i + 2 < utf8.size()) {
      // The masks also remove the sign bits that a signed char brings along when it is widened.
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      // For example C3 A9 gives (3 << 6) | 0x29 = 0xE9, stored as E9 00.
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    Put16(out, cp);
    i += n;
  }
  // The terminator is part of the result, so lengths taken from it include these two bytes, and an
  // empty name gives two bytes, not none.
  Put16(out, 0);
  return out;
}

// ---- MP3: ID3v2.3 tag, MPEG-1 Layer III frames, ID3v1 tag ----------------------------------

// ASCII text as encoding 0; anything else as encoding 1 (UTF-16 with its byte-order mark), as
// ID3v2.3 taggers write it.
Bytes Id3Frame(const char* id, const std::string& text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  Bytes body;
  if (ascii) {
    body = '\0' + text;
  } else {
    // The leading 1 is the encoding byte, and FF FE marks the text as little-endian.
    body = "\1\xFF\xFE" + Utf16Z(text);
  }
  Bytes frame(id, 4);
  // The size leaves out the ten-byte frame header: "Rock" has a body of 5 bytes and a frame of 15.
  // Unlike the size of the whole tag, it uses all eight bits of each byte.
  PutBig32(frame, static_cast<uint32_t>(body.size()));
  frame += std::string(2, '\0');  // flags
  return frame + body;
}

// The tag size in four bytes of seven bits, high part first, so that no byte has its top bit set
// and could pass for an MPEG sync. A size of 300 becomes 00 00 02 2C, as 2 * 128 + 44 = 300. The
// form holds sizes below 2^28.
Bytes Syncsafe(uint32_t size) {
  Bytes out;
  for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((size >> shift) & 0x7F);
  return out;
}

// One 128 kbit/s 44.1 kHz frame of silence: 417 bytes, header FF FB 90 64.
Bytes MpegFrame() {
  // 144 * 128000 / 44100 rounded down is 417. The length must agree with the header, since a
  // reader uses it to find the next frame.
  Bytes frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x64';
  return frame;
}

// ---- WMA: ASF Header Object with File Properties, Content Description, Extended Content
// Description and Padding; then a Data Object ------------------------------------------------

constexpr std::array<uint8_t, 16> kAsfHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::array<uint8_t, 16> kAsfFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9,
                                                        0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0,
                                                        0x0C, 0x20, 0x53, 0x65};
constexpr std::array<uint8_t, 16> kAsfContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66,
                                                            0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA,
                                                            0x00, 0x62, 0xCE, 0x6C};
constexpr std::array<uint8_t, 16> kAsfExtendedContent = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3,
                                                         0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0,
                                                         0xC9, 0x5E, 0xA8, 0x50};
constexpr std::array<uint8_t, 16> kAsfPadding = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45,
                                                 0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};
constexpr std::array<uint8_t, 16> kAsfData = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

Bytes Guid(const std::array<uint8_t, 16>& guid) { return Bytes(guid.begin(), guid.end()); }

Bytes AsfObject(const std::array<uint8_t, 16>& guid, const Bytes& body) {
  Bytes object = Guid(guid);
  // The size covers the whole object: 16 bytes of GUID, 8 of this field, then the body. An 80-byte
  // body gives 104.
  Put64(object, body.size() + 24);
  return object + body;
}

// Both lengths count bytes, not characters, and include the terminating zero: the value "Rock" has
// length 10.
Bytes StringDescriptor(const std::string& name, const std::string& value) {
  Bytes d;
  Bytes n = Utf16Z(name);
  Bytes v = Utf16Z(value);
  Put16(d, static_cast<uint32_t>(n.size()));
  d += n;
  Put16(d, 0);  // Unicode string
  Put16(d, static_cast<uint32_t>(v.size()));
  return d + v;
}

Bytes DwordDescriptor(const std::string& name, uint32_t value) {
  Bytes d;
  Bytes n = Utf16Z(name);
  Put16(d, static_cast<uint32_t>(n.size()));
  d += n;
  Put16(d, 3);  // DWORD
  Put16(d, 4);
  Put32(d, value);
  return d;
}

// ---- Ogg Vorbis: pages with the identification, comment and setup headers, then audio -----

uint32_t OggCrc(const Bytes& page) {
  // Built once, on the first call: entry i is the byte i pushed through eight steps of the
  // polynomial.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  // Ogg starts from zero, works from the high bit down and does not invert the result. The usual
  // zlib CRC-32 would give other values and readers would reject the page.
  uint32_t crc = 0;
  for (char c : page) crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<uint8_t>(c)) & 0xFF];
  return crc;
}

Bytes OggPage(uint8_t headerType, uint64_t granule, uint32_t sequence,
              const std::vector<Bytes>& packets) {
  Bytes lacing;
  Bytes body;
  for (const Bytes& packet : packets) {
    size_t left = packet.size();
    // A value below 255 ends a packet. 600 bytes are written as 255, 255, 90, and exactly 255
    // bytes as 255, 0; without that zero the packet would run on into the next one.
    while (left >= 255) {
      lacing += '\xFF';
      left -= 255;
    }
    lacing += static_cast<char>(left);
    body += packet;
  }
  Bytes page = "OggS";
  page += '\0';
  page += static_cast<char>(headerType);
  Put64(page, granule);
  Put32(page, 0x4D41524Fu);  // stream serial number
  Put32(page, sequence);
  Put32(page, 0);  // checksum, filled below
  // The count has one byte, so the packets of one page may need at most 255 lacing values
  // together.
  page += static_cast<char>(lacing.size());
  page += lacing;
  page += body;
  // The checksum is taken over the whole page while its own field is still zero. The field starts
  // at byte 22, after 4 + 1 + 1 + 8 + 4 + 4 bytes.
  uint32_t crc = OggCrc(page);
  for (int i = 0; i < 4; ++i) page[22 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return page;
}

// The length counts UTF-8 bytes, and no terminator follows.
Bytes VorbisComment(const std::string& text) {
  Bytes c;
  Put32(c, static_cast<uint32_t>(text.size()));
  return c + text;
}

// ---- Names ----------------------------------------------------------------------------------

constexpr std::array<const char*, 24> kWords = {
    "Blue", "Night", "River", "Stone", "Golden", "Echo", "Winter", "Fire", "Glass", "Silver",
    "Café", "Mädchen", "Søren", "Ночь", "Océan", "Straße", "Lumière", "Zoë", "Hollow", "Crown",
    "Velvet", "Paper", "Storm", "Garden"};
constexpr std::array<const char*, 12> kGenres = {"Rock", "Pop", "Jazz", "Classical", "Blues",
                                                 "Country", "Electronic", "Folk", "Metal",
                                                 "Reggae", "Soul", "Ambient"};

std::string Words(std::mt19937& random, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kWords[random() % kWords.size()];
  }
  return out;
}

// Replaces a file of the same name; the parent folder must exist.
void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names become host folder and file names: no path separators.
std::string Clean(std::string name) {
  // Going byte by byte is fine for UTF-8, as the bytes of a multi-byte character are all 0x80 or
  // above and cannot equal a separator.
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '-';
  }
  return name;
}

}  // namespace

std::string Mp3SongBytes(const std::string& artist, const std::string& album,
                         const std::string& title, const std::string& genre, int track) {
  Bytes frames = Id3Frame("TIT2", title) + Id3Frame("TPE1", artist) + Id3Frame("TALB", album) +
                 Id3Frame("TCON", genre) + Id3Frame("TRCK", std::to_string(track) + "/12");
  // Added before the size is taken, because the tag size includes padding.
  frames += std::string(256, '\0');  // padding, as taggers leave
  Bytes file = "ID3";
  file += '\3';
  file += '\0';
  file += '\0';
  // The size leaves out the ten header bytes: "ID3", two version bytes, the flags and the size
  // itself.
  file += Syncsafe(static_cast<uint32_t>(frames.size()));
  file += frames;
  for (int i = 0; i < 5; ++i) file += MpegFrame();
  Bytes v1 = "TAG";
  v1.resize(128, '\0');
  // Genre 255 means none. The other ID3v1 fields stay zero, so the song's names are found only in
  // the ID3v2 tag.
  v1[127] = '\xFF';
  return file + v1;
}

std::string WmaSongBytes(const std::string& artist, const std::string& album,
                         const std::string& title, const std::string& genre, int track) {
  Bytes fileProperties(80, '\0');
  Bytes t = Utf16Z(title);
  Bytes a = Utf16Z(artist);
  Bytes content;
  Put16(content, static_cast<uint32_t>(t.size()));
  Put16(content, static_cast<uint32_t>(a.size()));
  Put16(content, 0);
  Put16(content, 0);
  Put16(content, 0);
  content += t + a;
  Bytes descriptors = StringDescriptor("WM/AlbumTitle", album) +
                      StringDescriptor("WM/Genre", genre) + DwordDescriptor("WM/Track", static_cast<uint32_t>(track)) +
                      StringDescriptor("WM/AlbumArtist", artist);
  Bytes extended;
  // Must equal the number of descriptors joined above.
  Put16(extended, 4);
  extended += descriptors;
  Bytes objects = AsfObject(kAsfFileProperties, fileProperties) +
                  AsfObject(kAsfContentDescription, content) +
                  AsfObject(kAsfExtendedContent, extended) +
                  AsfObject(kAsfPadding, Bytes(512, '\0'));
  Bytes header = Guid(kAsfHeader);
  // Holds the place of the header size, which is known only once the objects are appended.
  Put64(header, 0);
  // The number of objects in `objects`; change both together.
  Put32(header, 4);
  header += '\1';
  header += '\2';
  header += objects;
  // Byte 16 is just behind the GUID. The size covers the full header, its first 30 bytes included.
  Set64(header, 16, header.size());
  Bytes data = Guid(kAsfData);
  // 50 is the fixed part: GUID 16, size 8, file id 16, packet count 8 and the two bytes after it.
  // The 1600 bytes are the four packets.
  Put64(data, 50 + 1600);
  data += Bytes(16, '\0');  // file id
  Put64(data, 4);           // packets
  Put16(data, 0x0101);
  data += Bytes(1600, '\0');
  return header + data;
}

std::string OggSongBytes(const std::string& artist, const std::string& album,
                         const std::string& title, const std::string& genre, int track) {
  // Vorbis header packets start with a type byte, 1, 3 or 5, and the word "vorbis".
  Bytes identification = "\1vorbis";
  Put32(identification, 0);
  identification += '\1';  // channels
  Put32(identification, 44100);
  Put32(identification, 0);
  // Of the three bit rates, maximum, nominal and minimum, only the nominal one is set.
  Put32(identification, 64000);
  Put32(identification, 0);
  // Each half of the byte is a power of two: 8 gives 256 and 11 gives 2048.
  identification += '\xB8';  // block sizes 256 / 2048
  identification += '\1';
  Bytes comment = "\3vorbis";
  std::string vendor = "Xiph.Org libVorbis I 20200704 (Reducing Environment)";
  Put32(comment, static_cast<uint32_t>(vendor.size()));
  comment += vendor;
  // Must equal the number of comments appended below.
  Put32(comment, 5);
  comment += VorbisComment("TITLE=" + title) + VorbisComment("ARTIST=" + artist) +
             VorbisComment("ALBUM=" + album) + VorbisComment("GENRE=" + genre) +
             VorbisComment("TRACKNUMBER=" + std::to_string(track));
  // The framing bit that closes the comment header.
  comment += '\1';
  // Filler in place of codebooks: the file carries tags and a length, but no audio that can be
  // decoded.
  Bytes setup = "\5vorbis" + Bytes(900, '\x55');
  // Type 2 marks the start of the stream; Vorbis wants the identification header alone on this
  // page.
  Bytes file = OggPage(2, 0, 0, {identification});
  file += OggPage(0, 0, 1, {comment, setup});
  // Type 4 marks the end of the stream. Its granule position of 44100 samples at 44100 Hz makes
  // the song one second long.
  file += OggPage(4, 44100, 2, {Bytes(1200, '\x2A')});
  return file;
}

// Existing files below `hostRoot` are not removed or counted, so the summary describes the folder
// only if it began empty.
SongDeviceSummary MakeSongDevice(const std::filesystem::path& hostRoot, int64_t songCount,
                                 uint32_t seed) {
  std::mt19937 random(seed);
  SongDeviceSummary summary;
  std::filesystem::path music = hostRoot / "Storage Card" / "Music";
  std::filesystem::create_directories(music);
  std::filesystem::create_directories(hostRoot / "My Documents");
  // About one artist per 20 songs and one album per 10: two albums of ten songs per artist.
  int64_t made = 0;
  // A count that is no multiple of 20 cuts the last artist short, and a count of zero leaves just
  // the two top folders.
  for (int64_t artistNumber = 0; made < songCount; ++artistNumber) {
    // The number gives each artist a folder of its own even when the words repeat.
    std::string artist = Words(random, 2) + " " + std::to_string(artistNumber);
    std::filesystem::path artistFolder = music / Clean(artist);
    for (int albumNumber = 0; albumNumber < 2 && made < songCount; ++albumNumber) {
      std::string album = Words(random, 3);
      std::string genre = kGenres[random() % kGenres.size()];
      std::filesystem::path albumFolder = artistFolder / Clean(album);
      std::filesystem::create_directories(albumFolder);
      for (int track = 1; track <= 10 && made < songCount; ++track, ++made) {
        std::string title = Words(random, 1 + static_cast<int>(random() % 4));
        char number[8];
        std::snprintf(number, sizeof number, "%02d ", track);
        // Only the file name is cleaned; the tags below get the title as drawn.
        std::string base = number + Clean(title);
        Bytes bytes;
        // The index runs across albums, so formats alternate within each one: the first album
        // starts with MP3, the second, at index 10, with WMA.
        switch (made % 3) {
          case 0: bytes = Mp3SongBytes(artist, album, title, genre, track); base += ".mp3"; break;
          case 1: bytes = WmaSongBytes(artist, album, title, genre, track); base += ".wma"; break;
          default: bytes = OggSongBytes(artist, album, title, genre, track); base += ".ogg"; break;
        }
        WriteHostFile(albumFolder / base, bytes);
        summary.bytes += static_cast<int64_t>(bytes.size());
        ++summary.songFiles;
      }
    }
    // Artists 0, 50, 100 and so on get a playlist. The folder exists by now, since the outer loop
    // runs only while a song is left to make. Playlist bytes are not added to the summary.
    if (artistNumber % 50 == 0) {
      WriteHostFile(artistFolder / "favourites.m3u", "#EXTM3U\r\n");
      ++summary.playlistFiles;
    }
  }
  return summary;
}

}  // namespace bench
