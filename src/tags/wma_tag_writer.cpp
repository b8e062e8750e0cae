#include "tags/wma_tag_writer.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/asf.h"
#include "formats/byte_order.h"
#include "formats/byte_window.h"
#include "formats/tag_fields.h"
#include "formats/tag_text.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr std::u16string_view kErrorReadingWma = u"Error Reading WMA File!";
constexpr std::u16string_view kErrorWriting = u"Error Writing file!";

// A Content Description Object is held whole in memory: five strings of at most 65535 bytes
// each, and whatever a muxer left behind them.
constexpr uint64_t kMaxContentDescriptionBytes = 1u << 20;
// Attribute names longer than this are none of the ones written.
constexpr size_t kMaxNameBytes = 64;
// Where the File Properties Object keeps the size of the whole file: after its object header
// and its File ID.
constexpr uint64_t kFileSizeField = kAsfObjectHeaderSize + 16;
constexpr uint64_t kFilePropertiesMinimumSize = kFileSizeField + 8;

// The new header is a SongImage: ranges of the old file and new bytes.
using Pieces = SongImage;

std::vector<uint8_t> Utf16Bytes(std::u16string_view text) { return EncodeUtf16(text, false); }

std::vector<uint8_t> Le(uint64_t value, size_t width) {
  std::vector<uint8_t> out;
  AppendLittleEndian(out, value, width);
  return out;
}

// A stored string or value replaced by `value`: a longer one takes its own length, a shorter
// one is followed by zero bytes up to the old length.
std::vector<uint8_t> Replaced(std::vector<uint8_t> value, uint64_t oldLength) {
  if (value.size() < oldLength) value.resize(static_cast<size_t>(oldLength), 0);
  return value;
}

// ---- what the walk over the header finds ----

struct HeaderScan {
  AsfHeaderObject header;
  std::vector<AsfObject> objects;  // the header's own objects, in order
  int content = -1;                // indices into objects, -1 when missing
  int extended = -1;
  int extension = -1;
  int fileProperties = -1;
  std::optional<AsfHeaderExtension> extensionFields;
  std::optional<AsfObject> padding;  // a Padding Object inside the Header Extension Object
};

enum class ScanOutcome { Ok, ReadFailed, Broken };

// The first Padding Object among the objects of the Header Extension Object, when they walk
// cleanly and its fields agree with its size.
bool FindExtensionPadding(ByteWindow& window, HeaderScan& scan) {
  const AsfObject& extension = scan.objects[size_t(scan.extension)];
  std::span<const uint8_t> bytes;
  if (!window.View(extension.offset, kAsfHeaderExtensionSize, bytes)) return false;
  const std::optional<AsfHeaderExtension> fields = ParseAsfHeaderExtension(bytes);
  if (!fields || extension.Truncated() || extension.size < kAsfHeaderExtensionSize ||
      fields->dataSize != extension.size - kAsfHeaderExtensionSize) {
    return true;
  }
  scan.extensionFields = fields;
  AsfObjectWalk walk(window, extension.offset + kAsfHeaderExtensionSize, extension.end);
  std::optional<AsfObject> object;
  for (;;) {
    if (!walk.Next(object)) return false;
    if (!object || object->Truncated()) return true;
    if (object->guid == kAsfPadding) {
      scan.padding = object;
      return true;
    }
  }
}

