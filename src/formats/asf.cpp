/*
 * Converts between the bytes of ASF header objects and their structs. The parsers work on bytes in
 * memory and give none when these are too short or not the object asked for. The renderers of the
 * fixed parts write the sizes and counts they are given, while the two description renderers build
 * a body first and let WrapObject work out the size. The two walks read through a ByteWindow,
 * remember where the next item starts and hold stored sizes at the end they were given.
 * ParseAsfExtendedContentDescription runs the descriptor walk over a window on its own bytes.
 */
#include "formats/asf.h"

#include <algorithm>

#include "formats/byte_order.h"
#include "formats/tag_text.h"

namespace {

// The largest length a 16-bit field can give; strings and values are cut to it so that the stored
// length and the bytes written agree.
constexpr size_t kMaxStringBytes = 0xFFFF;

// An object's bytes: its header, with the size of the whole, then `body`.
std::vector<uint8_t> WrapObject(const Guid& guid, std::span<const uint8_t> body) {
  // The stored size counts the 24 header bytes too, so a body of 10 bytes gives a size of 34.
  const std::array<uint8_t, kAsfObjectHeaderSize> header =
      RenderAsfObjectHeader({guid, kAsfObjectHeaderSize + body.size()});
  std::vector<uint8_t> out(header.begin(), header.end());
  AppendBytes(out, body);
  return out;
}

}  // namespace

bool StartsWithGuid(std::span<const uint8_t> bytes, const Guid& guid) {
  // The length is tested first because std::equal reads all 16 bytes of the GUID from `bytes`.
  return bytes.size() >= guid.size() && std::equal(guid.begin(), guid.end(), bytes.begin());
}

// ---- Objects ----

std::optional<AsfObjectHeader> ParseAsfObjectHeader(std::span<const uint8_t> bytes) {
  // Just the presence of the 24 bytes is checked here. The size is passed on as stored, so a
  // caller must compare it with the header size and with the bytes it has.
  if (bytes.size() < kAsfObjectHeaderSize) return std::nullopt;
  AsfObjectHeader header;
  std::copy_n(bytes.begin(), header.guid.size(), header.guid.begin());
  header.size = LittleEndian64(bytes.subspan(16));
  return header;
}

std::array<uint8_t, kAsfObjectHeaderSize> RenderAsfObjectHeader(const AsfObjectHeader& header) {
  std::array<uint8_t, kAsfObjectHeaderSize> out{};
  std::copy(header.guid.begin(), header.guid.end(), out.begin());
  PutLittleEndian(std::span<uint8_t>(out).subspan(16), header.size, 8);
  return out;
}

std::optional<AsfHeaderObject> ParseAsfHeaderObject(std::span<const uint8_t> bytes) {
  if (bytes.size() < kAsfHeaderObjectSize || !StartsWithGuid(bytes, kAsfHeaderObject)) {
    return std::nullopt;
  }
  return AsfHeaderObject{LittleEndian64(bytes.subspan(16)), LittleEndian32(bytes.subspan(24)),
                         bytes[28], bytes[29]};
}

// The size and the object count are written as given; whoever adds or removes objects has to bring
// both up to date first.
std::array<uint8_t, kAsfHeaderObjectSize> RenderAsfHeaderObject(const AsfHeaderObject& header) {
  std::array<uint8_t, kAsfHeaderObjectSize> out{};
  const std::array<uint8_t, kAsfObjectHeaderSize> start =
      RenderAsfObjectHeader({kAsfHeaderObject, header.size});
  std::copy(start.begin(), start.end(), out.begin());
  PutLittleEndian(std::span<uint8_t>(out).subspan(24), header.objectCount, 4);
  out[28] = header.reserved1;
  out[29] = header.reserved2;
  return out;
}

// The fields follow the 24-byte object header without gaps: the reserved GUID at 24, the 16-bit
// field at 40 and the data size at 42, which ends at 46.
std::optional<AsfHeaderExtension> ParseAsfHeaderExtension(std::span<const uint8_t> bytes) {
  if (bytes.size() < kAsfHeaderExtensionSize || !StartsWithGuid(bytes, kAsfHeaderExtension)) {
    return std::nullopt;
  }
  AsfHeaderExtension extension;
  extension.size = LittleEndian64(bytes.subspan(16));
  std::copy_n(bytes.begin() + 24, extension.reserved.size(), extension.reserved.begin());
  extension.reserved2 = LittleEndian16(bytes.subspan(40));
  extension.dataSize = LittleEndian32(bytes.subspan(42));
  return extension;
}

std::array<uint8_t, kAsfHeaderExtensionSize> RenderAsfHeaderExtension(
    const AsfHeaderExtension& extension) {
  std::array<uint8_t, kAsfHeaderExtensionSize> out{};
  const std::array<uint8_t, kAsfObjectHeaderSize> start =
      RenderAsfObjectHeader({kAsfHeaderExtension, extension.size});
  std::copy(start.begin(), start.end(), out.begin());
  std::copy(extension.reserved.begin(), extension.reserved.end(), out.begin() + 24);
  PutLittleEndian(std::span<uint8_t>(out).subspan(40), extension.reserved2, 2);
  PutLittleEndian(std::span<uint8_t>(out).subspan(42), extension.dataSize, 4);
  return out;
}

