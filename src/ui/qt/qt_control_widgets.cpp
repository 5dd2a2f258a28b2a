// The widgets of the control kinds and their two-way mirroring.
#include "ui/qt/qt_control_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <map>

#include "platform/display_text.h"
#include "ui/dialog.h"
#include "ui/ip_address_field.h"
#include "ui/qt/qt_conversions.h"

namespace ps::ui::qt {

template <class Action>
void ControlWidget::Forward(Action action) {
  QPointer<QWidget> guard(widget_);
  QMetaObject::invokeMethod(
      widget_,
      [this, guard, action] {
        if (!guard || !control_.Owner().IsWindow()) return;
        action();
        if (guard) SyncAfterUserAction();
      },
      Qt::QueuedConnection);
}

void ControlWidget::SetWidget(QWidget* widget) {
  widget_ = widget;
  widget_->setObjectName(QStringLiteral("ctl%1").arg(control_.GetDlgCtrlID()));
  const bool tabStop = (control_.GetStyle() & WS_TABSTOP) != 0;
  widget_->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void ControlWidget::Sync(Change what) {
  switch (what) {
    case Change::Enabled:
      widget_->setEnabled(control_.IsWindowEnabled());
      break;
    case Change::Visible:
      widget_->setVisible(control_.IsWindowVisible());
      break;
    case Change::Geometry: {
      QRect rect = ToQRect(control_.GetWindowRect());
      rect.setHeight(HeightFor(rect.height()));
      widget_->setGeometry(rect);
      break;
    }
    default:
      SyncContent(what);
      break;
  }
}

void ControlWidget::SyncAll() {
  for (Change what : {Change::Geometry, Change::Text, Change::Style, Change::Items, Change::State,
                      Change::Appearance, Change::Enabled, Change::Visible}) {
    Sync(what);
  }
}

namespace {

// --- Buttons ------------------------------------------------------------------------------------

// A button's bitmap as Windows shows it when loaded with its 3D colours mapped: the light grey
// of the bitmap's background (192, 192, 192) takes the button's own face, so only the picture
// (the drop button's triangle) shows, not a grey box inside the button.
QImage ButtonFaceImage(const Bitmap& bitmap) {
  QImage image = ToQImage(bitmap);
  const QRgb face = qRgb(192, 192, 192);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == face) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  return image;
}

// A push button that draws Windows' dotted focus rectangle inside its face while it has the
// keyboard focus: the style's own cue is the default button's frame, so the focused default
// button (OK) would look as it does without the focus.
class PushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
};

class ButtonWidget final : public ControlWidget {
 public:
  ButtonWidget(Button& button, QWidget* parent) : ControlWidget(button), button_(button) {
    QAbstractButton* widget = nullptr;
    if (button.Kind() == ControlKind::CheckBox) {
      widget = new QCheckBox(parent);
    } else if (button.Kind() == ControlKind::RadioButton) {
      auto* radio = new QRadioButton(parent);
      radio->setAutoExclusive(false);  // the layer keeps the group, by WS_GROUP
      widget = radio;
    } else {
      auto* push = new PushButton(parent);
      push->setAutoDefault(false);  // Enter is the layer's: the default button or the focused one
      push->setDefault(button.IsDefault());
      widget = push;
    }
    abstract_ = widget;
    SetWidget(widget);
    QObject::connect(widget, &QAbstractButton::clicked,
                     [this] { Forward([this] { button_.UserClick(); }); });
    // The widget shows the layer's check state, never its own toggle.
    if (button.Kind() != ControlKind::PushButton) abstract_->setCheckable(true);
  }

 protected:
  void SyncContent(Change what) override {
    if (what == Change::Text) abstract_->setText(FromUtf8(button_.GetWindowText()));
    if (what == Change::State && abstract_->isCheckable()) {
      abstract_->setChecked(button_.GetCheck() == BST_CHECKED);
      if (auto* box = qobject_cast<QCheckBox*>(abstract_)) {
        box->setCheckState(button_.GetCheck() == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : button_.GetCheck() == BST_CHECKED     ? Qt::Checked
                                                                   : Qt::Unchecked);
      }
    }
    if (what == Change::Style) {
      const Bitmap* bitmap = button_.GetBitmap();
      if (bitmap) {
        abstract_->setIcon(QIcon(QPixmap::fromImage(ButtonFaceImage(*bitmap))));
        abstract_->setIconSize(QSize(bitmap->Width(), bitmap->Height()));
      } else {
        abstract_->setIcon(QIcon());
      }
    }
  }