// Walks the header object by object. Broken when an object's size is too small for its own
// header or reaches past the header's end: nothing behind it could be found or kept.
ScanOutcome ScanHeader(ByteWindow& window, HeaderScan& scan) {
  AsfObjectWalk walk(window, kAsfHeaderObjectSize, scan.header.size);
  std::optional<AsfObject> object;
  uint64_t end = kAsfHeaderObjectSize;
  for (;;) {
    if (!walk.Next(object)) return ScanOutcome::ReadFailed;
    if (!object) break;
    if (object->Truncated()) return ScanOutcome::Broken;
    const int index = static_cast<int>(scan.objects.size());
    if (object->guid == kAsfContentDescription && scan.content < 0) scan.content = index;
    if (object->guid == kAsfExtendedContentDescription && scan.extended < 0) {
      scan.extended = index;
    }
    if (object->guid == kAsfHeaderExtension && scan.extension < 0) scan.extension = index;
    if (object->guid == kAsfFileProperties && scan.fileProperties < 0) {
      scan.fileProperties = index;
    }
    end = object->end;
    scan.objects.push_back(*object);
  }
  // The walk stops early at an object too small for its header.
  if (end + kAsfObjectHeaderSize <= scan.header.size) return ScanOutcome::Broken;
  if (scan.extension >= 0 && !FindExtensionPadding(window, scan)) return ScanOutcome::ReadFailed;
  return ScanOutcome::Ok;
}

// ---- the Content Description Object ----

// Whether a stored Content Description string reads as `field` of the song: the readers take
// only a string that ends in its zero character.
bool ContentStringHolds(const std::vector<uint8_t>& stored, TagField field,
                        const SongRecord& song) {
  return stored.size() > 1 && stored[stored.size() - 1] == 0 && stored[stored.size() - 2] == 0 &&
         StoredTextHolds(field, DecodeUtf16(stored, false), song);
}

// The new object: the old one with the title and the author replaced where the song changes
// them (the other three strings and any bytes behind them kept), or a new one holding only
// those two.
std::optional<std::vector<uint8_t>> NewContentDescription(std::span<const uint8_t> old,
                                                          const SongRecord& song) {
  std::array<std::vector<uint8_t>, 5> strings;
  std::span<const uint8_t> tail;
  if (!old.empty()) {
    if (old.size() < kAsfContentDescriptionSize) return std::nullopt;
    const std::array<uint16_t, 5> lengths =
        AsfContentLengths(old.subspan(kAsfObjectHeaderSize));
    size_t pos = kAsfContentDescriptionSize;
    for (size_t i = 0; i < strings.size(); ++i) {
      if (lengths[i] > old.size() - pos) return std::nullopt;
      const auto bytes = old.subspan(pos, lengths[i]);
      strings[i].assign(bytes.begin(), bytes.end());
      pos += lengths[i];
    }
    tail = old.subspan(pos);
  }
  const auto titleIndex = static_cast<size_t>(AsfContentField::Title);
  const auto authorIndex = static_cast<size_t>(AsfContentField::Author);
  if (!ContentStringHolds(strings[titleIndex], TagField::Title, song)) {
    strings[titleIndex] = Replaced(EncodeAsfString(song.Title), strings[titleIndex].size());
  }
  if (!ContentStringHolds(strings[authorIndex], TagField::Artist, song)) {
    strings[authorIndex] =
        Replaced(EncodeAsfString(ArtistNameOf(song)), strings[authorIndex].size());
  }

  std::vector<uint8_t> body;
  for (const std::vector<uint8_t>& s : strings) AppendLittleEndian(body, s.size(), 2);
  for (const std::vector<uint8_t>& s : strings) AppendBytes(body, s);
  AppendBytes(body, tail);
  const auto header =
      RenderAsfObjectHeader({kAsfContentDescription, kAsfObjectHeaderSize + body.size()});
  std::vector<uint8_t> out(header.begin(), header.end());
  AppendBytes(out, body);
  return out;
}

// ---- the Extended Content Description Object ----

enum class Target { Genre, Album, Track, TrackNumber, GenreNumber, Title, Author, Other };

bool SameLetters(std::u16string_view name, std::u16string_view lower) {
  return name.size() == lower.size() &&
         std::equal(name.begin(), name.end(), lower.begin(), [](char16_t a, char16_t b) {
           return (a >= u'A' && a <= u'Z' ? char16_t(a + 32) : a) == b;
         });
}