AsfObjectWalk::AsfObjectWalk(ByteWindow& window, uint64_t start, uint64_t end)
    : window_(window), pos_(start), end_(end) {}

bool AsfObjectWalk::Next(std::optional<AsfObject>& object) {
  object.reset();
  // Fewer than 24 bytes left cannot hold another object, so they end the walk without an error.
  if (pos_ + kAsfObjectHeaderSize > end_) return true;
  std::span<const uint8_t> bytes;
  if (!window_.View(pos_, kAsfObjectHeaderSize, bytes)) return false;
  const std::optional<AsfObjectHeader> header = ParseAsfObjectHeader(bytes);
  // A size below 24 must stop the walk: with a size of 0, for example, the position would stay put
  // and the same object would be met forever.
  if (!header || header->size < kAsfObjectHeaderSize) {
    pos_ = end_;  // a broken object list: nothing after it can be found
    return true;
  }
  // The size is compared with the bytes left rather than added to the position first, as a huge
  // stored size would wrap the sum. With the position at 100, the end at 500 and a size of 1000,
  // the object ends at 500 and counts as truncated.
  object = AsfObject{header->guid, pos_, header->size,
                     header->size > end_ - pos_ ? end_ : pos_ + header->size};
  pos_ = object->end;
  return true;
}

// ---- Content Description ----

std::array<uint16_t, 5> AsfContentLengths(std::span<const uint8_t> lengths) {
  std::array<uint16_t, 5> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = LittleEndian16(lengths.subspan(2 * i));
  return out;
}

std::optional<AsfContentDescription> ParseAsfContentDescription(std::span<const uint8_t> object) {
  const std::optional<AsfObjectHeader> header = ParseAsfObjectHeader(object);
  if (!header || header->guid != kAsfContentDescription ||
      header->size < kAsfContentDescriptionSize || header->size > object.size()) {
    return std::nullopt;
  }
  // From here on the object's own size is the limit, so a string cannot reach into whatever
  // follows the object in `object`.
  const std::span<const uint8_t> body = object.first(static_cast<size_t>(header->size));
  const std::array<uint16_t, 5> lengths = AsfContentLengths(body.subspan(kAsfObjectHeaderSize));
  AsfContentDescription description;
  size_t pos = kAsfContentDescriptionSize;
  for (size_t i = 0; i < lengths.size(); ++i) {
    // The position never passes the end of the body, so the subtraction cannot wrap. In an object
    // of 44 bytes with lengths 6, 4, 0, 0 and 0 the strings start at 34 and 40 and fill it
    // exactly; a second length of 5 would be refused.
    if (lengths[i] > body.size() - pos) return std::nullopt;
    const std::span<const uint8_t> bytes = body.subspan(pos, lengths[i]);
    description.strings[i].assign(bytes.begin(), bytes.end());
    pos += lengths[i];
  }
  return description;
}

std::vector<uint8_t> RenderAsfContentDescription(const AsfContentDescription& description) {
  std::vector<uint8_t> body;
  // All five lengths come before the first string, hence two passes; both must cut a string at the
  // same place or the later strings would be read from wrong offsets.
  for (const std::vector<uint8_t>& string : description.strings) {
    AppendLittleEndian(body, std::min(string.size(), kMaxStringBytes), 2);
  }
  for (const std::vector<uint8_t>& string : description.strings) {
    body.insert(body.end(), string.begin(),
                string.begin() + static_cast<ptrdiff_t>(std::min(string.size(), kMaxStringBytes)));
  }
  return WrapObject(kAsfContentDescription, body);
}

std::vector<uint8_t> EncodeAsfString(std::u16string_view text) {
  // Room is left for the zero character: 65535 / 2 - 1 is 32766 units, or 65532 bytes, and the
  // terminator makes 65534.
  std::vector<uint8_t> out = EncodeUtf16(text.substr(0, kMaxStringBytes / 2 - 1), false);
  out.push_back(0);
  out.push_back(0);
  return out;
}

// ---- Extended Content Description ----

AsfDescriptorWalk::AsfDescriptorWalk(ByteWindow& window, uint64_t bodyStart, uint64_t end)
    : window_(window), pos_(bodyStart), end_(end) {}

