#include "formats/tag_fields.h"

#include "formats/ogg.h"

std::optional<TagField> Id3TextFrameField(std::string_view id, uint8_t major) {
  // Every text frame's identifier starts with "T": most other frames are told apart at once.
  if (id.empty() || id[0] != 'T') return std::nullopt;
  for (TagField field : kTagFields) {
    if (id == Id3TextFrameId(field, major)) return field;
  }
  return std::nullopt;
}

std::optional<TagField> VorbisCommentField(std::span<const uint8_t> name) {
  for (TagField field : kTagFields) {
    if (VorbisNameIs(name, VorbisCommentKey(field))) return field;
  }
  return std::nullopt;
}