Target TargetOf(std::u16string_view name) {
  // Some muxers (FFmpeg's among them) store the title and the author here as well, and their
  // readers take these over the Content Description Object's.
  if (SameLetters(name, u"title")) return Target::Title;
  if (SameLetters(name, u"author")) return Target::Author;
  if (name == AsfAttributeName(TagField::Genre)) return Target::Genre;
  if (name == AsfAttributeName(TagField::Album)) return Target::Album;
  if (name == AsfAttributeName(TagField::Track)) return Target::Track;
  if (name == kAsfTrackNumber) return Target::TrackNumber;
  if (name == kAsfGenreId) return Target::GenreNumber;
  return Target::Other;
}

// The byte width of a number value type, 0 for the other types.
uint64_t NumberWidth(AsfValueType type) {
  switch (type) {
    case AsfValueType::Word: return 2;
    case AsfValueType::Dword: return 4;
    case AsfValueType::Qword: return 8;
    default: return 0;
  }
}

// Whether a found descriptor can take the new value. WM/Track is a number when its type says
// so, not by its first byte.
bool Usable(Target target, const AsfDescriptorPlace& place) {
  const bool text = place.type == AsfValueType::String;
  const uint64_t length = place.valueLength;
  switch (target) {
    case Target::Genre: return text && length >= 2 && length <= 79;
    case Target::Album:
    case Target::Title:
    case Target::Author: return text && length >= 2;
    case Target::Track:
      return (text && length >= 4 && length <= 13) ||
             (place.type == AsfValueType::Dword && length == 4);
    case Target::TrackNumber:
      return (text && length >= 2) ||
             (NumberWidth(place.type) != 0 && length == NumberWidth(place.type));
    default: return false;
  }
}

struct NewValues {
  std::u16string title;
  std::u16string artist;
  std::u16string genre;
  std::u16string album;
  std::u16string trackText;
  int32_t trackNumber = -1;  // -1: every track descriptor is left alone
};

// The descriptors walked: where each lies and what it is. For each name the last one counts.
struct ExtendedScan {
  std::vector<AsfDescriptorPlace> places;
  std::vector<Target> targets;
  // The value of each descriptor an edit writes, as text (a number in decimals).
  std::vector<std::optional<std::u16string>> stored;
  uint16_t count = 0;
  uint64_t descriptorsEnd = 0;  // after the last descriptor
};

// A descriptor's value as text: a string up to its zero character, a number in decimals.
bool StoredValue(ByteWindow& window, const AsfDescriptorPlace& place,
                 std::optional<std::u16string>& text) {
  std::vector<uint8_t> value;
  if (!window.CopyOut(place.valueStart, static_cast<size_t>(place.valueLength), value)) {
    return false;
  }
  if (place.type == AsfValueType::String) {
    text = DecodeUtf16(value, false);
  } else if (const std::optional<uint64_t> number = AsfNumberValue(place.type, value)) {
    text = DecimalText(static_cast<int64_t>(std::min<uint64_t>(*number, 999999999)));
  }
  return true;
}

ScanOutcome ScanDescriptors(ByteWindow& window, const AsfObject& object, ExtendedScan& scan) {
  if (object.size < kAsfExtendedContentDescriptionSize) return ScanOutcome::Broken;
  AsfDescriptorWalk walk(window, object.BodyStart(), object.end);
  scan.descriptorsEnd = object.offset + kAsfExtendedContentDescriptionSize;
  std::optional<AsfDescriptorPlace> place;
  for (;;) {
    if (!walk.Next(place)) return ScanOutcome::ReadFailed;
    if (!place) break;
    if (place->Truncated()) return ScanOutcome::Broken;
    std::u16string name;
    if (place->nameLength <= kMaxNameBytes) {
      std::span<const uint8_t> bytes;
      if (!window.View(place->nameStart, place->nameLength, bytes)) return ScanOutcome::ReadFailed;
      name = DecodeUtf16(bytes, false);
    }
    const Target target = TargetOf(name);
    std::optional<std::u16string> stored;
    if (target != Target::Other && !StoredValue(window, *place, stored)) {
      return ScanOutcome::ReadFailed;
    }
    scan.places.push_back(*place);
    scan.targets.push_back(target);
    scan.stored.push_back(std::move(stored));
    scan.descriptorsEnd = place->End();
  }
  scan.count = walk.Count();
  if (scan.places.size() != scan.count) return ScanOutcome::Broken;
  return ScanOutcome::Ok;
}

