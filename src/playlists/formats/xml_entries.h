#pragma once
// The XML pieces ASX and WPL share: a path as an attribute value, and the attribute values of
// the elements that name the entries.

#include <string>
#include <string_view>

#include "playlists/playlist_entries.h"

// A path for an XML attribute value: the four characters that would end or break it become
// entities, everything else is UTF-8 as it stands.
std::string XmlAttributeText(std::u16string_view path);

// The value of attribute `attribute` (upper case) of every `tag` element (upper case), decoded
// by DecodeXmlText; tags and names are found without regard to case and spacing.
EntriesEnd FindXmlEntries(const ReadBytes& read, const TakeEntry& take, std::string_view tag,
                          std::string_view attribute);