 private:
  Button& button_;
  QAbstractButton* abstract_ = nullptr;
};

class GroupBoxWidget final : public ControlWidget {
 public:
  GroupBoxWidget(Control& control, QWidget* parent) : ControlWidget(control) {
    box_ = new QGroupBox(parent);
    // As on Windows, the frame runs through the middle of the title and the template's
    // rectangle is the outside of the frame with its title.
    box_->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.55em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));
    SetWidget(box_);
    box_->setFocusPolicy(Qt::NoFocus);
    box_->lower();  // behind the controls it frames
  }

 protected:
  void SyncContent(Change what) override {
    if (what == Change::Text) box_->setTitle(FromUtf8(control_.GetWindowText()));
  }

 private:
  QGroupBox* box_;
};

// --- Statics ------------------------------------------------------------------------------------

// An etched line: a dark line over a light one, as SS_ETCHEDHORZ draws it.
class EtchedLine final : public QWidget {
 public:
  explicit EtchedLine(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
  }
};

// A label that hands mouse presses to the control's hook (a hyperlink) and lets them through
// to the dialog otherwise. A label that is a tab stop (the device link) draws a dotted focus
// rectangle round its text while it has the focus, as Windows draws one round a focused link
// (Enter and Space on it are the dialog layer's).
class StaticLabel final : public QLabel {
 public:
  StaticLabel(Control& control, QWidget* parent) : QLabel(parent), control_(control) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus() || text().isEmpty()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    const QRect textRect =
        fontMetrics().boundingRect(contentsRect(), static_cast<int>(alignment().toInt()), text());
    painter.drawRect(textRect.intersected(rect()).adjusted(0, 0, -1, -1));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && control_.TakesMouse()) {
      QPointer<QLabel> guard(this);
      Control* control = &control_;
      QMetaObject::invokeMethod(
          this,
          [guard, control] {
            if (guard && control->Owner().IsWindow()) control->UserMouseDown();
          },
          Qt::QueuedConnection);
      event->accept();
      return;
    }
    QLabel::mousePressEvent(event);
  }

 private:
  Control& control_;
};

class StaticWidget final : public ControlWidget {
 public:
  StaticWidget(Static& control, QWidget* parent) : ControlWidget(control), static_(control) {
    const DWORD type = control.GetStyleType();
    if (control.IsTextStatic()) {
      label_ = new StaticLabel(control, parent);
      label_->setWordWrap(true);  // LTEXT wraps at word boundaries
      label_->setAlignment((type == SS_CENTER  ? Qt::AlignHCenter
                            : type == SS_RIGHT ? Qt::AlignRight
                                               : Qt::AlignLeft) |
                           Qt::AlignTop);
      label_->setTextFormat(Qt::PlainText);
      SetWidget(label_);
    } else if (type == SS_ETCHEDHORZ || control.TemplateRect().Height() <= 2) {
      line_ = true;
      SetWidget(new EtchedLine(parent));
    } else {
      auto* frame = new QFrame(parent);
      if (type == SS_ETCHEDFRAME || type == SS_BLACKFRAME) {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(type == SS_ETCHEDFRAME ? QFrame::Sunken : QFrame::Plain);
      }
      SetWidget(frame);
    }
    // A text static that is a tab stop (the device link) takes the focus by Tab and by a
    // click, as SetWidget gave it; other statics never take it.
    if (!label_ || (control.GetStyle() & WS_TABSTOP) == 0) widget_->setFocusPolicy(Qt::NoFocus);
  }

