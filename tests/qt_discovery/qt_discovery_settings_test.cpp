// The Discovery Settings dialog on the real Qt front end (offscreen): the drop button shows
// its triangle without a grey box of the bitmap's own, the closed family list shows exactly
// one row, the list opens over the dialog with all its items and closes again with it, and the
// dialog is written to screenshots/discovery_settings_closed.png and discovery_settings_open.png in
// this folder of the build.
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

// One row fills the closed list's view: no part of a second row shows.
void ExpectOneRowShown(QListWidget* list, const char* when) {
  const QRect first = list->visualItemRect(list->item(0));
  EXPECT_EQ(first.top(), 0) << when;
  EXPECT_EQ(first.height(), list->viewport()->height()) << when;
  EXPECT_GE(list->visualItemRect(list->item(1)).top(), list->viewport()->height()) << when;
}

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
  const LocalTransports available{.TcpIpAvailable = 1,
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
    ExpectOneRowShown(list, "at start");
    EXPECT_EQ(dlg.GetCheckListBox(IDC_FAMILY_LIST)->GetCurSel(), -1) << "the focus selects nothing";
    EXPECT_TRUE(list->selectedItems().isEmpty());
    Save(window, "discovery_settings_closed.png");
    QTest::mouseClick(drop, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(dlg.FamilyListOpen, 1);
    EXPECT_LT(list->sizeHintForRow(0), list->viewport()->height() / 4) << "rows of their own size";
    EXPECT_GE(list->viewport()->height(), 5 * list->sizeHintForRow(0)) << "every item shows";
    Save(window, "discovery_settings_open.png");
    QTest::mouseClick(drop, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(dlg.FamilyListOpen, 0);
    EXPECT_EQ(list->height(), closedHeight);
    ExpectOneRowShown(list, "closed again");
  });
}

}  // namespace
}  // namespace ps
