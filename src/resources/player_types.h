#pragma once
// The seven player types a playlist is written for, numbered as the preference `playlistType`:
// one row per type with every plain fact about it, kept at the lowest layer that needs one (the
// menus here, the preferences' range, the playlist formats, Play Selection and the command line
// above). A new type is one row here and, for a new file format, one codec in playlists/formats.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The file formats playlists are read in: the six the player types write (types 2 and 5 share
// M3U), and two of other programs that are read and listed but never written: M3U8 (UTF-8
// lines) and PLS ("FileN=" lines).
enum class PlaylistFormat { Asx, Pdl, M3u, Plt, Lst, Wpl, M3u8, Pls };
inline constexpr size_t kPlaylistFormatCount = 8;

struct PlaylistTypeInfo {
  int menuCommand;                        // the Player menu's item
  std::u16string_view menuText;           // "Windows Media (asx)"
  std::string_view cliName;               // marrowtune-cli's --player name
  std::u16string_view extension;          // with its dot: ".asx"
  PlaylistFormat format;
  std::u16string_view playSelectionName;  // the file Play Selection writes: "Marrowtune.asx"
  // Files of this type's extension that the playlist index leaves out (empty for none): the
  // program's own Play Selection files and the players' own lists.
  std::array<std::u16string_view, 2> leftOutOfIndex;
  std::u16string_view windowTitle;  // the player's window is found by it ("" for none)
};

inline constexpr int32_t kPlaylistTypeCount = 7;

// Indexed by `playlistType`.
inline constexpr std::array<PlaylistTypeInfo, kPlaylistTypeCount> kPlaylistTypes{{
    {40052, u"Windows Media (asx)", "asx", u".asx", PlaylistFormat::Asx, u"Marrowtune.asx",
     {u"Marrowtune.asx", u""}, u""},
    {40054, u"PocketMVP (pdl)", "pdl", u".pdl", PlaylistFormat::Pdl, u"Marrowtune.pdl",
     {u"Marrowtune.pdl", u""}, u"PocketMVP"},
    {40053, u"PocketMusic (m3u)", "m3u", u".m3u", PlaylistFormat::M3u, u"Marrowtune.m3u",
     {u"Marrowtune.m3u", u""}, u""},
    {40055, u"withMP3 (plt)", "plt", u".plt", PlaylistFormat::Plt, u"Default.plt",
     {u"default.plt", u""}, u"withMP3 Player"},
    {40057, u"WinamPAQ (lst)", "lst", u".lst", PlaylistFormat::Lst, u"default.lst",
     {u"default.lst", u""}, u"WinamPAQ"},
    // GSPlayer keeps its own list as "gsplay.m3u".
    {40058, u"GSPlayer2 (m3u)", "gsplayer", u".m3u", PlaylistFormat::M3u, u"GSPlayer2.m3u",
     {u"gsplay.m3u", u""}, u"GSPlayer"},
    {40060, u"Windows Media (wpl)", "wpl", u".wpl", PlaylistFormat::Wpl, u"Marrowtune.wpl",
     {u"Marrowtune.wpl", u""}, u""},
}};

// The types in the Player menu's order, top to bottom.
inline constexpr std::array<int32_t, kPlaylistTypeCount> kPlayerMenuOrder{0, 3, 1, 2, 4, 5, 6};