 protected:
  int HeightFor(int templateHeight) const override {
    return line_ ? std::max(templateHeight, 2) : templateHeight;
  }
  void SyncContent(Change what) override {
    if (!label_) return;
    if (what == Change::Text) label_->setText(StaticText(static_.GetWindowText()));
    if (what == Change::Appearance || what == Change::Text) {
      TextAppearance appearance;
      if (static_.QueryAppearance(&appearance)) {
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, ToQColor(appearance.textColor));
        label_->setPalette(palette);
        QFont font = label_->font();
        font.setUnderline(appearance.underline);
        label_->setFont(font);
      } else {
        label_->setPalette(QPalette());
        label_->setFont(QFont());
      }
      if (static_.WantsHandCursor()) {
        label_->setCursor(Qt::PointingHandCursor);
      } else {
        label_->unsetCursor();
      }
    }
  }

 private:
  Static& static_;
  QLabel* label_ = nullptr;
  bool line_ = false;
};

// --- Edits --------------------------------------------------------------------------------------

class EditWidget final : public ControlWidget {
 public:
  EditWidget(Edit& edit, QWidget* parent) : ControlWidget(edit), edit_(edit) {
    line_ = new QLineEdit(parent);
    SetWidget(line_);
    if (edit.IsPassword()) line_->setEchoMode(QLineEdit::Password);
    QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) {
      const std::string typed = ToUtf8(text);
      Forward([this, typed] { edit_.UserSetText(typed); });
    });
    QObject::connect(line_, &QLineEdit::selectionChanged, [this] { ReportSelection(); });
    QObject::connect(line_, &QLineEdit::cursorPositionChanged, [this] { ReportSelection(); });
  }

 protected:
  void SyncContent(Change what) override {
    const QString text = FromUtf8(edit_.GetWindowText());
    if (what == Change::Text && line_->text() != text) {
      const QSignalBlocker block(line_);
      line_->setText(text);
    }
    if (what == Change::Style || what == Change::Text) {
      line_->setReadOnly(edit_.IsReadOnly());
      // A read-only edit (a chosen file's path) scrolls to its end: the tooltip shows it whole.
      const bool showWhole = edit_.IsReadOnly() && !edit_.IsPassword();
      line_->setToolTip(showWhole ? text : QString());
      // EM_LIMITTEXT limits typing only: a longer text set by code stays whole.
      const int limit = static_cast<int>(std::min<UINT>(edit_.GetLimitText(), 32767));
      line_->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    }
    if (what == Change::State) {
      int start = 0, end = 0;
      edit_.GetSel(start, end);
      const QSignalBlocker block(line_);
      const int from = ByteOffsetToIndex(text, start);
      const int to = ByteOffsetToIndex(text, end);
      if (to > from) {
        line_->setSelection(from, to - from);
      } else {
        line_->setCursorPosition(from);
      }
    }
  }

 private:
  void ReportSelection() {
    const QString text = line_->text();
    int from = line_->cursorPosition();
    int to = from;
    if (line_->hasSelectedText()) {
      from = line_->selectionStart();
      to = from + static_cast<int>(line_->selectedText().size());
    }
    edit_.UserSetSel(IndexToByteOffset(text, from), IndexToByteOffset(text, to));
  }

  Edit& edit_;
  QLineEdit* line_;
};

// --- Combo boxes --------------------------------------------------------------------------------

class ComboWidget final : public ControlWidget {
 public:
  ComboWidget(ComboBox& combo, QWidget* parent) : ControlWidget(combo), combo_(combo) {
    box_ = new QComboBox(parent);
    box_->setEditable(false);
    SetWidget(box_);
    QObject::connect(box_, &QComboBox::activated,
                     [this](int index) { Forward([this, index] { combo_.UserSelect(index); }); });
  }

 protected:
  int HeightFor(int) const override { return box_->sizeHint().height(); }
  void SyncContent(Change what) override {
    const QSignalBlocker block(box_);
    if (what == Change::Items) {
      box_->clear();
      for (const std::string& item : combo_.Items()) box_->addItem(FromUtf8(item));
    }
    if (what == Change::Items || what == Change::State) box_->setCurrentIndex(combo_.GetCurSel());
  }

 private:
  ComboBox& combo_;
  QComboBox* box_;
};

// --- List views ---------------------------------------------------------------------------------

