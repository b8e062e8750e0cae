// The dialog templates. Full-screen dialogs are laid out on the 240 by 268 area between the
// navigation bar and the menu bar; small dialogs are centred on the screen.

#include "resources/program_resources.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::FontRole;
using platform::kStaticId;
using namespace platform;  // the kCs and kDs style flags

// These match Win32's IDOK and IDCANCEL. Not every OK button uses them: kSelect, kRepeat and
// kRename do, while kSortOrder, kFind and kPreferences number theirs 1005 and 1006. Look the id up
// in the dialog's own table before handling a press.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// The row builders below all end in this call, so a change to the shape of ControlTemplate is made
// here once. The parameters are ordered by how often a row needs them: a row that wants an image
// has to spell out style and font first, as the picture in kAbout does. The tables are constant
// expressions, so text should be a literal.
constexpr ControlTemplate Control(int id, ControlKind kind, std::u16string_view text, int x,
                                  int y, int w, int h, uint32_t style = 0,
                                  FontRole font = FontRole::Dialog, int image = 0) {
  // The braces fill ControlTemplate by position, so this list has to stay in the order of its
  // members. Neighbouring ints such as x, y, w and h could be swapped without a compile error.
  return {id, kind, text, x, y, w, h, style, font, image};
}
// Captions that stay as they are take kStaticId, which several rows of one table share, so it
// cannot single out a row. Give a label its own id if its text, position or visibility has to
// change. Two labels may overlap when one starts hidden: kProgressFlacLabel and
// kProgressTotalLabel both sit at y 115.
constexpr ControlTemplate Label(int id, std::u16string_view text, int x, int y, int w, int h,
                                uint32_t style = 0, FontRole font = FontRole::Dialog) {
  return Control(id, ControlKind::Text, text, x, y, w, h, style, font);
}
// The row spans the whole 240 pixels from x 0, so the centred text is in the middle of a
// full-screen dialog. In a narrower one, such as kSelect at 168 wide, it would run past the right
// edge and look off-centre.
constexpr ControlTemplate Heading(int id, std::u16string_view text, int y) {
  return Label(id, text, 0, y, 240, 18, kCsCentre, FontRole::Title);
}
// A style passed here replaces the default and is not added to it. That is why the default buttons
// write kCsDefaultButton | kCsTabStop: with kCsDefaultButton alone they would lose their tab stop.
// Check, Radio and Edit work the same way, whereas DropDown, ListBox and UpDown add the caller's
// flags to their own.
constexpr ControlTemplate Button(int id, std::u16string_view text, int x, int y, int w, int h,
                                 uint32_t style = kCsTabStop, FontRole font = FontRole::Dialog) {
  return Control(id, ControlKind::Button, text, x, y, w, h, style, font);
}
// The height is fixed at 13, the same as Radio, so both kinds line up in a row. A caller that
// passes its own style must repeat kCsAuto, which Radio's default does not have.
constexpr ControlTemplate Check(int id, std::u16string_view text, int x, int y, int w,
                                uint32_t style = kCsAuto | kCsTabStop) {
  return Control(id, ControlKind::CheckBox, text, x, y, w, 13, style);
}
// The first button of a choice passes kCsGroup | kCsTabStop and the others follow it directly with
// the default style, as 1064, 1062 and 1063 do in kFind. Under the Win32 convention a group runs
// from one such flag to the next, so a new option belongs after the first button, and moving that
// first row means moving the flag.
constexpr ControlTemplate Radio(int id, std::u16string_view text, int x, int y, int w,
                                uint32_t style = kCsTabStop) {
  return Control(id, ControlKind::RadioButton, text, x, y, w, 13, style);
}
// The box starts empty. Because style comes after h, a row with its own style must also state the
// height, and must repeat the default flags it wants to keep: the sort order box leaves out
// kCsAutoScroll this way, and the repeat count leaves out the tab stop as well.
constexpr ControlTemplate Edit(int id, int x, int y, int w, int h = 20,
                               uint32_t style = kCsBorder | kCsTabStop | kCsAutoScroll) {
  return Control(id, ControlKind::Edit, u"", x, y, w, h, style);
}
// As with Win32 combo boxes, h covers the opened list and not just the closed box. In kTagEditor
// the artist list starts at y 48 with h 120, which reaches 168, although the album row already
// begins at 74. Reducing h to fit the gap between rows would leave no room for the list.
constexpr ControlTemplate DropDown(int id, int x, int y, int w, int h, uint32_t style = 0) {
  return Control(id, ControlKind::DropDownList, u"", x, y, w, h,
                 style | kCsTabStop | kCsVScroll);
}
// Here style holds just the extras, since border, tab stop and scroll bar are added below. The
// extras differ by use: kAddArtist passes kCsNoSelection because its list is there to be read,
// while kAddAlbum and kFind pass kCsNotify.
constexpr ControlTemplate ListBox(int id, int x, int y, int w, int h, uint32_t style = 0) {
  return Control(id, ControlKind::ListBox, u"", x, y, w, h,
                 style | kCsBorder | kCsTabStop | kCsVScroll);
}
// The frame does not contain its controls: they are separate rows placed in the dialog's
// coordinates, so moving a group means moving its rows too. In kVerify the first frame runs from y
// 20 to 104 and its last row from 90 to 103, so another row would need a taller frame.
constexpr ControlTemplate Group(std::u16string_view text, int x, int y, int w, int h) {
  return Control(kStaticId, ControlKind::GroupBox, text, x, y, w, h);
}
// Under the Win32 meaning of these flags, auto-buddy attaches the arrows to the control made just
// before them and writes the number into it. The row must therefore come directly after its Edit.
// The x is the edit's right edge: in kRepeat the edit starts at 164 and is 40 wide, so the arrows
// start at 204.
constexpr ControlTemplate UpDown(int id, int x, int y, int h, uint32_t style = 0) {
  return Control(id, ControlKind::UpDown, u"", x, y, 14, h,
                 style | kCsAutoBuddy | kCsSetBuddyInt | kCsArrowKeys | kCsRight);
}

