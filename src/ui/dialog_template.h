// Dialog templates as data: the resource files resources/dialogs/<id>.dlg describe a dialog
// the way a resource script does (caption, font, size in dialog units, and one line per
// control with its id, kind, styles, position, size and text). The files are compiled into
// the library, so a template never goes missing at run time. The file format is described in
// docs/dialog-layer.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_layout.h"
#include "ui/ui_types.h"

namespace ps::ui {

struct ControlTemplate {
  int id = IDC_STATIC;
  ControlKind kind = ControlKind::Static;
  DWORD style = 0;   // WS_/BS_/SS_/ES_/... bits; WS_VISIBLE unless the file says "hidden"
  Rect rect;         // dialog units: left, top, left + cx, top + cy
  std::string text;  // the template text, as written (mnemonic '&' kept)
  std::string name;  // "IDC_USER_NAME", the constant the build generates; empty: unnamed
  Anchors anchors = 0;  // how it follows a resizable dialog's size (dialog_layout.h)
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  std::string fontFace;  // "MS Sans Serif", "MS Shell Dlg": hosts map them to a local font
  int fontPoints = 8;
  Size size;                              // dialog units
  bool resizable = false;                 // "resizable": the user may make it larger
  std::vector<ControlTemplate> controls;  // in tab (creation) order

  // The first control with this id, or null.
  const ControlTemplate* Find(int id) const;
};

// Parses a template file's text. On a syntax error returns nothing and, when error is given,
// a message naming the line.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text,
                                                  std::string* error = nullptr);

// The template with this resource id (15010, 15011, 102, 3002), parsed once and kept for the
// life of the process; null when there is no such template.
const DialogTemplate* LoadDialogTemplate(int id);

}  // namespace ps::ui
