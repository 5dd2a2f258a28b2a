// Static controls: text (left, centred, right), etched lines and frames, and invisible markers
// whose rectangle dialog code uses as a place to draw. The low byte of the style is the
// static's type (SS_LEFT ... SS_ETCHEDFRAME), as on Windows.
#pragma once

#include "ui/control.h"

namespace ps::ui {

class Static : public Control {
 public:
  using Control::Control;

  // The style's type: SS_LEFT (0), SS_CENTER (1), SS_RIGHT (2) are text statics; anything
  // above 2 (icons, frames, etched lines) is not.
  DWORD GetStyleType() const { return GetStyle() & SS_TYPEMASK; }
  bool IsTextStatic() const { return GetStyleType() <= SS_RIGHT; }
};

}  // namespace ps::ui
