// The dialogs on the Qt host from the keyboard, and what a user sees of them: IP address
// fields that type like Windows' IP address control, a visible focus from the moment a dialog
// opens, the device link as a tab stop, the resizable discovery dialog whose list grows, cells
// that show cut texts whole as tooltips and hostile texts escaped, and the window icon.
// Screenshots for a reviewer: <build>/tests/ui/screenshots/keyboard-*.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "qt_test_support.h"
#include "ui/button.h"
#include "ui/ip_address_ctrl.h"
#include "ui/list_view.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using ps::platform::IDOK;
using testing::FindControlWidget;
using testing::ProcessEvents;
using testing::RunShown;

constexpr int kDiscovery = 15010;
constexpr int kDiscoverySettings = 15011;
constexpr int kSnmpSettings = 3002;
constexpr int kIpv4From = 316;  // an IP address control of the Discovery Settings dialog

std::filesystem::path Screenshot(const std::string& name) {
  std::filesystem::path folder =
      std::filesystem::path(testing::BinaryDir()) / "tests" / "ui" / "screenshots";
  std::filesystem::create_directories(folder);
  return folder / name;
}

void Save(QWidget* window, const std::string& name) {
  ProcessEvents();
  EXPECT_TRUE(window->grab().save(QString::fromStdString(Screenshot(name).string()), "PNG"));
}

class KeyDialog : public Dialog {
 public:
  using Dialog::Dialog;
  std::function<void(KeyDialog&)> init;

 protected:
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    if (init) init(*this);
    return TRUE;
  }
};

// The four field widgets of an IP address control.
QList<QLineEdit*> FieldsOf(QWidget* window, int id) {
  QWidget* frame = FindControlWidget<QWidget>(window, id);
  QList<QLineEdit*> fields;
  for (int i = 0; i < 4; ++i) {
    fields.append(frame ? frame->findChild<QLineEdit*>(QStringLiteral("field%1").arg(i)) : nullptr);
  }
  return fields;
}

void Type(const char* keys) {
  for (const char* key = keys; *key; ++key) {
    QTest::keyClick(QApplication::focusWidget(), *key);
  }
  ProcessEvents();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  ProcessEvents();
}

// Answers the next message box (after the dialog's handler shows it) and keeps its text.
void AnswerNextMessageBox(QString* text) {
  QTimer::singleShot(50, [text] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
      }
    }
  });
}

