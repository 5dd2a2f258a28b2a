// A dialog whose virtual functions and message map the tests fill in per case.
#pragma once

#include <functional>

#include "ui/data_exchange.h"
#include "ui/dialog.h"

namespace ps::ui::testing {

class TestDialog : public Dialog {
 public:
  using Dialog::DefaultClose;
  using Dialog::Dialog;
  using Dialog::MapClose;
  using Dialog::MapCommand;
  using Dialog::MapMessage;
  using Dialog::MapNotify;
  using Dialog::MapTimer;

  std::function<BOOL()> init;  // runs after the base OnInitDialog
  std::function<void(CDataExchange*)> exchange;
  std::function<BOOL(Msg*)> preTranslate;  // null: the base
  std::function<void(PaintDC&)> paint;
  std::function<void()> destroy;
  std::function<void()> ok;      // null: the base OnOK
  std::function<void()> cancel;  // null: the base OnCancel
  int okCalls = 0;
  int cancelCalls = 0;

 protected:
  BOOL OnInitDialog() override {
    BOOL result = Dialog::OnInitDialog();
    return init ? init() : result;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
  BOOL PreTranslateMessage(Msg* pMsg) override {
    return preTranslate ? preTranslate(pMsg) : Dialog::PreTranslateMessage(pMsg);
  }
  void OnPaint(PaintDC& dc) override {
    if (paint) paint(dc);
  }
  void OnDestroy() override {
    if (destroy) destroy();
  }
  void OnOK() override {
    ++okCalls;
    ok ? ok() : Dialog::OnOK();
  }
  void OnCancel() override {
    ++cancelCalls;
    cancel ? cancel() : Dialog::OnCancel();
  }
};

}  // namespace ps::ui::testing
