/*
 * Turns the source options of a command line into songs in the Song List, in two steps.
 * TakeSongSources only parses, so a command can refuse bad arguments before it loads anything;
 * AppendSongSources needs the loaded library and its tree. Between them a SongSource carries the
 * kind, the text and the view order in force where the option stood. Tree sources work through
 * shared state: they switch the view order, select a node and collect that selection, so these
 * steps must keep their order.
 */
#include "song_sources.h"

#include <array>
#include <string_view>

#include "cli.h"
#include "platform/code_page.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/playlist_reader.h"
#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "preferences/preferences.h"
#include "views/library_tree.h"

namespace {

struct SourceOption {
  std::string_view name;
  SongSource::Kind kind;
  bool takesValue;
};

constexpr std::array kSourceOptions = {
    SourceOption{"--all", SongSource::Kind::All, false},
    SourceOption{"--playlist", SongSource::Kind::Playlist, true},
    SourceOption{"--select", SongSource::Kind::Select, true},
    SourceOption{"--find", SongSource::Kind::Find, true},
};

// Only the exact name matches, so "--find=moon" is no source and stays among the other arguments.
// The pointer leads into the constant table and stays valid.
const SourceOption* SourceOptionNamed(std::string_view name) {
  for (const SourceOption& option : kSourceOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

bool ParseView(const std::string& text, int32_t& view) {
  // Exactly one digit below kViewOrderCount is accepted; otherwise the view stays unchanged.
  if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + kViewOrderCount) return false;
  view = text[0] - '0';
  return true;
}

constexpr std::u16string_view kLevelSeparator = u" > ";

// The first node in tree order (a depth-first walk) whose texts from the top down, joined by
// " > ", are `wanted`. Only nodes whose joined texts begin `wanted` are entered.
TreeItemHandle FindNode(platform::WindowHandle tree, TreeItemHandle parent,
                        const std::u16string& above, std::u16string_view wanted) {
  // For "Jazz > Blue" the node "Jazz" is no match, but "Jazz > " begins the wanted text, so its
  // children are tried, and the child "Blue" joins to the full text.
  for (TreeItemHandle item = platform::TreeFirstChild(tree, parent); item != 0;
       item = platform::TreeNextSibling(tree, item)) {
    std::u16string joined = above + platform::TreeItemText(tree, item);
    if (joined == wanted) return item;
    std::u16string prefix = joined + std::u16string(kLevelSeparator);
    if (!wanted.starts_with(prefix)) continue;
    // A branch without a match does not end the walk: a later sibling may have the same text.
    if (TreeItemHandle found = FindNode(tree, item, prefix, wanted)) return found;
  }
  return 0;
}

bool AppendSelection(const SongSource& source, std::string& problem) {
  // The view is switched before the tree is searched, as the nodes depend on it. It stays
  // switched, so a later source compares against this one.
  if (ViewOrder != source.view) SetViewOrder(source.view);
  platform::WindowHandle tree = LibraryTreeView();
  TreeItemHandle node = FindNode(tree, 0, u"", source.text);
  if (node == 0) {
    problem = "no node \"" + platform::WideToNarrow(source.text) + "\" in the tree of view order " +
              std::to_string(source.view);
    return false;
  }
  // CollectTreeSelection is given no node, so the node must be selected first.
  platform::TreeSelectItem(tree, node);
  CollectTreeSelection(kCheckImageNormal, true);
  return true;
}

// Copy All of Find: each hit's node selected and its songs appended, hit after hit.
void AppendFindHits(const SongSource& source) {
  if (ViewOrder != source.view) SetViewOrder(source.view);
  platform::WindowHandle tree = LibraryTreeView();
  // No hits means that nothing is appended and no problem is reported, unlike a --select without a
  // node.
  for (const FindHit& hit : FindInLibraryTree(tree, source.view, source.findKind, source.text)) {
    platform::TreeSelectItem(tree, hit.node);
    CollectTreeSelection(kCheckImageNormal, true);
  }
}

// "--by K" right after a --find source: its kind, which the source's view must offer.
bool TakeFindKind(std::vector<std::string>& arguments, size_t& i, SongSource& source,
                  std::string& problem) {
  if (i + 1 < arguments.size() && arguments[i + 1] == "--by") {
    if (i + 2 == arguments.size() || !ParseFindKind(arguments[i + 2], source.findKind)) {
      problem = "--by takes artist, album or song";
      return false;
    }
    // Moves on to the kind, and the caller's loop then steps past it. In "--find moon --by album"
    // i goes from 1 to 3.
    i += 2;
  }
  // Checked without --by too, since the default kind must also suit the view.
  return FindOffered(source.findKind, source.view, problem);
}

}  // namespace

bool TakeSongSources(std::vector<std::string>& arguments, std::vector<SongSource>& sources,
                     std::string& problem) {
  // Holds from each --view onwards: in "--select A --view 2 --select B" A uses the stored order
  // and B uses 2.
  int32_t view = Preferences.viewOrder;
  std::vector<std::string> left;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const SourceOption* option = SourceOptionNamed(argument);
    if (!option && argument != "--view") {
      left.push_back(argument);
      continue;
    }
    // The option is null only for --view, which is tested first, so the null pointer is not
    // followed.
    if (i + 1 == arguments.size() && (argument == "--view" || option->takesValue)) {
      problem = argument + " needs a value";
      return false;
    }
    if (argument == "--view") {
      if (!ParseView(arguments[++i], view)) {
        problem = "--view takes a view order from 0 to 6";
        return false;
      }
      continue;
    }
    SongSource source;
    source.kind = option->kind;
    source.view = view;
    if (source.kind == SongSource::Kind::Playlist) {
      if (!DevicePathArgument(arguments[++i], source.text, problem)) return false;
    } else if (option->takesValue) {
      source.text = platform::NarrowToWide(arguments[++i]);
    }
    if (source.kind == SongSource::Kind::Find && !TakeFindKind(arguments, i, source, problem)) {
      return false;
    }
    sources.push_back(std::move(source));
  }
  // Reached only when all went well; after a failure the caller's arguments are still complete,
  // though sources may already hold some entries.
  arguments = std::move(left);
  return true;
}

// Stops at the first source that fails; songs appended by earlier ones stay in the Song List.
bool AppendSongSources(const std::vector<SongSource>& sources, std::string& problem) {
  for (const SongSource& source : sources) {
    switch (source.kind) {
      case SongSource::Kind::All:
        CopyAllSongsToSongList();
        break;
      case SongSource::Kind::Playlist:
        if (ReadPlaylist(source.text, kCheckImageNormal) == 0) {
          problem = "could not read the playlist " + platform::WideToNarrow(source.text);
          return false;
        }
        break;
      case SongSource::Kind::Select:
        if (!AppendSelection(source, problem)) return false;
        break;
      case SongSource::Kind::Find:
        AppendFindHits(source);
        break;
    }
  }
  return true;
}
