// The Discovery Settings dialog on the real Qt front end (offscreen): the drop button shows
// its triangle without a grey box of the bitmap's own, the family list opens over the
// dialog with all its items and closes again with it, and the dialog is written to
// screenshots/discovery_settings_closed.png and discovery_settings_open.png in this folder of the
// build.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QTest>
#include <filesystem>

#include "dialogs/discovery_settings_dlg.h"
#include "qt/qt_test_support.h"
#include "snmpsettings/snmp_settings_test_support.h"  // tests/snmpsettings: ScratchHome
#include "ui/dialog_ids/dlg15011.h"

namespace ps {
namespace {

using namespace ps::ids::dlg15011;
using ui::testing::FindControlWidget;
using ui::testing::ProcessEvents;

void Save(QWidget* window, const char* name) {
  const std::filesystem::path shot = std::filesystem::path(PS_TEST_SCREENSHOT_DIR) / name;
  std::filesystem::remove(shot);
  window->grab().save(QString::fromStdString(shot.string()), "PNG");
  EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
}

TEST(QtDiscoverySettingsDialog, DropButtonOpensAndClosesTheFamilyList) {
  test::ScratchHome home;
  ui::testing::QtHostForTests();
  SearchSettings settings;
  settings.TcpIpSearch = 1;
  settings.IPv4Search = 1;
  settings.Maple = 1;
  settings.Rowan = 1;
  const TransportAvailability available{.TcpIpAvailable = 1,
                                        .IpxAvailable = 1,
                                        .IPv4Available = 1,
                                        .IPv6Available = 1,
                                        .SubnetMask = "255.255.255.0",
                                        .LocalAddress = "192.168.1.57"};
  CDiscoverySettingsDlg dlg(settings, available, 127);
  ui::testing::RunShown(dlg, [&](QWidget* window) {
    auto* drop = FindControlWidget<QAbstractButton>(window, IDC_FAMILY_DROP);
    auto* list = FindControlWidget<QListWidget>(window, IDC_FAMILY_LIST);
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 5);
    const QImage icon = drop->icon().pixmap(drop->iconSize()).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the bitmap's grey background is not drawn";
    const int closedHeight = list->height();
    Save(window, "discovery_settings_closed.png");
    QTest::mouseClick(drop, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(dlg.FamilyListOpen, 1);
    EXPECT_GE(list->height(), 5 * list->sizeHintForRow(0)) << "every item shows";
    Save(window, "discovery_settings_open.png");
    QTest::mouseClick(drop, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(dlg.FamilyListOpen, 0);
    EXPECT_EQ(list->height(), closedHeight);
  });
}

}  // namespace
}  // namespace ps