// The index of the last descriptor for `target`, -1 when none.
int LastOf(const ExtendedScan& scan, Target target) {
  for (size_t i = scan.places.size(); i-- > 0;) {
    if (scan.targets[i] == target) return static_cast<int>(i);
  }
  return -1;
}

// The new value of a usable descriptor: a number in the width of its type, or the text.
std::vector<uint8_t> NewValue(const AsfDescriptorPlace& place, std::u16string_view text,
                              int32_t number) {
  if (const uint64_t width = NumberWidth(place.type); width != 0) {
    return Le(static_cast<uint32_t>(number), static_cast<size_t>(width));
  }
  return Replaced(EncodeAsfString(text), place.valueLength);
}

// The new object as pieces: the old one (or a new, empty one) with the usable descriptors
// given their new values where they stand (an existing WM/TrackNumber, title or author too,
// so that other players agree), each WM/GenreID renamed WM/NotUsed so that it does
// not outrank the new genre, and a text descriptor appended for each value without a usable
// one.
Pieces NewExtendedContentDescription(const AsfObject* object, const ExtendedScan& scan,
                                     const NewValues& values, const SongRecord& song) {
  struct Change {
    uint64_t from;
    uint64_t to;
    std::vector<uint8_t> bytes;
  };
  std::vector<Change> changes;
  std::vector<AsfDescriptor> appended;
  // Whether the last descriptor for `target` reads as the song's value already: it then stays
  // as the file holds it.
  const auto holds = [&](Target target, TagField field, StoredTextForm form = {}) {
    const int i = LastOf(scan, target);
    return i >= 0 && scan.stored[size_t(i)] &&
           StoredTextHolds(field, *scan.stored[size_t(i)], song, form);
  };
  const auto give = [&](Target target, TagField field, std::u16string_view name,
                        std::u16string_view text) {
    if (holds(target, field)) return;
    const int i = LastOf(scan, target);
    if (i >= 0 && Usable(target, scan.places[size_t(i)])) {
      const AsfDescriptorPlace& place = scan.places[size_t(i)];
      std::vector<uint8_t> value = NewValue(place, text, values.trackNumber);
      std::vector<uint8_t> bytes = Le(value.size(), 2);
      AppendBytes(bytes, value);
      changes.push_back({place.valueStart - 2, place.End(), std::move(bytes)});
    } else if (!name.empty()) {
      appended.push_back(AsfStringDescriptor(name, text));
    }
  };
  give(Target::Title, TagField::Title, u"", values.title);
  give(Target::Author, TagField::Artist, u"", values.artist);
  // A genre number alone names the genre when there is no genre name.
  const bool genreHolds =
      holds(Target::Genre, TagField::Genre) ||
      (LastOf(scan, Target::Genre) < 0 &&
       holds(Target::GenreNumber, TagField::Genre, {.genreNumbers = true}));
  if (!genreHolds) give(Target::Genre, TagField::Genre, AsfAttributeName(TagField::Genre), values.genre);
  give(Target::Album, TagField::Album, AsfAttributeName(TagField::Album), values.album);
  // Taggers count WM/Track from 0 or from 1 and WM/TrackNumber from 1: both are touched only
  // when the track changes.
  if (values.trackNumber != -1 && !holds(Target::Track, TagField::Track)) {
    give(Target::Track, TagField::Track, AsfAttributeName(TagField::Track), values.trackText);
    give(Target::TrackNumber, TagField::Track, u"", values.trackText);
  }
  // A WM/GenreID becomes WM/NotUsed in place: the two names differ only after "WM/".
  constexpr size_t kGenreIdNameBytes = (kAsfGenreId.size() + 1) * 2;  // with its zero character
  constexpr size_t kKeptChars = 3;
  static_assert(kAsfNotUsed.size() == kAsfGenreId.size() &&
                kAsfNotUsed.substr(0, kKeptChars) == kAsfGenreId.substr(0, kKeptChars));
  for (size_t i = 0; i < scan.places.size() && !genreHolds; ++i) {
    const AsfDescriptorPlace& place = scan.places[i];
    if (scan.targets[i] != Target::GenreNumber || place.nameLength != kGenreIdNameBytes) continue;
    changes.push_back({place.nameStart + kKeptChars * 2, place.nameStart + kAsfGenreId.size() * 2,
                       Utf16Bytes(kAsfNotUsed.substr(kKeptChars))});
  }
  // A count that cannot grow keeps what it has.
  if (appended.size() > size_t(0xFFFF - scan.count)) appended.clear();
  std::sort(changes.begin(), changes.end(),
            [](const Change& a, const Change& b) { return a.from < b.from; });

  Pieces body;
  SongImageEditor edit(body, object ? object->offset + kAsfExtendedContentDescriptionSize : 0);
  for (Change& change : changes) edit.Replace(change.from, change.to, std::move(change.bytes));
  if (object) edit.CopyTo(scan.descriptorsEnd);
  for (const AsfDescriptor& descriptor : appended) edit.Add(RenderAsfDescriptor(descriptor));
  if (object) edit.CopyTo(object->end);

  Pieces out;
  const uint16_t count = static_cast<uint16_t>(scan.count + appended.size());
  const uint64_t size = kAsfExtendedContentDescriptionSize + body.Size();
  if (object && size == object->size && count == scan.count) {
    out.Copy(object->offset, object->offset + kAsfExtendedContentDescriptionSize);
  } else {
    out.Add(RenderAsfObjectHeader({kAsfExtendedContentDescription, size}));
    out.Add(Le(count, 2));
  }
  out.Append(body);
  return out;
}

