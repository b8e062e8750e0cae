/*
 * Runs the modal file browser dialog, in which the user picks a file or a folder.
 * PrepareBrowseRequest copies a table row and the caller's texts into the shared
 * FileBrowserRequest, Browse runs the dialog on it, and an accepted path comes back in the same
 * record; BrowseFor does these steps in that order. While the dialog is open, BrowserProc passes
 * messages to the handlers, which take the current folder from the look-in list. Moving to another
 * folder therefore means changing both that list and the entry list.
 */
#include "filedialog/file_browser.h"

#include "filedialog/browser_listing.h"
#include "filedialog/new_folder_dialog.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/resource_ids.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

// One record serves the callers, the dialog and the listing code. It outlives each dialog, which
// is what lets a request keep a value from the one before.
FileBrowserRequestRecord FileBrowserRequest;

namespace {

using platform::WindowHandle;

constexpr int kTitle = 1072;
constexpr int kNameField = 1016;
constexpr int kNameLabel = 1088;
constexpr int kOkButton = 1005;
constexpr int kCancelButton = 1006;
constexpr int kNewFolderPicture = 1079;
constexpr int kUpPicture = 1084;
constexpr int kLookInLabel = 1087;

constexpr size_t kNameFieldWidth = 512;  // at most 511 characters are read
// How much shorter the dialog is while the input panel is up.
constexpr int kInputPanelRise = 26;

// --- The requests ------------------------------------------------------------------------------

enum class Keepable : uint8_t { Off, On, Kept };
// Kept leaves the extension of the previous request in place, Caller takes the argument of
// PrepareBrowseRequest, and Fixed takes the row's own.
enum class ExtensionFrom : uint8_t { Kept, Caller, Fixed };

// The rows of kRequests are filled by position, so the member order here must match the table's
// columns. Several neighbours are plain bools, and swapping two of them would still compile.
struct RequestRow {
  BrowseRequest kind;
  std::u16string_view title;
  std::u16string_view lookInLabel;
  std::u16string_view nameLabel;
  ExtensionFrom extensionFrom;
  std::u16string_view extension;  // ExtensionFrom::Fixed
  bool filter;
  bool editableName;
  bool prefill;
  bool ask;
  Keepable folderMode;
  bool inputPanel;
  bool selectRebuild;  // the custom buttons "Select" and "Rebuild"
  bool emptyName;      // the name field is prefilled empty, whatever the caller gives
};

using enum BrowseRequest;
using enum ExtensionFrom;
constexpr Keepable kOff = Keepable::Off, kOn = Keepable::On, kKept = Keepable::Kept;

// clang-format off
constexpr RequestRow kRequests[] = {
  // kind                  title                        look-in      name label     extension       filter editable prefill ask  folder input  select empty
  {SelectPlaylistFile,    u"Select Playlist File:",    u"Look in:", u"Playlist:",  Kept,   u"",     false, false,   false,  false, kOff,  false, false, false},
  {SavePlaylistFile,      u"Save Playlist File:",      u"Save in:", u"Playlist:",  Caller, u"",     true,  true,    true,   true,  kOff,  true,  false, false},
  {SaveLibraryFile,       u"Save Library File:",       u"Save in:", u"Library:",   Fixed,  u".tsv", true,  true,    true,   true,  kKept, false, false, false},
  {LibraryFileNotFound,   u"Library File Not Found",   u"Look in:", u"Library:",   Fixed,  u".tsv", true,  true,    true,   false, kKept, false, true,  false},
  {SelectLibraryFile,     u"Select Library File:",     u"Look in:", u"Library:",   Fixed,  u".tsv", true,  true,    true,   false, kOff,  false, true,  false},
  {SelectLibraryLocation, u"Select Library Location:", u"Look in:", u"Library:",   Fixed,  u".tsv", true,  false,   true,   false, kOn,   false, false, false},
  {HelpFileLocation,      u"Help File Location:",      u"Look in:", u"Help File:", Fixed,  u".htm", true,  false,   true,   false, kOn,   false, false, false},
  {SourceMusicFiles,      u"Source Music Files:",      u"Look in:", u"",           Kept,   u"",     false, false,   true,   false, kOn,   false, false, true},
  {SourcePlaylistFiles,   u"Source Playlist Files:",   u"Look in:", u"",           Kept,   u"",     false, false,   true,   false, kOn,   false, false, true},
};
// clang-format on

const RequestRow& RowOf(BrowseRequest kind) {
  for (const RequestRow& row : kRequests) {
    if (row.kind == kind) return row;
  }
  // A kind without a row is handled as the table's first one.
  return kRequests[0];
}

// --- The dialog --------------------------------------------------------------------------------

// The extension as written (".m3u"), from the request's reversed form.
std::u16string DefaultExtension() {
  const std::u16string& reversed = FileBrowserRequest.defaultExtension;
  return std::u16string(reversed.rbegin(), reversed.rend());
}

// A name fails when empty or starting with "."; with the filter and an editable name, a name
// without the default extension gets it in place of its own final extension (the text from
// the last "." among its last four characters).
bool CheckName(std::u16string& name) {
  if (name.empty() || name.front() == u'.') return false;
  if (!FileBrowserRequest.filter || !FileBrowserRequest.editableName) return true;
  std::u16string extension = DefaultExtension();
  if (EndsWithNoCase(name, extension)) return true;
  // With ".m3u", "song.txt" has its dot at 4 and tailStart 4, so it becomes "song.m3u". In
  // "a.html" the dot at 1 lies before tailStart 2, so the name is kept whole and becomes
  // "a.html.m3u".
  size_t tailStart = name.size() > 4 ? name.size() - 4 : 0;
  size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot >= tailStart) name.resize(dot);
  name += extension;
  return true;
}

