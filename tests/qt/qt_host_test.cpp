// The Qt host on the offscreen platform: every template renders as a tidy dialog (PNGs in
// <build>/tests/ui/screenshots for a reviewer), dialog units follow the font's base units,
// and control state and widgets mirror each other both ways.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>

#include "platform/message_box.h"
#include "qt_test_support.h"
#include "ui/data_exchange.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDOK;
using ps::platform::IDYES;
using testing::FindControlWidget;
using testing::ProcessEvents;
using testing::RunShown;

// A dialog with the template's texts, as a reviewer should see the layout, with what the
// dialogs always put in at start-up: the device list's columns and a row of each image, the
// idle animation frame, the drop button's bitmap and a family item.
class PlainDialog : public Dialog {
 public:
  using Dialog::Dialog;
  using Dialog::MapCommand;
  using Dialog::MapTimer;

 protected:
  // One class serves four templates with different controls, so each lookup is checked for null
  // and a template simply skips what it does not have. The mirroring tests rely on the rows,
  // column widths and checked family put in here.
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    if (ListView* list = GetListView(1022)) {
      const std::pair<const char*, int> columns[] = {{"Name", 158},
                                                     {"Address", 106},
                                                     {"SNMP Version", 105},
                                                     {"Location", 106},
                                                     {"Model", 104}};
      for (int i = 0; i < 5; ++i)
        list->InsertColumn(i, columns[i].first, LVCFMT_LEFT, columns[i].second);
      // The bitmap is a strip that is cut into 16 by 16 images. The rows below use images 2 and 3,
      // so it must hold at least four.
      rows_.Create(16, 16, ILC_MASK | ILC_COLOR4, 0, 4);
      rows_.Add(*Bitmap::Load(302), 0x808000);
      list->SetImageList(&rows_, LVSIL_SMALL);
      list->InsertItem(0, "Norra 9100", 2);
      list->SetItemText(0, 1, "198.51.100.11");
      list->SetItemText(0, 2, "V1/V2");
      list->SetItemText(0, 3, "Second floor");
      list->InsertItem(1, "Norra 9200", 3);
      list->SetItemText(1, 1, "2001:db8:51::12");
      list->SetItemText(1, 2, "V3");
      animation_.Create(31, 31, ILC_MASK | ILC_COLOR4, 0, 7);
      animation_.Add(*Bitmap::Load(139), 0xFF00FF);
    }
    if (Button* drop = GetButton(204)) {
      if (auto closed = Bitmap::Load(205)) drop->SetBitmap(&*closed);
    }
    if (CheckListBox* families = GetCheckListBox(3017)) {
      // The list test expects exactly this one family, checked, at index 0.
      families->AddString("Alder");
      families->SetCheck(0, 1);
    }
    return TRUE;
  }
  // Control 307 only marks the spot: the frame is drawn with its top left corner there. A template
  // without that control paints nothing.
  void OnPaint(PaintDC& dc) override {
    if (Control* marker = GetDlgItem(307)) {
      dc.DrawImage(animation_, 1, marker->GetWindowRect().TopLeft(), ILD_NORMAL);
    }
  }

 private:
  // Both lists are members because they are needed after OnInitDialog returns: the list view is
  // given a pointer to rows_, and OnPaint draws from animation_ on later paints.
  ImageList rows_;
  ImageList animation_;
};

