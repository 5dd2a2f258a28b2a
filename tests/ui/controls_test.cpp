// The controls' own behaviour: edits, combo boxes, list views, check-list boxes, IP address
// controls and buttons, and which notifications each sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dialog.h"
#include "ui_support/scripted_host_gtest.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using testing::TestDialog;

// Runs `body` inside an open dialog of the template and records every notification.
class ControlsTest : public ::testing::Test {
 protected:
  // A flat copy of the notification's fields. The defaulted comparison lets a test match a whole
  // expected vector at once, order included. The expected values show -1 in item or field when a
  // notification concerns no row or address field.
  struct Seen {
    int id;
    Notify code;
    int item;
    UINT oldState;
    UINT newState;
    int field;
    bool operator==(const Seen&) const = default;
  };

  // Handlers are mapped before DoModal, and the body runs inside the callback that the scripted
  // host calls for this dialog, so the controls are used while the dialog is open. Both arguments
  // of ExpectDialog and TestDialog must carry the same template id.
  void Run(int templateId, const std::function<void(TestDialog&)>& body) {
    TestDialog dlg(templateId);
    if (const DialogTemplate* t = LoadDialogTemplate(templateId)) {
      for (const ControlTemplate& c : t->controls) {
        // A code missing from this list would go unrecorded, so a check that `seen` is empty
        // speaks for these six codes.
        for (Notify code : {Notify::Clicked, Notify::TextChanged, Notify::SelectionChanged,
                            Notify::CheckChanged, Notify::ItemChanged, Notify::FieldChanged}) {
          dlg.MapNotify(c.id, code, [this](NotifyInfo& info) {
            seen.push_back(
                {info.id, info.code, info.item, info.oldState, info.newState, info.field});
          });
        }
      }
    }
    host.ExpectDialog(templateId, [&] {
      // Drops whatever was sent while the dialog was opening, so the counts in a test start with
      // the body's first action.
      seen.clear();
      body(dlg);
      // Ends the modal loop for bodies that leave the dialog open; a body that has already ended
      // it keeps its own result.
      if (!dlg.HasEnded()) dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
  }

  GTestScriptedHost host;
  std::vector<Seen> seen;
};

// Traces one edit through its selection calls. Setting the text leaves an empty selection at 0.
// Selecting from 6 to 99 is clamped to 6..11, so Clear removes "world" and leaves "hello ";
// replacing 0..5 with "bye" then gives "bye ", the trailing space surviving.
TEST_F(ControlsTest, EditSelectionClearAndReplace) {
  Run(3002, [&](TestDialog& dlg) {
    Edit* edit = dlg.GetEdit(3026);
    edit->SetWindowText("hello world");
    int s = -1, e = -1;
    edit->GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    edit->SetSel(0, -1);  // select all
    edit->GetSel(s, e);
    EXPECT_EQ(e, 11);
    edit->SetSel(6, 99);  // clamped
    edit->ScrollCaret();
    edit->Clear();
    EXPECT_EQ(edit->GetWindowText(), "hello ");
    edit->SetSel(0, 5);
    edit->ReplaceSel("bye");
    EXPECT_EQ(edit->GetWindowText(), "bye ");
    // A start of -1 drops the selection, which is what makes the following Clear a call without
    // effect.
    edit->SetSel(-1, 0);
    edit->Clear();  // nothing selected: nothing deleted, no notification
    EXPECT_EQ(edit->GetWindowText(), "bye ");
    EXPECT_EQ(seen.size(), 3u) << "set, clear and replace each sent TextChanged";
    for (const Seen& n : seen) EXPECT_EQ(n.code, Notify::TextChanged);
  });
}

// Read-only blocks the user's typing and Clear, even with all the text selected, but not
// SetWindowText. A dialog can therefore fill such a field from code.
TEST_F(ControlsTest, ReadOnlyEditsRefuseTypingAndClearing) {
  Run(3002, [&](TestDialog& dlg) {
    Edit* idFile = dlg.GetEdit(3023);
    EXPECT_TRUE(idFile->IsReadOnly());
    EXPECT_FALSE(host.Type(3023, "typed"));
    idFile->SetWindowText("/home/u/a.id");  // code may set it
    idFile->SetSel(0, -1);
    idFile->Clear();
    EXPECT_EQ(idFile->GetWindowText(), "/home/u/a.id");
    EXPECT_TRUE(dlg.GetEdit(3030)->IsPassword());
    EXPECT_FALSE(dlg.GetEdit(3026)->IsPassword());
  });
}

// The limit counts bytes, not characters. "ab" plus the two-byte é is exactly 4 and fits; "abc"
// plus é is 5, and cutting at 4 would leave half a character, so the text stops at 3 bytes. Type
// replaces the whole text, while TypeChars appends to it.
TEST_F(ControlsTest, TypingKeepsUtf8WholeAtTheLimitAndPerCharacterTypingNotifiesEach) {
  Run(3002, [&](TestDialog& dlg) {
    Edit* edit = dlg.GetEdit(3026);
    edit->SetLimitText(4);
    host.Type(3026, "ab\xC3\xA9z");  // "abéz": 5 bytes, the limit falls inside nothing
    EXPECT_EQ(edit->GetWindowText(), "ab\xC3\xA9");
    host.Type(3026, "abc\xC3\xA9");  // the é would straddle the limit: left out
    EXPECT_EQ(edit->GetWindowText(), "abc");
    seen.clear();
    // A limit of 0 means no limit: the text may now grow to five bytes, past the earlier four.
    edit->SetLimitText(0);
    host.TypeChars(3026, "de");
    EXPECT_EQ(edit->GetWindowText(), "abcde");
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(host.Type(3026, "abcde")) << "the same text is no change";
  });
}

// Indexes shift as items come and go. After the insertion at 0 the order is First, None, DES, so
// index 2 is DES. Deleting index 0 returns the 2 items left, and index 0 is then None.
TEST_F(ControlsTest, ComboBoxItemsAndSelection) {
  Run(3002, [&](TestDialog& dlg) {
    ComboBox* combo = dlg.GetComboBox(3034);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_EQ(combo->AddString("None"), 0);
    EXPECT_EQ(combo->AddString("DES"), 1);
    EXPECT_EQ(combo->InsertString(0, "First"), 0);
    EXPECT_EQ(combo->SetCurSel(2), 2);
    EXPECT_EQ(combo->GetWindowText(), "DES");
    // An index out of range does more than fail: it also clears the selection that was on DES.
    EXPECT_EQ(combo->SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_TRUE(seen.empty()) << "SetCurSel sends nothing";
    EXPECT_EQ(combo->DeleteString(0), 2);
    EXPECT_EQ(combo->GetLBText(0), "None");
    EXPECT_EQ(combo->GetLBText(7), "");
    // The host acts as the user here, so the same change that SetCurSel made silently now sends
    // one SelectionChanged.
    host.SelectCombo(3034, 1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(seen, (std::vector<Seen>{{3034, Notify::SelectionChanged, -1, 0, 0, -1}}));
    EXPECT_FALSE(host.SelectCombo(3034, 2)) << "no such item";
    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
  });
}

// Insert positions past the end are pulled back to the end and the real index is returned, so
// callers should use the return value. Reads of a missing cell give an empty string, whereas
// writes to a missing row or column return false.
TEST_F(ControlsTest, ListViewColumnsRowsAndSubItems) {
  Run(15010, [&](TestDialog& dlg) {
    ListView* list = dlg.GetListView(1022);
    EXPECT_EQ(list->InsertColumn(0, "Name", LVCFMT_LEFT, 158), 0);
    EXPECT_EQ(list->InsertColumn(1, "Address", LVCFMT_LEFT, 106), 1);
    EXPECT_EQ(list->InsertColumn(9, "Version", LVCFMT_LEFT, 105), 2) << "past the end appends";
    EXPECT_EQ(list->Columns()[1].width, 106);
    EXPECT_EQ(list->InsertItem(0, "alder", 2), 0);
    EXPECT_EQ(list->InsertItem(list->GetItemCount(), "birch", 3), 1);
    EXPECT_EQ(list->InsertItem(99, "cedar", 2), 2) << "after the last one";
    EXPECT_TRUE(list->SetItemText(1, 1, "10.0.0.2"));
    EXPECT_TRUE(list->SetItemText(1, 2, "V1/V2"));
    EXPECT_FALSE(list->SetItemText(1, 3, "no such column"));
    EXPECT_FALSE(list->SetItemText(7, 1, "no such row"));
    EXPECT_EQ(list->GetItemText(1, 0), "birch");
    EXPECT_EQ(list->GetItemText(1, 1), "10.0.0.2");
    EXPECT_EQ(list->GetItemText(0, 2), "");
    EXPECT_EQ(list->GetItemText(9, 0), "");
    EXPECT_EQ(list->GetItemImage(1), 3);
    EXPECT_EQ(list->GetItemCount(), 3);
    // Rows are addressed by position: once row 0 is gone, "birch" moves from 1 to 0.
    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->GetItemText(0, 0), "birch");
    EXPECT_FALSE(list->DeleteItem(5));
    EXPECT_TRUE(seen.empty()) << "inserting and deleting send no ItemChanged";
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    ImageList rows;
    rows.Create(16, 16, ILC_MASK, 0, 4);
    EXPECT_EQ(list->SetImageList(&rows, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list->GetImageList(LVSIL_SMALL), &rows);
    // The list hands back the very address it was given, so it is detached before the local `rows`
    // is destroyed at the end of the body.
    list->SetImageList(nullptr);
  });
}

// Moving the selection takes two notifications, first the loss on the old row and then the gain on
// the new one. Selecting row 1 and then row 2 therefore gives three in all, since the first
// selection has no old row.
TEST_F(ControlsTest, ListViewSingleSelectionNotifiesTheOldRowThenTheNew) {
  Run(15010, [&](TestDialog& dlg) {
    ListView* list = dlg.GetListView(1022);
    list->InsertColumn(0, "Name");
    for (const char* name : {"a", "b", "c"}) list->InsertItem(list->GetItemCount(), name);
    host.SelectRow(1022, 1);
    host.SelectRow(1022, 2);
    constexpr UINT kSelFocus = LVIS_SELECTED | LVIS_FOCUSED;
    EXPECT_EQ(seen, (std::vector<Seen>{{1022, Notify::ItemChanged, 1, 0, kSelFocus, -1},
                                       {1022, Notify::ItemChanged, 1, kSelFocus, 0, -1},
                                       {1022, Notify::ItemChanged, 2, 0, kSelFocus, -1}}));
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    // The search starts after the given index, so -1 covers the list from row 0 and starting at
    // the selected row 2 finds nothing more.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list->GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(list->GetNextItem(0, LVNI_ALL), 1);
    EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{2});
    seen.clear();
    // The last argument is a mask: just the selected bit is changed, so the focus stays on row 2
    // while the selection moves to row 0.
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);  // by code: notifies as well
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{0});
    EXPECT_EQ(list->GetItemState(2, LVIS_FOCUSED), static_cast<UINT>(LVIS_FOCUSED));
    seen.clear();
    host.SelectRow(1022, -1);  // empty space clears the selection
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].newState & LVIS_SELECTED, 0u);
    // Addressing all rows at once gets round the single selection that this list's template asks
    // for, and three rows end up selected.
    list->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list->GetSelectedCount(), 3u) << "item -1 means every row";
  });
}