void LowerInputPanel() { platform::SetInputPanelUp(false); }

// With the ask switch and an existing file: "Yes" to the replace question. True when the
// path may be taken.
bool MayReplace(WindowHandle dialog, std::u16string_view path, std::u16string_view caption) {
  if (!FileBrowserRequest.askBeforeReplacing || !platform::GetFileAttributes(path)) return true;
  std::u16string text(PathFileName(path));
  text += u" already exists. Do you want to replace it?";
  // The dialog takes no input while the question is open, so the path being asked about cannot
  // change.
  platform::EnableWindow(dialog, false);
  int answer = ShowMessage(text, caption, platform::kMbYesNo | platform::kMbIconQuestion);
  platform::EnableWindow(dialog, true);
  return answer == platform::kIdYes;
}

// The path goes into the request and the dialog ends with OK, unless the user keeps the file
// that is there or the path does not fit the request.
void TakePath(WindowHandle dialog, std::u16string_view name, std::u16string_view caption) {
  std::u16string path = CurrentFolderPath(dialog, name);
  // Leaves the dialog open without a message; the longest path taken has kBrowsePathWidth - 1
  // characters.
  if (path.size() >= kBrowsePathWidth) return;
  if (!MayReplace(dialog, path, caption)) return;
  // Stored only after the checks above, so a refused path leaves the request's starting folder as
  // it was. The result 1 below is what Browse reports as accepted.
  FileBrowserRequest.path = std::move(path);
  platform::EndDialog(dialog, 1);
}

// Takes the name by value because CheckName may change its extension. A name that fails leaves the
// dialog open, with the input panel as it was.
void ChooseFile(WindowHandle dialog, std::u16string name, std::u16string_view caption) {
  if (!CheckName(name)) return;
  LowerInputPanel();
  TakePath(dialog, name, caption);
}

void PressOk(WindowHandle dialog) {
  std::u16string name = FitField(platform::ItemText(dialog, kNameField), kNameFieldWidth);
  // A folder request skips CheckName, so an empty field is allowed: in the folder "\Music" it
  // yields "\Music\".
  if (FileBrowserRequest.folderMode) {
    LowerInputPanel();
    TakePath(dialog, name, u"Save As");
    return;
  }
  ChooseFile(dialog, std::move(name), u"Save As");
}

void EndWithCancel(WindowHandle dialog) {
  LowerInputPanel();
  // Browse passes the 0 on and BrowseFor turns it into nullopt; the request's path is not touched.
  platform::EndDialog(dialog, 0);
}