// ---- the new header ----

enum class Layout { SameSize, IntoPadding, Larger };

struct NewObjects {
  std::vector<uint8_t> content;
  Pieces extended;
  uint64_t growth = 0;
};

// Where a rebuilt object's growth comes in: a missing Content Description Object is put first
// among the header's objects, a missing Extended Content Description Object right after the
// Content Description Object.
uint64_t ContentPlace(const HeaderScan& scan) {
  return scan.content >= 0 ? scan.objects[size_t(scan.content)].offset : kAsfHeaderObjectSize;
}
uint64_t ExtendedPlace(const HeaderScan& scan) {
  if (scan.extended >= 0) return scan.objects[size_t(scan.extended)].offset;
  return scan.content >= 0 ? scan.objects[size_t(scan.content)].end : kAsfHeaderObjectSize;
}

// The Header Extension Object giving up `growth` bytes of its padding. The padding bytes that
// stay are the old ones at their places (a Padding Object's bytes carry nothing), so that
// only the bytes that really move are written.
Pieces ShrunkExtension(const HeaderScan& scan, const NewObjects& objects) {
  const AsfObject& extension = scan.objects[size_t(scan.extension)];
  const AsfObject& padding = *scan.padding;
  const uint64_t growth = objects.growth;
  uint64_t before = 0;  // growth that comes in ahead of the padding
  const uint64_t contentGrowth = objects.content.size() -
      (scan.content >= 0 ? scan.objects[size_t(scan.content)].size : 0);
  if (ContentPlace(scan) < extension.offset) before += contentGrowth;
  if (ExtendedPlace(scan) < extension.offset) before += growth - contentGrowth;

  AsfHeaderExtension fields = *scan.extensionFields;
  fields.size -= growth;
  fields.dataSize -= static_cast<uint32_t>(growth);
  Pieces out;
  out.Add(RenderAsfHeaderExtension(fields));
  out.Copy(extension.offset + kAsfHeaderExtensionSize, padding.offset);
  out.Add(RenderAsfObjectHeader({kAsfPadding, padding.size - growth}));
  out.Copy(padding.offset + kAsfObjectHeaderSize + before, padding.end - (growth - before));
  out.Copy(padding.end, extension.end);
  return out;
}

