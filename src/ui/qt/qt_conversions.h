// Conversions between the dialog layer's Win32-style values and Qt's: texts, colours,
// bitmaps, rectangles, keys, and the dialog font.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "ui/bitmap.h"
#include "ui/ui_types.h"

namespace ps::ui::qt {

QString FromUtf8(std::string_view text);
std::string ToUtf8(const QString& text);
// A static's text as Windows draws it: "&&" is one "&", a single "&" marks the mnemonic and
// is not drawn.
QString StaticText(std::string_view text);
QColor ToQColor(COLORREF colour);
// Transparent pixels of image-list images become transparent.
QImage ToQImage(const Bitmap& bitmap);
QRect ToQRect(const Rect& rect);
// The virtual key of a key event, 0 for keys the dialogs do not look at.
UINT VirtualKeyOf(const QKeyEvent& event);
UINT ModifiersOf(Qt::KeyboardModifiers modifiers);
// Offsets in UTF-8 bytes (the layer's) and in QString characters (the widgets').
int ByteOffsetToIndex(const QString& text, int byteOffset);
int IndexToByteOffset(const QString& text, int index);
// The local font that stands for a template's font: the Windows dialog fonts become the
// desktop's ordinary sans-serif font, at the template's point size.
QFont DialogFont(std::string_view face, int points);
// Windows' dialog base units of a font: the average width of the 52 Latin letters, rounded
// as GetTextExtentPoint32-based code does ((width / 26 + 1) / 2), and the font's height.
Size BaseUnitsOf(const QFont& font);

}  // namespace ps::ui::qt
