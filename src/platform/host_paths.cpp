/*
 * Turns host locations into device paths by matching names against the bindings, which pair a
 * device prefix with a host folder. Host paths, file URIs, playlist entries and command-line
 * arguments end in the same lookup, which runs first on the names as given and again with links
 * resolved. Entries relative to a playlist skip the bindings and are worked out purely on device
 * names. The bindings are gathered afresh for each lookup, so no state is kept here, and a place
 * with no device path comes back as nullopt.
 */
#include "platform/host_paths.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/network_share.h"
#include "platform/storage_card.h"

namespace platform {

namespace {

using Names = std::vector<std::string>;

// The names of an absolute, lexically normal path ("/a/b" gives "a", "b").
Names NamesOf(const std::filesystem::path& path) {
  // A trailing slash leaves an empty last part in a normal path, so "/a/b/" and "/a/b" must both
  // give "a", "b"; otherwise a folder stored with the slash would match nothing below it.
  Names names;
  for (const std::filesystem::path& part : path.relative_path()) {
    if (!part.empty()) names.push_back(part.string());
  }
  return names;
}

// Works on the text alone apart from the current folder, so links stay as they are. If the
// absolute form can't be had, the path is normalized as given.
std::filesystem::path Normal(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

// The weak form resolves links in the part that exists and keeps the rest, so a file not yet there
// can still be placed. An empty path reports failure.
std::filesystem::path Canonical(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::path{} : canonical;
}

// The device path of `names` below the binding whose folder's names are `folder`, when
// `names` starts with them.
std::optional<std::u16string> BelowFolder(const Names& names, const Names& folder,
                                          std::u16string_view prefix) {
  // Whole names are compared, not text, so "/home/u/device2" is not taken to lie below
  // "/home/u/device".
  if (names.size() < folder.size() || !std::equal(folder.begin(), folder.end(), names.begin())) {
    return std::nullopt;
  }
  std::u16string device(prefix);
  for (size_t i = folder.size(); i < names.size(); ++i) {
    std::u16string name = NarrowToWide(names[i]);
    // A host name may hold a backslash, but in a device path it would read as a separator and name
    // a different place.
    if (name.find(u'\\') != std::u16string::npos) return std::nullopt;
    device += u'\\';
    device += name;
  }
  // Only the root binding has an empty prefix, and only its own folder adds no names, so this is
  // the device root itself. With folder "/home/u/device", the path "/home/u/device/Music" gives
  // "\Music" instead.
  if (device.empty()) device = u"\\";
  return device;
}

// The deepest binding holding `path`, compared as given and with links resolved on both sides.
std::optional<std::u16string> DeviceFor(const std::filesystem::path& path, bool resolveLinks) {
  Names names = NamesOf(resolveLinks ? Canonical(path) : path);
  std::optional<std::u16string> best;
  size_t bestDepth = 0;
  for (const HostBinding& binding : HostBindings()) {
    std::filesystem::path folder = Normal(binding.hostFolder);
    if (resolveLinks) folder = Canonical(folder);
    // A folder that could not be resolved would have no names, and an empty list is the start of
    // any path, so it would claim everything.
    if (folder.empty()) continue;
    Names folderNames = NamesOf(folder);
    std::optional<std::u16string> device = BelowFolder(names, folderNames, binding.devicePrefix);
    // Depth is the number of names in the host folder: a share at "/home/u/device/x" (4) beats a
    // root at "/home/u/device" (3) for files below both. On equal depth the earlier binding stays,
    // so the order of HostBindings matters.
    if (device && (!best || folderNames.size() > bestDepth)) {
      best = std::move(device);
      bestDepth = folderNames.size();
    }
  }
  return best;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes decoded; a "%" without two hex digits stays as it is.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound i + 2 < size lets an escape end the text: in "%20" both digits are read at 1 and
    // 2. They give 2 * 16 + 0 = 32, a space, and the loop's own step then passes the last digit.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Only `text` is lowered, and only its ASCII letters, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
         });
}

bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

std::vector<HostBinding> HostBindings() {
  std::vector<HostBinding> bindings;
  // An unset root must not become a binding, since Normal would work on an empty folder. The root
  // goes first and so wins ties in DeviceFor.
  if (!DeviceRoot().empty()) bindings.push_back({u"", DeviceRoot()});
  if (std::optional<std::filesystem::path> card = StorageCardFolder()) {
    bindings.push_back({u"\\" + std::u16string(kStorageCardName), *card});
  }
  if (NetworkRootPresent()) {
    for (const NetworkShare& share : NetworkShares()) {
      bindings.push_back({u"\\" + std::u16string(kNetworkRootName) + u"\\" + share.name,
                          share.hostFolder});
    }
  }
  return bindings;
}

std::optional<std::u16string> DevicePathForHostPath(std::string_view hostPath) {
  // Percent decoding can produce a zero character ("%00"), so the test has to be made here, after
  // decoding, and not on the URI.
  if (!hostPath.starts_with('/') || hostPath.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::filesystem::path path = std::filesystem::path(hostPath).lexically_normal();
  // The form as given goes first so that a link inside a bound folder keeps its own device name;
  // resolving it might lead outside the bindings.
  if (std::optional<std::u16string> device = DeviceFor(path, false)) return device;
  return DeviceFor(path, true);
}

std::optional<std::u16string> DevicePathForFileUri(std::string_view uri) {
  if (!StartsWithNoCase(uri, "file:")) return std::nullopt;
  // "file:/path" leaves "/path", which needs no host check. "file:path" leaves a relative path,
  // which DevicePathForHostPath turns down.
  std::string_view rest = uri.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, slash);
    // The length test makes the prefix match an exact one, so "localhost.example" is refused.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) {
      return std::nullopt;
    }
    rest.remove_prefix(slash);
  }
  // Decoding waits until the host is cut off, so an escaped slash ("%2F") cannot end the host name
  // early.
  return DevicePathForHostPath(PercentDecoded(rest));
}

