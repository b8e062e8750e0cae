/*
 * Each part is a view cut from the caller's path, with nothing copied, so it is valid only as long
 * as that text; the last separator and the last dot after it decide the cuts.
 */
#include "text/device_paths.h"

namespace {

// The index of the file name's last ".", npos without one.
size_t ExtensionDot(std::u16string_view path) {
  size_t dot = path.rfind(u'.');
  // In "\Rock.Pop\song" the dot is at 5 but the name starts at 10, so there is no extension.
  if (dot != std::u16string_view::npos && dot < FileNameStart(path)) return std::u16string_view::npos;
  return dot;
}

}  // namespace

size_t FileNameStart(std::u16string_view path) {
  size_t last = path.find_last_of(u"\\:");
  return last == std::u16string_view::npos ? 0 : last + 1;
}

std::u16string_view PathFolder(std::u16string_view path) {
  return path.substr(0, FileNameStart(path));
}

std::u16string_view PathFileName(std::u16string_view path) {
  return path.substr(FileNameStart(path));
}

std::optional<std::u16string_view> PathExtension(std::u16string_view path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::u16string_view::npos) return std::nullopt;
  return path.substr(dot + 1);
}

std::u16string_view PathStem(std::u16string_view path) {
  return PathFileName(PathWithoutExtension(path));
}

std::u16string_view PathWithoutExtension(std::u16string_view path) {
  // Without an extension the count is npos, which substr clamps to the whole path.
  return path.substr(0, ExtensionDot(path));
}