// Creating the folder on each call does no harm when it already exists, so callers need no set-up
// step of their own.
std::filesystem::path ScreenshotFolder() {
  std::filesystem::path folder =
      std::filesystem::path(testing::BinaryDir()) / "tests" / "ui" / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

// The parameter is the id of the dialog template to render.
class TemplateScreenshots : public ::testing::TestWithParam<int> {};

TEST_P(TemplateScreenshots, RenderEveryControlInsideTheWindowWithoutClippedTexts) {
  PlainDialog dlg(GetParam());
  RunShown(dlg, [&](QWidget* window) {
    EXPECT_FALSE(window->windowTitle().isEmpty());
    // Every text fits its control: labels, buttons, check boxes and radios show their
    // whole text at the template's size.
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty() || label->objectName().isEmpty()) continue;
      const QSize needed = label->sizeHint();
      // This is the height the text needs at the label's real width, so wrapped lines are counted.
      // One pixel more than the label has is still accepted.
      const int height = label->heightForWidth(label->width());
      EXPECT_LE(height, label->height() + 1)
          << label->objectName().toStdString() << " \"" << label->text().toStdString()
          << "\" needs " << needed.width() << "x" << height << ", has " << label->width() << "x"
          << label->height();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      const QFontMetrics metrics(button->font());
      QString shown = button->text();
      // The "&" marks the shortcut letter and is not drawn, so "&Browse" is measured as "Browse".
      shown.remove('&');
      const int textWidth = metrics.horizontalAdvance(shown);
      // Part of the width is not free for text: 6 pixels are taken off for a push button's frame,
      // and 18 for the indicator beside a check box or radio text.
      const int room =
          qobject_cast<QPushButton*>(button) ? button->width() - 6 : button->width() - 18;
      EXPECT_LE(textWidth, room) << button->objectName().toStdString() << " \""
                                 << button->text().toStdString() << "\"";
    }
    for (QWidget* child : window->findChildren<QWidget*>()) {
      // geometry() is relative to the parent widget, so comparing it with the window's rectangle
      // makes sense for direct children alone. Widgets nested deeper are passed over.
      if (!child->isVisible() || child->parentWidget() != window) continue;
      EXPECT_TRUE(window->rect().contains(child->geometry()))
          << child->objectName().toStdString() << " leaves the window";
    }
    const std::filesystem::path file = ScreenshotFolder() / (std::to_string(GetParam()) + ".png");
    // A failed ASSERT inside the lambda leaves the lambda, not the test, so the test body goes on
    // to its own check of the file after the run.
    ASSERT_TRUE(window->grab().save(QString::fromStdString(file.string()), "PNG"));
    dlg.EndDialog(IDCANCEL);
  });
  EXPECT_TRUE(std::filesystem::exists(ScreenshotFolder() / (std::to_string(GetParam()) + ".png")));
}

// The generator names each case after its template, as in Template3002, so a failure report shows
// which dialog is meant.
INSTANTIATE_TEST_SUITE_P(Dialogs, TemplateScreenshots, ::testing::Values(15010, 15011, 102, 3002),
                         [](const auto& info) { return "Template" + std::to_string(info.param); });