// A cell whose text the column cuts (a link-local IPv6 address with its zone, a long name)
// shows the whole text as its tooltip; a cell that shows its whole text has none.
class WholeTextTipDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid()) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (sizeHint(cell, index).width() > cell.rect.width()) {
      QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(),
                         view->viewport(), cell.rect);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
};

// The list of a list view. An empty list has no row to show the focus on: while it has the
// keyboard focus it draws a dotted focus rectangle inside its frame, so that a dialog that
// opens with the focus on its empty device list shows where the focus is.
class ListTree final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0 || !hasFocus() ||
        !window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
      return;
    }
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
  }
  void focusInEvent(QFocusEvent* event) override {
    QTreeWidget::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
  }
};

// Rows arrive one at a time during a search: each change touches its own row, so the user's
// scroll position, selection and column widths stay as they are, and 500 rows cost 500
// small updates, not 500 rebuilds. The whole list is built again only when the layer changed
// all of it (its columns, DeleteAllItems), and the header only when the columns changed.
class ListViewWidget final : public ControlWidget {
 public:
  ListViewWidget(ListView& list, QWidget* parent) : ControlWidget(list), list_(list) {
    tree_ = new ListTree(parent);
    SetWidget(tree_);
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->setItemsExpandable(false);
    tree_->setSelectionMode((list.GetStyle() & LVS_SINGLESEL)
                                ? QAbstractItemView::SingleSelection
                                : QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsMovable(false);
    tree_->setIconSize(QSize(16, 16));
    tree_->setItemDelegate(new WholeTextTipDelegate(tree_));
    if (list.GetStyle() & LVS_SHOWSELALWAYS) {
      // The selection keeps its colour when the list loses the focus.
      QPalette palette = tree_->palette();
      palette.setColor(QPalette::Inactive, QPalette::Highlight,
                       palette.color(QPalette::Active, QPalette::Highlight));
      palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                       palette.color(QPalette::Active, QPalette::HighlightedText));
      tree_->setPalette(palette);
    }
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, [this] {
      const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
      const int row = selected.isEmpty() ? -1 : tree_->indexOfTopLevelItem(selected.front());
      Forward([this, row] {
        if (row < 0 || list_.GetItemState(row, LVIS_SELECTED) == 0) list_.UserSelect(row);
      });
    });
  }

  void SyncRow(RowChange change, int row) override {
    if (row < 0) return;
    const QSignalBlocker block(tree_);
    // Removing the current row moves Qt's current item, which would scroll the list to it.
    const NoAutoScroll still(*tree_);
    switch (change) {
      case RowChange::Inserted:
        if (row < list_.GetItemCount()) {
          tree_->insertTopLevelItem(row, MakeItem(list_.Rows()[row]));
          ShowState(row);
        }
        break;
      case RowChange::Removed:
        delete tree_->takeTopLevelItem(row);
        DropSelectionTheListHasNot();
        break;
      case RowChange::Texts:
        if (QTreeWidgetItem* item = tree_->topLevelItem(row); item && row < list_.GetItemCount()) {
          ShowRow(*item, list_.Rows()[row]);
        }
        break;
      case RowChange::State:
        ShowState(row);
        break;
    }
  }

 protected:
  void SyncContent(Change what) override {
    const QSignalBlocker block(tree_);
    if (what == Change::Items) {
      ShowColumns();
      Rebuild();
    }
    if (what == Change::Style) ShowImages();
    if (what == Change::Items || what == Change::State) {
      for (int row = 0; row < list_.GetItemCount(); ++row) ShowState(row);
    }
  }
  // The user can change only the selection: the rows are shown already.
  void SyncAfterUserAction() override { Sync(Change::State); }

 private:
  static bool SameColumns(const std::vector<ListViewColumn>& a,
                          const std::vector<ListViewColumn>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ListViewColumn& x, const ListViewColumn& y) {
                        return x.heading == y.heading && x.format == y.format && x.width == y.width;
                      });
  }

  // Headings and widths as the layer has them; the widths the user dragged stay until the
  // layer's columns change.
  void ShowColumns() {
    if (columnsShown_ && SameColumns(shownColumns_, list_.Columns())) return;
    QStringList headings;
    for (const ListViewColumn& column : list_.Columns()) headings << FromUtf8(column.heading);
    tree_->setColumnCount(std::max<int>(1, static_cast<int>(headings.size())));
    tree_->setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(list_.Columns().size()); ++i) {
      tree_->header()->resizeSection(i, list_.Columns()[i].width);
    }
    shownColumns_ = list_.Columns();
    columnsShown_ = true;
  }

  void Rebuild() {
    tree_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(list_.GetItemCount());
    for (const ListViewRow& row : list_.Rows()) items.append(MakeItem(row));
    tree_->addTopLevelItems(items);
  }

  QTreeWidgetItem* MakeItem(const ListViewRow& row) {
    auto* item = new QTreeWidgetItem();
    ShowRow(*item, row);
    return item;
  }

  // A cell shows outside text (printer names, locations) in its display form: controls,
  // bidirectional overrides and line breaks escaped, so that no text can flip or split a row.
  void ShowRow(QTreeWidgetItem& item, const ListViewRow& row) {
    for (int column = 0; column < static_cast<int>(row.texts.size()); ++column) {
      const QString text = FromUtf8(platform::EscapeForDisplay(row.texts[column]));
      if (item.text(column) != text) item.setText(column, text);
    }
    item.setIcon(0, IconOf(row.image));
  }

  void ShowImages() {
    icons_.clear();
    for (int row = 0; row < list_.GetItemCount(); ++row) {
      if (QTreeWidgetItem* item = tree_->topLevelItem(row)) {
        item->setIcon(0, IconOf(list_.Rows()[row].image));
      }
    }
  }

  // One icon per image of the list, made once.
  QIcon IconOf(int image) {
    const ImageList* images = list_.GetImageList(LVSIL_SMALL);
    if (!images) return {};
    auto it = icons_.find(image);
    if (it == icons_.end()) {
      const Bitmap* bitmap = images->Image(image);
      it = icons_.emplace(image, bitmap ? QIcon(QPixmap::fromImage(ToQImage(*bitmap))) : QIcon())
               .first;
    }
    return it->second;
  }

  // Selection and focus of one row. Moving the current item would scroll the list to it; a
  // row that gets the focus by code does not scroll the list, as on Windows.
  void ShowState(int row) {
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    if (!item) return;
    const bool selected = list_.GetItemState(row, LVIS_SELECTED) != 0;
    if (item->isSelected() != selected) item->setSelected(selected);
    if (list_.GetItemState(row, LVIS_FOCUSED) && tree_->currentItem() != item) {
      const NoAutoScroll still(*tree_);
      tree_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
  }

  // Keeps the view where the user scrolled it while the layer changes rows or the focus.
  class NoAutoScroll {
   public:
    explicit NoAutoScroll(QTreeWidget& tree) : tree_(tree), was_(tree.hasAutoScroll()) {
      tree_.setAutoScroll(false);
    }
    ~NoAutoScroll() { tree_.setAutoScroll(was_); }
    NoAutoScroll(const NoAutoScroll&) = delete;
    NoAutoScroll& operator=(const NoAutoScroll&) = delete;

   private:
    QTreeWidget& tree_;
    bool was_;
  };

  // A single-selection view selects the next row when the current one is removed; the
  // list's selection is the layer's, so that row is shown unselected again.
  void DropSelectionTheListHasNot() {
    for (QTreeWidgetItem* item : tree_->selectedItems()) {
      if (list_.GetItemState(tree_->indexOfTopLevelItem(item), LVIS_SELECTED) == 0) {
        item->setSelected(false);
      }
    }
  }

  ListView& list_;
  QTreeWidget* tree_;
  std::vector<ListViewColumn> shownColumns_;
  bool columnsShown_ = false;
  std::map<int, QIcon> icons_;
};

