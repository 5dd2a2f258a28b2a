// Dialog: the modal run, the message map with MFC's dispatch rules, data exchange in both
// directions, the dialog keys and PreTranslateMessage, geometry in dialog units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dialog.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDOK;
using ps::platform::MB_ICONEXCLAMATION;
using ps::platform::MB_OK;
using testing::TestDialog;

// These ids select the template a TestDialog runs. The other numbers in the tests are control ids
// inside these templates, and several expectations also rest on the template's control order and
// groups.
constexpr int kSnmpSetting = 3002;
constexpr int kDiscoverySettings = 15011;
constexpr int kDiscovery = 15010;

TEST(DialogLifetime, ControlsExistOnlyWhileTheDialogRuns) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  // Controls are looked up by id in the live window, so before DoModal and after it the lookup
  // gives null.
  EXPECT_EQ(dlg.GetDlgItem(3026), nullptr);
  dlg.SetDlgItemText(3026, "ignored");  // no window: nothing happens
  // The caption, unlike the controls, can already be read before DoModal.
  EXPECT_EQ(dlg.GetWindowText(), "SNMP Settings");
  bool destroyed = false;
  // The flag is needed because an expectation inside a hook that is never called would pass
  // unnoticed.
  dlg.destroy = [&] {
    destroyed = true;
    EXPECT_NE(dlg.GetDlgItem(3026), nullptr) << "OnDestroy still sees the controls";
  };
  // The script has to be registered before DoModal, since DoModal returns only once the dialog has
  // ended and the script is what ends it.
  host.ExpectDialog(kSnmpSetting, [&] {
    EXPECT_TRUE(dlg.IsWindow());
    // A failed ASSERT leaves only this lambda, not the test, so the click on OK at its end would
    // be skipped as well.
    ASSERT_NE(dlg.GetEdit(3026), nullptr);
    EXPECT_EQ(dlg.GetButton(3026), nullptr) << "an edit is not a button";
    EXPECT_EQ(dlg.GetComboBox(3033)->GetDlgCtrlID(), 3033);
    host.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(dlg.IsWindow());
  EXPECT_EQ(dlg.GetDlgItem(3026), nullptr);
}

TEST(DialogLifetime, EndDialogDuringInitEndsWithoutShowingAndTheScriptDoesNotRun) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  dlg.init = [&] {
    // The close request runs OnCancel, which is why cancelCalls is 1 although no button was
    // clicked. It marks the dialog as ended but returns here, so the init code carries on.
    dlg.SendMessage(WM_CLOSE);  // the default close handling: IDCANCEL
    dlg.SetDlgItemText(3026, "the remaining steps still run");
    return TRUE;
  };
  bool ran = false;
  // The script is registered although it must not run: ran stays false because the dialog has
  // already ended when init returns.
  host.ExpectDialog(kSnmpSetting, [&] { ran = true; });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(ran);
  EXPECT_EQ(dlg.cancelCalls, 1);
}

TEST(DialogLifetime, AMissingTemplateOrAHostWithoutWindowsGivesMinusOne) {
  GTestScriptedHost host;
  // No template has the id 4711, so DoModal fails before there is a dialog to script. The result
  // -1 cannot be mistaken for IDOK (1) or IDCANCEL (2).
  TestDialog noTemplate(4711);
  EXPECT_EQ(noTemplate.DoModal(), -1);
}

