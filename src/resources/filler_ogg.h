#pragma once
// The bytes of the short Ogg Vorbis file a one-song PocketMVP playlist gets as a second entry
// (PocketMVP does not play a list of one song).

#include <cstdint>
#include <span>

inline constexpr char16_t kFillerOggName[] = u"PocketMVPFiller.ogg";

std::span<const uint8_t> FillerOggBytes();