// --- Check-list boxes ---------------------------------------------------------------------------

// Draws the items of a check list at their natural height, or at a height set for all rows.
class RowHeightDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void SetRowHeight(int height) { rowHeight_ = height; }
  int RowHeight() const { return rowHeight_; }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (rowHeight_ > 0) size.setHeight(rowHeight_);
    return size;
  }

 private:
  int rowHeight_ = 0;  // 0: natural
};

// A list box only one row high (the Discovery Settings dialog's family list: "about one row
// is visible" on Windows) shows exactly one row: while it is closed its row takes the whole
// view, so neither half of a second row nor a scroll bar that moves by half rows shows. The
// view's height is known only once it is laid out, hence the resize event.
class CheckListView final : public QListWidget {
 public:
  explicit CheckListView(QWidget* parent) : QListWidget(parent), delegate_(this) {
    setItemDelegate(&delegate_);
  }
  void SetOpen(bool open) {
    open_ = open;
    FitRows();
  }
  // The natural height of one row (the open list's).
  int NaturalRowHeight() {
    const int fitted = delegate_.RowHeight();
    delegate_.SetRowHeight(0);
    const int natural = count() > 0 ? sizeHintForRow(0) : 0;
    delegate_.SetRowHeight(fitted);
    return natural;
  }
  void FitRows() {
    const int natural = NaturalRowHeight();
    const int view = viewport()->height();
    const bool oneRow = !open_ && natural > 0 && view < 2 * natural;
    const int wanted = oneRow ? std::max(view, natural) : 0;
    if (wanted == delegate_.RowHeight()) return;
    delegate_.SetRowHeight(wanted);
    doItemsLayout();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QListWidget::resizeEvent(event);
    FitRows();
  }

