/*
 * Starts the real program on a throwaway device and saves a picture of its tabs and dialogs at two
 * screen sizes. RunGallery first points the device root and registry at a temporary folder, then
 * writes a library through the program's own tables, and only then calls StartUp, so the songs in
 * the pictures have passed through the saved file. SaveEveryScreen runs once per size and creates,
 * fills, shows, saves and destroys one dialog at a time. The dialogs' contents are set by
 * FillSample from fixed text, independent of the sample library.
 */
#include "gallery.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/database_file.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/qt/qt_window.h"
#include "platform/registry.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/shut_down.h"
#include "shell/start_up.h"

using namespace platform;

namespace {

// Answers false to every message, so no dialog logic of the program runs and the controls show
// only what the template and FillSample put there.
bool IgnoreMessages(WindowHandle, const Message&) { return false; }

// Pairs one bitmap number with each index from 0: a count of 5 gives {number, 0} to {number, 4},
// and 0 gives an empty list.
std::vector<ImageRef> Strip(int number, int count) {
  std::vector<ImageRef> images;
  for (int index = 0; index < count; ++index) images.push_back({number, index});
  return images;
}

// --- The main window ---------------------------------------------------------------------------

// The real program on a sample device of its own (a temporary folder with its own registry), so
// that the user's device and preferences are never touched.
struct SampleDevice {
  std::filesystem::path folder;
  SampleDevice() {
    // The process id keeps two galleries running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() /
             ("marrowtune-gallery-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "device" / "My Documents");
    SetDeviceRoot(folder / "device");
    // The registry file lies beside the device folder, not inside it, so it is not among the
    // device's own files.
    LoadRegistry(folder / "registry.reg");
  }
  ~SampleDevice() {
    // With an error code, remove_all reports a failed deletion here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

struct SampleSong {
  std::u16string_view genre;
  std::u16string_view artist;
  std::u16string_view album;
  std::u16string_view title;
  int32_t track;
};

constexpr SampleSong kSampleSongs[] = {
    {u"Jazz", u"Miles Davis", u"Kind of Blue", u"So What", 1},
    {u"Jazz", u"Miles Davis", u"Kind of Blue", u"Freddie Freeloader", 2},
    {u"Jazz", u"Miles Davis", u"Kind of Blue", u"Blue in Green", 3},
    {u"Jazz", u"Nina Simone", u"Little Girl Blue", u"Mood Indigo", 1},
    {u"Rock", u"Björk", u"Debut", u"Human Behaviour", 1},
    {u"  None", u"Unknown Artist", u"Unknown Album", u"Track 01", -1},
};

// A library file of the sample songs, read by the start-up that follows.
void WriteSampleLibrary() {
  LoadPreferences();
  // The flag is saved as false because the songs below have no files on the sample device for a
  // rebuild to find.
  Preferences.rebuild = false;
  SavePreferences();
  ResetAllTables();
  AllocateSongTable(static_cast<int32_t>(std::size(kSampleSongs)));
  for (const SampleSong& song : kSampleSongs) {
    SongInfo info;
    info.genreIndex = FindOrAddGenre(song.genre);
    info.artist = song.artist;
    info.album = song.album;
    info.title = song.title;
    info.fileType = u"MP3";
    info.path = u"\\My Documents\\Music\\" + std::u16string(song.title) + u".mp3";
    info.fileSize = 4'000'000;
    info.trackNumber = song.track;
    // Every sample has the type MP3, so one counter is enough, and a song that AddSong refuses is
    // not counted.
    if (AddSong(info)) ++Mp3Count;
  }
  SaveLibrary();
  // Empties the tables again, so the songs shown later come from the file and not from this loop.
  ResetAllTables();
}

// --- Sample content of the dialogs -----------------------------------------------------------

void SetText(WindowHandle dialog, int id, std::u16string_view text) { SetItemText(dialog, id, text); }

// The selection follows the insertions because it names a row that must already exist: 1 with
// Björk, Miles Davis and Nina Simone picks Miles Davis. The default -1 sets none.
void AddItems(WindowHandle dialog, int id, std::initializer_list<std::u16string_view> items,
              int selected = -1) {
  WindowHandle list = DialogItem(dialog, id);
  for (std::u16string_view item : items) AddListString(list, item);
  if (selected >= 0) SetListSelection(list, selected);
}

void Check(WindowHandle dialog, int id) { CheckButton(DialogItem(dialog, id), true); }

// The figures agree with each other: 412 + 37 + 9 = 458, which is also the bar's upper end, and
// position 190 fills about 41 percent of it.
void FillProgress(WindowHandle dialog) {
  SetText(dialog, 1026, u"v" + std::u16string(kProductVersion));
  SetText(dialog, 1007, u"412");
  SetText(dialog, 1008, u"37");
  SetText(dialog, 1012, u"9");
  SetText(dialog, 1009, u"458");
  SetText(dialog, 1055, u"\\My Documents\\Music\\Miles Davis\\Kind of Blue\\01 So What.mp3");
  WindowHandle bar = DialogItem(dialog, 1010);
  SetProgressRange(bar, 0, 458);
  SetProgressPosition(bar, 190);
}

// The genre rows add up to the number in control 1009: 12 + 31 + 204 + 213 = 460.
void FillStatistics(WindowHandle dialog) {
  const std::pair<int, std::u16string_view> numbers[] = {
      {1007, u"412"}, {1008, u"37"}, {1013, u"9"}, {1009, u"460"},
      {1010, u"58"},  {1011, u"71"}, {1012, u"12"}};
  for (const auto& [id, text] : numbers) SetText(dialog, id, text);
  WindowHandle list = DialogItem(dialog, 1052);
  // Column 0 has no width and gets empty text, so genre and count are seen in columns 1 and 2.
  ListInsertColumn(list, 0, {u"", 0, Alignment::Left, false});
  ListInsertColumn(list, 1, {u"", 115, Alignment::Right, false});
  ListInsertColumn(list, 2, {u"", 41, Alignment::Right, false});
  const std::pair<std::u16string_view, std::u16string_view> rows[] = {
      {u"  None:", u"  12"}, {u"Blues:", u"  31"}, {u"Jazz:", u" 204"}, {u"Rock:", u" 213"}};
  int row = 0;
  for (const auto& [genre, count] : rows) {
    ListInsertRow(list, row, 0, static_cast<uint64_t>(row));
    ListSetCellText(list, row, 0, std::u16string());
    ListSetCellText(list, row, 1, std::u16string(genre));
    ListSetCellText(list, row, 2, std::u16string(count));
    ++row;
  }
}

void FillTagEditor(WindowHandle dialog) {
  // One path is split over two controls in mid-word: "Kin" ends the first and "d of Blue" starts
  // the second.
  SetText(dialog, 1034, u"\\My Documents\\Music\\Miles Davis\\Kin");
  SetText(dialog, 1035, u"d of Blue\\01 So What.mp3");
  AddItems(dialog, 1010, {u"Björk", u"Miles Davis", u"Nina Simone"}, 1);
  AddItems(dialog, 1011, {u"Kind of Blue"}, 0);
  AddItems(dialog, 1031, {u"  None", u"Blues", u"Jazz", u"Rock"}, 2);
  SetText(dialog, 1030, u"So What");
  WindowHandle upDown = DialogItem(dialog, 1125);
  SetUpDownRange(upDown, 0, 32);
  SetUpDownPosition(upDown, 1);
}

void FillVerify(WindowHandle dialog) {
  SetText(dialog, 1046, u"01 So What.mp3");
  const std::pair<int, std::u16string_view> values[] = {
      {1041, u"So What"}, {1038, u"Miles Davis"}, {1039, u"Kind of Blue"}, {1040, u"Jazz"},
      {1127, u"1"},       {1045, u"So What (Take 2)"}, {1042, u"Miles Davis"},
      {1043, u"Kind of Blue"}, {1044, u"Jazz"}, {1128, u"2"}};
  for (const auto& [id, text] : values) SetText(dialog, id, text);
}

void FillPreferences(WindowHandle dialog) {
  for (int id : {1048, 1046, 1011}) Check(dialog, id);
  Check(dialog, 1111);
  SetText(dialog, 1057, u"\\My Documents\\Marrowtune.tsv");
  SetText(dialog, 1099, u"\\Windows\\Marrowtune.htm");
  SetText(dialog, 1105, u"\\");
  SetText(dialog, 3, u"\\My Documents\\");
}

void FillFind(WindowHandle dialog) {
  Check(dialog, 1063);
  SetText(dialog, 1065, u"blue");
  AddItems(dialog, 1069,
           {u"Blue in Green [Jazz - Miles Davis - Kind of Blue]",
            u"Little Girl Blue [Jazz - Nina Simone - Little Girl Blue]"},
           0);
}

void FillFileBrowser(WindowHandle dialog) {
  SetText(dialog, 1072, u"Save Playlist File:");
  SetText(dialog, 1087, u"Save in:");
  SetText(dialog, 1088, u"Playlist:");
  AddItems(dialog, 1086, {u"\\", u"My Documents"}, 1);
  WindowHandle entries = DialogItem(dialog, 1091);
  // The entries below use image indexes 0 to 4, so the list needs all five images.
  SetImageList(entries, Strip(kBitmapBrowserEntries, 5));
  const std::pair<std::u16string_view, int> names[] = {
      {u"Music", 1}, {u"Evening.m3u", 4}, {u"Marrowtune.tsv", 4}, {u"Road Trip.asx", 3},
      {u"So What.mp3", 0}, {u"Templates.xml", 2}};
  for (const auto& [name, image] : names) {
    TreeInsertItem(entries, {0, TreeInsertAt::Sorted, std::u16string(name), image, image, 0});
  }
  SetText(dialog, 1016, u"Untitled.m3u");
}

// Control numbers have a meaning only within one dialog: 1046 is a text in dialog 137 and a check
// box in 141. A dialog number without a case keeps its template's content and is still saved.
void FillSample(WindowHandle dialog, int number) {
  switch (number) {
    case 101: SetText(dialog, 1004, u"10"); break;
    case 103:
      SetText(dialog, 1026, u"Version " + std::u16string(kProductVersion));
      SetText(dialog, 1137, u"Build 1012031000");
      break;
    case 116: FillProgress(dialog); break;
    case 117: ShowWindow(DialogItem(dialog, 1016), true); break;
    case 119:
      SetText(dialog, 1026, u"v" + std::u16string(kProductVersion));
      SetText(dialog, 1116, u"Found: 12");
      break;
    case 130: Check(dialog, 1014); break;
    case 131: FillStatistics(dialog); break;
    case 132:
      SetText(dialog, 1018,
              u"\\My Documents\\Music\\Miles Davis\\Kind of Blue\\01 So What.mp3\r\n"
              u"\\My Documents\\Music\\Nina Simone\\Mood Indigo.ogg\r\n");
      break;
    case 135: {
      WindowHandle upDown = DialogItem(dialog, 1141);
      SetUpDownRange(upDown, 1, 25);
      SetUpDownPosition(upDown, 3);
      break;
    }
    case 136: FillTagEditor(dialog); break;
    case 137: FillVerify(dialog); break;
    case 139:
      AddItems(dialog, 1041, {u"Björk", u"Miles Davis", u"Nina Simone"});
      break;
    case 140:
      AddItems(dialog, 1045, {u"Björk", u"Miles Davis", u"Nina Simone"}, 1);
      AddItems(dialog, 1041, {u"Kind of Blue", u"Sketches of Spain"});
      break;
    case 141: FillPreferences(dialog); break;
    case 142: FillFind(dialog); break;
    case 143: FillFileBrowser(dialog); break;
    case 144: SetText(dialog, 1080, u"\\My Documents\\Music\\"); break;
    case 149:
      SetWindowText(dialog, u"Rebuild Library");
      SetText(dialog, 1136,
              u"This option will rebuild the library with all of the song files on the device "
              u"and may take a while!");
      break;
    case 150: SetText(dialog, 1027, u"Evening"); break;
    case 151:
      SetText(dialog, 1144, u"\\My Documents\\");
      SetText(dialog, 1145, u"\\Program Files\\");
      SetText(dialog, 1146, u"\\Program Files\\withMP3\\withMP3.exe");
      SetText(dialog, 1147, u"\\Program Files\\GSPlayer\\GSPlayer2.exe");
      SetText(dialog, 1153, u"\\Program Files\\WinamPAQ\\WinamPAQ.exe");
      break;
    default: break;
  }
}

// SaveScreenshot is given no window, so callers must bring up the tab or dialog first.
bool Save(const std::filesystem::path& file) {
  bool saved = qt::SaveScreenshot(file.string());
  std::printf("%s %s\n", saved ? "wrote" : "could not write", file.string().c_str());
  return saved;
}

// The three tabs of the main window and every dialog over it, as `prefix`NAME.png.
bool SaveEveryScreen(const std::filesystem::path& out, const std::string& prefix) {
  bool ok = true;
  // Indexed by tab number, so the order must follow the tab constants and a new tab needs a name
  // here.
  const char* names[] = {"main_library.png", "main_playlists.png", "main_song_list.png"};
  for (int tab = kTabSongLibrary; tab < kTabCount; ++tab) {
    SwitchToTab(tab);
    // Save stands before && so that it runs even after an earlier failure; with ok first, one
    // failed picture would skip the rest.
    ok = Save(out / (prefix + names[tab])) && ok;
  }
  SwitchToTab(kTabSongLibrary);
  for (const DialogTemplate& dialog : ProgramResources().dialogs) {
    WindowHandle shown = CreateDialogFromTemplate(dialog, MainWindow(), IgnoreMessages);
    FillSample(shown, dialog.number);
    ShowWindow(shown, true);
    ok = Save(out / (prefix + "dialog_" + std::to_string(dialog.number) + ".png")) && ok;
    // Destroyed before the next one is made, so each picture holds a single dialog.
    DestroyWindow(shown);
  }
  return ok;
}

}  // namespace

int RunGallery(const std::string& folder) {
  // A folder that cannot be made is not reported here; the saves into it then fail and the result
  // is 1.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::path out(folder);
  bool ok = true;

  // Declared before StartUp, so its folder lasts until after ShutDown and its removal is attempted
  // on both returns.
  SampleDevice device;
  WriteSampleLibrary();
  if (!StartUp()) {
    std::printf("the main window could not be started\n");
    return 1;
  }
  // The handheld's screen, then a VGA one (480 by 640) that the same windows lay out for.
  struct ScreenSize {
    int width;
    int height;
    const char* prefix;
  };
  for (const ScreenSize& screen : {ScreenSize{kScreenWidth, kScreenHeight, ""},
                                   ScreenSize{480, 640, "vga_"}}) {
    SetScreenSize(screen.width, screen.height);
    ok = SaveEveryScreen(out, screen.prefix) && ok;
  }
  ShutDown();
  ::DestroyMenuBar();
  DestroyWindow(MainWindow());
  return ok ? 0 : 1;
}
