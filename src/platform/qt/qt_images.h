#pragma once
// Pictures of the installed image resources for the Qt widgets. Each image is enlarged pixel
// by pixel to the screen's scale, so the 16 by 16 drawings stay sharp at every scale.

#include <QIcon>
#include <QPixmap>

namespace platform::qt {

// The whole image of resource `number` (a strip stays one picture); null when missing.
QPixmap ResourcePixmap(int number);
// Image `index` of the strip `number` (an icon is a strip of one); null when missing.
QPixmap StripImage(int number, int index);
QIcon StripIcon(int number, int index);

// The device pixel ratio the pictures are drawn for (the --scale factor).
void SetImageScale(int scale);
int ImageScale();

}  // namespace platform::qt