// The File Properties Object with the file's size brought up to date, when it held the old one.
Pieces FilePropertiesFor(const AsfObject& object, ByteWindow& window, uint64_t oldFileSize,
                         uint64_t newFileSize, bool& readOk) {
  Pieces out;
  std::span<const uint8_t> stored;
  readOk = window.View(object.offset + kFileSizeField, 8, stored);
  if (readOk && object.size >= kFilePropertiesMinimumSize && stored.size() == 8 &&
      LittleEndian64(stored) == oldFileSize && newFileSize != oldFileSize) {
    out.Copy(object.offset, object.offset + kFileSizeField);
    out.Add(Le(newFileSize, 8));
    out.Copy(object.offset + kFilePropertiesMinimumSize, object.end);
  } else {
    out.Copy(object.offset, object.end);
  }
  return out;
}

// The whole new header. With Larger the header grows by the growth; otherwise it keeps its
// size (with IntoPadding the padding gives up the growth).
std::optional<Pieces> NewHeader(const HeaderScan& scan, const NewObjects& objects, Layout layout,
                                ByteWindow& window, uint64_t fileSize) {
  AsfHeaderObject header = scan.header;
  header.objectCount += (scan.content < 0 ? 1 : 0) + (scan.extended < 0 ? 1 : 0);
  if (layout == Layout::Larger) header.size += objects.growth;
  Pieces out;
  if (header == scan.header) out.Copy(0, kAsfHeaderObjectSize);
  else out.Add(RenderAsfHeaderObject(header));
  if (scan.content < 0) {
    out.Add(objects.content);
    if (scan.extended < 0) out.Append(objects.extended);
  }
  uint64_t cursor = kAsfHeaderObjectSize;
  for (size_t i = 0; i < scan.objects.size(); ++i) {
    const AsfObject& object = scan.objects[i];
    const int index = static_cast<int>(i);
    out.Copy(cursor, object.offset);
    cursor = object.end;
    if (index == scan.content) {
      out.Add(objects.content);
      if (scan.extended < 0) out.Append(objects.extended);
    } else if (index == scan.extended) {
      out.Append(objects.extended);
    } else if (index == scan.extension && layout == Layout::IntoPadding) {
      out.Append(ShrunkExtension(scan, objects));
    } else if (index == scan.fileProperties && layout == Layout::Larger) {
      bool readOk = true;
      out.Append(FilePropertiesFor(object, window, fileSize, fileSize + objects.growth, readOk));
      if (!readOk) return std::nullopt;
    } else {
      out.Copy(object.offset, object.end);
    }
  }
  out.Copy(cursor, scan.header.size);
  return out;
}

// ---- the update ----

class WmaUpdate {
 public:
  WmaUpdate(platform::File& file, uint64_t fileSize, const SongRecord& song, bool ask,
            TagUpdateFlags& flags)
      : file_(file), fileSize_(fileSize), song_(song), ask_(ask), flags_(flags) {}

  FormatUpdateResult Run();