TEST(QtIpAddress, CtrlAThenADottedAddressReplacesTheWholeAddress) {
  KeyDialog dlg(kDiscoverySettings);
  RunShown(dlg, [&](QWidget* window) {
    IpAddressCtrl* ip = dlg.GetIpAddressCtrl(kIpv4From);
    ip->SetAddress(198, 51, 100, 14);
    const QList<QLineEdit*> fields = FieldsOf(window, kIpv4From);
    dlg.GotoDlgCtrl(ip);
    ProcessEvents();
    ASSERT_TRUE(fields[0]->hasFocus());
    Press(Qt::Key_A, Qt::ControlModifier);
    Save(window, "keyboard-15011-ip-all.png");
    Type("198.51.100.17");
    EXPECT_EQ(ip->GetWindowText(), "198.51.100.17");
    // Over an address of shorter fields, and with fewer fields typed than shown: the
    // fields after the ones typed are cleared, not left from the old address.
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("10.0.7");
    EXPECT_EQ(ip->GetWindowText(), "10.0.7.");
    Save(window, "keyboard-15011-ip.png");
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtIpAddress, FieldsAreEnteredSelectedAndCrossedByDotArrowsAndBackspace) {
  KeyDialog dlg(kDiscoverySettings);
  RunShown(dlg, [&](QWidget* window) {
    IpAddressCtrl* ip = dlg.GetIpAddressCtrl(kIpv4From);
    ip->SetAddress(192, 168, 1, 57);
    const QList<QLineEdit*> fields = FieldsOf(window, kIpv4From);
    // Tab into the control (from the IPv4 check box before it): its first field, its text
    // selected, typing replaces it.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(3007));
    ProcessEvents();
    Press(Qt::Key_Tab);
    ASSERT_EQ(dlg.GetFocus(), ip);
    ASSERT_TRUE(fields[0]->hasFocus());
    EXPECT_EQ(fields[0]->selectedText(), "192");
    Type("10");
    EXPECT_EQ(ip->GetWindowText(), "10.168.1.57");
    // "." goes on to the next field with its text selected.
    Type(".");
    EXPECT_TRUE(fields[1]->hasFocus());
    EXPECT_EQ(fields[1]->selectedText(), "168");
    // A third digit goes on by itself; a "." right after it stays in the new field.
    Type("172.");
    EXPECT_TRUE(fields[2]->hasFocus());
    EXPECT_EQ(fields[2]->selectedText(), "1");
    // Right at the end of a field goes on, with the caret at the start of the next one.
    Press(Qt::Key_End);
    Press(Qt::Key_Right);
    EXPECT_TRUE(fields[3]->hasFocus());
    EXPECT_EQ(fields[3]->cursorPosition(), 0);
    // Left at the start goes back, with the caret at the end of the field before.
    Press(Qt::Key_Left);
    EXPECT_TRUE(fields[2]->hasFocus());
    EXPECT_EQ(fields[2]->cursorPosition(), 1);
    EXPECT_FALSE(fields[2]->hasSelectedText());
    // Backspace empties a field and, in the empty field, goes back to the one before.
    Press(Qt::Key_Backspace);
    EXPECT_EQ(ip->GetWindowText(), "10.172..57");
    Press(Qt::Key_Backspace);
    EXPECT_TRUE(fields[1]->hasFocus());
    EXPECT_EQ(fields[1]->cursorPosition(), 3);
    // Right within a field's text moves the caret only.
    Press(Qt::Key_Home);
    Press(Qt::Key_Right);
    EXPECT_TRUE(fields[1]->hasFocus());
    EXPECT_EQ(fields[1]->cursorPosition(), 1);
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtIpAddress, AValueAbove255IsRefusedWithAMessage) {
  KeyDialog dlg(kDiscoverySettings);
  RunShown(dlg, [&](QWidget* window) {
    IpAddressCtrl* ip = dlg.GetIpAddressCtrl(kIpv4From);
    ip->SetAddress(198, 51, 100, 14);
    const QList<QLineEdit*> fields = FieldsOf(window, kIpv4From);
    dlg.GotoDlgCtrl(ip);
    ProcessEvents();
    Type("198.51.30");
    QString message;
    AnswerNextMessageBox(&message);
    Type("0");
    EXPECT_EQ(message, "300 is not a valid entry. Please specify a value between 0 and 255.");
    EXPECT_EQ(ip->GetWindowText(), "198.51.30.14") << "the field keeps what it held";
    EXPECT_TRUE(fields[2]->hasFocus()) << "the caret stays in the field to mend it";
    EXPECT_EQ(fields[2]->selectedText(), "30");
    Type("99");
    EXPECT_EQ(ip->GetWindowText(), "198.51.99.14");
    dlg.EndDialog(IDCANCEL);
  });
}

// What a widget looks like now.
QImage Look(QWidget* widget) {
  ProcessEvents();
  return widget->grab().toImage();
}

TEST(QtFocus, TheFocusedButtonCheckBoxAndRadioShowTheirFocus) {
  KeyDialog dlg(kSnmpSettings);
  RunShown(dlg, [&](QWidget* window) {
    // The dialog opens with the focus on its first tab stop, and shows it.
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(3020));
    auto* v1 = FindControlWidget<QRadioButton>(window, 3020);
    ASSERT_NE(v1, nullptr);
    EXPECT_TRUE(v1->hasFocus());
    Save(window, "keyboard-3002-open.png");
    const QImage focused = Look(v1);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(3026));
    EXPECT_NE(Look(v1), focused) << "the radio button's focus shows";
    // A push button and a radio button, focused by Tab, look different from unfocused.
    for (int id : {3028, 3035, IDOK}) {
      auto* button = FindControlWidget<QAbstractButton>(window, id);
      ASSERT_NE(button, nullptr) << id;
      const QImage before = Look(button);
      dlg.GotoDlgCtrl(dlg.GetDlgItem(id));
      EXPECT_TRUE(button->hasFocus()) << id;
      EXPECT_NE(Look(button), before) << "control " << id << " shows its focus";
    }
    // Tab itself (through the dialog layer) leaves the focus shown.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(3035));
    Press(Qt::Key_Tab);
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(IDOK));
    Save(window, "keyboard-3002-ok.png");
    dlg.EndDialog(IDCANCEL);
  });
  KeyDialog settings(kDiscoverySettings);
  RunShown(settings, [&](QWidget* window) {
    auto* box = window->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    const int id = box->objectName().mid(3).toInt();
    settings.GotoDlgCtrl(settings.GetDlgItem(kIpv4From));
    const QImage before = Look(box);
    settings.GotoDlgCtrl(settings.GetDlgItem(id));
    EXPECT_NE(Look(box), before) << "the check box shows its focus";
    Save(window, "keyboard-15011-checkbox.png");
    settings.EndDialog(IDCANCEL);
  });
}

TEST(QtFocus, AnEmptyListWithTheFocusShowsIt) {
  KeyDialog dlg(kDiscovery);
  RunShown(dlg, [&](QWidget* window) {
    auto* tree = FindControlWidget<QTreeWidget>(window, 1022);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(1022)) << "the first tab stop has the focus";
    EXPECT_TRUE(tree->hasFocus());
    const QImage focused = Look(tree);
    Save(window, "keyboard-15010-open.png");
    dlg.GotoDlgCtrl(dlg.GetDlgItem(301));
    EXPECT_NE(Look(tree), focused) << "the empty list shows that it has the focus";
    dlg.EndDialog(IDCANCEL);
  });
}

// A hook that makes a static a link, as CStaticLink does, and counts what opens it.
class LinkHook : public ControlHook {
 public:
  bool WantsMouse(const Control&) const override { return true; }
  bool OnLButtonDown(Control&) override {
    ++opened;
    return true;
  }
  int opened = 0;
};