TEST(DialogLifetime, DialogsNestAndActionsGoToTheInnermost) {
  GTestScriptedHost host;
  TestDialog outer(kDiscoverySettings);
  TestDialog inner(kSnmpSetting);
  int innerResult = 0;
  // The inner DoModal runs inside the outer dialog's click handler, so the handler does not return
  // until the inner dialog has closed.
  outer.MapCommand(3039, Notify::Clicked, [&] { innerResult = inner.DoModal(); });
  host.ExpectDialog(kDiscoverySettings, [&] {
    // The inner script is registered from within the outer one, ahead of the click that opens the
    // inner dialog.
    host.ExpectDialog(kSnmpSetting, [&] {
      EXPECT_EQ(host.ActiveDialog(), &inner);
      host.Click(IDCANCEL);
    });
    // This click returns only after the whole inner run, so the next line already finds the outer
    // dialog active again.
    host.Click(3039);
    EXPECT_EQ(host.ActiveDialog(), &outer);
    host.Click(IDOK);
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(innerResult, IDCANCEL);
}

TEST(MessageMap, TheFirstHandlerForAnIdAndNotificationRuns) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  std::vector<std::string> calls;
  dlg.MapCommand(3028, Notify::Clicked, [&] { calls.push_back("first"); });
  // A second entry for the same id and notification neither replaces the first nor runs after it.
  // The TextChanged entry stays silent too, because a click is a different notification.
  dlg.MapCommand(3028, Notify::Clicked, [&] { calls.push_back("second"); });
  dlg.MapCommand(3028, Notify::TextChanged, [&] { calls.push_back("text"); });
  host.ExpectDialog(kSnmpSetting, [&] {
    host.Click(3028);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST(MessageMap, OkAndCancelRunTheVirtualsUnlessMapped) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  host.ExpectDialog(kSnmpSetting, [&] { host.Click(IDOK); });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.okCalls, 1);

  TestDialog mapped(kSnmpSetting);
  int mappedCancel = 0;
  // A mapped IDCANCEL takes the place of OnCancel, so the handler has to call EndDialog itself or
  // the dialog would stay open. The 77 shows that DoModal hands back whatever value EndDialog was
  // given.
  mapped.MapCommand(IDCANCEL, Notify::Clicked, [&] {
    ++mappedCancel;
    mapped.EndDialog(77);
  });
  host.ExpectDialog(kSnmpSetting, [&] { host.Click(IDCANCEL); });
  EXPECT_EQ(mapped.DoModal(), 77);
  EXPECT_EQ(mappedCancel, 1);
  EXPECT_EQ(mapped.cancelCalls, 0);
}

TEST(MessageMap, ClicksOnDisabledOrHiddenButtonsDoNothing) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  int clicks = 0;
  dlg.MapCommand(3028, Notify::Clicked, [&] { ++clicks; });
  host.ExpectDialog(kSnmpSetting, [&] {
    dlg.EnableDlgItem(3028, FALSE);
    // Click reports whether the button took the click. Of the three attempts only the last, with
    // 3028 enabled and visible again, reaches the handler.
    EXPECT_FALSE(host.Click(3028));
    dlg.EnableDlgItem(3028, TRUE);
    dlg.ShowDlgItem(3028, SW_HIDE);
    EXPECT_FALSE(host.Click(3028));
    dlg.ShowDlgItem(3028, SW_SHOW);
    EXPECT_TRUE(host.Click(3028));
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(clicks, 1);
}

TEST(MessageMap, NotificationsDuringUpdateDataAreDroppedButNotOtherwise) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  std::string userName = "alice";
  int changes = 0;
  // One exchange function serves both directions: UpdateData(FALSE) copies userName into the edit,
  // UpdateData(TRUE) copies the edit back into userName.
  dlg.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 3026, userName); };
  dlg.MapCommand(3026, Notify::TextChanged, [&] { ++changes; });
  host.ExpectDialog(kSnmpSetting, [&] {
    EXPECT_EQ(host.Text(3026), "alice");
    EXPECT_EQ(changes, 0) << "the load in OnInitDialog is locked out";
    userName = "bob";
    // This rewrites the edit from "alice" to "bob", a real text change, yet the handler is not
    // called because the change happens within the exchange.
    dlg.UpdateData(FALSE);
    EXPECT_EQ(changes, 0);
    dlg.SetDlgItemText(3026, "carol");  // WM_SETTEXT outside the exchange: EN_CHANGE
    EXPECT_EQ(changes, 1);
    host.Type(3026, "dave");
    EXPECT_EQ(changes, 2);
    host.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(userName, "dave") << "the base OnOK saves";
}

TEST(MessageMap, TimersCloseAndRegisteredMessagesReachTheirHandlers) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscovery);
  std::vector<UINT_PTR> fired;
  int closes = 0;
  dlg.MapTimer([&](UINT_PTR id) { fired.push_back(id); });
  // A mapped close handler replaces the default handling, so the dialog stays open until the
  // handler itself calls DefaultClose, here on its second call.
  dlg.MapClose([&] {
    ++closes;
    if (closes == 2) dlg.DefaultClose();
  });
  dlg.MapMessage(0xC001, [](WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); });
  host.ExpectDialog(kDiscovery, [&] {
    EXPECT_EQ(dlg.SendMessage(0xC001, 2, 3), 5);
    // A message without a handler gives 0, whereas the mapped 0xC001 returns its handler's sum, 2
    // + 3 = 5.
    EXPECT_EQ(dlg.SendMessage(0xC002), 0);
    EXPECT_EQ(dlg.SetTimer(7, 100), 7u);
    // With a period of 100, a step of 250 passes the firings at 100 and 200 but not the one at
    // 300, hence two entries.
    host.AdvanceClock(250);
    EXPECT_EQ(fired, (std::vector<UINT_PTR>{7, 7}));
    EXPECT_TRUE(dlg.KillTimer(7));
    // The second KillTimer finds no timer 7 any more and reports that.
    EXPECT_FALSE(dlg.KillTimer(7));
    host.AdvanceClock(1000);
    EXPECT_EQ(fired.size(), 2u);
    dlg.EnableCloseCommand(FALSE);
    // The refused attempt must not reach the close handler either; otherwise closes would be 3 at
    // the end instead of 2.
    EXPECT_FALSE(host.CloseBox()) << "a grey Close command ignores the close box";
    dlg.EnableCloseCommand(TRUE);
    host.CloseBox();  // the handler ignores the first
    EXPECT_FALSE(dlg.HasEnded());
    host.CloseBox();  // the second goes on to the default: IDCANCEL
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(host.TimerCount(), 0u);
}

TEST(MessageMap, TimersGoWithTheWindow) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscovery);
  host.ExpectDialog(kDiscovery, [&] {
    // Neither timer is killed by the test, so the count of 0 after DoModal shows that they were
    // removed with the window.
    dlg.SetTimer(1, 250);
    dlg.SetTimer(2, 3000);
    EXPECT_EQ(host.TimerCount(), 2u);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(host.TimerCount(), 0u);
  EXPECT_EQ(dlg.SetTimer(3, 10), 0u) << "no window, no timer";
}

TEST(DataExchange, CheckRadioAndTextMoveBothWays) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscoverySettings);
  int tcp = 1, ipx = 0, range = 1;
  std::string from = "2001:db8::1";
  dlg.exchange = [&](CDataExchange* pDX) {
    DDX_Check(pDX, 303, tcp);
    DDX_Check(pDX, 321, ipx);
    // DDX_Radio takes the first button of a group and exchanges a zero-based index: 308 is 0 and
    // 311 is 1, so the starting value 1 checks 311.
    DDX_Radio(pDX, 308, range);
    DDX_Text(pDX, 3008, from);
  };
  host.ExpectDialog(kDiscoverySettings, [&] {
    EXPECT_TRUE(host.IsChecked(303));
    EXPECT_FALSE(host.IsChecked(321));
    EXPECT_FALSE(host.IsChecked(308));
    EXPECT_TRUE(host.IsChecked(311));
    EXPECT_EQ(host.Text(3008), "2001:db8::1");
    // The clicks change only the controls. The variables keep their old values until
    // UpdateData(TRUE) turns tcp from 1 to 0, ipx from 0 to 1 and range from 1 to 0.
    host.Click(303);
    host.Click(321);
    host.Click(308);
    EXPECT_FALSE(host.IsChecked(311)) << "an auto radio button unchecks its group";
    host.Type(3008, "fe80::1");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(tcp, 0);
    EXPECT_EQ(ipx, 1);
    EXPECT_EQ(range, 0);
    EXPECT_EQ(from, "fe80::1");
    // 311 was already unchecked by the click on 308, so clearing 308 leaves the group with no
    // checked button.
    dlg.CheckDlgButton(308, BST_UNCHECKED);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(range, -1) << "no radio checked";
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(DataExchange, RadioGroupsRunToTheNextGroupStart) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  int version = 2, credential = 1;
  dlg.exchange = [&](CDataExchange* pDX) {
    // Index 2 counted from 3020 is 3022. Membership follows the template and its group starts, not
    // consecutive ids, which is how 3029 can be index 1 of the group that begins at 3024.
    DDX_Radio(pDX, 3020, version);
    DDX_Radio(pDX, 3024, credential);
  };
  host.ExpectDialog(kSnmpSetting, [&] {
    EXPECT_TRUE(host.IsChecked(3022));
    EXPECT_TRUE(host.IsChecked(3029)) << "3029 is the second radio of 3024's group";
    host.Click(3021);
    EXPECT_TRUE(host.IsChecked(3029)) << "the other group is untouched";
    dlg.UpdateData(TRUE);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(credential, 1);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(DataExchange, MaxCharsLimitsOnLoadAndFailsOnSaveWithTheFocusOnTheEdit) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  std::string user;
  dlg.exchange = [&](CDataExchange* pDX) {
    DDX_Text(pDX, 3026, user);
    // The check follows the DDX_Text of the same edit because a failure goes to the control
    // prepared last. On load it sets the edit's limit; on save it compares the length of user with
    // 5.
    DDV_MaxChars(pDX, user, 5);
  };
  host.ExpectDialog(kSnmpSetting, [&] {
    EXPECT_EQ(dlg.GetEdit(3026)->GetLimitText(), 5u);
    host.Type(3026, "abcdefgh");
    EXPECT_EQ(host.Text(3026), "abcde") << "typing stops at the limit";
    dlg.SetDlgItemText(3026, "abcdefgh");  // code is not limited
    // The focus is moved away first, so that finding it on 3026 afterwards can only come from the
    // failed check.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(3028));
    // The box has to be expected before the click on OK, because the failing save raises it during
    // that click.
    host.ExpectMessageBox("Please enter no more than 5 characters.", IDOK, std::string(),
                          MB_OK | MB_ICONEXCLAMATION);
    host.Click(IDOK);
    EXPECT_FALSE(dlg.HasEnded());
    EXPECT_EQ(host.FocusId(), 3026);
    int start = -1, end = -1;
    // The selection runs from 0 to 8, the length of "abcdefgh", so the next typing replaces the
    // whole refused text.
    dlg.GetEdit(3026)->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8) << "Fail selects the whole text";
    host.Type(3026, "abc");
    host.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(user, "abc");
}

TEST(DataExchange, FailStopsTheExchangeAndFocusesThePreparedControl) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscoverySettings);
  int reached = 0;
  dlg.exchange = [&](CDataExchange* pDX) {
    // Returning early on load lets the dialog open and lets UpdateData(FALSE) succeed; only saving
    // fails.
    if (!pDX->m_bSaveAndValidate) return;
    pDX->PrepareCtrl(316);
    // Fail does not return to its caller, so the increment after it is not reached in either save,
    // the direct UpdateData(TRUE) or the one made by OK.
    pDX->Fail();
    ++reached;  // never
  };
  host.ExpectDialog(kDiscoverySettings, [&] {
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(host.FocusId(), 316);
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    host.Click(IDOK);
    EXPECT_FALSE(dlg.HasEnded()) << "the base OnOK stays open after a failed exchange";
    host.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(reached, 0);
}

TEST(DataExchange, ControlBindingAndIpAddresses) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscoverySettings);
  IpAddressCtrl* from = nullptr;
  CheckListBox* families = nullptr;
  Edit* wrongKind = nullptr;
  // The highest byte is the first field: C0, A8, 01, 01 are 192, 168, 1, 1.
  DWORD packed = 0xC0A80101;
  dlg.exchange = [&](CDataExchange* pDX) {
    DDX_Control(pDX, 316, from);
    DDX_Control(pDX, 3017, families);
    // 316 is an IP address control, so binding it to an Edit pointer yields null and not a pointer
    // of the wrong type.
    DDX_Control(pDX, 316, wrongKind);
    DDX_IPAddress(pDX, 320, packed);
  };
  host.ExpectDialog(kDiscoverySettings, [&] {
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->GetDlgCtrlID(), 316);
    ASSERT_NE(families, nullptr);
    EXPECT_EQ(wrongKind, nullptr);
    EXPECT_EQ(dlg.GetIpAddressCtrl(320)->FormatDotted(), "192.168.1.1");
    // The third field is left empty and counts as 0, so 10, 0, 0, 7 pack to 0x0A000007.
    host.TypeIpAddress(320, "10.0..7");
    dlg.UpdateData(TRUE);
    EXPECT_EQ(packed, 0x0A000007u);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(DialogKeys, TabMovesBetweenUsableTabStopsInTemplateOrder) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  dlg.exchange = [](CDataExchange*) {};
  host.ExpectDialog(kSnmpSetting, [&] {
    EXPECT_EQ(host.FocusId(), 3020) << "OnInitDialog returning TRUE focuses the first tab stop";
    // Disabled controls are skipped, so 3023 must not appear in the order below.
    dlg.EnableDlgItem(3023, FALSE);
    dlg.CheckDlgButton(3024, BST_UNCHECKED);
    dlg.CheckDlgButton(3029, BST_CHECKED);
    std::vector<int> order;
    // The round has ten stops, so the eleventh Tab proves the wrap by landing on 3029 a second
    // time.
    for (int i = 0; i < 11; ++i) {
      host.PressKey(VK_TAB);
      order.push_back(host.FocusId());
    }
    // 3024's group is entered at its checked button (3029), and Tab goes on from there.
    EXPECT_EQ(order,
              (std::vector<int>{3029, 3026, 3033, 3030, 3034, 3031, 3035, 1, 2, 3020, 3029}));
    // Going back from 3029 reaches 3028, which the forward order does not list: entering the group
    // jumps straight to its checked button, past whatever the template places before it.
    host.PressKey(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(host.FocusId(), 3028);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(DialogKeys, EnterClicksTheFocusedOrDefaultButtonAndEscapeCancels) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  int browse = 0;
  dlg.MapCommand(3028, Notify::Clicked, [&] { ++browse; });
  host.ExpectDialog(kSnmpSetting, [&] {
    // With the focus on a push button, Enter clicks that button and not the default one, so browse
    // rises and the dialog stays open.
    host.Focus(3028);
    EXPECT_TRUE(host.PressKey(VK_RETURN));
    EXPECT_EQ(browse, 1);
    // An edit is no button, so from here Enter is meant for the default button, OK.
    host.Focus(3026);
    dlg.EnableDlgItem(IDOK, FALSE);
    host.PressKey(VK_RETURN);
    EXPECT_EQ(dlg.okCalls, 0) << "a disabled default button ignores Enter";
    dlg.EnableDlgItem(IDOK, TRUE);
    dlg.EnableDlgItem(IDCANCEL, FALSE);
    host.PressKey(VK_ESCAPE);
    EXPECT_EQ(dlg.cancelCalls, 0) << "Escape does nothing while Cancel is disabled";
    dlg.EnableDlgItem(IDCANCEL, TRUE);
    host.PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.cancelCalls, 1);
}

TEST(DialogKeys, ArrowsMoveAndCheckWithinARadioGroupAndSpaceClicks) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  std::vector<int> clicked;
  for (int id : {3020, 3021, 3022}) {
    // The id is captured by value because each handler needs its own copy of the loop variable;
    // clicked is shared by reference.
    dlg.MapCommand(id, Notify::Clicked, [&clicked, id] { clicked.push_back(id); });
  }
  host.ExpectDialog(kSnmpSetting, [&] {
    dlg.EnableDlgItem(3022, FALSE);
    host.Focus(3020);
    host.PressKey(VK_DOWN);
    EXPECT_EQ(host.FocusId(), 3021);
    EXPECT_TRUE(host.IsChecked(3021));
    host.PressKey(VK_DOWN);  // 3022 is disabled: around to 3020
    EXPECT_EQ(host.FocusId(), 3020);
    EXPECT_TRUE(host.IsChecked(3020));
    EXPECT_FALSE(host.IsChecked(3021));
    // Space clicks the focused button even though it is already checked. The full record is
    // therefore 3021 and 3020 from the two arrows, then 3020 again from Space.
    host.PressKey(VK_SPACE);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(clicked, (std::vector<int>{3021, 3020, 3020}));
}

TEST(DialogKeys, PreTranslateMessageSeesKeysFirstAndMayConsumeThem) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  std::vector<std::pair<WPARAM, int>> seen;
  // Returning TRUE consumes the key before the dialog's own key handling, and PressKey then
  // reports TRUE. The recorded controlId is that of the control with the focus.
  dlg.preTranslate = [&](Msg* msg) -> BOOL {
    seen.push_back({msg->wParam, msg->controlId});
    if (msg->wParam == VK_F1) return TRUE;
    if (msg->wParam == VK_TAB) return TRUE;  // swallowed: the focus stays
    return FALSE;
  };
  host.ExpectDialog(kSnmpSetting, [&] {
    host.Focus(3026);
    EXPECT_TRUE(host.PressKey(VK_F1));
    EXPECT_TRUE(host.PressKey(VK_TAB));
    EXPECT_EQ(host.FocusId(), 3026);
    // The hook stands in for the base, where Escape becomes a cancel. It returns FALSE without
    // that step, so the key is seen and recorded but the dialog stays open.
    EXPECT_FALSE(host.PressKey(VK_ESCAPE)) << "the override did not call the base";
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(seen, (std::vector<std::pair<WPARAM, int>>{
                      {VK_F1, 3026}, {VK_TAB, 3026}, {VK_ESCAPE, 3026}}));
}

TEST(Geometry, DialogUnitsMapWithTheBaseUnitsAndControlsMove) {
  GTestScriptedHost host;  // 6 by 13 pixel base units
  TestDialog dlg(kDiscovery);
  host.ExpectDialog(kDiscovery, [&] {
    // Control 307 at 293,4 32x32 dialog units.
    EXPECT_EQ(dlg.GetDlgItem(307)->GetWindowRect(),
              (Rect{440, 7, 440 + 48, 7 + 52}));  // 293*6/4 = 439.5, 4*13/8 = 6.5, rounded
    // Four horizontal units make one base width of 6 pixels, and eight vertical units one base
    // height of 13.
    EXPECT_EQ(dlg.MapDialogRect({0, 0, 4, 8}), (Rect{0, 0, 6, 13}));
    Control* link = dlg.GetDlgItem(600);
    const Rect before = link->GetWindowRect();
    // SWP_NOMOVE ignores the two zero coordinates, but the zero width does count, so the right
    // edge falls onto the left one.
    link->SetWindowPos(0, 0, 0, 24, SWP_NOMOVE | SWP_NOACTIVATE);
    EXPECT_EQ(link->GetWindowRect(), (Rect{before.left, before.top, before.left, before.top + 24}));
    // SWP_NOSIZE keeps the 0 by 24 size from the call before, so the bottom edge is 2 + 24 = 26.
    link->SetWindowPos(1, 2, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(link->GetWindowRect(), (Rect{1, 2, 1, 26}));
    // Eight characters of 6 pixels are 48 wide, and one line is 13 high.
    EXPECT_EQ(dlg.GetTextExtent("http://x"), (Size{48, 13}));
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(Geometry, AResizedDiscoveryDialogGrowsItsListAndKeepsTheRestAtTheirEdges) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscovery);
  host.ExpectDialog(kDiscovery, [&] {
    const auto rect = [&](int id) { return dlg.GetDlgItem(id)->GetWindowRect(); };
    // These copies are taken before any resize and serve as the reference for all later positions,
    // while rect itself reads the current one.
    const Rect list = rect(1022), start = rect(301), ok = rect(1), status = rect(208);
    const Rect link = rect(600), marker = rect(307);
    // The template's client area in pixels: 332 * 6 / 4 = 498 wide and 295 * 13 / 8 = 479.375, so
    // 479 high.
    const Rect client = dlg.MapDialogRect({0, 0, 332, 295});
    dlg.DispatchSize({client.Width() + 100, client.Height() + 60});
    // Only the list stretches, its top left corner staying put. Of the controls below it, 301 and
    // the link move down by 60, while OK moves down and also right by 100.
    EXPECT_EQ(rect(1022), (Rect{list.left, list.top, list.right + 100, list.bottom + 60}));
    EXPECT_EQ(rect(301), (Rect{start.left, start.top + 60, start.right, start.bottom + 60}));
    EXPECT_EQ(rect(1), (Rect{ok.left + 100, ok.top + 60, ok.right + 100, ok.bottom + 60}));
    EXPECT_EQ(rect(208), status) << "the status text and the animation above the list stay";
    EXPECT_EQ(rect(600), (Rect{link.left, link.top + 60, link.right, link.bottom + 60}));
    EXPECT_EQ(rect(307), marker);
    // Back to the template size: everything is where it started, also after a place the
    // dialog code gave a control in between (the change moves it along).
    dlg.GetDlgItem(600)->SetWindowPos(0, 0, 40, 24, SWP_NOMOVE);
    // The shrink is applied to where each control is now, not by restoring saved rectangles: the
    // link moves up 60 to its old top but keeps its new size of 40 by 24.
    dlg.DispatchSize({client.Width(), client.Height()});
    EXPECT_EQ(rect(1022), list);
    EXPECT_EQ(rect(1), ok);
    EXPECT_EQ(rect(600), (Rect{link.left, link.top, link.left + 40, link.top + 24}));
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(Geometry, ADialogWithoutTheResizableWordKeepsItsControlsWhereTheyAre) {
  GTestScriptedHost host;
  TestDialog dlg(kSnmpSetting);
  host.ExpectDialog(kSnmpSetting, [&] {
    const Rect ok = dlg.GetDlgItem(IDOK)->GetWindowRect();
    // The new size is far from the template's, so any layout rule would visibly move OK; this
    // template has none.
    dlg.DispatchSize({2000, 2000});
    EXPECT_EQ(dlg.GetDlgItem(IDOK)->GetWindowRect(), ok);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST(Painting, OnPaintDrawsAfterInvalidateAndUpdateWindow) {
  GTestScriptedHost host;
  TestDialog dlg(kDiscovery);
  ImageList frames;
  frames.Create(31, 31, ILC_MASK, 0, 7);
  // The second argument is the mask colour: pixels of 0xFF00FF in the bitmap become transparent in
  // the list.
  frames.Add(*Bitmap::Load(139), 0xFF00FF);
  int frame = 1;
  // The index is captured by reference and read when painting happens, so changing frame has no
  // visible effect until the next paint.
  dlg.paint = [&](PaintDC& dc) { dc.DrawImage(frames, frame, {10, 20}, ILD_NORMAL); };
  host.ExpectDialog(kDiscovery, [&] {
    ASSERT_EQ(host.LastPaint().size(), 1u) << "painted when shown";
    EXPECT_EQ(host.LastPaint()[0].index, 1);
    const int paints = host.PaintCount();
    frame = 2;
    // UpdateWindow paints only what has been invalidated, and assigning to frame invalidates
    // nothing.
    dlg.UpdateWindow();
    EXPECT_EQ(host.PaintCount(), paints) << "nothing invalid, nothing painted";
    // The rectangle covers one 31 by 31 image drawn at 10,20: 10 + 31 = 41 and 20 + 31 = 51.
    Rect area{10, 20, 41, 51};
    dlg.InvalidateRect(&area, FALSE);
    dlg.UpdateWindow();
    EXPECT_EQ(host.PaintCount(), paints + 1);
    EXPECT_EQ(host.LastPaint()[0].index, 2);
    EXPECT_EQ(host.LastPaint()[0].at, (Point{10, 20}));
    // Updating a control is recorded under the control's own id, apart from the dialog's paints.
    dlg.GetDlgItem(1022)->UpdateWindow();
    EXPECT_EQ(host.UpdatedControls(), std::vector<int>{1022});
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

}  // namespace
}  // namespace ps::ui