TEST(QtGeometry, DialogUnitsUseTheFontsAverageCharacterWidthAndHeight) {
  PlainDialog dlg(3002);
  RunShown(dlg, [&](QWidget* window) {
    const QFontMetrics metrics(window->font());
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // This is the average width of the 52 letters, rounded to the nearest pixel. With letters =
    // 390 the average is 7.5: 390 / 26 = 15, and (15 + 1) / 2 = 8. With 364 it is exactly 7: 364 /
    // 26 = 14, and 15 / 2 = 7 in whole numbers.
    const int cx = (letters / 26 + 1) / 2;
    const int cy = metrics.height();
    EXPECT_EQ(dlg.BaseUnits(), (Size{cx, cy}));
    // Four horizontal units make one base width and eight vertical units one base height. The
    // template is 237 by 270 units, so with a base of 7 by 16 the window is 414.75 by 540 pixels.
    // The tolerance of 1 takes up the rounding to whole pixels.
    EXPECT_NEAR(window->width(), 237 * cx / 4.0, 1.0);
    EXPECT_NEAR(window->height(), 270 * cy / 8.0, 1.0);
    // Edit 3026 at 27,113 139x14 dialog units.
    QLineEdit* user = FindControlWidget<QLineEdit>(window, 3026);
    ASSERT_NE(user, nullptr);
    EXPECT_NEAR(user->x(), 27 * cx / 4.0, 1.0);
    EXPECT_NEAR(user->y(), 113 * cy / 8.0, 1.0);
    EXPECT_NEAR(user->width(), 139 * cx / 4.0, 1.0);
    EXPECT_NEAR(user->height(), 14 * cy / 8.0, 1.0);
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtMirroring, ControlChangesReachTheWidgets) {
  PlainDialog dlg(3002);
  RunShown(dlg, [&](QWidget* window) {
    QLineEdit* user = FindControlWidget<QLineEdit>(window, 3026);
    QLineEdit* password = FindControlWidget<QLineEdit>(window, 3030);
    QLineEdit* idFile = FindControlWidget<QLineEdit>(window, 3023);
    QRadioButton* v3 = FindControlWidget<QRadioButton>(window, 3021);
    QComboBox* auth = FindControlWidget<QComboBox>(window, 3033);
    QPushButton* browse = FindControlWidget<QPushButton>(window, 3028);
    QPushButton* ok = FindControlWidget<QPushButton>(window, IDOK);
    ASSERT_TRUE(user && password && idFile && v3 && auth && browse && ok);

    EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "password edits are masked";
    EXPECT_TRUE(idFile->isReadOnly());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(browse->text(), "&Browse");

    // From here on each change is made on the dialog's side and read from the widget at once,
    // without running events. Only the focus change further down needs ProcessEvents().
    dlg.SetDlgItemText(3026, "alice");
    EXPECT_EQ(user->text(), "alice");
    dlg.CheckDlgButton(3021, BST_CHECKED);
    EXPECT_TRUE(v3->isChecked());
    dlg.EnableDlgItem(3028, FALSE);
    EXPECT_FALSE(browse->isEnabled());
    dlg.ShowDlgItem(3028, SW_HIDE);
    EXPECT_FALSE(browse->isVisible());
    ComboBox* combo = dlg.GetComboBox(3033);
    combo->AddString("HMAC-MD5");
    combo->AddString("HMAC-SHA");
    // Index 1 is the second string just added, so the strings must have reached the widget before
    // the selection does.
    combo->SetCurSel(1);
    EXPECT_EQ(auth->count(), 2);
    EXPECT_EQ(auth->currentIndex(), 1);
    // The end position is not included: 1 to 3 of "alice" takes the characters at 1 and 2, "li".
    // The check depends on the text set above.
    dlg.GetEdit(3026)->SetSel(1, 3);
    EXPECT_EQ(user->selectedText(), "li");
    dlg.GotoDlgCtrl(dlg.GetDlgItem(3030));
    ProcessEvents();
    EXPECT_TRUE(password->hasFocus());
    dlg.SetWindowText("SNMP Setting (test)");
    EXPECT_EQ(window->windowTitle(), "SNMP Setting (test)");
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtMirroring, TheCloseBoxFollowsTheDialogsCloseCommand) {
  PlainDialog dlg(3002);
  RunShown(dlg, [&](QWidget* window) {
    // The flag is held twice, in the widget and in its native window, and the two must agree.
    // Without a native window the second value is false.
    auto closeBox = [window] {
      const bool widget = window->windowFlags().testFlag(Qt::WindowCloseButtonHint);
      const bool platform = window->windowHandle() &&
                            window->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint);
      EXPECT_EQ(widget, platform) << "the window system sees what the widget holds";
      return widget;
    };
    EXPECT_TRUE(closeBox());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    dlg.EnableCloseCommand(FALSE);
    ProcessEvents();
    EXPECT_FALSE(closeBox()) << "no close box while Close is grey";
    // Qt hides a widget when its window flags are set anew, so the host has to show it again after
    // changing the close box.
    EXPECT_TRUE(window->isVisible()) << "the window stays shown";
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTitleHint));
    dlg.EnableCloseCommand(TRUE);
    ProcessEvents();
    EXPECT_TRUE(closeBox());
    EXPECT_TRUE(window->isVisible());
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtMirroring, AReadOnlyEditShowsItsWholeTextAsATooltip) {
  PlainDialog dlg(3002);
  RunShown(dlg, [&](QWidget* window) {
    QLineEdit* idFile = FindControlWidget<QLineEdit>(window, 3023);  // read-only
    QLineEdit* user = FindControlWidget<QLineEdit>(window, 3026);
    QLineEdit* password = FindControlWidget<QLineEdit>(window, 3030);
    ASSERT_TRUE(idFile && user && password);
    const std::string path =
        "/home/operator/media/usb-stick/printer-credentials/second-floor/printer.id";
    dlg.SetDlgItemText(3023, path);
    EXPECT_EQ(idFile->toolTip().toStdString(), path);
    // Emptying the edit must also clear the tooltip, or the old path would still be shown.
    dlg.SetDlgItemText(3023, "");
    EXPECT_TRUE(idFile->toolTip().isEmpty());
    dlg.SetDlgItemText(3026, "alice");
    EXPECT_TRUE(user->toolTip().isEmpty()) << "an edit the user types in needs none";
    // The password edit is made read-only on purpose. That alone would earn it a tooltip, so this
    // shows that masking comes first.
    dlg.GetEdit(3030)->SetReadOnly(TRUE);
    dlg.SetDlgItemText(3030, "secret-password");
    EXPECT_TRUE(password->toolTip().isEmpty()) << "a password is never shown";
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtMirroring, WidgetChangesReachTheControlsAndTheirHandlers) {
  PlainDialog dlg(3002);
  std::vector<int> clicked;
  int textChanges = 0;
  // The handlers are mapped before the dialog runs, and their results live outside the lambda, so
  // they outlast the steps that use them.
  dlg.MapCommand(3022, Notify::Clicked, [&] { clicked.push_back(3022); });
  dlg.MapCommand(3026, Notify::TextChanged, [&] { ++textChanges; });
  RunShown(dlg, [&](QWidget* window) {
    // Another radio of the group is checked first, so that the click on 3022 has something to
    // clear in both the control and the widget.
    dlg.CheckDlgButton(3020, BST_CHECKED);
    QLineEdit* user = FindControlWidget<QLineEdit>(window, 3026);
    QRadioButton* both = FindControlWidget<QRadioButton>(window, 3022);
    QRadioButton* v1 = FindControlWidget<QRadioButton>(window, 3020);
    QComboBox* privacy = FindControlWidget<QComboBox>(window, 3034);
    ASSERT_TRUE(user && both && v1 && privacy);
    // The entries have to be there before the test picks index 1 in the widget, since an empty
    // combo box has no such index.
    dlg.GetComboBox(3034)->AddString("None");
    dlg.GetComboBox(3034)->AddString("DES");

    user->setFocus();
    QTest::keyClicks(user, "bob");
    ProcessEvents();
    EXPECT_EQ(dlg.GetDlgItemText(3026), "bob");
    EXPECT_EQ(textChanges, 3) << "one TextChanged per character typed";

    QTest::mouseClick(both, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(dlg.IsDlgButtonChecked(3022), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(dlg.IsDlgButtonChecked(3020), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(v1->isChecked()) << "the group's other radio follows the control";
    EXPECT_EQ(clicked, std::vector<int>{3022});
    QTest::mouseClick(both, Qt::LeftButton);  // clicking a checked radio keeps it checked
    ProcessEvents();
    EXPECT_TRUE(both->isChecked());

    privacy->setCurrentIndex(1);
    // Qt emits activated when a user picks an entry, not when code sets the index. The test
    // therefore emits it by hand to stand in for the user.
    emit privacy->activated(1);
    ProcessEvents();
    EXPECT_EQ(dlg.GetComboBox(3034)->GetCurSel(), 1);

    // "bob" is already in the edit, so with a limit of 5 there is room for two more characters and
    // the six typed keys cannot all go in. Widget and control must still hold the same text
    // afterwards.
    dlg.GetEdit(3026)->SetLimitText(5);
    QTest::keyClicks(user, "123456");
    ProcessEvents();
    EXPECT_EQ(dlg.GetDlgItemText(3026).size(), 5u) << "the edit's limit holds in the widget";
    EXPECT_EQ(user->text().toStdString(), dlg.GetDlgItemText(3026));
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtMirroring, KeysGoThroughTheDialogFirst) {
  PlainDialog dlg(3002);
  int okClicks = 0;
  // This handler counts and does not end the dialog, so the dialog is still open when the Escape
  // step comes.
  dlg.MapCommand(IDOK, Notify::Clicked, [&] { ++okClicks; });
  const int result = RunShown(dlg, [&](QWidget* window) {
    QLineEdit* user = FindControlWidget<QLineEdit>(window, 3026);
    user->setFocus();
    ProcessEvents();
    QTest::keyClick(user, Qt::Key_Tab);
    ProcessEvents();
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(3033)) << "Tab follows the template's order";
    EXPECT_TRUE(FindControlWidget<QComboBox>(window, 3033)->hasFocus());
    // The keys go to whichever widget has the focus, because Tab has moved it away from the user
    // edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(okClicks, 1) << "Enter clicks the default button";
    // No EndDialog call follows here: Escape itself has to end the dialog, and its result is
    // checked after the run.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ProcessEvents();
  });
  EXPECT_EQ(result, IDCANCEL) << "Escape cancels";
}

TEST(QtMirroring, ListsAndIpAddressesMirrorBothWays) {
  PlainDialog discovery(15010);
  RunShown(discovery, [&](QWidget* window) {
    QTreeWidget* tree = FindControlWidget<QTreeWidget>(window, 1022);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->columnCount(), 5);
    EXPECT_EQ(tree->header()->sectionSize(0), 158);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "198.51.100.11");
    EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull());
    // Row 1 is selected in the widget first, and the control must report it. The search starts at
    // -1 so that row 0 is looked at too.
    tree->setCurrentItem(tree->topLevelItem(1));
    ProcessEvents();
    EXPECT_EQ(discovery.GetListView(1022)->GetNextItem(-1, LVNI_SELECTED), 1);
    // Only row 0 is named, yet row 1 must lose its selection, as the list holds one selected row
    // at a time.
    discovery.GetListView(1022)->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(tree->topLevelItem(0)->isSelected());
    EXPECT_FALSE(tree->topLevelItem(1)->isSelected());
    discovery.GetListView(1022)->DeleteAllItems();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    discovery.EndDialog(IDCANCEL);
  });

  PlainDialog settings(15011);
  RunShown(settings, [&](QWidget* window) {
    QWidget* from = FindControlWidget<QWidget>(window, 316);
    ASSERT_NE(from, nullptr);
    QList<QLineEdit*> fields = from->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 4);
    settings.GetIpAddressCtrl(316)->SetAddress(0xC0A80139);
    EXPECT_EQ(fields[0]->text(), "192");
    EXPECT_EQ(fields[3]->text(), "57");
    fields[2]->setFocus();
    fields[2]->selectAll();
    QTest::keyClick(fields[2], Qt::Key_Delete);
    ProcessEvents();
    DWORD packed = 0;
    // GetAddress returns the number of fields that are filled in. With the third one empty that is
    // 3, and its byte is packed as 0, turning 0xC0A80139 into 0xC0A80039.
    EXPECT_EQ(settings.GetIpAddressCtrl(316)->GetAddress(packed), 3) << "a blank field";
    EXPECT_EQ(packed, 0xC0A80039u) << "reads as 0";
    QListWidget* families = FindControlWidget<QListWidget>(window, 3017);
    ASSERT_NE(families, nullptr);
    ASSERT_EQ(families->count(), 1);
    EXPECT_EQ(families->item(0)->checkState(), Qt::Checked);
    // The family was checked at start-up, so clearing it in the widget gives a real change for the
    // control to pick up.
    families->item(0)->setCheckState(Qt::Unchecked);
    ProcessEvents();
    EXPECT_EQ(settings.GetCheckListBox(3017)->GetCheck(0), 0);
    settings.GetCheckListBox(3017)->ShowScrollBar(FALSE);
    EXPECT_EQ(families->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QPushButton* drop = FindControlWidget<QPushButton>(window, 204);
    EXPECT_EQ(drop->iconSize(), QSize(23, 15));
    settings.EndDialog(IDCANCEL);
  });
}

// A hook that makes a static a link, as CStaticLink does.
class TestLinkHook : public ControlHook {
 public:
  // The hook gives the same answers for whichever control it is set on, so the test decides what
  // becomes a link by choosing where to set it.
  bool WantsMouse(const Control&) const override { return true; }
  bool OnLButtonDown(Control&) override {
    ++clicks;
    return true;
  }
  bool OnSetCursor(Control&, bool* hand) override {
    *hand = true;
    return true;
  }
  // The look is handed back through appearance. The test reads the blue and the underline from the
  // label's palette and font.
  bool OnCtlColor(Control&, TextAppearance* appearance) override {
    appearance->textColor = RGB(0, 0, 255);
    appearance->underline = true;
    return true;
  }
  int clicks = 0;
};

TEST(QtMirroring, AHookedStaticIsDrawnAsALinkAndTakesClicks) {
  PlainDialog dlg(15010);
  TestLinkHook hook;
  RunShown(dlg, [&](QWidget* window) {
    // The hook is set while the window is already up, so the label has to take on the new look
    // without being created again.
    dlg.GetDlgItem(600)->SetHook(&hook);
    dlg.SetDlgItemText(600, "http://198.51.100.11:8080");
    QLabel* link = FindControlWidget<QLabel>(window, 600);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "http://198.51.100.11:8080");
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(hook.clicks, 1);
    dlg.EndDialog(IDCANCEL);
  });
  // The controls are gone once the dialog has run. That matters here because hook is declared
  // after dlg and so is destroyed before it.
  EXPECT_EQ(dlg.GetDlgItem(600), nullptr);
}

TEST(QtServices, TimersFireAndMessageBoxesShowTheirIcon) {
  PlainDialog dlg(3002);
  int ticks = 0;
  dlg.MapTimer([&](UINT_PTR id) {
    // The third tick stops the timer from inside its own handler. At 20 ms the wait of 200 ms has
    // room for about ten ticks, so a count of exactly 3 shows that KillTimer took effect. Other
    // ids are not counted.
    if (id == 5 && ++ticks == 3) dlg.KillTimer(5);
  });
  int answer = 0;
  RunShown(dlg, [&](QWidget*) {
    dlg.SetTimer(5, 20);
    QTest::qWait(200);
    EXPECT_EQ(ticks, 3);
    // MessageBox does not return until the box is answered, so the click has to be planned
    // beforehand. The timer fires while the box runs its own event loop, looks for the visible
    // box, checks it and presses OK.
    QTimer::singleShot(50, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
          EXPECT_EQ(box->icon(), QMessageBox::Critical);
          EXPECT_EQ(box->text(), "Unable to Generate IDFIle");
          EXPECT_EQ(box->windowTitle(), "Error");
          box->button(QMessageBox::Ok)->click();
        }
      }
    });
    answer = dlg.MessageBox("Unable to Generate IDFIle", "Error",
                            ps::platform::MB_OK | ps::platform::MB_ICONSTOP);
    // The count is unsigned, so the difference stays right even if it wraps round to 0 in between.
    // Asking for 25 after a wait of 30 leaves room for a coarse clock.
    const DWORD before = dlg.Host().GetTickCount();
    QTest::qWait(30);
    EXPECT_GE(dlg.Host().GetTickCount() - before, 25u);
    dlg.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(answer, IDOK);
}

// A link that is not a valid URL (an IPv6 zone with a bare "%") fails, so the hyperlink
// beeps; it is never opened as a file of that name. Nothing is opened here.
TEST(QtServices, ALinkThatIsNoValidUrlIsNotOpened) {
  DialogHost& host = testing::QtHostForTests();
  // As with ShellExecute, a result of 32 or less means failure.
  EXPECT_LE(host.ShellOpen("http://[fe80::1%eth0]:8080"), 32);
  // Without brackets, what follows the first colon of the host would have to be a port, and
  // "0000c0a80101:8080" is not a number.
  EXPECT_LE(host.ShellOpen("http://00000000:0000c0a80101:8080"), 32);
}

// A message box with no dialog to own it (the platform layer's MessageBoxA) shows on the Qt
// host while it is up, not on stderr: the program, the library and the plugin share one
// platform layer and so one message-box handler.
TEST(QtServices, PlatformMessageBoxesShowOnTheQtHost) {
  // Called for its effect: the Qt host has to exist before the platform's MessageBoxA is used, or
  // there would be no Qt window to show the box in.
  testing::QtHostForTests();
  bool shown = false;
  QTimer::singleShot(50, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
        // The flag becomes true when a visible box with this very text was found, so a box that
        // never appeared in Qt leaves it false and the last check fails.
        shown = box->text() == "Could not load language library";
        box->button(QMessageBox::Ok)->click();
      }
    }
  });
  EXPECT_EQ(ps::platform::MessageBoxA(nullptr, "Could not load language library", "",
                                      ps::platform::MB_OK),
            IDOK);
  EXPECT_TRUE(shown);
}

TEST(QtScript, StepsFromTheEnvironmentDriveTheDialogs) {
  const std::filesystem::path shot = ScreenshotFolder() / "script-3002.png";
  // A picture left by an earlier run is removed, so the check at the end shows that this run made
  // the file.
  std::filesystem::remove(shot);
  const std::string script =
      "dialog 3002; type 3026 carol; click 3021; answer IDYES; click 3028;"
      " screenshot " +
      shot.string() + "; click 1";
  // The script is set before the dialog runs and removed right after it, so that it does not drive
  // the dialogs of later tests in the same process.
  setenv("PRINTSCOUT_QT_SCRIPT", script.c_str(), 1);
  PlainDialog dlg(3002);
  std::string user;
  int answer = 0;
  dlg.MapCommand(3028, Notify::Clicked,
                 [&] { answer = dlg.MessageBox("Really?", "", ps::platform::MB_YESNO); });
  dlg.MapCommand(IDOK, Notify::Clicked, [&] {
    // The text is read while the dialog is still up, because its controls are gone after DoModal
    // returns.
    user = dlg.GetDlgItemText(3026);
    dlg.EndDialog(IDOK);
  });
  testing::QtHostForTests();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  unsetenv("PRINTSCOUT_QT_SCRIPT");
  EXPECT_EQ(user, "carol");
  EXPECT_EQ(answer, IDYES);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(QtScript, AStepThatCannotBeDoneCancelsInsteadOfHanging) {
  // The template has no control 4711, so the step cannot be carried out. The modal loop would then
  // wait with nobody to end it, which is why the dialog is expected to come back with IDCANCEL.
  setenv("PRINTSCOUT_QT_SCRIPT", "dialog 3002; click 4711", 1);
  PlainDialog dlg(3002);
  testing::QtHostForTests();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  unsetenv("PRINTSCOUT_QT_SCRIPT");
}

}  // namespace
}  // namespace ps::ui
