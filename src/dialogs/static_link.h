// CStaticLink: turns a static text control of a dialog into a hyperlink. The text is drawn
// underlined in the link colour, a hand cursor shows over it, and a click opens the target
// with the desktop's opener (through the dialog host: an argument vector, never a shell);
// after a successful open the text turns to the visited colour, after a failed one the
// computer beeps. The discovery dialog attaches one to its control 600 (the selected
// printer's web page).
#pragma once

#include <functional>
#include <string>

#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/ui_types.h"

namespace ps {

class CStaticLink : public ui::ControlHook {
 public:
  static constexpr ui::COLORREF UnvisitedColor = ui::RGB(0, 0, 255);
  static constexpr ui::COLORREF VisitedColor = ui::RGB(128, 0, 128);

  // The link target and the operation that opens it.
  class LinkTarget {
   public:
    virtual ~LinkTarget() = default;
    // Opens Text with the desktop's opener (ShellExecute "open"): a result above 32 means
    // success. An empty text returns 0 without opening anything.
    virtual int Navigate();

    std::string Text;
  };

  // lpText may be null (an empty target). With bDeleteOnDestroy the object deletes itself
  // when its control's window goes; such an object must have been made with new.
  explicit CStaticLink(const char* lpText = nullptr, ui::BOOL bDeleteOnDestroy = ui::FALSE);
  ~CStaticLink() override;
  CStaticLink(const CStaticLink&) = delete;
  CStaticLink& operator=(const CStaticLink&) = delete;

  // Attaches to the dialog's control nID (a static); FALSE when the dialog has no such
  // control (its window does not exist yet, for one).
  ui::BOOL SubclassDlgItem(int nID, ui::Dialog* pParent);
  // The control attached to, null when none.
  ui::Control* Attached() const { return control_; }

  LinkTarget Link;
  ui::COLORREF Color = UnvisitedColor;
  // The underlined font: made at the first paint, as the colour is asked for.
  bool FontCreated = false;
  ui::BOOL DeleteOnDestroy;

  // The string resource of an id ("" when there is none). By default the language
  // library's string of that id; tests put their own table here.
  std::function<std::string(int id)> LoadTargetString;

  // ControlHook: WM_NCHITTEST, WM_LBUTTONDOWN, WM_SETCURSOR, reflected WM_CTLCOLOR and the
  // window's end (PostNcDestroy).
  bool WantsMouse(const ui::Control&) const override { return true; }
  bool OnLButtonDown(ui::Control& control) override;
  bool OnSetCursor(ui::Control& control, bool* hand) override;
  bool OnCtlColor(ui::Control& control, ui::TextAppearance* appearance) override;
  void OnDestroyed(ui::Control& control) override;

 private:
  ui::Control* control_ = nullptr;
};

}  // namespace ps
