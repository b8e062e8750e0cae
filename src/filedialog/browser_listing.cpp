/*
 * Fills the file browser dialog's two lists and reads the current folder back out of one of them.
 * The look-in items stand for that folder: AppendLookInItems adds them and CurrentFolderPath joins
 * them into a path again. ListFolder fills only the entry list, so a caller that changes folder
 * has to update the look-in items as well. The filter and its extension come from the shared
 * FileBrowserRequest, which must be set before a folder is listed.
 */
#include "filedialog/browser_listing.h"

#include <array>
#include <utility>

#include "filedialog/file_browser.h"
#include "formats/song_types.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

constexpr int kEntryImageCount = 5;

// The folder test comes first, so a folder named "old.xml" still gets the folder image. The dialog
// code tells folders from files by this image alone.
int EntryImage(const platform::FindData& entry) {
  if (entry.IsDirectory()) return kEntryImageFolder;
  if (SongTypeOfFileName(entry.name) != nullptr) return kEntryImageSong;
  static constexpr std::array<std::pair<std::u16string_view, int>, 2> kByExtension{{
      {u".xml", kEntryImageBook},
      {u".asx", kEntryImagePlaylist},
  }};
  for (auto [extension, image] : kByExtension) {
    if (EndsWithNoCase(entry.name, extension)) return image;
  }
  return kEntryImagePage;
}

// Folders pass whatever the filter, so the user can still walk through them. The request holds its
// extension reversed (".m3u" as "u3m."), hence the turn before comparing.
bool PassesFilter(const platform::FindData& entry) {
  if (entry.IsDirectory() || !FileBrowserRequest.filter) return true;
  const std::u16string& reversed = FileBrowserRequest.defaultExtension;
  return EndsWithNoCase(entry.name, std::u16string(reversed.rbegin(), reversed.rend()));
}

// A coded failure reported with the dialog disabled meanwhile.
void ReportOver(WindowHandle dialog, std::u16string_view text, int code) {
  platform::EnableWindow(dialog, false);
  ReportError(text, code);
  platform::EnableWindow(dialog, true);
}

}  // namespace

WindowHandle LookInList(WindowHandle dialog) { return platform::DialogItem(dialog, kLookInListId); }

WindowHandle EntryList(WindowHandle dialog) { return platform::DialogItem(dialog, kEntryListId); }

bool SetEntryImages(WindowHandle dialog) {
  std::vector<platform::ImageRef> images;
  // Pushed in index order, because the kEntryImage constants are used as positions in this list.
  for (int index = 0; index < kEntryImageCount; ++index) {
    images.push_back({kBitmapBrowserEntries, index});
  }
  const platform::ImageTemplate* strip = platform::FindImageTemplate(kBitmapBrowserEntries);
  if (!strip || strip->count < kEntryImageCount) return false;
  return platform::SetImageList(EntryList(dialog), std::move(images));
}

std::u16string CurrentFolderPath(WindowHandle dialog, std::u16string_view name) {
  WindowHandle list = LookInList(dialog);
  int count = platform::ListCount(list);
  std::u16string path = count == 0 ? u"\\" : u"";
  for (int index = 0; index < count; ++index) {
    std::u16string item = platform::ListText(list, index);
    path += item;
    // The root item is itself a backslash and gets no second one: "\", "Music", "Rock" and the
    // name "a.mp3" give "\Music\Rock\a.mp3".
    if (index != 0 || item != u"\\") path += u'\\';
  }
  path += name;
  return path;
}

void AppendLookInItems(WindowHandle dialog, std::u16string_view path) {
  WindowHandle list = LookInList(dialog);
  if (platform::ListCount(list) == 0) platform::AddListString(list, u"\\");
  while (!path.empty()) {
    size_t end = path.find(u'\\');
    // "\Music\Rock" splits into an empty name, "Music" and "Rock"; with no backslash left, `end`
    // is npos and substr takes the whole rest.
    std::u16string_view name = path.substr(0, end);
    if (!name.empty()) platform::AddListString(list, name);
    path = end == std::u16string_view::npos ? std::u16string_view{} : path.substr(end + 1);
  }
  platform::SetListSelection(list, platform::ListCount(list) - 1);
}

bool ListFolder(WindowHandle dialog, std::u16string_view path) {
  // Every return below puts the previous cursor back.
  platform::Cursor previous = platform::SetWaitCursor();
  WindowHandle tree = EntryList(dialog);
  if (!platform::TreeDeleteAll(tree)) {
    ReportOver(dialog, u"Couldn't Clear Directory Listing!", 1096);
    platform::SetCursor(previous);
    return false;
  }
  std::u16string pattern(path);
  if (pattern.empty() || pattern.back() != u'\\') pattern += u'\\';
  pattern += u"*.*";
  platform::FindData entry;
  platform::FindHandle find = platform::FindFirstFile(pattern, entry);
  if (!find) {
    // Read before the cursor call, so that no other platform call comes between the failure and
    // its code.
    uint32_t error = platform::LastError();
    platform::SetCursor(previous);
    if (error == platform::kErrorNoMoreFiles) return true;
    if (error != platform::kErrorFileNotFound && error != platform::kErrorPathNotFound) {
      ReportOver(dialog, u"Couldn't find " + pattern + u"!\r\nError Code " + DecimalText(error),
                 1097);
    }
    return false;
  }
  do {
    // In a do-while loop, continue jumps to the condition, so a skipped entry still moves on to
    // the next one.
    if (entry.name == u"." || entry.name == u".." || !PassesFilter(entry)) continue;
    platform::TreeItemSpec item;
    item.at = platform::TreeInsertAt::Sorted;
    item.text = entry.name;
    item.image = item.selectedImage = EntryImage(entry);
    if (platform::TreeInsertItem(tree, item) == 0) break;
  } while (find.Next(entry));
  find.Close();
  platform::SetCursor(previous);
  return true;
}

bool EndsWithNoCase(std::u16string_view name, std::u16string_view extension) {
  // Keeps the subtraction below from wrapping around when the name is the shorter one.
  if (extension.size() > name.size()) return false;
  return platform::EqualNoCase(name.substr(name.size() - extension.size()), extension);
}