 private:
  bool ReadHeaderStart();
  bool ReadContentDescription(std::vector<uint8_t>& bytes);
  FormatUpdateResult Write(const NewObjects& objects);
  void ReportRewriteFailure(RewriteStep step, bool headerWritten);
  FormatUpdateResult Refuse(std::u16string_view text, int code) {
    ReportError(text, code);
    CloseSongFile(file_, flags_);
    return FormatUpdateResult::Failed;
  }
  void Fail(std::u16string_view text, int code, bool update, bool io) {
    ReportError(text, code);
    if (update) flags_.UpdateOk = false;
    if (io) flags_.IoOk = false;
  }
  // A read failure ends the update (the library still takes the edit); a broken header is
  // left alone and the library keeps the old values.
  void FailScan(ScanOutcome outcome) {
    Fail(kErrorReadingWma, 2001, outcome == ScanOutcome::Broken, true);
  }

  platform::File& file_;
  uint64_t fileSize_;
  const SongRecord& song_;
  bool ask_;
  TagUpdateFlags& flags_;
  std::optional<ByteWindow> window_;
  HeaderScan scan_;
};

bool WmaUpdate::ReadHeaderStart() {
  std::array<uint8_t, 32> start{};
  uint32_t got = 0;
  if (!file_.Seek(0, platform::SeekOrigin::Begin) ||
      !file_.Read(start.data(), uint32_t(start.size()), got)) {
    Fail(u"Error Reading WMA File Header:" + song_.Path + u"!", 1084, true, true);
    return false;
  }
  SetTagStatus(u"Reading WMA Header");
  const std::span<const uint8_t> read(start.data(), got);
  if (!StartsWithGuid(read, kAsfHeaderObject)) return false;  // not ASF: nothing is written
  const std::optional<AsfHeaderObject> header = ParseAsfHeaderObject(read);
  if (!header) {
    FailScan(ScanOutcome::Broken);  // cut off inside the Header Object's own fields
    return false;
  }
  scan_.header = *header;
  return true;
}

bool WmaUpdate::ReadContentDescription(std::vector<uint8_t>& bytes) {
  if (scan_.content < 0) return true;
  const AsfObject& object = scan_.objects[size_t(scan_.content)];
  return window_->CopyOut(object.offset, static_cast<size_t>(object.size), bytes) &&
         bytes.size() == object.size;
}

FormatUpdateResult WmaUpdate::Run() {
  if (!ReadHeaderStart()) return FormatUpdateResult::Continue;
  SetTagStatus(u"Calculated Tag Len");
  // A header that reaches past the file (one that shrank since it was scanned, or a broken
  // size) is not edited.
  if (scan_.header.size < kAsfHeaderObjectSize || scan_.header.size > fileSize_) {
    FailScan(ScanOutcome::Broken);
    return FormatUpdateResult::Continue;
  }
  SetTagStatus(u"Allocated Memory");
  window_.emplace(file_);
  const ScanOutcome walked = ScanHeader(*window_, scan_);
  if (walked != ScanOutcome::Ok) {
    FailScan(walked);
    return FormatUpdateResult::Continue;
  }
  SetTagStatus(u"Read Tag Block");
  SetTagStatus(u"Valid Content Blocks created");

  const AsfObject* content = scan_.content >= 0 ? &scan_.objects[size_t(scan_.content)] : nullptr;
  const AsfObject* extended =
      scan_.extended >= 0 ? &scan_.objects[size_t(scan_.extended)] : nullptr;
  std::vector<uint8_t> oldContent;
  if (content) {
    SetTagStatus(u"Parsing CDO block");
    if (content->size > kMaxContentDescriptionBytes) {
      return Refuse(u"Can't allocate memory (" + DecimalText(int64_t(content->size)) +
                        u") for WMA CB!",
                    2428);
    }
    if (!ReadContentDescription(oldContent)) {
      FailScan(ScanOutcome::ReadFailed);
      return FormatUpdateResult::Continue;
    }
  }
  ExtendedScan descriptors;
  if (extended) {
    SetTagStatus(u"Parsing ExCDO block");
    const ScanOutcome outcome = ScanDescriptors(*window_, *extended, descriptors);
    if (outcome != ScanOutcome::Ok) {
      FailScan(outcome);
      return FormatUpdateResult::Continue;
    }
  }

  NewObjects objects;
  SetTagStatus(u"Writing Song & Artist");
  const std::optional<std::vector<uint8_t>> newContent =
      NewContentDescription(oldContent, song_);
  if (!newContent) {
    FailScan(ScanOutcome::Broken);
    return FormatUpdateResult::Continue;
  }
  objects.content = *newContent;
  SetTagStatus(u"Writing Track,Genre,Album");
  const NewValues values{song_.Title,         ArtistNameOf(song_), GenreNameOf(song_),
                         AlbumTitleOf(song_), song_.TrackText,     song_.TrackNumber};
  objects.extended = NewExtendedContentDescription(extended, descriptors, values, song_);
  objects.growth = (objects.content.size() - (content ? content->size : 0)) +
                   (objects.extended.Size() - (extended ? extended->size : 0));
  return Write(objects);
}