 private:
  RowHeightDelegate delegate_;
  bool open_ = false;
};

class CheckListWidget final : public ControlWidget {
 public:
  CheckListWidget(CheckListBox& list, QWidget* parent) : ControlWidget(list), list_(list) {
    view_ = new CheckListView(parent);
    SetWidget(view_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setUniformItemSizes(true);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QObject::connect(view_, &QListWidget::itemChanged, [this](QListWidgetItem* item) {
      const int row = view_->row(item);
      const int check = item->checkState() == Qt::Checked ? 1 : 0;
      Forward([this, row, check] {
        if (list_.GetCheck(row) != check) list_.UserToggleCheck(row);
      });
    });
    // A selection the user made, not the current row: the view makes its first row current
    // when it takes the focus, and a list box given the focus selects nothing.
    QObject::connect(view_, &QListWidget::itemSelectionChanged, [this] {
      const QList<QListWidgetItem*> selected = view_->selectedItems();
      if (selected.isEmpty()) return;
      const int row = view_->row(selected.front());
      Forward([this, row] {
        if (row != list_.GetCurSel()) list_.UserSelect(row);
      });
    });
  }

 protected:
  void SyncContent(Change what) override {
    const QSignalBlocker block(view_);
    if (what == Change::Items) {
      view_->clear();
      for (const CheckListBox::Item& entry : list_.Items()) {
        auto* item = new QListWidgetItem(FromUtf8(entry.text), view_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      }
    }
    if (what == Change::Items || what == Change::State) {
      for (int row = 0; row < list_.GetCount(); ++row) {
        if (QListWidgetItem* item = view_->item(row)) {
          const int check = list_.Items()[row].check;
          item->setCheckState(check == 1   ? Qt::Checked
                              : check == 2 ? Qt::PartiallyChecked
                                           : Qt::Unchecked);
        }
      }
      view_->setCurrentRow(list_.GetCurSel());
      if (list_.GetCurSel() < 0) view_->clearSelection();
    }
    if (what == Change::Style) {
      view_->setVerticalScrollBarPolicy(list_.IsScrollBarShown() ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
    }
    if (what == Change::Style || what == Change::Items) ShowDropped();
  }

 private:
  // An open one-row list shows all its items over the controls below it; a closed one goes
  // back to its own place and size.
  void ShowDropped() {
    Sync(Change::Geometry);
    view_->SetOpen(list_.IsDroppedDown());
    if (!list_.IsDroppedDown() || list_.GetCount() == 0) return;
    QRect rect = view_->geometry();
    const int rows = view_->NaturalRowHeight() * list_.GetCount();
    rect.setHeight(std::max(rect.height(), rows + 2 * view_->frameWidth() + 2));
    view_->setGeometry(rect);
    view_->raise();
  }

  CheckListBox& list_;
  CheckListView* view_;
};

// --- IP address controls --------------------------------------------------------------------

// The four fields behave as those of the Windows IP address control: entering a field selects
// its text, so typing replaces it; "." and Right at the end of a field go on to the next one,
// as does a third digit; Left at the start of a field and Backspace at the start (or in an
// empty field) go back to the previous one; Ctrl+A selects the whole address, so that a dotted
// address typed over it replaces all four fields. The typing rules are the layer's
// (ui/ip_address_field.h); a value above 255 is refused there with its message.
class IpAddressWidget;

class IpFieldEdit final : public QLineEdit {
 public:
  IpFieldEdit(IpAddressWidget& owner, int field, QWidget* parent)
      : QLineEdit(parent), owner_(owner), field_(field) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    // A click places the caret and a closing context menu keeps the selection; the keyboard,
    // the dialog and a window active again select all, as a dialog selects an edit's text.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason) {
      selectAll();
    }
  }
  void focusOutEvent(QFocusEvent* event) override;

 private:
  IpAddressWidget& owner_;
  int field_;
};

class IpAddressWidget final : public ControlWidget {
 public:
  IpAddressWidget(IpAddressCtrl& ip, QWidget* parent) : ControlWidget(ip), ip_(ip) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    for (int field = 0; field < 4; ++field) {
      if (field > 0) {
        auto* dot = new QLabel(QStringLiteral("."), frame);
        dot->setAlignment(Qt::AlignCenter);
        layout->addWidget(dot);
      }
      auto* edit = new IpFieldEdit(*this, field, frame);
      edit->setObjectName(QStringLiteral("field%1").arg(field));
      edit->setFrame(false);
      edit->setAlignment(Qt::AlignCenter);
      edit->setMaxLength(kIpFieldDigits);
      edit->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
      edit->setFocusPolicy((ip.GetStyle() & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
      layout->addWidget(edit, 1);
      fields_[field] = edit;
      QObject::connect(edit, &QLineEdit::textEdited,
                       [this, field](const QString& text) { FieldEdited(field, text); });
    }
    SetWidget(frame);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setFocusProxy(fields_[0]);
  }

  QWidget* focusWidget() const override { return fields_[0]; }

  // The keys that cross between fields; true when the key is handled here.
  bool FieldKey(int field, QKeyEvent& event) {
    QLineEdit* edit = fields_[field];
    if (event.matches(QKeySequence::SelectAll)) {
      SelectWholeAddress();
      return true;
    }
    if (wholeAddressSelected_) ReplaceWholeAddressOnTyping(event);
    const QString text = edit->text();
    const bool selection = edit->hasSelectedText();
    const bool wholeSelected = selection && edit->selectedText() == text;
    const int caret = edit->cursorPosition();
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event.key()) {
      case Qt::Key_Period:
        if (field < 3 && IpFieldDotMovesOn(ToUtf8(text), wholeSelected)) {
          EnterField(field + 1, Entry::SelectAll);
        }
        return true;  // a dot never goes into a field
      case Qt::Key_Right:
        if (plain && field < 3 && !selection && caret == text.size()) {
          EnterField(field + 1, Entry::CaretAtStart);
          return true;
        }
        return false;
      case Qt::Key_Left:
        if (plain && field > 0 && !selection && caret == 0) {
          EnterField(field - 1, Entry::CaretAtEnd);
          return true;
        }
        return false;
      case Qt::Key_Backspace:
        if (field > 0 && !selection && caret == 0) {
          EnterField(field - 1, Entry::CaretAtEnd);
          return true;
        }
        return false;
      default:
        return false;
    }
  }

