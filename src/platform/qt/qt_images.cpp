/*
 * Cuts single images out of strip resources, enlarges them and caches them by strip number and
 * index. StripIcon goes through StripImage, which loads the strip with ResourcePixmap on a cache
 * miss. The scale is shared state baked into the cached pictures, so SetImageScale empties the
 * cache.
 */
#include "platform/qt/qt_images.h"

#include <map>
#include <utility>

#include "platform/ui/dialog_template.h"

namespace platform::qt {
namespace {

int& Scale() {
  static int scale = 1;
  return scale;
}

std::map<std::pair<int, int>, QPixmap>& Cache() {
  static std::map<std::pair<int, int>, QPixmap> cache;
  return cache;
}

QPixmap Enlarged(const QPixmap& pixmap) {
  if (pixmap.isNull() || Scale() == 1) return pixmap;
  QPixmap large = pixmap.scaled(pixmap.size() * Scale(), Qt::IgnoreAspectRatio,
                                Qt::FastTransformation);
  // At scale 2 a 16 by 16 image has become 32 by 32 pixels; the ratio of 2 keeps it 16 by 16 in
  // layout units.
  large.setDevicePixelRatio(Scale());
  return large;
}

}  // namespace

void SetImageScale(int scale) {
  Scale() = scale < 1 ? 1 : scale;
  Cache().clear();
}

int ImageScale() { return Scale(); }

QPixmap ResourcePixmap(int number) {
  const ImageTemplate* image = FindImageTemplate(number);
  if (image == nullptr || image->xpm.empty()) return {};
  return QPixmap(const_cast<const char* const*>(image->xpm.data()));
}

QPixmap StripImage(int number, int index) {
  auto key = std::make_pair(number, index);
  auto found = Cache().find(key);
  if (found != Cache().end()) return found->second;
  const ImageTemplate* image = FindImageTemplate(number);
  QPixmap result;
  if (image != nullptr && index >= 0 && index < image->count) {
    QPixmap whole = ResourcePixmap(number);
    if (!whole.isNull()) {
      result = Enlarged(
          whole.copy(index * image->imageWidth, 0, image->imageWidth, image->imageHeight));
    }
  }
  // Null results are stored too, so a missing image stays missing until the cache is emptied.
  Cache()[key] = result;
  return result;
}

QIcon StripIcon(int number, int index) {
  QPixmap pixmap = StripImage(number, index);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace platform::qt
