#pragma once
// The names each tag format gives the five song values: the ID3v2 text frames, the ASF
// attributes and the Vorbis comment keys. The readers and the writers of a format take the
// names from here, indexed by TagField, so that each name is written once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class TagField : uint8_t { Title, Artist, Album, Genre, Track };

inline constexpr size_t kTagFieldCount = 5;

constexpr size_t TagFieldIndex(TagField field) { return static_cast<size_t>(field); }

// Every field, in TagField order.
inline constexpr std::array<TagField, kTagFieldCount> kTagFields{
    TagField::Title, TagField::Artist, TagField::Album, TagField::Genre, TagField::Track};

// ---- ID3v2 ----

struct Id3TextFrameIds {
  std::string_view v22;  // ID3v2.2: three characters
  std::string_view v23;  // ID3v2.3 and 2.4: four characters
};

inline constexpr std::array<Id3TextFrameIds, kTagFieldCount> kId3TextFrames{{
    {"TT2", "TIT2"},
    {"TP1", "TPE1"},
    {"TAL", "TALB"},
    {"TCO", "TCON"},
    {"TRK", "TRCK"},
}};

// The frame identifier of a field in a tag of ID3v2 version `major` (2, 3 or 4).
constexpr std::string_view Id3TextFrameId(TagField field, uint8_t major) {
  const Id3TextFrameIds& ids = kId3TextFrames[TagFieldIndex(field)];
  return major == 2 ? ids.v22 : ids.v23;
}

// The field whose text frame `id` is in a tag of version `major`; nullopt for any other frame.
std::optional<TagField> Id3TextFrameField(std::string_view id, uint8_t major);

// ---- ASF ----

// Title and artist are the Content Description Object's; the other three are attributes of the
// Extended Content Description Object, named here ("" for the two that are not).
inline constexpr std::array<std::u16string_view, kTagFieldCount> kAsfAttributeNames{
    u"", u"", u"WM/AlbumTitle", u"WM/Genre", u"WM/Track"};

constexpr std::u16string_view AsfAttributeName(TagField field) {
  return kAsfAttributeNames[TagFieldIndex(field)];
}

// Attributes that stand beside the five: the one-based track other players write, the genre
// as a number, the cover picture, and the name a superseded attribute is given.
inline constexpr std::u16string_view kAsfTrackNumber = u"WM/TrackNumber";
inline constexpr std::u16string_view kAsfGenreId = u"WM/GenreID";
inline constexpr std::u16string_view kAsfPicture = u"WM/Picture";
inline constexpr std::u16string_view kAsfNotUsed = u"WM/NotUsed";

// ---- Vorbis comments ----

// The comment keys, upper-case; a comment's key matches in any letter case.
inline constexpr std::array<std::string_view, kTagFieldCount> kVorbisCommentKeys{
    "TITLE", "ARTIST", "ALBUM", "GENRE", "TRACKNUMBER"};

constexpr std::string_view VorbisCommentKey(TagField field) {
  return kVorbisCommentKeys[TagFieldIndex(field)];
}

// The longest of the keys, in bytes.
constexpr size_t LongestVorbisCommentKey() {
  size_t longest = 0;
  for (std::string_view key : kVorbisCommentKeys) {
    if (key.size() > longest) longest = key.size();
  }
  return longest;
}

// The field whose key a comment's field name (the bytes before its "=") is, in any letter
// case; nullopt for any other name.
std::optional<TagField> VorbisCommentField(std::span<const uint8_t> name);