  // The focus went from a field to somewhere outside the control: the whole-address selection
  // ends.
  void FieldLostFocus() {
    QWidget* now = QApplication::focusWidget();
    if (std::find(fields_.begin(), fields_.end(), now) != fields_.end()) return;
    EndWholeAddressSelection();
  }

 protected:
  void SyncContent(Change what) override {
    if (what != Change::State) return;
    for (int field = 0; field < 4; ++field) {
      const std::optional<BYTE> value = ip_.GetField(field);
      const QString text = value ? QString::number(*value) : QString();
      if (fields_[field]->text() != text) {
        const QSignalBlocker block(fields_[field]);
        fields_[field]->setText(text);
      }
    }
  }

 private:
  enum class Entry { SelectAll, CaretAtStart, CaretAtEnd };

  void EnterField(int field, Entry entry) {
    QLineEdit* edit = fields_[field];
    edit->setFocus(Qt::OtherFocusReason);
    switch (entry) {
      case Entry::SelectAll:
        edit->selectAll();
        break;
      case Entry::CaretAtStart:
        edit->setCursorPosition(0);
        break;
      case Entry::CaretAtEnd:
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
        break;
    }
  }

  void FieldEdited(int field, const QString& text) {
    const std::string typed = ToUtf8(text);
    // A third digit of a valid value moves on; a value the layer refuses keeps the caret here.
    if (field < 3 && IpFieldIsComplete(typed) &&
        fields_[field]->cursorPosition() == text.size()) {
      EnterField(field + 1, Entry::SelectAll);
    }
    Forward([this, field, typed] {
      const std::optional<int> number = ParseIpField(typed);
      if (!ip_.UserSetField(field, typed) && number && *number > kIpFieldMax) {
        // Refused (its message has been shown): the field shows the value it kept, selected,
        // for the user to type over, in the dialog's window, active again after the box.
        SyncAll();
        fields_[field]->activateWindow();
        EnterField(field, Entry::SelectAll);
      }
    });
  }

