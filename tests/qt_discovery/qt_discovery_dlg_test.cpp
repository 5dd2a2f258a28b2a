// The discovery dialog on the real Qt front end (offscreen), in this process: rows added as a
// search adds them, one clicked in the list, its web link shown under the list on one line
// (the label sized to the text's measured extent) and OK enabled, OK pressed, and the six "Last
// Selected" values in the store (the port read from a loopback snmpd). The dialog with the selected
// row is written to screenshots/discovery_selected.png in this folder of the build.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <map>
#include <string>

#include "dialogs/discovery_dlg.h"
#include "discovery/selection_hand_over.h"
#include "discovery/handover_test_support.h"
#include "modules/string_ids.h"
#include "qt/qt_test_support.h"
#include "snmp/loopback_snmpd.h"

namespace ps {
namespace {

namespace pf = ps::platform;
using snmp::testing::LoopbackSnmpd;
using snmp::testing::LoopbackSnmpdValues;
using ui::testing::FindControlWidget;
using ui::testing::ProcessEvents;

constexpr int kCaller = 5;
constexpr int kDeviceList = 1022;
constexpr int kDeviceLink = 600;

TEST(QtDiscoveryDialog, AClickedRowShowsItsLinkAndOkHandsItOver) {
  LoopbackSnmpd agent;
  if (!agent.available()) GTEST_SKIP() << "snmpd is not available";
  test::ScratchHome home;
  ui::testing::QtHostForTests();
  const std::filesystem::path shot =
      std::filesystem::path(PS_TEST_SCREENSHOT_DIR) / "discovery_selected.png";
  std::filesystem::remove(shot);
  CDseDiscoveryDlg dlg(nullptr, kCaller);
  std::string link;
  int linkLines = 0;
  bool okEnabled = false;

  const int result = ui::testing::RunShown(dlg, [&](QWidget* window) {
    dlg.State().AddDeviceRow("Front office", "127.0.0.1", "Room 12", "Elm 2400", 0, 3);
    dlg.State().AddDeviceRow("Back office", agent.ipv4().c_str(), "Room 14", "Oak 310", 0, 1);
    ProcessEvents();
    auto* tree = FindControlWidget<QTreeWidget>(window, kDeviceList);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* row = tree->topLevelItem(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(row).center());
    ProcessEvents();
    auto* label = FindControlWidget<QLabel>(window, kDeviceLink);
    ASSERT_NE(label, nullptr);
    link = label->text().toStdString();
    // Sized to its measured extent, the link holds its text on one line.
    linkLines = label->heightForWidth(label->width()) / QFontMetrics(label->font()).height();
    auto* ok = FindControlWidget<QPushButton>(window, pf::IDOK);
    ASSERT_NE(ok, nullptr);
    okEnabled = ok->isEnabled();
    window->grab().save(QString::fromStdString(shot.string()), "PNG");
    QTest::mouseClick(ok, Qt::LeftButton);
    ProcessEvents();
    // OK's port read is answered on the host's event loop; the dialog ends after it.
    EXPECT_FALSE(ok->isEnabled()) << "held while the port is read";
    for (int wait = 0; wait < 300 && !dlg.HasEnded(); ++wait) QTest::qWait(10);
  });

  EXPECT_EQ(result, pf::IDOK);
  EXPECT_EQ(link, "http://" + agent.ipv4() + ":8080");
  EXPECT_EQ(linkLines, 1);
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(std::filesystem::exists(shot));
  const std::string key = test::Text(ids::kHandOverBaseKey) + "\\Installer";
  EXPECT_EQ(test::TextsOf(key),
            (std::map<std::string, std::string>{{kLastSelectedIp, agent.ipv4()},
                                                {kLastSelectedName, "Back office"},
                                                {kLastSelectedLocation, "Room 14"},
                                                {kLastSelectedModel, "Oak 310"},
                                                {kLastSelectedSnmpVersion, "V1/V2"},
                                                {kLastSelectedPort, LoopbackSnmpdValues::kPort}}));
}

}  // namespace
}  // namespace ps
