// What the Qt host's ShellOpen hands to the desktop's opener for a target text: a text that
// starts with a URL scheme ("http:", "mailto:") is a URL and only ever that; a text without
// one is a file path. A URL that does not parse is refused, never reread as a file path (a
// link such as "http://[fe80::1%eth0]:8080" must not open a local file of that name).
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace ps::ui::qt {

// The URL to open, nullopt when the text names a URL that is not valid (or is empty).
std::optional<QUrl> ShellTargetUrl(const QString& text);

}  // namespace ps::ui::qt