// Centred takes its margins from this size, so it is measured against the whole screen, including
// the bars.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
// The area ends at 26 + 268 = 294, which leaves 26 of the 320 rows for the menu bar. The page
// template in kDialogs states its own 0, 26, 240, 221, so a change here does not move it.
constexpr int kFullX = 0, kFullY = 26, kFullW = 240, kFullH = 268;

// Callers pass the extra flags, and kDsFullScreen is added here. An empty caption does not remove
// the caption by itself: the rows of kDialogs that pass u"" also pass kDsNoCaption. Control
// positions count from the dialog's top left corner, so a row has to end by y 268, not 294; the
// buttons of kFileBrowser reach 266.
constexpr DialogTemplate FullScreen(int number, std::u16string_view caption, uint32_t style,
                                    std::span<const ControlTemplate> controls) {
  return {number, caption, style | kDsFullScreen, kFullX, kFullY, kFullW, kFullH, u"Tahoma", 8,
          controls};
}
// The position is worked out from the size, so a caller changes w or h and the dialog stays
// centred. Sort Order at 200 by 74 lands at x (240 - 200) / 2 = 20 and y (320 - 74) / 2 = 123. An
// odd difference rounds down, and a width above 240 would give a negative x. The controls are not
// scaled, so a smaller size can cut them off.
constexpr DialogTemplate Centred(int number, std::u16string_view caption, uint32_t style, int w,
                                 int h, std::span<const ControlTemplate> controls) {
  return {number, caption, style | kDsCentre | kDsModalFrame, (kScreenWidth - w) / 2,
          (kScreenHeight - h) / 2, w, h, u"Tahoma", 8, controls};
}