FormatUpdateResult WmaUpdate::Write(const NewObjects& objects) {
  Layout layout = Layout::Larger;
  if (objects.growth == 0) {
    layout = Layout::SameSize;
  } else if (scan_.padding && scan_.extensionFields &&
             scan_.padding->size - kAsfObjectHeaderSize > objects.growth) {
    layout = Layout::IntoPadding;
  }
  const std::optional<Pieces> image = NewHeader(scan_, objects, layout, *window_, fileSize_);
  if (!image) {
    FailScan(ScanOutcome::ReadFailed);
    return FormatUpdateResult::Continue;
  }
  if (layout == Layout::Larger) {
    if (!ConfirmFileRewrite(ask_)) {
      CloseSongFile(file_, flags_);
      return FormatUpdateResult::Aborted;
    }
    StartTagProgressBar();
  }
  Pieces whole;
  whole.Append(*image);
  whole.Copy(scan_.header.size, fileSize_);
  // A stop ends a copy cleanly, the original untouched.
  const SongWriteResult written = WriteSongImage(file_, fileSize_, whole, true);
  if (written.Ok()) return FormatUpdateResult::Continue;
  if (written.failed == RewriteStep::Stopped) {
    CloseSongFile(file_, flags_);
    return FormatUpdateResult::Aborted;
  }
  if (written.way == SongWriteWay::InPlace) {
    if (written.failed == RewriteStep::Read) Fail(kErrorReadingWma, 2001, true, true);
    else Fail(kErrorWriting, 1094, true, true);
  } else {
    ReportRewriteFailure(written.failed, written.bytesWritten >= image->Size());
  }
  return FormatUpdateResult::Continue;
}

// A rewrite that failed left the original as it was: the library keeps the old values.
void WmaUpdate::ReportRewriteFailure(RewriteStep step, bool headerWritten) {
  switch (step) {
    case RewriteStep::Read: Fail(u"Error Reading file!", 1086, true, true); break;
    case RewriteStep::Replace: Fail(kErrorWriting, 1087, true, true); break;
    default: Fail(kErrorWriting, headerWritten ? 1089 : 1085, true, true); break;
  }
}

}  // namespace

FormatUpdateResult UpdateWmaTags(platform::File& file, uint64_t fileSize, const SongRecord& song,
                                 bool ask, TagUpdateFlags& flags) {
  // The file as it is now: it may have changed since it was sized.
  uint64_t size = 0;
  if (file.Size(size)) fileSize = size;
  try {
    WmaUpdate update(file, fileSize, song, ask, flags);
    return update.Run();
  } catch (const std::bad_alloc&) {
    ReportError(u"Error - Couldn't Allocate Tag Block Memory!", 1083);
    flags.UpdateOk = false;
    if (file.IsOpen()) return FormatUpdateResult::Continue;
    return FormatUpdateResult::Failed;
  }
}
