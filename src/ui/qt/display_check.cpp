// The X11 probe before Qt starts.
#include "ui/qt/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace ps::ui::qt {

bool CanOpenDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string_view chosen = platform ? platform : "";
  // Without a choice Qt takes xcb when $DISPLAY is set (and wayland or xcb by session).
  const bool x11 =
      chosen.empty() ? std::getenv("DISPLAY") != nullptr : chosen.substr(0, 3) == "xcb";
  if (!x11) return true;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return reachable;
}

}  // namespace ps::ui::qt