// Selecting row 0 makes call 1. Selecting row 1 first deselects row 0, which is call 2, and the
// handler empties the list there. The list view must then notice that row 1 no longer exists
// instead of going on to select it, so no call 3 follows.
TEST(ListViewHandlers, MayDeleteRowsWhileTheSelectionMoves) {
  GTestScriptedHost host;
  TestDialog dlg(15010);
  int calls = 0;
  dlg.MapNotify(1022, Notify::ItemChanged, [&](NotifyInfo&) {
    ++calls;
    if (calls == 2) dlg.GetListView(1022)->DeleteAllItems();  // while row 0 is deselected
  });
  host.ExpectDialog(15010, [&] {
    ListView* list = dlg.GetListView(1022);
    list->InsertColumn(0, "Name");
    list->InsertItem(0, "a");
    list->InsertItem(1, "b");
    host.SelectRow(1022, 0);
    host.SelectRow(1022, 1);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(calls, 2) << "the row that went gets no notification";
    EXPECT_FALSE(host.SelectRow(1022, 0));
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

// The selection follows its item, not its index: with Oak selected at 2, deleting Rowan moves it
// to 1. Deleting Oak itself leaves nothing selected.
TEST_F(ControlsTest, CheckListItemsChecksSelectionAndScrollBar) {
  Run(15011, [&](TestDialog& dlg) {
    CheckListBox* list = dlg.GetCheckListBox(3017);
    EXPECT_TRUE(list->IsScrollBarShown()) << "WS_VSCROLL in the template";
    list->ShowScrollBar(FALSE);
    EXPECT_FALSE(list->IsScrollBarShown());
    for (const char* name : {"Rowan", "Pine", "Oak"}) list->AddString(name);
    list->SetCheck(1, 1);
    EXPECT_EQ(list->GetCheck(1), 1);
    EXPECT_EQ(list->GetCheck(0), 0);
    EXPECT_EQ(list->GetCheck(9), LB_ERR);
    EXPECT_EQ(list->SetCurSel(2), 2);
    EXPECT_EQ(list->SetCurSel(-1), -1);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    EXPECT_EQ(list->SetCurSel(7), LB_ERR);
    EXPECT_TRUE(seen.empty());
    // A user's click on a check also selects the row, and the selection is reported before the
    // check.
    host.ToggleListCheck(3017, 0);
    EXPECT_EQ(list->GetCheck(0), 1);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(seen, (std::vector<Seen>{{3017, Notify::SelectionChanged, -1, 0, 0, -1},
                                       {3017, Notify::CheckChanged, -1, 0, 0, -1}}));
    list->SetCurSel(2);
    EXPECT_EQ(list->DeleteString(0), 2);
    EXPECT_EQ(list->GetCurSel(), 1) << "the selection stays on its item";
    EXPECT_EQ(list->DeleteString(1), 1);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    EXPECT_EQ(list->GetText(0), "Pine");
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
  });
}

struct IpCase {
  const char* typed;  // four fields "a.b.c.d"
  const char* shown;
  DWORD packed;
  int filled;
  const char* refused = nullptr;  // the message a value above 255 gets
};

void PrintTo(const IpCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class IpAddressTyping : public ::testing::TestWithParam<IpCase> {};

TEST_P(IpAddressTyping, BlankFieldsReadAsZeroAndValuesAbove255AreRefused) {
  GTestScriptedHost host;
  TestDialog dlg(102);
  host.ExpectDialog(102, [&] {
    IpAddressCtrl* ip = dlg.GetIpAddressCtrl(1004);
    // The message box appears during the typing, so it has to be announced to the host beforehand.
    if (GetParam().refused) host.ExpectMessageBox(GetParam().refused);
    host.TypeIpAddress(1004, GetParam().typed);
    // Starts at a value no case expects, so that an all-blank address proves GetAddress really
    // wrote the 0.
    DWORD packed = 1;
    EXPECT_EQ(ip->GetAddress(packed), GetParam().filled);
    EXPECT_EQ(packed, GetParam().packed);
    EXPECT_EQ(ip->GetWindowText(), GetParam().shown);
    host.Click(IDCANCEL);
  });
  dlg.DoModal();
}

// In "1x2.00.7777.4" the letter is skipped, giving 12, and 00 is shown as 0. The third field takes
// three digits, and 777 is refused and left blank. The result is "12.0..4" with 3 fields filled.
INSTANTIATE_TEST_SUITE_P(Fields, IpAddressTyping,
                         ::testing::Values(IpCase{"192.168.1.57", "192.168.1.57", 0xC0A80139, 4},
                                           IpCase{"10...1", "10...1", 0x0A000001, 2},
                                           IpCase{"...", "...", 0, 0},
                                           IpCase{"300.0.0.0", ".0.0.0", 0, 3,
                                                  "300 is not a valid entry. Please specify a "
                                                  "value between 0 and 255."},
                                           IpCase{"1x2.00.7777.4", "12.0..4", 0x0C000004, 3,
                                                  "777 is not a valid entry. Please specify a "
                                                  "value between 0 and 255."},
                                           IpCase{"255.0.0.256", "255.0.0.", 0xFF000000, 3,
                                                  "256 is not a valid entry. Please specify a "
                                                  "value between 0 and 255."}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ControlsTest, IpAddressSetClearAndFieldNotifications) {
  Run(102, [&](TestDialog& dlg) {
    IpAddressCtrl* ip = dlg.GetIpAddressCtrl(1004);
    EXPECT_TRUE(ip->IsBlank());
    ip->SetAddress(0xFFFFFFFF);
    EXPECT_EQ(ip->FormatDotted(), "255.255.255.255");
    BYTE a, b, c, d;
    EXPECT_EQ(ip->GetAddress(a, b, c, d), 4);
    // The bytes are widened to int before adding, so the sum of 1020 does not wrap.
    EXPECT_EQ(a + b + c + d, 4 * 255);
    EXPECT_TRUE(seen.empty()) << "setting the address sends nothing";
    // Emptying a field sends two notifications: FieldChanged with the field's index, then
    // TextChanged for the whole control. FormatDotted writes the blank as 0, while GetField still
    // reports it as having no value.
    host.TypeIpField(1004, 2, "");
    EXPECT_EQ(ip->GetField(2), std::nullopt);
    EXPECT_EQ(ip->FormatDotted(), "255.255.0.255");
    EXPECT_EQ(seen, (std::vector<Seen>{{1004, Notify::FieldChanged, -1, 0, 0, 2},
                                       {1004, Notify::TextChanged, -1, 0, 0, -1}}));
    ip->ClearAddress();
    EXPECT_TRUE(ip->IsBlank());
    EXPECT_EQ(ip->GetField(4), std::nullopt);
  });
}

// A click toggles the box and SetCheck does so silently. CheckRadioButton takes the first id, the
// last id and the one to check, and clears the rest of that range. Kinds without a check state,
// such as push buttons, ignore SetCheck.
TEST_F(ControlsTest, ButtonsCheckBoxesRadiosAndBitmaps) {
  Run(15011, [&](TestDialog& dlg) {
    Button* tcp = dlg.GetButton(303);
    tcp->SetCheck(BST_CHECKED);
    EXPECT_TRUE(seen.empty()) << "SetCheck sends nothing";
    host.Click(303);
    EXPECT_EQ(tcp->GetCheck(), BST_UNCHECKED);
    tcp->SetCheck(7);
    EXPECT_EQ(tcp->GetCheck(), BST_UNCHECKED);
    dlg.CheckRadioButton(308, 311, 311);
    EXPECT_TRUE(host.IsChecked(311));
    EXPECT_FALSE(host.IsChecked(308));
    Button* drop = dlg.GetButton(204);
    EXPECT_EQ(drop->GetBitmap(), nullptr);
    auto closed = Bitmap::Load(205);
    drop->SetBitmap(&*closed);
    ASSERT_NE(drop->GetBitmap(), nullptr);
    EXPECT_EQ(drop->GetBitmap()->Height(), 15);
    EXPECT_TRUE(dlg.GetButton(1)->IsDefault());
    EXPECT_FALSE(drop->IsDefault());
    EXPECT_EQ(dlg.GetDefID(), 1);
    dlg.GetButton(1)->SetCheck(BST_CHECKED);
    EXPECT_EQ(dlg.GetButton(1)->GetCheck(), BST_UNCHECKED) << "push buttons have no check";
    EXPECT_FALSE(dlg.GetButton(209)->UserClick()) << "a group box takes no click";
  });
}

// The return values describe the state before the call. EnableWindow returns true if the control
// was disabled, and ShowWindow returns true if it was visible. The second call of each pair thus
// confirms what the first one did.
TEST_F(ControlsTest, EnableShowAndTextReportTheirPreviousState) {
  Run(15010, [&](TestDialog& dlg) {
    Control* ok = dlg.GetDlgItem(1);
    EXPECT_FALSE(ok->IsWindowEnabled()) << "disabled in the template";
    EXPECT_TRUE(ok->EnableWindow(TRUE)) << "was disabled";
    EXPECT_FALSE(ok->EnableWindow(FALSE));
    Control* marker = dlg.GetDlgItem(307);
    EXPECT_FALSE(marker->IsWindowVisible());
    EXPECT_FALSE(marker->ShowWindow(SW_SHOW));
    EXPECT_TRUE(marker->ShowWindow(SW_HIDE));
    EXPECT_EQ(dlg.GetStatic(-1)->GetStyleType(), SS_ETCHEDHORZ);
    EXPECT_FALSE(dlg.GetStatic(-1)->IsTextStatic());
    EXPECT_TRUE(dlg.GetStatic(208)->IsTextStatic());
    dlg.SetDlgItemText(208, "Searching");
    EXPECT_EQ(dlg.GetDlgItemText(208), "Searching");
    EXPECT_EQ(dlg.GetDlgItem(208)->GetWindowTextLength(), 9);
    // An id the dialog does not have reads as empty text.
    EXPECT_EQ(dlg.GetDlgItemText(4711), "");
    dlg.SetWindowText("Local Discovery (2)");
    EXPECT_EQ(dlg.GetWindowText(), "Local Discovery (2)");
  });
}

}  // namespace
}  // namespace ps::ui