// Names are collected on a stack, first from the playlist's folder and then from `relative`:
// "\Lists\x.m3u" with "..\Music\a.mp3" pushes Lists, pops it, and gives "\Music\a.mp3". The views
// point into both arguments, so nothing is copied until the result is built.
std::optional<std::u16string> DevicePathRelativeTo(std::u16string_view playlistPath,
                                                   std::u16string_view relative) {
  if (relative.empty() || IsSlash(relative.front())) return std::nullopt;
  std::vector<std::u16string_view> names;
  auto addNames = [&names](std::u16string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = start;
      while (end < text.size() && !IsSlash(text[end])) ++end;
      std::u16string_view name = text.substr(start, end - start);
      if (name == u"..") {
        // Nothing left to pop means the path climbs above the device root, which fails the whole
        // call.
        if (names.empty()) return false;
        names.pop_back();
      } else if (!name.empty() && name != u".") {
        names.push_back(name);
      }
      start = end + 1;
    }
    return true;
  };
  size_t slash = playlistPath.rfind(u'\\');
  std::u16string_view folder =
      slash == std::u16string_view::npos ? std::u16string_view{} : playlistPath.substr(0, slash);
  // The folder must be added before `relative`, as ".." removes what was pushed last. An empty
  // result, such as "." beside a playlist in the root, names no file.
  if (!addNames(folder) || !addNames(relative) || names.empty()) return std::nullopt;
  std::u16string device;
  for (std::u16string_view name : names) {
    device += u'\\';
    device += name;
  }
  return device;
}

std::optional<std::u16string> DevicePathForPlaylistEntry(std::u16string_view playlistPath,
                                                         std::u16string_view entry) {
  if (entry.empty() || entry.front() == u'\\') return std::nullopt;
  std::string narrow = WideToNarrow(entry);
  // The URI and host path forms are tested before the colon check below, since a URI holds a colon
  // and a host name may.
  if (StartsWithNoCase(narrow, "file:")) return DevicePathForFileUri(narrow);
  if (entry.front() == u'/') return DevicePathForHostPath(narrow);
  // "C:\Music\a.mp3" and "http://..." name no place of the device.
  if (entry.find(u':') != std::u16string_view::npos) return std::nullopt;
  return DevicePathRelativeTo(playlistPath, entry);
}

std::optional<std::u16string> DevicePathForArgument(std::string_view argument) {
  if (argument.starts_with('/')) {
    if (std::optional<std::u16string> device = DevicePathForHostPath(argument)) return device;
    // For "/tmp/x.m3u" the next slash is at 4, so 3 characters give "tmp". With no second slash
    // the count is huge and substr cuts it at the end of the text.
    std::string_view first = argument.substr(1, argument.find('/', 1) - 1);
    std::error_code error;
    // An error while looking counts as not existing, so the argument is then read as a device
    // path.
    if (!first.empty() && std::filesystem::exists("/" + std::string(first), error)) {
      return std::nullopt;
    }
  }
  std::u16string device = NarrowToWide(argument);
  std::replace(device.begin(), device.end(), u'/', u'\\');
  return device;
}

std::string DeviceWhereabouts() {
  std::string text;
  for (const HostBinding& binding : HostBindings()) {
    if (!text.empty()) text += "; ";
    std::string device = binding.devicePrefix.empty() ? "\\" : WideToNarrow(binding.devicePrefix);
    text += device + " is " + Normal(binding.hostFolder).string();
  }
  return text;
}

}  // namespace platform