  void SelectWholeAddress() {
    EnterField(0, Entry::SelectAll);
    for (int field = 1; field < 4; ++field) fields_[field]->selectAll();
    wholeAddressSelected_ = true;
  }

  void EndWholeAddressSelection() {
    if (!wholeAddressSelected_) return;
    wholeAddressSelected_ = false;
    for (int field = 1; field < 4; ++field) fields_[field]->deselect();
  }

  // Typing over the whole address (a character, Backspace or Delete) clears the fields after
  // the first, whose selected text the key then replaces; any other key just ends the
  // selection of the whole address.
  void ReplaceWholeAddressOnTyping(const QKeyEvent& event) {
    const bool typing = (!event.text().isEmpty() && event.text().front().isPrint()) ||
                        event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
    EndWholeAddressSelection();
    if (!typing) return;
    for (int field = 1; field < 4; ++field) {
      if (fields_[field]->text().isEmpty()) continue;
      {
        const QSignalBlocker block(fields_[field]);
        fields_[field]->clear();
      }
      Forward([this, field] { ip_.UserSetField(field, ""); });
    }
  }

  IpAddressCtrl& ip_;
  std::array<IpFieldEdit*, 4> fields_{};
  bool wholeAddressSelected_ = false;
};

void IpFieldEdit::keyPressEvent(QKeyEvent* event) {
  if (!owner_.FieldKey(field_, *event)) QLineEdit::keyPressEvent(event);
}

void IpFieldEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  owner_.FieldLostFocus();
}

}  // namespace

std::unique_ptr<ControlWidget> MakeControlWidget(Control& control, QWidget* parent) {
  std::unique_ptr<ControlWidget> made;
  switch (control.Kind()) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      made = std::make_unique<ButtonWidget>(static_cast<Button&>(control), parent);
      break;
    case ControlKind::GroupBox:
      made = std::make_unique<GroupBoxWidget>(control, parent);
      break;
    case ControlKind::Static:
      made = std::make_unique<StaticWidget>(static_cast<Static&>(control), parent);
      break;
    case ControlKind::Edit:
      made = std::make_unique<EditWidget>(static_cast<Edit&>(control), parent);
      break;
    case ControlKind::ComboBox:
      made = std::make_unique<ComboWidget>(static_cast<ComboBox&>(control), parent);
      break;
    case ControlKind::ListView:
      made = std::make_unique<ListViewWidget>(static_cast<ListView&>(control), parent);
      break;
    case ControlKind::CheckListBox:
      made = std::make_unique<CheckListWidget>(static_cast<CheckListBox&>(control), parent);
      break;
    case ControlKind::IpAddress:
      made = std::make_unique<IpAddressWidget>(static_cast<IpAddressCtrl&>(control), parent);
      break;
  }
  made->SyncAll();
  return made;
}

}  // namespace ps::ui::qt
