// Manual Selection on the real Qt front end (offscreen), in this process: the discovery
// dialog's button opens the Manual Selection dialog, a name, an IPv4 address and a location
// are typed into its widgets, OK is pressed and the printer shows as a new row of the device
// list. The filled-in dialog is written to screenshots/manual_selection.png in this folder of
// the build.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "caller/module_state.h"
#include "dialogs/discovery_dlg.h"
#include "dialogs/manual_selection_dlg.h"
#include "discovery/handover_test_support.h"
#include "discovery/fake_network.h"
#include "modules/string_ids.h"
#include "qt/qt_test_support.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using ui::testing::FindControlWidget;
using ui::testing::FindDialogWindow;
using ui::testing::ProcessEvents;

constexpr int kCaller = 5;
constexpr int kDeviceList = 1022;
constexpr int kManualSelection = 4;
constexpr int kName = 1000;
constexpr int kLocation = 1002;
constexpr int kIPv4Address = 1004;

// Types the dotted address into the four fields of the IP address control's widget.
void TypeIPv4(QWidget* window, const char* const (&fields)[4]) {
  QWidget* control = FindControlWidget<QWidget>(window, kIPv4Address);
  ASSERT_NE(control, nullptr);
  for (int field = 0; field < 4; ++field) {
    auto* edit = control->findChild<QLineEdit*>(QStringLiteral("field%1").arg(field));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, fields[field]);
    ProcessEvents();
  }
}

TEST(QtManualSelection, APrinterTypedInJoinsTheDeviceList) {
  test::ScratchHome home;
  ui::testing::QtHostForTests();
  CurrentCallerCode = kCaller;
  const std::filesystem::path shot =
      std::filesystem::path(PS_TEST_SCREENSHOT_DIR) / "manual_selection.png";
  std::filesystem::remove(shot);
  test::FakeNetwork network;
  network.hostAddresses = {{192, 0, 2, 2}};
  network.interfaces =
      std::vector<pf::InterfaceRecord>{test::Interface({192, 0, 2, 2}, {255, 255, 255, 0})};
  CDseDiscoveryDlg dlg(nullptr, kCaller);
  dlg.State().SetNetworkInfo(&network);

  bool filled = false;
  int rows = 0;
  std::string name, address, version, location;
  ui::testing::RunShown(dlg, [&](QWidget* window) {
    QTimer fill;
    fill.setInterval(10);
    QObject::connect(&fill, &QTimer::timeout, [&] {
      QWidget* manual = FindDialogWindow(CManualSelectionDlg::kTemplateId);
      if (manual == nullptr || filled) return;
      filled = true;
      fill.stop();
      ProcessEvents();
      QTest::keyClicks(FindControlWidget<QLineEdit>(manual, kName), "Front desk");
      QTest::keyClicks(FindControlWidget<QLineEdit>(manual, kLocation), "Hall 2");
      TypeIPv4(manual, {"192", "0", "2", "40"});
      ProcessEvents();
      manual->grab().save(QString::fromStdString(shot.string()), "PNG");
      QTest::mouseClick(FindControlWidget<QPushButton>(manual, pf::IDOK), Qt::LeftButton);
      ProcessEvents();
    });
    fill.start();
    auto* button = FindControlWidget<QPushButton>(window, kManualSelection);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ProcessEvents();
    auto* tree = FindControlWidget<QTreeWidget>(window, kDeviceList);
    ASSERT_NE(tree, nullptr);
    rows = tree->topLevelItemCount();
    if (rows != 1) return;
    QTreeWidgetItem* row = tree->topLevelItem(0);
    name = row->text(0).toStdString();
    address = row->text(1).toStdString();
    version = row->text(2).toStdString();
    location = row->text(3).toStdString();
  });

  EXPECT_TRUE(filled);
  ASSERT_EQ(rows, 1);
  EXPECT_EQ(name, "Front desk");
  EXPECT_EQ(address, "192.0.2.40");
  EXPECT_EQ(version, test::Text(ids::kVersionV1V2));
  EXPECT_EQ(location, "Hall 2");
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace ps
