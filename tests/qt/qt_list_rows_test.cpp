// The Qt list view follows its ListView one row at a time: rows inserted, removed and
// changed one by one (as a search adds them) keep the user's selection, scroll position and
// column widths, and 500 rows come in without the view being rebuilt once. Rebuilds are
// counted as the tree model's resets, never timed.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <string>

#include "qt_test_support.h"

namespace ps::ui {
namespace {

using ps::platform::IDCANCEL;
using testing::FindControlWidget;
using testing::ProcessEvents;
using testing::RunShown;

constexpr int kDeviceList = 1022;  // the discovery dialog's device list

// The discovery dialog's template with the device list's five columns.
class ListDialog : public Dialog {
 public:
  ListDialog() : Dialog(15010) {}

 protected:
  BOOL OnInitDialog() override {
    Dialog::OnInitDialog();
    ListView* list = GetListView(kDeviceList);
    const char* headings[] = {"Name", "Address", "SNMP Version", "Location", "Model"};
    for (int i = 0; i < 5; ++i) list->InsertColumn(i, headings[i], LVCFMT_LEFT, 100);
    return TRUE;
  }
};

// Adds a device row as the search does: the row, then its texts one by one.
void AddRow(ListView& list, int index, const std::string& name) {
  const int row = list.InsertItem(index, name);
  list.SetItemText(row, 1, "198.51.100." + std::to_string(row % 250));
  list.SetItemText(row, 2, "V1/V2");
  list.SetItemText(row, 3, "Floor " + std::to_string(row % 7));
  list.SetItemText(row, 4, "Norra 9100");
}

// What the tree's model went through.
struct ModelCounts {
  explicit ModelCounts(QAbstractItemModel* model) {
    QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    QObject::connect(
        model, &QAbstractItemModel::rowsInserted,
        [this](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(
        model, &QAbstractItemModel::rowsRemoved,
        [this](const QModelIndex&, int first, int last) { removed += last - first + 1; });
  }
  int resets = 0;
  int inserted = 0;
  int removed = 0;
};

TEST(QtListRows, RowsOneByOneKeepSelectionScrollPositionAndColumnWidths) {
  ListDialog dlg;
  RunShown(dlg, [&](QWidget* window) {
    QTreeWidget* tree = FindControlWidget<QTreeWidget>(window, kDeviceList);
    ListView* list = dlg.GetListView(kDeviceList);
    ASSERT_TRUE(tree && list);
    ModelCounts counts(tree->model());
    for (int i = 0; i < 60; ++i) AddRow(*list, list->GetItemCount(), "Device " + std::to_string(i));
    ProcessEvents();
    ASSERT_EQ(tree->topLevelItemCount(), 60);

    // The user picks row 30, scrolls the list and widens the address column.
    tree->setCurrentItem(tree->topLevelItem(30));
    ProcessEvents();
    ASSERT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 30);
    tree->verticalScrollBar()->setValue(20);
    tree->header()->resizeSection(1, 230);
    ProcessEvents();
    const int scroll = tree->verticalScrollBar()->value();
    ASSERT_EQ(scroll, 20);

    // Rows arrive at the end, in the middle below the selection and above the view.
    for (int i = 0; i < 10; ++i) AddRow(*list, list->GetItemCount(), "Late " + std::to_string(i));
    AddRow(*list, 45, "Middle");
    AddRow(*list, 0, "First");  // above the selection: it moves down a row
    list->SetItemText(50, 3, "Basement");
    list->DeleteItem(60);
    ProcessEvents();

    EXPECT_EQ(counts.resets, 0) << "no rebuild";
    EXPECT_EQ(counts.inserted, 60 + 12);
    EXPECT_EQ(counts.removed, 1);
    ASSERT_EQ(tree->topLevelItemCount(), list->GetItemCount());
    for (int row : {0, 31, 46, 50, 60, list->GetItemCount() - 1}) {
      for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(tree->topLevelItem(row)->text(column).toStdString(),
                  list->GetItemText(row, column))
            << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "First");
    EXPECT_EQ(tree->topLevelItem(50)->text(3), "Basement");
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 31);
    EXPECT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().value(0), tree->topLevelItem(31)) << "the same device";
    EXPECT_EQ(tree->topLevelItem(31)->text(0), "Device 30");
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(tree->header()->sectionSize(1), 230);

    // The user selects another row: the list is not rebuilt for it, nor scrolled.
    tree->setCurrentItem(tree->topLevelItem(25));
    ProcessEvents();
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 25);
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
    // A selection set by code moves with the row too.
    list->SetItemState(40, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(tree->topLevelItem(40)->isSelected());
    EXPECT_FALSE(tree->topLevelItem(25)->isSelected());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(40));
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll) << "focus by code does not scroll";
    list->DeleteItem(40);  // the focused row goes, and Qt's current item moves
    ProcessEvents();
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(counts.resets, 0);
    dlg.EndDialog(IDCANCEL);
  });
}

TEST(QtListRows, FiveHundredRowsComeInWithoutARebuild) {
  ListDialog dlg;
  RunShown(dlg, [&](QWidget* window) {
    QTreeWidget* tree = FindControlWidget<QTreeWidget>(window, kDeviceList);
    ListView* list = dlg.GetListView(kDeviceList);
    ASSERT_TRUE(tree && list);
    AddRow(*list, 0, "Earlier search");
    tree->header()->resizeSection(0, 180);
    ModelCounts counts(tree->model());
    list->DeleteAllItems();  // a new search starts with an empty list: one reset
    EXPECT_EQ(counts.resets, 1);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->header()->sectionSize(0), 180) << "clearing the rows keeps the widths";
    for (int i = 0; i < 500; ++i)
      AddRow(*list, list->GetItemCount(), "Device " + std::to_string(i));
    ProcessEvents();
    EXPECT_EQ(counts.resets, 1) << "no rebuild for any of the 500 rows";
    EXPECT_EQ(counts.inserted, 500);
    ASSERT_EQ(tree->topLevelItemCount(), 500);
    EXPECT_EQ(tree->topLevelItem(499)->text(0), "Device 499");
    EXPECT_EQ(tree->topLevelItem(499)->text(3), "Floor 2");
    EXPECT_EQ(tree->header()->sectionSize(0), 180);
    dlg.EndDialog(IDCANCEL);
  });
}

}  // namespace
}  // namespace ps::ui
