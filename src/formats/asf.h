#pragma once
// ASF (the container of WMA files), read and written: GUIDs, object headers, the walk over the
// objects of a header, the Header Object and Header Extension Object preambles, the Content
// Description Object and the descriptors of the Extended Content Description Object. All
// numbers are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_window.h"

using Guid = std::array<uint8_t, 16>;

// A GUID's 16 bytes as stored in a file from its text form "75B22630-668E-11CF-A6D9-
// 00AA0062CE6C": the first three groups little-endian, the last two as written.
constexpr Guid GuidFromText(std::string_view text) {
  constexpr auto digit = [](char c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  };
  const auto byteAt = [&](size_t at) {
    return static_cast<uint8_t>((digit(text[at]) << 4) | digit(text[at + 1]));
  };
  // Where each stored byte's two digits stand in the text.
  constexpr std::array<size_t, 16> from{6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
  Guid guid{};
  for (size_t i = 0; i < guid.size(); ++i) guid[i] = byteAt(from[i]);
  return guid;
}

inline constexpr Guid kAsfHeaderObject = GuidFromText("75B22630-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr Guid kAsfDataObject = GuidFromText("75B22636-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr Guid kAsfContentDescription =
    GuidFromText("75B22633-668E-11CF-A6D9-00AA0062CE6C");
inline constexpr Guid kAsfExtendedContentDescription =
    GuidFromText("D2D0A440-E307-11D2-97F0-00A0C95EA850");
// Holds, among others, the size of the whole file (after its object header and File ID).
inline constexpr Guid kAsfFileProperties = GuidFromText("8CABDCA1-A947-11CF-8EE4-00C00C205365");
inline constexpr Guid kAsfHeaderExtension = GuidFromText("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
// The reserved field of the Header Extension Object.
inline constexpr Guid kAsfHeaderExtensionReserved =
    GuidFromText("ABD3D211-A9BA-11CF-8EE6-00C00C205365");
inline constexpr Guid kAsfPadding = GuidFromText("1806D474-CADF-4509-A4BA-9AABCB96AAE8");

// Every object starts with its GUID and its 64-bit size, which counts the whole object.
inline constexpr size_t kAsfObjectHeaderSize = 24;
// The Header Object's fixed part: object header, object count (32-bit), two reserved bytes.
inline constexpr size_t kAsfHeaderObjectSize = 30;
// The Header Extension Object's fixed part: object header, reserved GUID and 16-bit field,
// the size of the objects it holds (32-bit).
inline constexpr size_t kAsfHeaderExtensionSize = 46;
// The Content Description Object's fixed part: object header and five 16-bit lengths.
inline constexpr size_t kAsfContentDescriptionSize = 34;
// The Extended Content Description Object's fixed part: object header and a 16-bit count.
inline constexpr size_t kAsfExtendedContentDescriptionSize = 26;

bool StartsWithGuid(std::span<const uint8_t> bytes, const Guid& guid);

// ---- Objects ----

struct AsfObjectHeader {
  Guid guid{};
  uint64_t size = 0;
  bool operator==(const AsfObjectHeader&) const = default;
};
std::optional<AsfObjectHeader> ParseAsfObjectHeader(std::span<const uint8_t> bytes);
std::array<uint8_t, kAsfObjectHeaderSize> RenderAsfObjectHeader(const AsfObjectHeader& header);

struct AsfHeaderObject {
  uint64_t size = 0;  // the whole header, its objects included
  uint32_t objectCount = 0;
  uint8_t reserved1 = 0x01;
  uint8_t reserved2 = 0x02;
  bool operator==(const AsfHeaderObject&) const = default;
};
// The Header Object's fixed part; none unless the bytes start with its GUID.
std::optional<AsfHeaderObject> ParseAsfHeaderObject(std::span<const uint8_t> bytes);
std::array<uint8_t, kAsfHeaderObjectSize> RenderAsfHeaderObject(const AsfHeaderObject& header);

struct AsfHeaderExtension {
  uint64_t size = kAsfHeaderExtensionSize;  // the whole object
  Guid reserved = kAsfHeaderExtensionReserved;
  uint16_t reserved2 = 6;
  uint32_t dataSize = 0;  // the bytes of the objects it holds (size - 46)
  bool operator==(const AsfHeaderExtension&) const = default;
};
// The Header Extension Object's fixed part; none unless the bytes start with its GUID.
std::optional<AsfHeaderExtension> ParseAsfHeaderExtension(std::span<const uint8_t> bytes);
std::array<uint8_t, kAsfHeaderExtensionSize> RenderAsfHeaderExtension(
    const AsfHeaderExtension& extension);

// One object met by the walk.
struct AsfObject {
  Guid guid{};
  uint64_t offset = 0;  // of the object header
  uint64_t size = 0;    // as stored
  uint64_t end = 0;     // offset + size, held at the end of the walk
  uint64_t BodyStart() const { return offset + kAsfObjectHeaderSize; }
  // Whether the object's size reaches past the bytes the walk covers.
  bool Truncated() const { return end - offset != size; }
};

// Walks the objects from `start` to `end` (the header's objects from offset 30 to the header's
// end, or those inside a Header Extension Object from its offset 46). Each size is checked
// against the bytes left: a size too small for an object header ends the walk (nothing after
// it can be found), one past the end is held at the end.
class AsfObjectWalk {
 public:
  AsfObjectWalk(ByteWindow& window, uint64_t start, uint64_t end);
  // The next object; none at the end or at a broken object list. False on a read failure.
  bool Next(std::optional<AsfObject>& object);

 private:
  ByteWindow& window_;
  uint64_t pos_;
  uint64_t end_;
};

// ---- Content Description ----

// The five strings in their stored order.
enum class AsfContentField { Title, Author, Copyright, Description, Rating };

// The five 16-bit lengths that follow the object header.
std::array<uint16_t, 5> AsfContentLengths(std::span<const uint8_t> lengths);

struct AsfContentDescription {
  // Each string's bytes as stored: UTF-16LE, normally ending in a zero character its length
  // counts. At most 65535 bytes each.
  std::array<std::vector<uint8_t>, 5> strings;
  std::vector<uint8_t>& operator[](AsfContentField field) {
    return strings[static_cast<size_t>(field)];
  }
  const std::vector<uint8_t>& operator[](AsfContentField field) const {
    return strings[static_cast<size_t>(field)];
  }
  bool operator==(const AsfContentDescription&) const = default;
};

// A whole Content Description Object (header included); none when it is not one or its
// strings run past its size or the bytes.
std::optional<AsfContentDescription> ParseAsfContentDescription(std::span<const uint8_t> object);
std::vector<uint8_t> RenderAsfContentDescription(const AsfContentDescription& description);

// ASF text: UTF-16LE with a zero character at its end (a text of more than 32766 units is cut
// so that its length fits in 16 bits).
std::vector<uint8_t> EncodeAsfString(std::u16string_view text);

// ---- Extended Content Description ----

enum class AsfValueType : uint16_t { String = 0, Bytes = 1, Bool = 2, Dword = 3, Qword = 4, Word = 5 };

// A descriptor: 16-bit name length, the name (UTF-16LE with its zero character), 16-bit value
// type, 16-bit value length, the value.
struct AsfDescriptor {
  std::u16string name;  // without its zero character
  AsfValueType type = AsfValueType::String;
  std::vector<uint8_t> value;
  bool operator==(const AsfDescriptor&) const = default;
};

// Where one descriptor lies, as met by the walk.
struct AsfDescriptorPlace {
  uint64_t offset = 0;  // of its name length
  uint64_t nameStart = 0;
  uint16_t nameLength = 0;
  AsfValueType type = AsfValueType::String;
  uint64_t valueStart = 0;
  uint16_t storedValueLength = 0;
  uint64_t valueLength = 0;  // held at the end of the object
  uint64_t End() const { return valueStart + valueLength; }
  bool Truncated() const { return valueLength != storedValueLength; }
};

// Walks the descriptors of an Extended Content Description Object from its body (after the
// object header) to its end. The walk ends after the count's descriptors, or where a
// descriptor's fixed fields do not fit; a value past the end is held at the end.
class AsfDescriptorWalk {
 public:
  AsfDescriptorWalk(ByteWindow& window, uint64_t bodyStart, uint64_t end);
  // The next descriptor; none when they end. False on a read failure.
  bool Next(std::optional<AsfDescriptorPlace>& place);
  // The count the object gives (known once Next was called).
  uint16_t Count() const { return count_; }

 private:
  ByteWindow& window_;
  uint64_t pos_;
  uint64_t end_;
  bool started_ = false;
  uint16_t count_ = 0;
  uint32_t remaining_ = 0;
};

// A whole Extended Content Description Object (header included); none when it is not one, or
// when a descriptor is cut off or fewer descriptors than its count are there.
std::optional<std::vector<AsfDescriptor>> ParseAsfExtendedContentDescription(
    std::span<const uint8_t> object);
std::vector<uint8_t> RenderAsfDescriptor(const AsfDescriptor& descriptor);
std::vector<uint8_t> RenderAsfExtendedContentDescription(
    std::span<const AsfDescriptor> descriptors);

AsfDescriptor AsfStringDescriptor(std::u16string_view name, std::u16string_view text);
AsfDescriptor AsfDwordDescriptor(std::u16string_view name, uint32_t value);
// The value of a number type (DWORD and BOOL 32-bit, QWORD 64-bit, WORD 16-bit); none for
// another type or a value too short for its type.
std::optional<uint64_t> AsfNumberValue(AsfValueType type, std::span<const uint8_t> value);
