#pragma once
// What the three tag readers share: the flags of the values a tag gave, the defaults for the
// values it did not give, a window of bytes over the open song file, and the text decoders of
// the tag encodings.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"

// Which of the five values a reader found in the file's tags.
struct FoundTags {
  bool title = false;
  bool artist = false;
  bool album = false;
  bool genre = false;
  bool track = false;
  bool AllButTrack() const { return title && artist && album && genre; }
  bool All() const { return AllButTrack() && track; }
};

inline constexpr std::u16string_view kUnknownName = u"Unknown";

// The most bytes of one tag text that are decoded: enough for a full name field in any of the
// encodings (4 bytes per character in UTF-8), so a longer text costs no more than this.
inline constexpr size_t kMaxTextBytes = 4 * kNameWidth + 4;

// The title a song gets when its tags give none: the file name of `path` without its
// extension (the last four characters are cut when the fourth from the end is ".").
std::u16string DefaultTitle(std::u16string_view path);

// Fills every value the tags did not give with its default: artist and album "Unknown", the
// title from the file name, genre "  None", track -1.
void ApplyTagDefaults(SongInfo& song, const FoundTags& found, std::u16string_view path);

// Whether the per-file warnings of the scan are shown (the `showWarnings` preference).
bool ShowScanWarnings();

// A window of bytes over an open file: a reader asks for the bytes at an offset and gets them
// from memory when the window holds them, else the window moves there with one read of up to
// kCapacity bytes. Skipping a large frame or object is then just asking for a later offset.
// A window can also be made over bytes already in memory (it then never reads).
class FileWindow {
 public:
  static constexpr size_t kCapacity = 8192;
  enum class Failure { None, Seek, Read };

  FileWindow(platform::File& file, uint64_t fileSize);
  explicit FileWindow(std::vector<uint8_t> bytes);

  uint64_t Size() const { return size_; }
  // The bytes from `offset`, at most `count` (at most kCapacity), fewer at the end of the file;
  // they stay valid until the next View or CopyOut. False when the file could not be
  // positioned or read (see LastFailure and platform::LastError).
  bool View(uint64_t offset, size_t count, std::span<const uint8_t>& bytes);
  // `count` bytes from `offset` (fewer at the end of the file) appended to `out`, in pieces.
  bool CopyOut(uint64_t offset, size_t count, std::vector<uint8_t>& out);
  Failure LastFailure() const { return failure_; }

 private:
  platform::File* file_ = nullptr;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t start_ = 0;
  size_t length_ = 0;
  Failure failure_ = Failure::None;
};

// Little- and big-endian numbers from the start of `bytes` (which must hold them).
uint16_t LittleEndian16(std::span<const uint8_t> bytes);
uint32_t LittleEndian32(std::span<const uint8_t> bytes);
uint64_t LittleEndian64(std::span<const uint8_t> bytes);
uint32_t BigEndian24(std::span<const uint8_t> bytes);
uint32_t BigEndian32(std::span<const uint8_t> bytes);

// 8-bit text up to its first NUL: UTF-8 where valid, other bytes as Windows-1252.
std::u16string DecodeByteText(std::span<const uint8_t> bytes);
// UTF-16 text up to its first NUL unit (an odd last byte is dropped).
std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian);
// The decimal value of the leading digits after any blanks (0 when there are none); values
// beyond 9 digits are held at 999999999.
int32_t LeadingNumber(std::u16string_view text);
// True when `text` is 1 to 9 decimal digits and nothing else.
bool IsDecimalNumber(std::u16string_view text);
