// Conversions between the dialog layer and Qt.
#include "ui/qt/qt_conversions.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace ps::ui::qt {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// Scanning byte by byte is sound because in UTF-8 the byte '&' never occurs inside a multibyte
// character. "Save && E&xit" gives "Save & Exit", and a lone "&" at the end is dropped.
QString StaticText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return FromUtf8(out);
}

QColor ToQColor(COLORREF colour) {
  return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

QImage ToQImage(const Bitmap& bitmap) {
  // QImage leaves its pixels uninitialised here, so the loops must write each one.
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const COLORREF pixel = bitmap.At(x, y);
      image.setPixel(x, y,
                     pixel == ImageList::kTransparentPixel
                         ? qRgba(0, 0, 0, 0)
                         : qRgb(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)));
    }
  }
  return image;
}

// QRect takes a width and height, not the right and bottom edges.
QRect ToQRect(const Rect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

UINT VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; DialogWindow::HandleKey adds MOD_SHIFT for it, so both
    // keys can share VK_TAB.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      break;
  }
  // Both ranges are contiguous, so the distance from F1 carries over: F5 is 4 past Key_F1 and
  // becomes VK_F1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<UINT>(key);  // 'A'..'Z', '0'..'9' are their own virtual keys
  }
  // On 0, HandleKey returns false without dispatching, and the key goes on to the widget.
  return 0;
}

UINT ModifiersOf(Qt::KeyboardModifiers modifiers) {
  UINT out = 0;
  if (modifiers & Qt::ShiftModifier) out |= MOD_SHIFT;
  if (modifiers & Qt::ControlModifier) out |= MOD_CONTROL;
  if (modifiers & Qt::AltModifier) out |= MOD_ALT;
  return out;
}

int ByteOffsetToIndex(const QString& text, int byteOffset) {
  const QByteArray utf8 = text.toUtf8();
  if (byteOffset <= 0) return 0;
  if (byteOffset >= utf8.size()) return static_cast<int>(text.size());
  // Decoding just the leading bytes counts the characters before the offset: in "aéb", offset 3
  // covers "aé" and gives index 2.
  return static_cast<int>(QString::fromUtf8(utf8.left(byteOffset)).size());
}

int IndexToByteOffset(const QString& text, int index) {
  if (index <= 0) return 0;
  // An index past the end makes left() return the whole text, so the result stops at the total
  // byte length.
  return static_cast<int>(text.left(index).toUtf8().size());
}

QFont DialogFont(std::string_view face, int points) {
  static const char* const kWindowsDialogFaces[] = {"MS Sans Serif", "MS Shell Dlg",
                                                    "MS Shell Dlg 2", "Tahoma", "System"};
  QFont font;
  bool windowsFace = false;
  for (const char* name : kWindowsDialogFaces) windowsFace = windowsFace || face == name;
  if (windowsFace || face.empty()) {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  } else {
    font = QFont(FromUtf8(face));
  }
  // Set after the face is chosen, so the template's size also replaces the system font's own; Qt
  // requires a size above 0, hence the fallback.
  font.setPointSize(points > 0 ? points : 8);
  return font;
}

Size BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Dividing by 26 gives twice the average width, so adding 1 before halving rounds to nearest:
  // 338 pixels give 13, then 14 / 2 = 7.
  return {(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace ps::ui::qt
