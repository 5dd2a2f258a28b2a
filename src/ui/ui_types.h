// The small vocabulary of the dialog layer: geometry, colours, window styles, notification
// codes, key codes and the Win32 constants that dialog code speaks. Values are the Win32 ones,
// so code built on the layer reads like the Windows calls it stands for, and the style word of
// a control can be tested the way Windows code tests it (for example its low byte for a static).
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

namespace ps::ui {

using ps::platform::BOOL;
using ps::platform::BYTE;
using ps::platform::DWORD;
using ps::platform::FALSE;
using ps::platform::TRUE;
using ps::platform::UINT;
using ps::platform::WORD;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR, as on Windows

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// left/top inclusive, right/bottom exclusive, as a Win32 RECT.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  Point TopLeft() const { return {left, top}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The kinds of control a dialog template holds.
enum class ControlKind {
  PushButton,
  CheckBox,     // auto check box
  RadioButton,  // auto radio button
  GroupBox,
  Static,  // text, etched line, frame or an invisible marker; see the SS_ type below
  Edit,
  ComboBox,      // drop-down list
  ListView,      // report mode
  CheckListBox,  // owner-drawn list box with a check box per item
  IpAddress,     // four octet fields
};

// Window styles (winuser.h values).
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
// Buttons.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_BITMAP = 0x0080;
// Statics: the low byte is the type.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_ETCHEDFRAME = 0x0012;
inline constexpr DWORD SS_NOTIFY = 0x0100;
// Edits.
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
// Combo boxes.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
// List views.
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;

// Button check states.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// List view item state and change bits.
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_SELECTED = 0x0002;
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVSIL_SMALL = 1;

// List box and combo box results.
inline constexpr int LB_ERR = -1;
inline constexpr int CB_ERR = -1;

// Image list flags and drawing styles.
inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILD_NORMAL = 0x0000;

// Window messages the layer routes.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;

// Virtual keys.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_F1 = 0x70;

// Key modifiers carried with a key message (ours; Windows asks GetKeyState).
inline constexpr UINT MOD_SHIFT = 0x1;
inline constexpr UINT MOD_CONTROL = 0x2;
inline constexpr UINT MOD_ALT = 0x4;

// Dialog results beyond IDOK/IDCANCEL.
inline constexpr int IDABORT = 3;
inline constexpr int IDC_STATIC = -1;

// Control notifications a dialog can handle. Named after the Win32 notification they stand
// for; which control kinds send which is listed in docs/dialog-layer.md.
enum class Notify {
  Clicked,           // BN_CLICKED: a button was clicked (check boxes and radios after the change)
  TextChanged,       // EN_CHANGE: an edit's text changed (typed or set)
  SelectionChanged,  // CBN_SELCHANGE / LBN_SELCHANGE: the user chose another item
  EditChanged,       // CBN_EDITCHANGE: never sent by a drop-down list; mapped for completeness
  CheckChanged,      // CLBN_CHKCHANGE: the user toggled a check-list item's check
  ItemChanged,       // LVN_ITEMCHANGED: a list view item's state changed
  FieldChanged,      // IPN_FIELDCHANGED: an IP address field was edited
};

}  // namespace ps::ui