// Lists another folder; a name that a tapped folder put into the field belonged to the folder
// left.
void EnterFolder(WindowHandle dialog, std::u16string_view path) {
  if (FileBrowserRequest.folderTapNames) platform::SetItemText(dialog, kNameField, u"");
  // Only the entry list changes here. Each caller adjusts the look-in items itself, before or
  // after this call, and passes the full path to list.
  ListFolder(dialog, path);
}

void MakeNewFolder(WindowHandle dialog) {
  std::u16string folder = CurrentFolderPath(dialog, u"");
  std::u16string path = folder;
  // The path goes in as the current folder and must come back still beginning with it, since the
  // substr below cuts off exactly that many characters.
  if (!AskNewFolderName(dialog, path)) return;
  // On failure both lists stay on the folder the user was in.
  if (!platform::CreateDirectory(path)) {
    ShowMessage(u"Couldn't create " + path + u"!", u"New Directory", platform::kMbIconWarning);
    return;
  }
  // From "\Music\" a new path "\Music\Live\Disc" leaves the tail "Live\Disc", which adds two
  // look-in items.
  EnterFolder(dialog, path);
  // A name typed with backslashes made nested folders: each becomes a look-in item.
  AppendLookInItems(dialog, std::u16string_view(path).substr(folder.size()));
}

void GoUpOneLevel(WindowHandle dialog) {
  WindowHandle list = LookInList(dialog);
  int count = platform::ListCount(list);
  // With one item the root is already showing and there is nothing above it.
  if (count < 2) return;
  platform::DeleteListString(list, count - 1);
  platform::SetListSelection(list, count - 2);
  // The path is built after the last item is gone: "\", "Music", "Rock" becomes "\", "Music", and
  // "\Music\" is listed.
  EnterFolder(dialog, CurrentFolderPath(dialog, u""));
}

void ChooseLookInItem(WindowHandle dialog) {
  WindowHandle list = LookInList(dialog);
  int chosen = platform::ListSelection(list);
  if (chosen < 0) return;
  // Deletes from the end, so the chosen item and those before it keep their indexes. Choosing the
  // last item deletes nothing and just lists the folder again.
  for (int last = platform::ListCount(list) - 1; last > chosen; --last) {
    platform::DeleteListString(list, last);
  }
  platform::SetListSelection(list, chosen);
  EnterFolder(dialog, CurrentFolderPath(dialog, u""));
}

void EntryTapped(WindowHandle dialog, TreeItemHandle item) {
  WindowHandle tree = EntryList(dialog);
  if (item == 0) return;
  const bool folder = platform::TreeItemImage(tree, item) == kEntryImageFolder;
  // For a file request a tap on a file fills the name field and a tap on a folder does not. For a
  // folder request files never fill it, and folders do only when folderTapNames is set.
  const bool names = FileBrowserRequest.folderMode ? folder && FileBrowserRequest.folderTapNames
                                                   : !folder;
  if (names) platform::SetItemText(dialog, kNameField, platform::TreeItemText(tree, item));
}

void EntryDoubleTapped(WindowHandle dialog, TreeItemHandle item) {
  WindowHandle tree = EntryList(dialog);
  if (item == 0 || !platform::TreeItemExists(tree, item)) return;
  // A copy, because entering a folder deletes every tree item, this one included.
  std::u16string name = platform::TreeItemText(tree, item);
  if (platform::TreeItemImage(tree, item) == kEntryImageFolder) {
    // Built before the look-in list grows; afterwards the name would be joined twice, as in
    // "\Music\Rock\Rock".
    std::u16string path = CurrentFolderPath(dialog, name);
    AppendLookInItems(dialog, name);
    EnterFolder(dialog, path);
    return;
  }
  // A folder request lets files be seen but not chosen.
  if (FileBrowserRequest.folderMode) return;
  ChooseFile(dialog, std::move(name), FileBrowserRequest.title);
}