// 101: Sort Order.
constexpr ControlTemplate kSortOrder[] = {
    Label(kStaticId, u"Enter Sort Order:", 6, 10, 98, 14),
    Edit(1004, 106, 7, 40, 20, kCsBorder | kCsTabStop),
    Label(kStaticId, u"(1-999)", 150, 10, 48, 14),
    Button(1005, u"OK", 20, 40, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(1006, u"Cancel", 110, 40, 70, 22),
};

// 103: About.
constexpr ControlTemplate kAbout[] = {
    Control(kStaticId, ControlKind::Picture, u"", 112, 40, 16, 16, kCsCentre, FontRole::Dialog,
            kIconProgram),
    Heading(kAboutTitle, u"Marrowtune", 66),
    Label(kVersionText, u"Version", 0, 92, 240, 14, kCsCentre, FontRole::Normal),
    Label(kAboutBuild, u"Build", 0, 108, 240, 14, kCsCentre, FontRole::Normal),
    Label(kStaticId, u"Music library and playlist manager", 0, 140, 240, 14, kCsCentre),
};

// 116: the progress dialog (reading the library file, reading song files).
constexpr ControlTemplate kProgress[] = {
    Heading(kProgressProduct, u"Marrowtune", 8),
    Label(kVersionText, u"", 150, 28, 82, 12, kCsRight),
    Label(kProgressHeading, u"Building Library", 0, 48, 240, 14, kCsCentre),
    Label(kStaticId, u"MP3 Files:", 40, 70, 90, 13),
    Label(kProgressMp3, u"0", 130, 70, 64, 13, kCsRight),
    Label(kStaticId, u"WMA Files:", 40, 85, 90, 13),
    Label(kProgressWma, u"0", 130, 85, 64, 13, kCsRight),
    Label(kStaticId, u"OGG Files:", 40, 100, 90, 13),
    Label(kProgressOgg, u"0", 130, 100, 64, 13, kCsRight),
    // Shown (and the rows below moved down to make room) only when the library holds FLAC or
    // Opus songs.
    Label(kProgressFlacLabel, u"FLAC Files:", 40, 115, 90, 13, kCsHidden),
    Label(kProgressFlac, u"0", 130, 115, 64, 13, kCsRight | kCsHidden),
    Label(kProgressOpusLabel, u"Opus Files:", 40, 130, 90, 13, kCsHidden),
    Label(kProgressOpus, u"0", 130, 130, 64, 13, kCsRight | kCsHidden),
    Label(kProgressTotalLabel, u"Total Files:", 40, 115, 90, 13),
    Label(kProgressTotal, u"0", 130, 115, 64, 13, kCsRight),
    Control(kProgressBar, ControlKind::ProgressBar, u"", 16, 138, 208, 12, kCsBorder),
    Label(kProgressSubject, u"", 8, 158, 224, 58, kCsMultiline),
    Label(kProgressStopHint, u"(Tap screen to stop at the next file)", 0, 226, 240, 14,
          kCsCentre),
};

// 117: the pages of the main window; 1016 is the Song List's name label.
constexpr ControlTemplate kPage[] = {
    Label(kSongListNameLabel, u"Untitled", 0, 3, 240, 16, kCsHidden),
};

// 119: the search dialog (looking for playlists, counting song files).
constexpr ControlTemplate kSearch[] = {
    Label(kSearchProduct, u"Marrowtune", 0, 10, 240, 16, kCsCentre),
    Label(kVersionText, u"", 150, 28, 82, 12, kCsRight),
    Label(kSearchHeading, u"Searching for Playlist Files", 0, 70, 240, 20, kCsCentre,
          FontRole::Title),
    Label(kSearchSubject, u"", 0, 100, 240, 14, kCsCentre),
    Control(kSearchBar, ControlKind::ProgressBar, u"", 16, 126, 208, 12, kCsBorder | kCsHidden),
    Label(kSearchStatus, u"(Tap screen to stop at the next file)", 0, 150, 240, 14, kCsCentre),
};

// 130: Select.
constexpr ControlTemplate kSelect[] = {
    Radio(1014, u"Select All", 20, 12, 120, kCsGroup | kCsTabStop),
    Radio(1015, u"Clear all ", 20, 32, 120),
    Button(kOk, u"OK", 14, 58, 64, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 90, 58, 64, 22),
};

// 131: Statistics.
constexpr ControlTemplate kStatistics[] = {
    Heading(1072, u"Statistics", 4),
    Label(kStaticId, u"MP3 Files:", 40, 26, 100, 13),
    Label(1007, u"0", 140, 26, 56, 13, kCsRight),
    Label(kStaticId, u"WMA Files:", 40, 40, 100, 13),
    Label(1008, u"0", 140, 40, 56, 13, kCsRight),
    Label(kStaticId, u"OGG Files:", 40, 54, 100, 13),
    Label(1013, u"0", 140, 54, 56, 13, kCsRight),
    // Shown (and the rows below moved down to make room) only when a library holds FLAC or
    // Opus songs.
    Label(1018, u"FLAC Files:", 40, 68, 100, 13, kCsHidden),
    Label(1014, u"0", 140, 68, 56, 13, kCsRight | kCsHidden),
    Label(1019, u"Opus Files:", 40, 82, 100, 13, kCsHidden),
    Label(1015, u"0", 140, 82, 56, 13, kCsRight | kCsHidden),
    Label(1020, u"Total Files:", 40, 68, 100, 13),
    Label(1009, u"0", 140, 68, 56, 13, kCsRight),
    Label(1021, u"Artists:", 40, 82, 100, 13),
    Label(1010, u"0", 140, 82, 56, 13, kCsRight),
    Label(1022, u"Albums:", 40, 96, 100, 13),
    Label(1011, u"0", 140, 96, 56, 13, kCsRight),
    Label(1023, u"Playlists:", 40, 110, 100, 13),
    Label(1012, u"0", 140, 110, 56, 13, kCsRight),
    Heading(1082, u"Genre Totals", 128),
    Control(1052, ControlKind::ListView, u"", 30, 148, 180, 88,
            kCsBorder | kCsNoColumnHeader | kCsVScroll | kCsSingleSelection),
    Button(1005, u"OK", 85, 242, 70, 22, kCsDefaultButton | kCsTabStop),
};

// 132: the playlist contents view; the edit fills the client area.
constexpr ControlTemplate kPlaylistContents[] = {
    Control(1018, ControlKind::Edit, u"", 0, 0, kFullW, kFullH - 26,
            kCsMultiline | kCsReadOnly | kCsVScroll | kCsBorder),
};

// 135: Repeat.
constexpr ControlTemplate kRepeat[] = {
    Label(kStaticId,
          u"Marrowtune simulates a repeat function for playlists by copying the songs X number "
          u"of times into the playlist.  If Shuffle is selected, the order will be changed each "
          u"time the list is repeated.",
          8, 10, 224, 96, kCsMultiline),
    Label(kStaticId, u"Number of Times to Repeat", 8, 122, 154, 14),
    Edit(1046, 164, 118, 40, 20, kCsBorder | kCsReadOnly | kCsNumber | kCsRight),
    UpDown(1141, 204, 118, 20),
    Button(kOk, u"OK", 40, 156, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 130, 156, 70, 22),
};

// 136: the song tag editor.
constexpr ControlTemplate kTagEditor[] = {
    Label(1034, u"", 4, 4, 232, 12),
    Label(1035, u"", 4, 16, 232, 12),
    Label(1036, u"", 4, 28, 232, 12),
    Button(1037, u"Artist", 4, 48, 52, 20),
    DropDown(1010, 60, 48, 176, 120, kCsSorted),
    Button(1038, u"Album", 4, 74, 52, 20),
    DropDown(1011, 60, 74, 176, 120, kCsSorted),
    Label(kStaticId, u"Genre:", 4, 103, 52, 14),
    DropDown(1031, 60, 100, 176, 120, kCsSorted),
    Label(kStaticId, u"Title:", 4, 129, 52, 14),
    Edit(1030, 60, 126, 176),
    Label(kStaticId, u"Track:", 4, 155, 52, 14),
    Edit(1124, 60, 152, 40, 20, kCsBorder | kCsTabStop | kCsNumber),
    UpDown(1125, 100, 152, 20),
    Button(kOk, u"OK", 40, 190, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 130, 190, 70, 22),
};

// 137: Verify Song Data Update.
constexpr ControlTemplate kVerify[] = {
    Label(kStaticId, u"File:", 4, 4, 30, 13),
    Label(1046, u"", 36, 4, 200, 13),
    Group(u"Original Data", 2, 20, 236, 84),
    Label(kStaticId, u"Title:", 8, 34, 42, 13),
    Label(1041, u"", 52, 34, 182, 13),
    Label(kStaticId, u"Artist:", 8, 48, 42, 13),
    Label(1038, u"", 52, 48, 182, 13),
    Label(kStaticId, u"Album:", 8, 62, 42, 13),
    Label(1039, u"", 52, 62, 182, 13),
    Label(kStaticId, u"Genre:", 8, 76, 42, 13),
    Label(1040, u"", 52, 76, 182, 13),
    Label(kStaticId, u"Track:", 8, 90, 42, 13),
    Label(1127, u"", 52, 90, 182, 13),
    Group(u"New Data", 2, 110, 236, 84),
    Label(kStaticId, u"Title:", 8, 124, 42, 13),
    Label(1045, u"", 52, 124, 182, 13),
    Label(kStaticId, u"Artist:", 8, 138, 42, 13),
    Label(1042, u"", 52, 138, 182, 13),
    Label(kStaticId, u"Album:", 8, 152, 42, 13),
    Label(1043, u"", 52, 152, 182, 13),
    Label(kStaticId, u"Genre:", 8, 166, 42, 13),
    Label(1044, u"", 52, 166, 182, 13),
    Label(kStaticId, u"Track:", 8, 180, 42, 13),
    Label(1128, u"", 52, 180, 182, 13),
    Button(kOk, u"OK", 40, 206, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 130, 206, 70, 22),
};

// 139: Add New Artist.
constexpr ControlTemplate kAddArtist[] = {
    Heading(1072, u"Add New Artist", 4),
    Label(kStaticId, u"Existing Artists:", 4, 26, 232, 13),
    ListBox(1041, 4, 40, 232, 132, kCsSorted | kCsNoSelection),
    Label(kStaticId, u"New Artist:", 4, 178, 232, 13),
    Edit(1042, 4, 192, 232),
    Button(1005, u"OK", 40, 222, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(1006, u"Cancel", 130, 222, 70, 22),
};

// 140: Add Album.
constexpr ControlTemplate kAddAlbum[] = {
    Label(1030, u"Add New or Change Album for Artist:", 4, 2, 232, 32,
          kCsCentre | kCsMultiline, FontRole::Title),
    DropDown(1045, 4, 36, 232, 120, kCsSorted),
    Label(kStaticId, u"Existing Album Titles:", 4, 62, 232, 13),
    ListBox(1041, 4, 76, 232, 100, kCsSorted | kCsNotify),
    Label(kStaticId, u"Album Title:", 4, 180, 232, 13),
    Edit(1042, 4, 194, 232),
    Button(1005, u"OK", 40, 222, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(1006, u"Cancel", 130, 222, 70, 22),
};

// 141: Preferences. Each folder row: bold label (and "Net" box), the path, "Change".
constexpr ControlTemplate PathText(int id, int y) {
  // The box ends at x 182, four pixels short of the Change button at 186. Unlike an Edit it takes
  // no typing, so the path shown is changed through the button.
  return Label(id, u"", 4, y, 178, 14, kCsBorder);
}
// The button is 17 high against the path's 14, so callers pass a y two less than the path's to
// keep it centred on it: 113 beside 115 covers 113 to 130 around 115 to 129.
constexpr ControlTemplate ChangeButton(int id, int y) {
  return Button(id, u"Change", 186, y, 50, 17, kCsTabStop, FontRole::Normal);
}
// The label stops at x 154, which leaves room for the Net box that two of the rows place at 186. A
// folder row takes 32 pixels: with the label at y, the path is at y + 15 and the button at y + 13,
// so label 100 gives 115 and 113, and the next label is at 132.
constexpr ControlTemplate PathLabel(int id, std::u16string_view text, int y) {
  return Label(id, text, 4, y, 150, 15, 0, FontRole::Title);
}
// Ids are unique within a dialog but not across them: 1046 is a check box here and an edit in
// kRepeat, and 1015 is a sort option here and a count in kStatistics. Handlers must know which
// dialog an id came from. The bottom row is full: its controls run from x 4 to 238 with gaps of
// two or three pixels, so a wider button means shrinking another.
constexpr ControlTemplate kPreferences[] = {
    Check(1061, u"Show File I/O Warnings", 4, 2, 232),
    Check(1048, u"Update Song File Tags", 4, 15, 232),
    Check(1046, u"Rebuild Library on Startup", 4, 28, 232),
    Check(1047, u"Always ask for Library Location", 4, 41, 232),
    Check(1011, u"Use Action Button", 4, 54, 126),
    Check(1139, u"AutoReturn", 132, 54, 104),
    Group(u"Sort Songs by", 2, 68, 236, 30),
    Radio(1111, u"Date", 8, 81, 52, kCsGroup | kCsTabStop),
    Radio(1015, u"Alpha", 64, 81, 56),
    Radio(1119, u"File", 124, 81, 50),
    Radio(1014, u"Trk", 178, 81, 50),
    PathLabel(1081, u"Default Library DB:", 100),
    PathText(1057, 115),
    ChangeButton(1059, 113),
    PathLabel(1100, u"Default Help File:", 132),
    PathText(1099, 147),
    ChangeButton(1098, 145),
    PathLabel(1106, u"Source Files:", 164),
    Check(1113, u"Net", 186, 164, 50),
    PathText(1105, 179),
    ChangeButton(1104, 177),
    PathLabel(1109, u"Playlist Files:", 196),
    Check(1114, u"Net", 186, 196, 50),
    PathText(3, 211),
    ChangeButton(1107, 209),
    Button(1005, u"OK", 4, 240, 44, 22, kCsDefaultButton | kCsTabStop),
    Button(1006, u"Cancel", 51, 240, 48, 22),
    Button(1102, u"Defaults", 102, 240, 54, 22),
    Control(1143, ControlKind::PictureButton, u"", 159, 240, 22, 22, kCsTabStop,
            FontRole::Dialog, kIconProgram),
    Label(1153, u"Adv Prefs", 183, 245, 55, 13, kCsNotify, FontRole::Normal),
};

// 142: Find.
constexpr ControlTemplate kFind[] = {
    Heading(1072, u"Search", 2),
    Radio(1064, u"Artist", 4, 24, 62, kCsGroup | kCsTabStop),
    Radio(1062, u"Album", 70, 24, 62),
    Radio(1063, u"Song Name", 136, 24, 100),
    Edit(1065, 4, 42, 192),
    Button(1067, u"GO", 200, 42, 36, 20),
    Label(1083, u"Results:", 4, 66, 100, 15, 0, FontRole::Title),
    ListBox(1069, 4, 82, 232, 126, kCsNotify | kCsHScroll),
    Button(1005, u"Select in Library", 2, 214, 110, 22, kCsDefaultButton | kCsTabStop),
    Button(1120, u"Copy All  to Song List", 114, 214, 124, 22),
    Button(1006, u"Cancel", 85, 242, 70, 22),
};

// 143: the file browser.
constexpr ControlTemplate kFileBrowser[] = {
    Label(1072, u"File Open", 4, 3, 184, 18, 0, FontRole::Title),
    Control(1079, ControlKind::Picture, u"", 196, 3, 18, 18, kCsNotify, FontRole::Dialog,
            kBitmapNewFolder),
    Control(1084, ControlKind::Picture, u"", 218, 3, 18, 18, kCsNotify, FontRole::Dialog,
            kBitmapUpFolder),
    Label(1087, u"Look in:", 4, 28, 52, 14),
    DropDown(1086, 58, 25, 178, 120),
    Control(1091, ControlKind::TreeView, u"", 4, 50, 232, 164,
            kCsBorder | kCsShowSelAlways | kCsVScroll | kCsTabStop),
    Label(1088, u"File Name:", 4, 221, 60, 14),
    Edit(1016, 66, 218, 170),
    Button(1005, u"OK", 40, 244, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(1006, u"Cancel", 130, 244, 70, 22),
};

// 144: new folder.
constexpr ControlTemplate kNewFolder[] = {
    Label(1080, u"", 6, 6, 208, 28, kCsMultiline),
    Label(kStaticId, u"New Folder:", 6, 40, 64, 14),
    Edit(1079, 72, 37, 142),
    Button(1005, u"OK", 30, 66, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(1006, u"Cancel", 120, 66, 70, 22),
};

// 149: the notice before Rebuild Library and Help.
constexpr ControlTemplate kNotice[] = {
    Label(1136, u"", 8, 8, 204, 70, kCsMultiline),
    Check(1046, u"Skip this warning next time", 8, 84, 204),
    Button(kOk, u"OK", 30, 106, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 120, 106, 70, 22),
};

// 150: Rename Playlist.
constexpr ControlTemplate kRename[] = {
    Label(kStaticId, u"Enter New Playlist Name:", 8, 8, 204, 14),
    Edit(1027, 8, 26, 204),
    Button(kOk, u"OK", 30, 56, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 120, 56, 70, 22),
};

// 151: advanced preferences. Each row: label above its edit.
constexpr ControlTemplate AdvancedLabel(std::u16string_view text, int y) {
  // The rows repeat every 36 pixels, with the edit 14 below its label: label 4 and edit 18, then
  // 40 and 54. The fifth edit ends at 162 + 18 = 180, and the buttons start at 194, so a sixth row
  // would need them moved down.
  return Label(kStaticId, text, 4, y, 232, 13, 0, FontRole::Normal);
}
// This goes to Control directly because Edit has no font parameter. The flags repeat Edit's
// default, so a change to that default has to be made here as well.
constexpr ControlTemplate AdvancedEdit(int id, int y) {
  return Control(id, ControlKind::Edit, u"", 4, y, 232, 18,
                 kCsBorder | kCsTabStop | kCsAutoScroll, FontRole::Normal);
}
// The edits are numbered 1144 to 1147 and then 1153, because 1148 is the Defaults button. Code
// that walks the edits by adding one to the id would hit the button and miss the last path. The
// number 1153 is also a label in kPreferences.
constexpr ControlTemplate kAdvancedPreferences[] = {
    AdvancedLabel(u"My Documents", 4),
    AdvancedEdit(1144, 18),
    AdvancedLabel(u"Program Files", 40),
    AdvancedEdit(1145, 54),
    AdvancedLabel(u"withMP3 Executable", 76),
    AdvancedEdit(1146, 90),
    AdvancedLabel(u"GSPlayer Executable", 112),
    AdvancedEdit(1147, 126),
    AdvancedLabel(u"WinamPAQ Executable", 148),
    AdvancedEdit(1153, 162),
    Button(kOk, u"OK", 4, 194, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 85, 194, 70, 22),
    Button(1148, u"Defaults", 166, 194, 70, 22),
};

// 152: Map Network Connection: a share name and the host folder it stands for.
constexpr ControlTemplate kNetworkConnection[] = {
    Label(kStaticId, u"Share name (\\NETWORK\\<name>):", 8, 8, 204, 14),
    Edit(1160, 8, 24, 204),
    Label(kStaticId, u"Folder on this computer:", 8, 50, 204, 14),
    Edit(1161, 8, 66, 204),
    Button(kOk, u"OK", 30, 96, 70, 22, kCsDefaultButton | kCsTabStop),
    Button(kCancel, u"Cancel", 120, 96, 70, 22),
};

// The progress dialogs show as soon as they are made.
constexpr uint32_t kProgressStyle = kDsDoneButton | kDsSipDown | kDsVisible;

// A control table reaches the program through its row here, so a new dialog needs both. Some rows
// pass a style of 0 or just a few flags because FullScreen and Centred add theirs. The page
// template is written out in full since it is neither: it is a popup of 240 by 221 starting at y
// 26, and going through a helper would add a flag and a position it does not want.
constexpr DialogTemplate kDialogs[] = {
    Centred(101, u"Sort Order", kDsInputDialog, 200, 74, kSortOrder),
    FullScreen(kAboutDialog, u"About Marrowtune", kDsDoneButton, kAbout),
    FullScreen(kProgressDialog, u"", kProgressStyle | kDsNoCaption, kProgress),
    {kPageTemplate, u"", kDsPopup | kDsNoCaption, 0, 26, 240, 221, u"Tahoma", 8, kPage},
    FullScreen(kSearchDialog, u"", kProgressStyle | kDsNoCaption, kSearch),
    Centred(kSelectDialog, u"Select", kDsSipDown, 168, 90, kSelect),
    FullScreen(kStatisticsDialog, u"", kDsDoneButton | kDsNoCaption, kStatistics),
    FullScreen(kPlaylistContentsDialog, u"View File Data", kDsDoneButton, kPlaylistContents),
    FullScreen(kRepeatDialog, u"Repeat", kDsDoneButton, kRepeat),
    FullScreen(kTagEditorDialog, u"", kDsDoneButton | kDsSipDown | kDsInputDialog | kDsNoCaption,
               kTagEditor),
    FullScreen(kVerifyDialog, u"Verify Song Data Update", kDsDoneButton | kDsSipDown, kVerify),
    FullScreen(kAddArtistDialog, u"Add New Artist", kDsDoneButton | kDsInputDialog, kAddArtist),
    FullScreen(kAddAlbumDialog, u"Add Album", kDsDoneButton | kDsInputDialog, kAddAlbum),
    FullScreen(kPreferencesDialog, u"Preferences", kDsDoneButton | kDsSipDown, kPreferences),
    FullScreen(kFindDialog, u"", kDsDoneButton | kDsSipDown | kDsNoCaption, kFind),
    FullScreen(kBrowserDialog, u"", kDsDoneButton | kDsNoCaption, kFileBrowser),
    Centred(kNewFolderDialog, u"New Folder", kDsDoneButton | kDsInputDialog, 220, 96, kNewFolder),
    Centred(kNoticeDialog, u"Marrowtune", 0, 220, 136, kNotice),
    Centred(150, u"Rename Playlist", kDsDoneButton | kDsInputDialog, 220, 86, kRename),
    FullScreen(kAdvancedDialog, u"Advanced Preferences", kDsDoneButton | kDsInputDialog,
               kAdvancedPreferences),
    Centred(kNetworkDialog, u"Map Network Connection", kDsInputDialog, 220, 126,
            kNetworkConnection),
};

}  // namespace

// The tables have internal linkage, so other source files get at them through this function. The
// span points at constant static data: nothing is copied, and it stays valid for the whole run.
std::span<const platform::DialogTemplate> ProgramDialogs() { return kDialogs; }
