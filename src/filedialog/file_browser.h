#pragma once
// The program's own dialog for choosing, naming and making files and folders (dialog 143). A
// caller fills in the shared request, opens the dialog with Browse and reads the chosen path
// back from the request. Fields a caller leaves alone keep what the previous caller put there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

// Widths of the request's texts, terminator included.
inline constexpr size_t kBrowseTitleWidth = 40;
inline constexpr size_t kBrowseLabelWidth = 16;
inline constexpr size_t kBrowsePathWidth = 512;
inline constexpr size_t kBrowseInitialNameWidth = 128;
inline constexpr size_t kBrowseExtensionWidth = 5;
inline constexpr size_t kBrowseButtonTextWidth = 12;

struct FileBrowserRequestRecord {
  std::u16string title;        // the dialog's title line (control 1072)
  std::u16string lookInLabel;  // before the look-in list (control 1087)
  std::u16string nameLabel;    // before the file name field (control 1088)
  // In: the folder to start in, ending with a backslash. Out: the full path chosen.
  std::u16string path = u"\\";
  std::u16string initialName;  // put into the file name field with `prefill`
  // The extension with its dot, held reversed: ".m3u" is "u3m.".
  std::u16string defaultExtension;
  std::u16string okText = u"OK";          // with `customButtons`
  std::u16string cancelText = u"Cancel";  // with `customButtons`
  bool filter = false;                    // list only the files that end with the default extension
  bool editableName = false;  // the name can be typed; the default extension is forced onto it
  bool prefill = false;       // the initial name goes into the file name field
  bool askBeforeReplacing = false;
  bool folderMode = false;  // a folder is chosen: file taps leave the name, OK takes it as typed
  bool inputPanel = false;  // the input panel rises and falls with the focus
  bool customButtons = false;
  // Folder mode: a tapped folder's name goes into the name field, so that OK takes the folder
  // tapped; listing another folder empties the field again.
  bool folderTapNames = false;
};

// The one request of the program, shared by every caller.
extern FileBrowserRequestRecord FileBrowserRequest;
// The request as a new run finds it.
void ResetFileBrowserRequest();

// The requests the program makes.
enum class BrowseRequest : uint8_t {
  SelectPlaylistFile,     // "Select Playlist File:"
  SavePlaylistFile,       // "Save Playlist File:" (the player type's extension)
  SaveLibraryFile,        // "Save Library File:"
  LibraryFileNotFound,    // "Library File Not Found" ("Select" / "Rebuild")
  SelectLibraryFile,      // "Select Library File:" ("Select" / "Rebuild")
  SelectLibraryLocation,  // "Select Library Location:"
  HelpFileLocation,       // "Help File Location:"
  SourceMusicFiles,       // "Source Music Files:" (a folder)
  SourcePlaylistFiles,    // "Source Playlist Files:" (a folder)
};

// Fills in the fields that `kind` sets: its texts and switches, `folder` as the starting
// folder, `initialName` when the request prefills the name field (the two folder requests
// always start with an empty name), and `extension` (written
// with its dot, ".m3u") for the one request whose extension comes from its caller (the
// playlist's). Fields the request does not set are left as they are.
void PrepareBrowseRequest(BrowseRequest kind, std::u16string_view folder,
                          std::u16string_view initialName = {}, std::u16string_view extension = {});

// Shows dialog 143 modally over `owner` (0: the main window) with the request as it stands;
// the main window is disabled while it is up. 1 (OK) with the chosen full path in
// FileBrowserRequest.path, or 0 (Cancel or closed).
int Browse(platform::WindowHandle owner = 0);

// PrepareBrowseRequest, then Browse: the chosen path, or nullopt.
std::optional<std::u16string> BrowseFor(BrowseRequest kind, std::u16string_view folder,
                                        std::u16string_view initialName = {},
                                        std::u16string_view extension = {},
                                        platform::WindowHandle owner = 0);

// ".m3u" as the request holds it: "u3m.".
std::u16string ReversedExtension(std::u16string_view extension);