// The dialog's layout for the input panel: while the panel is up the dialog is shorter, the
// entry list shortened and the controls below it moved up by as much. Taken from the template
// each time, so that the panel going up and down any number of times keeps the layout.
void FitToInputPanel(WindowHandle dialog) {
  const platform::DialogTemplate* layout = platform::FindDialogTemplate(kBrowserDialog);
  if (!layout) return;
  int rise = platform::InputPanelUp() ? kInputPanelRise : 0;
  platform::Rect outer = platform::WindowRect(dialog);
  // Only the height comes from the template; the window's present position and width are kept.
  outer.height = layout->height - rise;
  platform::MoveWindow(dialog, outer);
  for (const platform::ControlTemplate& control : layout->controls) {
    platform::Rect rect{control.x, control.y, control.width, control.height};
    if (control.id == kEntryListId) {
      rect.height -= rise;
    } else if (control.id == kNameField || control.id == kNameLabel || control.id == kOkButton ||
               control.id == kCancelButton) {
      // These controls sit below the entry list and move up by the height it loses; controls not
      // named here stay where they are.
      rect.y -= rise;
    } else {
      continue;
    }
    platform::MoveWindow(platform::DialogItem(dialog, control.id), rect);
  }
}

void SetRequestTexts(WindowHandle dialog) {
  const FileBrowserRequestRecord& request = FileBrowserRequest;
  WindowHandle field = platform::DialogItem(dialog, kNameField);
  // Without prefill the field is left alone, because initialName may still hold the text of an
  // earlier request.
  if (request.prefill) platform::SetWindowText(field, request.initialName);
  platform::SetEditReadOnly(field, !request.editableName);
  platform::SetItemText(dialog, kTitle, request.title);
  platform::SetFont(platform::DialogItem(dialog, kTitle), platform::FontRole::Title);
  platform::SetItemText(dialog, kLookInLabel, request.lookInLabel);
  platform::SetItemText(dialog, kNameLabel, request.nameLabel);
  // Otherwise the two buttons keep the labels of the dialog template.
  if (request.customButtons) {
    platform::SetItemText(dialog, kOkButton, request.okText);
    platform::SetItemText(dialog, kCancelButton, request.cancelText);
  }
}

void OpenBrowser(WindowHandle dialog) {
  uint32_t flags = platform::kDsDoneButton;
  if (FileBrowserRequest.inputPanel) flags |= platform::kDsInputDialog;
  platform::InitShellDialog(dialog, flags);
  // Without its images the list cannot show its entries: the dialog stays empty.
  if (!SetEntryImages(dialog)) return;
  SetRequestTexts(dialog);
  const std::u16string& start = FileBrowserRequest.path;
  // Listed before any look-in item is added, so a starting folder that fails leaves nothing to
  // take back. The fallback's empty path adds just the root item, and the root is listed instead.
  if (ListFolder(dialog, start)) {
    AppendLookInItems(dialog, start);
  } else {
    AppendLookInItems(dialog, u"");
    ListFolder(dialog, u"\\");
  }
  platform::SetFocus(platform::DialogItem(dialog, kNameField));
  platform::SetArrowCursor();
}

void HandleCommand(WindowHandle dialog, const platform::Message& message) {
  switch (message.id) {
    // The platform's own OK and Cancel ids share a handler with the dialog's two buttons, so
    // either source acts alike.
    case platform::kIdOk:
    case kOkButton:
      PressOk(dialog);
      break;
    case platform::kIdCancel:
    case kCancelButton:
      EndWithCancel(dialog);
      break;
    case kNewFolderPicture:
      MakeNewFolder(dialog);
      break;
    case kUpPicture:
      GoUpOneLevel(dialog);
      break;
    case kLookInListId:
      // Acts only once a choice is finished; other notifications from the look-in list are
      // ignored.
      if (message.code == platform::kCbnSelEndOk) ChooseLookInItem(dialog);
      break;
    default:
      break;
  }
}

