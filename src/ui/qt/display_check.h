// Whether Qt can be started on this process's display. Qt ends the whole process when its
// platform cannot open the display (a stale $DISPLAY, say); the library's callers must get a
// headless host instead.
#pragma once

namespace ps::ui::qt {

// False when Qt would use its X11 platform (xcb) and the X server of $DISPLAY cannot be
// reached. Other platforms (offscreen, wayland) are left to Qt.
bool CanOpenDisplay();

}  // namespace ps::ui::qt
