// The target of ShellOpen: a URL when the text starts with a scheme, else a file path made
// absolute (so that it can never be taken for an option of the opener).
#include "ui/qt/shell_target.h"

#include <QFileInfo>

namespace ps::ui::qt {
namespace {

bool IsSchemeStart(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeChar(QChar c) {
  return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// True when the text begins with "scheme:" (a letter, then letters, digits, "+", "-", "."),
// the scheme at least two characters long.
bool HasUrlScheme(const QString& text) {
  const qsizetype colon = text.indexOf(':');
  if (colon < 2 || !IsSchemeStart(text[0])) return false;
  for (qsizetype i = 1; i < colon; ++i) {
    if (!IsSchemeChar(text[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<QUrl> ShellTargetUrl(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  if (HasUrlScheme(text)) {
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
  }
  return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

}  // namespace ps::ui::qt