bool AsfDescriptorWalk::Next(std::optional<AsfDescriptorPlace>& place) {
  place.reset();
  std::span<const uint8_t> bytes;
  // The first call reads the descriptor count in front of the descriptors; later calls go straight
  // to the next descriptor.
  if (!started_) {
    started_ = true;
    if (!window_.View(pos_, 2, bytes)) return false;
    if (bytes.size() < 2) return true;
    count_ = LittleEndian16(bytes);
    remaining_ = count_;
    pos_ += 2;
  }
  if (remaining_ == 0 || pos_ + 2 > end_) return true;
  if (!window_.View(pos_, 2, bytes)) return false;
  AsfDescriptorPlace found;
  found.offset = pos_;
  found.nameStart = pos_ + 2;
  // The length is copied out at once because the next View may move the window and make `bytes`
  // invalid.
  found.nameLength = LittleEndian16(bytes);
  const uint64_t typeStart = found.nameStart + found.nameLength;
  // The name, the type and the value length must all fit before the end. Clearing the remaining
  // count makes later calls end here too.
  if (typeStart + 4 > end_) {
    remaining_ = 0;
    return true;
  }
  if (!window_.View(typeStart, 4, bytes)) return false;
  found.type = static_cast<AsfValueType>(LittleEndian16(bytes));
  found.valueStart = typeStart + 4;
  found.storedValueLength = LittleEndian16(bytes.subspan(2));
  // A value past the end is shortened, and the stored length is kept beside it so that Truncated
  // can tell. The next position is then the end, so no descriptor follows.
  found.valueLength = std::min<uint64_t>(found.storedValueLength, end_ - found.valueStart);
  --remaining_;
  pos_ = found.End();
  place = found;
  return true;
}

std::optional<std::vector<AsfDescriptor>> ParseAsfExtendedContentDescription(
    std::span<const uint8_t> object) {
  const std::optional<AsfObjectHeader> header = ParseAsfObjectHeader(object);
  if (!header || header->guid != kAsfExtendedContentDescription ||
      header->size < kAsfExtendedContentDescriptionSize || header->size > object.size()) {
    return std::nullopt;
  }
  // The window starts at the object's first byte, so the offsets the walk gives can be used
  // directly on `object`.
  ByteWindow window(object.first(static_cast<size_t>(header->size)));
  AsfDescriptorWalk walk(window, kAsfObjectHeaderSize, window.Size());
  std::vector<AsfDescriptor> descriptors;
  std::optional<AsfDescriptorPlace> place;
  while (walk.Next(place) && place) {
    if (place->Truncated()) return std::nullopt;
    const auto bytes = object.subspan(static_cast<size_t>(place->nameStart), place->nameLength);
    const auto value = object.subspan(static_cast<size_t>(place->valueStart),
                                      static_cast<size_t>(place->valueLength));
    descriptors.push_back({DecodeUtf16(bytes, false), place->type,
                           std::vector<uint8_t>(value.begin(), value.end())});
  }
  // The walk also stops quietly at a descriptor whose fields do not fit; comparing with the stored
  // count tells that from a complete list. A count of 0 gives an empty list, not none.
  if (descriptors.size() != walk.Count()) return std::nullopt;
  return descriptors;
}

std::vector<uint8_t> RenderAsfDescriptor(const AsfDescriptor& descriptor) {
  const std::vector<uint8_t> name = EncodeAsfString(descriptor.name);
  const size_t valueLength = std::min(descriptor.value.size(), kMaxStringBytes);
  std::vector<uint8_t> out;
  AppendLittleEndian(out, name.size(), 2);
  AppendBytes(out, name);
  AppendLittleEndian(out, static_cast<uint16_t>(descriptor.type), 2);
  AppendLittleEndian(out, valueLength, 2);
  AppendBytes(out, std::span<const uint8_t>(descriptor.value).first(valueLength));
  return out;
}

std::vector<uint8_t> RenderAsfExtendedContentDescription(
    std::span<const AsfDescriptor> descriptors) {
  std::vector<uint8_t> body;
  // The count is limited to what its 16 bits hold, and just as many descriptors are written.
  const size_t count = std::min<size_t>(descriptors.size(), 0xFFFF);
  AppendLittleEndian(body, count, 2);
  for (const AsfDescriptor& descriptor : descriptors.first(count)) {
    AppendBytes(body, RenderAsfDescriptor(descriptor));
  }
  return WrapObject(kAsfExtendedContentDescription, body);
}

AsfDescriptor AsfStringDescriptor(std::u16string_view name, std::u16string_view text) {
  return {std::u16string(name), AsfValueType::String, EncodeAsfString(text)};
}

AsfDescriptor AsfDwordDescriptor(std::u16string_view name, uint32_t value) {
  AsfDescriptor descriptor{std::u16string(name), AsfValueType::Dword, {}};
  AppendLittleEndian(descriptor.value, value, 4);
  return descriptor;
}

// Extra bytes after the number are ignored, so a DWORD of six bytes is read from its first four.
std::optional<uint64_t> AsfNumberValue(AsfValueType type, std::span<const uint8_t> value) {
  switch (type) {
    case AsfValueType::Dword:
    case AsfValueType::Bool:
      if (value.size() >= 4) return LittleEndian32(value);
      break;
    case AsfValueType::Qword:
      if (value.size() >= 8) return LittleEndian64(value);
      break;
    case AsfValueType::Word:
      if (value.size() >= 2) return LittleEndian16(value);
      break;
    default:
      break;
  }
  return std::nullopt;
}