// Returns true for a message handled here and false for one left to the platform, such as a
// notification from another control or a change of some other setting.
bool BrowserProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      OpenBrowser(dialog);
      return true;
    case platform::MessageKind::Command:
      HandleCommand(dialog, message);
      return true;
    case platform::MessageKind::Notify:
      if (message.id != kEntryListId) return false;
      if (message.notify.code == platform::kTvnSelChanged) {
        EntryTapped(dialog, message.notify.item);
      } else if (message.notify.code == platform::kNmDblClk) {
        EntryDoubleTapped(dialog, message.notify.item);
      }
      return true;
    case platform::MessageKind::SettingChange:
      if (message.code != platform::kSettingInputPanel) return false;
      FitToInputPanel(dialog);
      return true;
    case platform::MessageKind::Close:
      // The same result as Cancel, so the caller sees no path chosen.
      platform::EndDialog(dialog, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Copies the row for `kind` into the shared record, cutting each text to its field's width. Some
// fields are deliberately left from the previous request, so the outcome can depend on which
// request ran before.
void PrepareBrowseRequest(BrowseRequest kind, std::u16string_view folder,
                          std::u16string_view initialName, std::u16string_view extension) {
  const RequestRow& row = RowOf(kind);
  FileBrowserRequestRecord& request = FileBrowserRequest;
  request.title = FitField(row.title, kBrowseTitleWidth);
  request.lookInLabel = FitField(row.lookInLabel, kBrowseLabelWidth);
  request.nameLabel = FitField(row.nameLabel, kBrowseLabelWidth);
  request.path = FitField(folder, kBrowsePathWidth);
  // Tested before prefill because the rows with emptyName also set prefill: their field is
  // written, but with an empty text.
  if (row.emptyName) {
    request.initialName.clear();
  } else if (row.prefill) {
    request.initialName = FitField(initialName, kBrowseInitialNameWidth);
  }
  // A fixed extension replaces the caller's argument, whatever was passed. It is then stored
  // reversed, ".tsv" as "vst.", which is the form the filter and DefaultExtension expect.
  if (row.extensionFrom == ExtensionFrom::Fixed) extension = row.extension;
  if (row.extensionFrom != ExtensionFrom::Kept) {
    request.defaultExtension = FitField(ReversedExtension(extension), kBrowseExtensionWidth);
  }
  request.filter = row.filter;
  request.editableName = row.editableName;
  request.prefill = row.prefill;
  request.askBeforeReplacing = row.ask;
  // A Kept row leaves folderMode as the previous request set it, so saving the library after a
  // folder request still runs in folder mode.
  if (row.folderMode != Keepable::Kept) request.folderMode = row.folderMode == Keepable::On;
  request.inputPanel = row.inputPanel;
  request.customButtons = row.selectRebuild;
  // Cleared on each call, so a caller that wants tapped folders to fill the name field must set it
  // after this call and before Browse.
  request.folderTapNames = false;
  // The texts are not cleared for other rows; customButtons decides whether they are used.
  if (row.selectRebuild) {
    request.okText = u"Select";
    request.cancelText = u"Rebuild";
  }
}

// An owner of 0 stands for the main window. The main window is disabled for as long as the dialog
// runs, even when another window owns it, and enabled again before the return.
int Browse(WindowHandle owner) {
  WindowHandle main = platform::MainWindow();
  if (owner == 0) owner = main;
  if (main != 0) platform::EnableWindow(main, false);
  int result = platform::RunModalDialog(kBrowserDialog, owner, BrowserProc);
  if (main != 0) platform::EnableWindow(main, true);
  // Any result other than 1 counts as not accepted.
  return result == 1 ? 1 : 0;
}

std::optional<std::u16string> BrowseFor(BrowseRequest kind, std::u16string_view folder,
                                        std::u16string_view initialName,
                                        std::u16string_view extension, WindowHandle owner) {
  PrepareBrowseRequest(kind, folder, initialName, extension);
  if (Browse(owner) != 1) return std::nullopt;
  // The record keeps its path after the return, until another request is prepared or the record is
  // reset.
  return FileBrowserRequest.path;
}

// Also drops the extension and folder mode that a following request with Kept settings would
// otherwise take over.
void ResetFileBrowserRequest() { FileBrowserRequest = FileBrowserRequestRecord{}; }

// Reversing twice gives the text back, which is how DefaultExtension and the listing's filter
// recover the written form.
std::u16string ReversedExtension(std::u16string_view extension) {
  return std::u16string(extension.rbegin(), extension.rend());
}