// The discovery dialog with columns and rows as a search lists them.
void FillDeviceList(KeyDialog& dlg) {
  ListView* list = dlg.GetListView(1022);
  const std::pair<const char*, int> columns[] = {
      {"Name", 158}, {"Address", 106}, {"SNMP Version", 105}, {"Location", 106}, {"Model", 104}};
  for (int i = 0; i < 5; ++i) list->InsertColumn(i, columns[i].first, LVCFMT_LEFT, columns[i].second);
  list->InsertItem(0, "Norra 9100");
  list->SetItemText(0, 1, "fe80::a00:27ff:fe4e:66a1%enp0s31f6");
  list->SetItemText(0, 2, "V1/V2");
  list->InsertItem(1, "\xe2\x80\xae" "live");  // shows as "evil" when not escaped
  list->SetItemText(1, 1, "198.51.100.12");
  list->SetItemText(1, 3, "Floor 2\r\nFloor 3");
}

TEST(QtDiscoveryKeys, TheDeviceLinkIsATabStopThatEnterOpens) {
  KeyDialog dlg(kDiscovery);
  LinkHook hook;
  dlg.init = [&](KeyDialog& d) {
    FillDeviceList(d);
    d.GetDlgItem(600)->SetHook(&hook);
    d.SetDlgItemText(600, "http://198.51.100.11:8080");
  };
  RunShown(dlg, [&](QWidget* window) {
    auto* link = FindControlWidget<QLabel>(window, 600);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(1022)) << "the first tab stop, the list";
    Press(Qt::Key_Tab);
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(600));
    EXPECT_TRUE(link->hasFocus());
    Save(window, "keyboard-15010-link.png");
    Press(Qt::Key_Return);
    Press(Qt::Key_Space);
    EXPECT_EQ(hook.opened, 2);
    EXPECT_FALSE(dlg.HasEnded());
    Press(Qt::Key_Tab);
    EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(301));
    dlg.EndDialog(IDCANCEL);
  });
}

// The tooltip a cell shows when the mouse rests on it.
QString TooltipOf(QTreeWidget* tree, int row, int column) {
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
  const QRect cell = tree->visualRect(tree->model()->index(row, column));
  const QPoint at = cell.center();
  QHelpEvent event(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(QtDiscoveryList, CutCellsShowTheirWholeTextAsATooltipAndHostileTextsEscaped) {
  KeyDialog dlg(kDiscovery);
  dlg.init = FillDeviceList;
  RunShown(dlg, [&](QWidget* window) {
    auto* tree = FindControlWidget<QTreeWidget>(window, 1022);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(TooltipOf(tree, 0, 1), "fe80::a00:27ff:fe4e:66a1%enp0s31f6");
    EXPECT_EQ(TooltipOf(tree, 1, 1), "") << "an address that fits needs none";
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "\\u{202e}live");
    EXPECT_EQ(tree->topLevelItem(1)->text(3), "Floor 2\\x0d\\x0aFloor 3");
    EXPECT_EQ(dlg.GetListView(1022)->GetItemText(1, 0), "\xe2\x80\xae" "live")
        << "the list keeps the exact text; only the cell shows it escaped";
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtDiscoveryList, TheDialogGrowsItsListAndKeepsItsButtonsAtTheirEdges) {
  KeyDialog dlg(kDiscovery);
  dlg.init = FillDeviceList;
  RunShown(dlg, [&](QWidget* window) {
    const QSize start = window->size();
    EXPECT_EQ(window->minimumSize(), start) << "never smaller than the template";
    EXPECT_GT(window->maximumWidth(), start.width()) << "the window can be made larger";
    auto* tree = FindControlWidget<QTreeWidget>(window, 1022);
    auto* ok = FindControlWidget<QPushButton>(window, IDOK);
    auto* search = FindControlWidget<QPushButton>(window, 301);
    ASSERT_TRUE(tree && ok && search);
    const QRect list = tree->geometry(), okAt = ok->geometry(), searchAt = search->geometry();
    window->resize(start + QSize(240, 120));
    ProcessEvents();
    EXPECT_EQ(tree->geometry(), list.adjusted(0, 0, 240, 120));
    EXPECT_EQ(ok->geometry(), okAt.translated(240, 120));
    EXPECT_EQ(search->geometry(), searchAt.translated(0, 120));
    Save(window, "keyboard-15010-resized.png");
    window->resize(start);
    ProcessEvents();
    EXPECT_EQ(tree->geometry(), list);
    EXPECT_EQ(ok->geometry(), okAt);
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtWindows, EveryDialogCarriesTheProductIcon) {
  for (int id : {kDiscovery, kDiscoverySettings, 102, kSnmpSettings}) {
    KeyDialog dlg(id);
    RunShown(dlg, [&](QWidget* window) {
      EXPECT_FALSE(window->windowIcon().isNull()) << id;
      EXPECT_FALSE(window->windowIcon().pixmap(32, 32).isNull()) << id;
      dlg.EndDialog(IDCANCEL);
    });
  }
}

}  // namespace
}  // namespace ps::ui
