#include "gallery.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/qt_window.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"

using namespace platform;

namespace {

bool IgnoreMessages(WindowHandle, const Message&) { return false; }

std::vector<ImageRef> Icons(std::span<const int> numbers) {
  std::vector<ImageRef> images;
  for (int number : numbers) images.push_back({number, 0});
  return images;
}

std::vector<ImageRef> Strip(int number, int count) {
  std::vector<ImageRef> images;
  for (int index = 0; index < count; ++index) images.push_back({number, index});
  return images;
}

// --- The main screen -----------------------------------------------------------------------

struct MainScreen {
  WindowHandle main = 0;
  WindowHandle tabs = 0;
  WindowHandle library = 0;
  WindowHandle playlists = 0;
  WindowHandle songList = 0;
};

constexpr Rect kPageRect = {0, 26, 240, 221};

ControlTemplate ViewTemplate(int id, ControlKind kind, Rect rect, uint32_t style) {
  ControlTemplate control;
  control.id = id;
  control.kind = kind;
  control.x = rect.x;
  control.y = rect.y;
  control.width = rect.width;
  control.height = rect.height;
  control.style = style;
  return control;
}

void FillLibraryTree(WindowHandle tree) {
  SetImageList(tree, Icons(kTreeIcons));
  struct Album {
    std::u16string_view title;
    std::vector<std::u16string_view> songs;
  };
  struct Artist {
    std::u16string_view name;
    std::vector<Album> albums;
  };
  const std::vector<std::pair<std::u16string_view, std::vector<Artist>>> genres = {
      {u"Jazz",
       {{u"Miles Davis", {{u"Kind of Blue", {u"So What", u"Freddie Freeloader", u"Blue in Green"}}}},
        {u"Nina Simone", {{u"Little Girl Blue", {u"Mood Indigo"}}}}}},
      {u"Rock", {{u"Björk", {{u"Debut", {u"Human Behaviour"}}}}}},
      {u"  None", {{u"Unknown Artist", {{u"Unknown Album", {u"Track 01"}}}}}},
  };
  TreeItemHandle first = 0;
  TreeItemHandle marked = 0;
  for (const auto& [genre, artists] : genres) {
    TreeItemHandle genreNode = TreeInsertItem(tree, {0, TreeInsertAt::Last, std::u16string(genre), 6, 6, 0});
    for (const Artist& artist : artists) {
      TreeItemHandle artistNode =
          TreeInsertItem(tree, {genreNode, TreeInsertAt::Last, std::u16string(artist.name), 0, 0, 0});
      for (const Album& album : artist.albums) {
        TreeItemHandle albumNode = TreeInsertItem(
            tree, {artistNode, TreeInsertAt::Last, std::u16string(album.title), 1, 1, 0});
        for (std::u16string_view song : album.songs) {
          bool inList = song == u"So What";
          TreeItemHandle songNode = TreeInsertItem(
              tree, {albumNode, TreeInsertAt::Last, std::u16string(song), inList ? 5 : 2,
                     inList ? 5 : 2, 0});
          if (first == 0) first = songNode;
          if (inList) marked = songNode;
        }
      }
      if (first != 0 && genre == u"Jazz") TreeExpand(tree, artistNode, kTreeExpand);
    }
  }
  TreeExpand(tree, TreeFirstRoot(tree), kTreeExpand);
  TreeSelectItem(tree, marked != 0 ? marked : first);
}

void AddSongListColumns(WindowHandle list) {
  struct Column {
    std::u16string_view title;
    int width;
    Alignment alignment;
  };
  const Column columns[] = {
      {u"", 20, Alignment::Left},       {u"Song", 125, Alignment::Left},
      {u"Album", 125, Alignment::Left}, {u"Artist", 100, Alignment::Left},
      {u"Genre", 100, Alignment::Left}, {u"Trk", 35, Alignment::Right},
      {u"Size", 75, Alignment::Right},  {u"Date", 150, Alignment::Right},
      {u"Type", 50, Alignment::Right},  {u"Sort", 50, Alignment::Right},
      {u"Path", 300, Alignment::Left},  {u"listSort", 0, Alignment::Left},
  };
  int index = 0;
  for (const Column& column : columns) {
    ListInsertColumn(list, index, {std::u16string(column.title), column.width, column.alignment,
                                   index == 0});
    ++index;
  }
}

void FillSongList(WindowHandle list) {
  SetImageList(list, Icons(kListIcons));
  AddSongListColumns(list);
  const std::u16string_view rows[][4] = {
      {u"So What", u"Kind of Blue", u"Miles Davis", u"Jazz"},
      {u"Blue in Green", u"Kind of Blue", u"Miles Davis", u"Jazz"},
      {u"Mood Indigo", u"Little Girl Blue", u"Nina Simone", u"Jazz"},
      {u"Human Behaviour", u"Debut", u"Björk", u"Rock"},
  };
  int row = 0;
  for (const auto& texts : rows) {
    ListInsertRow(list, row, row == 2 ? 1 : 0, static_cast<uint64_t>(row));
    for (int column = 0; column < 4; ++column) {
      ListSetCellText(list, row, column + 1, std::u16string(texts[column]));
    }
    ListSetCellText(list, row, 5, std::u16string(u"1"));
    ListSetCellText(list, row, 8, std::u16string(u"MP3"));
    ++row;
  }
  ListSetRowSelected(list, 1, true);
}

void FillPlaylists(WindowHandle list) {
  SetImageList(list, Icons(std::span<const int>(kListIcons, 2)));
  ListInsertColumn(list, 0, {u"", 20, Alignment::Left, true});
  ListInsertColumn(list, 1, {u"Playlist", 150, Alignment::Left, false});
  ListInsertColumn(list, 2, {u"Path", 300, Alignment::Left, false});
  const std::u16string_view rows[][2] = {
      {u"Evening", u"\\My Documents\\Evening.m3u"},
      {u"Road Trip", u"\\My Documents\\Road Trip.asx"},
  };
  int row = 0;
  for (const auto& texts : rows) {
    ListInsertRow(list, row, row == 0 ? 0 : 1, static_cast<uint64_t>(row));
    ListSetCellText(list, row, 1, std::u16string(texts[0]));
    ListSetCellText(list, row, 2, std::u16string(texts[1]));
    ++row;
  }
}

WindowHandle MakePage(WindowHandle main) {
  WindowHandle page = CreateDialogWindow(117, main, IgnoreMessages);
  MoveWindow(page, kPageRect);
  return page;
}

MainScreen BuildMainScreen() {
  MainScreen screen;
  screen.main = CreateMainWindow(u"Marrowtune", {0, 26, 240, 268}, IgnoreMessages);
  screen.tabs = CreateControl(
      screen.main, ViewTemplate(1006, ControlKind::TabControl, {0, 0, 240, 268}, kCsTabsBottom));
  for (int id = 40007; id <= 40009; ++id) {
    InsertTab(screen.tabs, id - 40007, LoadStringResource(id), id - 40006);
  }
  screen.playlists = MakePage(screen.main);
  WindowHandle playlistList = CreateControl(
      screen.playlists, ViewTemplate(1004, ControlKind::ListView, {0, 0, 240, 200},
                                     kCsBorder | kCsShowSelAlways));
  FillPlaylists(playlistList);

  screen.songList = MakePage(screen.main);
  WindowHandle name = DialogItem(screen.songList, 1016);
  ShowWindow(name, true);
  WindowHandle songList = CreateControl(
      screen.songList, ViewTemplate(1004, ControlKind::ListView, {0, 21, 240, 179},
                                    kCsShowSelAlways));
  FillSongList(songList);

  screen.library = MakePage(screen.main);
  WindowHandle tree = CreateControl(
      screen.library,
      ViewTemplate(1005, ControlKind::TreeView, {0, 0, 240, 200},
                   kCsBorder | kCsTabStop | kCsShowSelAlways | kCsLinesAtRoot | kCsHasLines |
                       kCsHasButtons));
  FillLibraryTree(tree);
  return screen;
}

void ShowTab(const MainScreen& screen, int tab) {
  const WindowHandle pages[] = {screen.library, screen.playlists, screen.songList};
  const int bitmaps[] = {kBitmapToolbarLibrary, kBitmapToolbarPlaylists, kBitmapToolbarSongList};
  for (int i = 0; i < 3; ++i) ShowWindow(pages[i], i == tab);
  SetCurrentTab(screen.tabs, tab);
  SetCurrentPage(pages[tab]);
  CreateMenuBar(screen.main, kMenuMain, bitmaps[tab]);
  SetToolbarTooltips(ToolbarTooltips(bitmaps[tab]));
  EnableMenuBarButton(40039, tab == 0);
}

// --- Sample content of the dialogs -----------------------------------------------------------

void SetText(WindowHandle dialog, int id, std::u16string_view text) { SetItemText(dialog, id, text); }

void AddItems(WindowHandle dialog, int id, std::initializer_list<std::u16string_view> items,
              int selected = -1) {
  WindowHandle list = DialogItem(dialog, id);
  for (std::u16string_view item : items) AddListString(list, item);
  if (selected >= 0) SetListSelection(list, selected);
}

void Check(WindowHandle dialog, int id) { CheckButton(DialogItem(dialog, id), true); }

void FillProgress(WindowHandle dialog) {
  SetText(dialog, 1026, u"v1.94");
  SetText(dialog, 1007, u"412");
  SetText(dialog, 1008, u"37");
  SetText(dialog, 1012, u"9");
  SetText(dialog, 1009, u"458");
  SetText(dialog, 1055, u"\\My Documents\\Music\\Miles Davis\\Kind of Blue\\01 So What.mp3");
  WindowHandle bar = DialogItem(dialog, 1010);
  SetProgressRange(bar, 0, 458);
  SetProgressPosition(bar, 190);
}

void FillStatistics(WindowHandle dialog) {
  const std::pair<int, std::u16string_view> numbers[] = {
      {1007, u"412"}, {1008, u"37"}, {1013, u"9"}, {1009, u"460"},
      {1010, u"58"},  {1011, u"71"}, {1012, u"12"}};
  for (const auto& [id, text] : numbers) SetText(dialog, id, text);
  WindowHandle list = DialogItem(dialog, 1052);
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
  SetImageList(entries, Strip(kBitmapBrowserEntries, 5));
  const std::pair<std::u16string_view, int> names[] = {
      {u"Music", 1}, {u"Evening.m3u", 4}, {u"Marrowtune.tsv", 4}, {u"Road Trip.asx", 3},
      {u"So What.mp3", 0}, {u"Templates.xml", 2}};
  for (const auto& [name, image] : names) {
    TreeInsertItem(entries, {0, TreeInsertAt::Sorted, std::u16string(name), image, image, 0});
  }
  SetText(dialog, 1016, u"Untitled.m3u");
}

void FillSample(WindowHandle dialog, int number) {
  switch (number) {
    case 101: SetText(dialog, 1004, u"10"); break;
    case 103:
      SetText(dialog, 1026, u"Version 1.94");
      SetText(dialog, 1137, u"Build 1012031000");
      break;
    case 116: FillProgress(dialog); break;
    case 117: ShowWindow(DialogItem(dialog, 1016), true); break;
    case 119:
      SetText(dialog, 1026, u"v1.94");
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

bool Save(const std::filesystem::path& file) {
  bool saved = qt::SaveScreenshot(file.string());
  std::printf("%s %s\n", saved ? "wrote" : "could not write", file.string().c_str());
  return saved;
}

}  // namespace

int RunGallery(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::path out(folder);
  bool ok = true;

  MainScreen screen = BuildMainScreen();
  const char* names[] = {"main_library.png", "main_playlists.png", "main_song_list.png"};
  for (int tab = 0; tab < 3; ++tab) {
    ShowTab(screen, tab);
    ok = Save(out / names[tab]) && ok;
  }
  ShowTab(screen, 0);

  for (const DialogTemplate& dialog : ProgramResources().dialogs) {
    WindowHandle shown = CreateDialogFromTemplate(dialog, screen.main, IgnoreMessages);
    FillSample(shown, dialog.number);
    ShowWindow(shown, true);
    ok = Save(out / ("dialog_" + std::to_string(dialog.number) + ".png")) && ok;
    DestroyWindow(shown);
  }
  DestroyMenuBar();
  DestroyWindow(screen.main);
  return ok ? 0 : 1;
}
