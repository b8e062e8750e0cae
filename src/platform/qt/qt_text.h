#pragma once
// UTF-16 text between the model and Qt.

#include <QString>
#include <string>
#include <string_view>

namespace platform::qt {

inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

// Static texts and edits keep the device's CR LF line breaks; Qt draws LF alone.
inline QString DisplayText(std::u16string_view text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace platform::qt
