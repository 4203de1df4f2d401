/*
 * Shows a core::Grid in a Qt table view with one editor and a cursor that the view keeps itself.
 * GridModel maps grid row n to model row n-1 and shows row 0 through the horizontal header, while
 * GridDelegate paints cells straight from the grid. Code changes (setCell, setRowCount, clean,
 * modify) change grid_ between the model's begin/end or before its change signals, then pull the
 * cursor and editor back into step. The cursor (col_, row_) and the selection corners (anchor_,
 * extent_) are StringGrid's own state; Qt's current index and selection model only mirror them.
 * Edits flow the other way: the editor's textEdited writes into grid_, and user-caused callbacks
 * run through userEvent.
 */
#include "ui/widgets/string_grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <exception>
#include <limits>

#include "core/errors.h"
#include "ui/edited_text.h"
#include "ui/widgets/controls.h"

// Model row m is grid row m + 1: row 0 is shown by the horizontal header.
class GridModel : public QAbstractTableModel {
 public:
  // Bound to StringGrid::grid_, which is declared before model_ and so is already constructed when
  // the model is made.
  explicit GridModel(core::Grid& grid) : grid_(grid) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // A grid holding only the title row, or no rows at all, gives 0 model rows.
    return parent.isValid() ? 0 : std::max(0, grid_.rowCount() - 1);
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : core::Grid::kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // Model row 0 reads grid row 1, the first row below the titles.
    return editableText(grid_.rowAt(index.row() + 1)[index.column()]);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // An empty string rather than an empty QVariant, so a section with no title row shows blank.
    if (section < 0 || section >= core::Grid::kColumns || grid_.rowCount() < 1) return QString();
    return editableText(grid_.rowAt(0)[section]);
  }
  // The fixed column must not take the cursor: without ItemIsEnabled Qt skips it.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The other columns are not editable either: editing goes through GridCellEditor, never Qt's
    // own editors.
    if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }

  // Public wrappers, because the begin/end calls are protected in QAbstractTableModel and
  // StringGrid must bracket its changes to grid_ with them.
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  // first and last are model rows, inclusive.
  void beginRows(int first, int last, bool insert) {
    if (insert)
      beginInsertRows({}, first, last);
    else
      beginRemoveRows({}, first, last);
  }
  void endRows(bool insert) {
    if (insert)
      endInsertRows();
    else
      endRemoveRows();
  }

 private:
  core::Grid& grid_;
};

namespace {

// Insets the cell text on each side and also enters, twice, into the default row height.
constexpr int kTextPadding = 3;

// Paints straight from the core grid: no QVariant per cell, the fixed column in header look
// (Qt would grey it out, its cells being disabled), and only the grid lines the grid wants.
// A text is drawn as the editor shows it, with a mark for each byte that is not UTF-8.
class GridDelegate : public QStyledItemDelegate {
 public:
  GridDelegate(const core::Grid& grid, QObject* parent)
      : QStyledItemDelegate(parent), grid_(grid) {}

  // Only the fixed column is filled here; text is inset by kTextPadding on both sides and kept on
  // one line.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool fixed = index.column() == 0;
    const QPalette& pal = option.palette;
    const QWidget* view = option.widget;
    if (fixed) painter->fillRect(r, pal.button());
    const std::string& text = grid_.rowAt(index.row() + 1)[index.column()];
    if (!text.empty()) {
      painter->setFont(option.font);
      painter->setPen(pal.color(QPalette::Active, fixed ? QPalette::ButtonText : QPalette::Text));
      painter->drawText(r.adjusted(kTextPadding, 0, -kTextPadding, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, editableText(text));
    }
    // The style hint arrives as an int; -1 means the style gives none, and the palette's Mid
    // colour is used.
    const int lineRgb =
        view ? view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view) : -1;
    painter->setPen(lineRgb != -1 ? QColor::fromRgb(static_cast<QRgb>(lineRgb))
                                  : pal.color(QPalette::Mid));
    // Each cell draws its right edge; only editable cells draw a bottom edge, so the fixed column
    // has no lines between its rows.
    painter->drawLine(r.topRight(), r.bottomRight());
    if (!fixed) painter->drawLine(r.bottomLeft(), r.bottomRight());
  }

  // No Qt editor is ever made; the one GridCellEditor serves every cell.
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }

 private:
  const core::Grid& grid_;
};

}  // namespace

// The one in-place editor; it moves with the cursor, so its focus and colour survive moves.
class GridCellEditor : public QLineEdit {
 public:
  // Parented to the viewport, so its geometry is in the same coordinates that visualRect gives in
  // placeEditor.
  explicit GridCellEditor(StringGrid* grid) : QLineEdit(grid->viewport()), grid_(grid) {
    setFrame(false);
    // QLineEdit cuts a text to maxLength, which would cut long cells on the next edit.
    setMaxLength(std::numeric_limits<int>::max());
    blankControlsTheUserEnters(this);
    // textEdited fires only for the user's typing, not for setText, so showing a cell's text never
    // writes it back into the grid.
    connect(this, &QLineEdit::textEdited, this, [this] { grid_->editorTextEdited(text()); });
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Navigation keys go first; with fromEditor true, Left and Right still move the caret unless
    // it stands at an edge.
    if (grid_->handleNavigationKey(event, true)) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
      grid_->userEvent([g = grid_] {
        if (g->onEditingDone) g->onEditingDone();
      });
      // Return in column 2 moves to column 1 of the same row, which also runs onClick; in column 1
      // the cursor stays.
      if (grid_->col_ == 2) grid_->userMoveTo(1, grid_->row_);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    QLineEdit::keyReleaseEvent(event);
    event->accept();  // else it reaches the grid a second time
    // Editor key releases reach onKeyUp the same way as the grid's own.
    grid_->keyReleased(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The cell is already the cursor's, so this only runs onClick: a click into the editor counts
    // as a click on the cell.
    grid_->userMoveTo(grid_->col_, grid_->row_);
    grid_->dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    QLineEdit::mouseMoveEvent(event);
    // A drag that leaves the cell selects cells rather than text.
    if ((event->buttons() & Qt::LeftButton) && !rect().contains(event->position().toPoint()))
      grid_->dragSelectionTo(mapTo(grid_->viewport(), event->position().toPoint()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLineEdit::mouseReleaseEvent(event);
    grid_->dragging_ = false;
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QLineEdit::mouseDoubleClickEvent(event);
    grid_->userEvent([g = grid_] {
      if (g->onDblClick) g->onDblClick();
    });
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    // Focus lost to a popup or to another window does not end the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
      return;
    QWidget* next = QApplication::focusWidget();
    // Focus moving to the grid or one of its other children, such as the header, does not end the
    // edit either.
    if (!next || next == grid_ || grid_->isAncestorOf(next)) return;
    grid_->userEvent([g = grid_] {
      if (g->onEditingDone) g->onEditingDone();
    });
  }

 private:
  StringGrid* grid_;
};

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), model_(std::make_unique<GridModel>(grid_)) {
  setModel(model_.get());
  // Parented to the grid, so Qt deletes the delegate with it.
  setItemDelegate(new GridDelegate(grid_, this));
  // Mouse and keys never select through Qt; applySelection sets the selection model directly.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab passes the focus on instead of moving between cells.
  setTabKeyNavigation(false);
  // Grid lines are drawn by GridDelegate.
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setSortingEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  QHeaderView* top = horizontalHeader();
  top->setSectionsClickable(false);
  top->setSectionsMovable(false);
  top->setHighlightSections(false);
  top->setSortIndicatorShown(false);
  top->setStretchLastSection(false);
  // Users can drag column dividers; a minimum of 0 lets setColWidth make a column 0 wide.
  top->setSectionResizeMode(QHeaderView::Interactive);
  top->setMinimumSectionSize(0);
  top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  top->setTextElideMode(Qt::ElideNone);
  // Lets eventFilter take the header's tooltips and double clicks.
  top->viewport()->installEventFilter(this);

  QHeaderView* side = verticalHeader();
  side->hide();
  // Row heights come only from setRowHeight and the default, never from dragging.
  side->setSectionResizeMode(QHeaderView::Fixed);
  // Without this a row of height 1 comes out about 18 pixels high.
  side->setMinimumSectionSize(0);

  // Made before updateDefaultRowHeight so the font and placement reach it.
  editor_ = new GridCellEditor(this);
  // Keeps the editor over its cell whenever a column or row changes size.
  connect(top, &QHeaderView::sectionResized, this, [this] { placeEditor(); });
  connect(side, &QHeaderView::sectionResized, this, [this] { placeEditor(); });

  updateDefaultRowHeight();
  // With no cells yet this only sets col_ and row_ and calls placeEditor.
  moveCursorTo(col_, row_);
}

StringGrid::~StringGrid() {
  // Nothing said during the teardown may reach a window that is being destroyed.
  onClick = nullptr;
  onDblClick = nullptr;
  onEditingDone = nullptr;
  onKeyUp = nullptr;
  runUserEvent = nullptr;
  // The focus proxy points at the editor and is cleared before the editor is deleted.
  setFocusProxy(nullptr);
  delete editor_;
  editor_ = nullptr;
  // model_ is destroyed only after this body ends; detaching it first leaves the view no pointer
  // to it.
  setModel(nullptr);
}

void StringGrid::checkRow(int row) const {
  // The error carries the checked index in its own position and 0 in the other.
  if (row < 0 || row >= grid_.rowCount()) throw core::GridIndexError(0, row);
}

void StringGrid::checkCol(int col) const {
  if (col < 0 || col >= colCount()) throw core::GridIndexError(col, 0);
}

const std::string& StringGrid::cell(int col, int row) const { return grid_.cell(col, row); }

void StringGrid::setCell(int col, int row, std::string_view text) {
  grid_.setCell(col, row, text);
  // Row 0 lives in the header, so the header is told instead of the model's cells.
  if (row == 0) {
    emit model_->headerDataChanged(Qt::Horizontal, col, col);
    return;
  }
  const QModelIndex index = model_->index(row - 1, col);
  emit model_->dataChanged(index, index);
  // Only the cursor's cell has its text in the editor; refreshEditorText leaves the caret alone
  // when the text is equal.
  if (col == col_ && row == row_) refreshEditorText();
}

int StringGrid::rowCount() const { return grid_.rowCount(); }

void StringGrid::setRowCount(int count) {
  // Example: 5 rows to 3 gives oldRows 4 and newRows 2, so model rows 2..3 are removed.
  count = std::max(0, count);
  const int oldRows = model_->rowCount();
  const int newRows = std::max(0, count - 1);
  // True when the title row appears or goes, for example 0 to 1 row, where the model row count
  // stays 0.
  const bool titleChanges = (grid_.rowCount() == 0) != (count == 0);
  if (newRows != oldRows) {
    const bool insert = newRows > oldRows;
    model_->beginRows(std::min(oldRows, newRows), std::max(oldRows, newRows) - 1, insert);
    // The grid changes between begin and end, as the model contract requires.
    grid_.setRowCount(count);
    model_->endRows(insert);
  } else {
    grid_.setRowCount(count);
  }
  if (titleChanges) emit model_->headerDataChanged(Qt::Horizontal, 0, colCount() - 1);
  // Example: a count of 3 drops the own heights of rows 3 and up.
  rowHeights_.erase(rowHeights_.lower_bound(count), rowHeights_.end());
  // Without its own height the title row goes back to the default height.
  if (!rowHeights_.count(0)) horizontalHeader()->setFixedHeight(defaultRowHeight());
  clampCursor();
}

void StringGrid::clean() {
  grid_.clear();
  emit model_->headerDataChanged(Qt::Horizontal, 0, colCount() - 1);
  if (model_->rowCount() > 0)
    emit model_->dataChanged(model_->index(0, 0),
                             model_->index(model_->rowCount() - 1, colCount() - 1));
  refreshEditorText();
}

void StringGrid::modify(const std::function<void(core::Grid&)>& fn) {
  std::vector<int> widths;
  // Taken before the reset, which gives every section Qt's default size.
  for (int c = 0; c < colCount(); ++c) widths.push_back(horizontalHeader()->sectionSize(c));
  // Its destructor runs on return and when fn throws, so endReset always pairs the beginReset
  // below.
  struct Finish {
    StringGrid* g;
    const std::vector<int>& widths;
    ~Finish() {
      g->model_->endReset();
      auto& heights = g->rowHeights_;
      // The max keeps the title row's height when the grid ends up empty; with 4 rows, heights of
      // rows 0..3 stay.
      heights.erase(heights.lower_bound(std::max(g->grid_.rowCount(), 1)), heights.end());
      // A model reset gives every section Qt's default size again.
      g->applySizes(widths);
      g->clampCursor();
    }
  };
  model_->beginReset();
  Finish finish{this, widths};
  fn(grid_);
}

void StringGrid::applySizes(const std::vector<int>& colWidths) {
  for (int c = 0; c < static_cast<int>(colWidths.size()); ++c)
    horizontalHeader()->resizeSection(c, colWidths[c]);
  for (const auto& [row, height] : rowHeights_) applyRowHeight(row);
  if (!rowHeights_.count(0)) horizontalHeader()->setFixedHeight(defaultRowHeight());
}

int StringGrid::colWidth(int col) const {
  checkCol(col);
  return horizontalHeader()->sectionSize(col);
}

void StringGrid::setColWidth(int col, int width) {
  checkCol(col);
  // Negative widths become 0.
  horizontalHeader()->resizeSection(col, std::max(0, width));
  placeEditor();
}

int StringGrid::rowHeight(int row) const {
  checkRow(row);
  auto it = rowHeights_.find(row);
  return it != rowHeights_.end() ? it->second : defaultRowHeight();
}

void StringGrid::setRowHeight(int row, int height) {
  checkRow(row);
  // Negative heights become 0, which hides the row.
  rowHeights_[row] = std::max(0, height);
  applyRowHeight(row);
  placeEditor();
}

void StringGrid::applyRowHeight(int row) {
  // at() requires an entry for the row; every caller passes a key of rowHeights_.
  const int height = rowHeights_.at(row);
  if (row == 0) {
    horizontalHeader()->setFixedHeight(height);
    return;
  }
  QHeaderView* side = verticalHeader();
  // Hidden rather than 0 high, so that Qt's navigation and hit tests skip the row too.
  side->setSectionHidden(row - 1, height == 0);
  // A hidden section is not resized, so it keeps its last size.
  if (height > 0) side->resizeSection(row - 1, height);
}

int StringGrid::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void StringGrid::updateDefaultRowHeight() {
  // Example: a font 16 pixels high gives 16 + 6 + 1 = 23.
  const int height = fontMetrics().height() + 2 * kTextPadding + 1;
  horizontalHeader()->setFont(font());
  // Guarded for calls made before the constructor creates the editor.
  if (editor_) editor_->setFont(font());
  // Qt gives every visible section the new default, own heights included.
  verticalHeader()->setDefaultSectionSize(height);
  // Own heights are put back after Qt overwrote them with the new default.
  for (const auto& [row, h] : rowHeights_) applyRowHeight(row);
  if (!rowHeights_.count(0)) horizontalHeader()->setFixedHeight(height);
  placeEditor();
}

void StringGrid::setCol(int value) {
  if (value == col_) return;
  // Example: with col_ 1, setCol(5) moves to 2; setCol(0) clamps to 1, the cursor stays, and
  // onClick still runs.
  const int col = std::clamp(value, 1, 2);
  if (col != col_) {
    if (hasCells())
      moveCursorTo(col, row_);
    else
      col_ = col;
  }
  // Called directly, not through userEvent, so the handler's exception reaches the caller.
  if (onClick) onClick();
}

void StringGrid::setRow(int value) {
  if (value == row_) return;
  // Example: with 4 rows, setRow(10) clamps to 3.
  const int row = hasCells() ? std::clamp(value, 1, grid_.rowCount() - 1) : 1;
  if (row != row_) moveCursorTo(col_, row);
  if (onClick) onClick();
}

void StringGrid::moveCursorTo(int col, int row) {
  col_ = col;
  row_ = row;
  if (!hasCells()) {
    placeEditor();
    return;
  }
  // Every edit is already in its cell, so the old cell needs nothing; the new one is shown.
  editor_->setText(editableText(grid_.rowAt(row_)[col_]));
  syncView();
  // extent_ follows the cursor; anchor_ follows too unless userExtendTo has set keepAnchor_.
  extent_ = QPoint(col_, row_);
  if (!keepAnchor_) anchor_ = extent_;
  applySelection();
}

void StringGrid::applySelection() {
  // The cursor's cell alone is not drawn as a selection: the editor stands there.
  if (!hasCells() || anchor_ == extent_) {
    selectionModel()->clearSelection();
    return;
  }
  const QRect r = selection();
  // The selection is in grid rows; model rows are one lower.
  selectionModel()->select(QItemSelection(model_->index(r.top() - 1, r.left()),
                                          model_->index(r.bottom() - 1, r.right())),
                           QItemSelectionModel::ClearAndSelect);
}

void StringGrid::userExtendTo(int col, int row) {
  // Restores keepAnchor_ even when onClick throws.
  const QScopedValueRollback keep(keepAnchor_, true);
  userMoveTo(col, row);
}

void StringGrid::dragSelectionTo(QPoint viewportPos) {
  if (!dragging_ || !hasCells()) return;
  const QModelIndex index = indexAt(viewportPos);
  if (!index.isValid()) return;
  // A drag over the fixed column reaches column 1; indexAt gives an invalid index outside the
  // cells. A drag moves extent_ only, not the cursor.
  const QPoint reached(std::max(index.column(), 1), index.row() + 1);
  if (reached == extent_) return;
  extent_ = reached;
  applySelection();
}

void StringGrid::syncView() {
  const QModelIndex index = model_->index(row_ - 1, col_);
  // NoUpdate moves Qt's current index without touching its selection.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  // A hidden row has no rect to scroll to.
  if (isVisible() && rowHeight(row_) > 0) scrollTo(index);
  placeEditor();
}

void StringGrid::userMoveTo(int col, int row) {
  // onClick runs even when the cell stays the same.
  if (col != col_ || row != row_) moveCursorTo(col, row);
  userEvent([this] {
    if (onClick) onClick();
  });
}

void StringGrid::clampCursor() {
  if (!hasCells()) {
    row_ = 1;
    placeEditor();
    return;
  }
  // Not moveCursorTo: when the cursor stays, the caret must stay too.
  row_ = std::min(row_, grid_.rowCount() - 1);
  refreshEditorText();
  syncView();
  // Any selection collapses to the cursor's cell.
  anchor_ = extent_ = QPoint(col_, row_);
  applySelection();
}

void StringGrid::placeEditor() {
  if (!editor_) return;
  QRect r;
  // r stays empty with no cells; visualRect is empty for a hidden row or a 0-wide column.
  if (hasCells()) r = visualRect(model_->index(row_ - 1, col_));
  if (r.width() > 0 && r.height() > 0) {
    editor_->setGeometry(r);
    if (!editor_->isVisibleTo(this)) editor_->show();
    // As focus proxy the editor takes the focus whenever the grid is given it; a grid that already
    // had focus hands it over.
    if (focusProxy() != editor_) {
      const bool gridFocused = hasFocus();
      setFocusProxy(editor_);
      if (gridFocused) editor_->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  if (!editor_->isVisibleTo(this)) return;
  // Hiding the focused editor would send the focus on to the next widget of the window.
  const bool editorFocused = editor_->hasFocus();
  // The proxy is dropped and the grid focused before hiding, so the focus stays in the grid.
  setFocusProxy(nullptr);
  if (editorFocused) setFocus(Qt::OtherFocusReason);
  editor_->hide();
}

void StringGrid::updateEditorGeometries() {
  // Qt calls this after layout changes; the editor is not one Qt manages, so it is placed here.
  QTableView::updateEditorGeometries();
  placeEditor();
}

void StringGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  placeEditor();
}

void StringGrid::refreshEditorText() {
  if (!editor_ || !hasCells()) return;
  const QString text = editableText(grid_.rowAt(row_)[col_]);
  // Setting an equal text would still move the caret to the end.
  if (editor_->text() != text) editor_->setText(text);
}

void StringGrid::editorTextEdited(const QString& text) {
  if (!hasCells()) return;
  // The grid stores bytes, so the shown text is turned back with editedBytes.
  grid_.setCell(col_, row_, editedBytes(text));
  const QModelIndex index = model_->index(row_ - 1, col_);
  emit model_->dataChanged(index, index);
}

void StringGrid::setHint(const std::string& text) { hint_ = text; }

QLineEdit* StringGrid::editor() const { return hasCells() ? editor_ : nullptr; }

void StringGrid::setEditorColor(const QColor& color) {
  editorColor_ = color;
  hasEditorColor_ = true;
  // Base is the line edit's background colour.
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Base, color);
  editor_->setPalette(pal);
}

QColor StringGrid::editorColor() const {
  // Without a colour of its own, the editor's current palette answers.
  return hasEditorColor_ ? editorColor_ : editor_->palette().color(QPalette::Base);
}

void StringGrid::openEditor() {
  if (!hasCells()) return;
  // A hidden editor (hidden row, 0-wide column) cannot take focus, so the grid takes it.
  if (editor_->isVisibleTo(this))
    editor_->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

QRect StringGrid::cellRect(int col, int row) const {
  checkCol(col);
  checkRow(row);
  if (row == 0) {
    const QHeaderView* top = horizontalHeader();
    // sectionViewportPosition already accounts for horizontal scrolling.
    return {top->sectionViewportPosition(col), 0, top->sectionSize(col), top->height()};
  }
  return visualRect(model_->index(row - 1, col));
}

void StringGrid::userEvent(const std::function<void()>& fn) {
  // runUserEvent is handed fn and must run it itself.
  if (runUserEvent) {
    runUserEvent(fn);
    return;
  }
  // Without the window's guard an exception must still not unwind through Qt's event code.
  try {
    fn();
  } catch (const std::exception& e) {
    // Only std::exception is caught and reported.
    qWarning("StringGrid: %s", e.what());
  }
}

int StringGrid::nextVisibleRow(int from, int step) const {
  // Rows of height 0 are skipped; -1 means none. From 0 with step 1 it finds the first visible
  // row, from rowCount with step -1 the last.
  for (int r = from + step; r >= 1 && r < grid_.rowCount(); r += step)
    if (rowHeight(r) > 0) return r;
  return -1;
}

// Example: a viewport 100 high with rows 23 high sums 23, 46, 69, 92, then 115 > 100 stops, so
// PageDown moves 4 rows. At least one row is moved if any is visible.
int StringGrid::pageRow(int step) const {
  const int page = viewport()->height();
  int target = row_;
  int used = 0;
  for (int r = nextVisibleRow(row_, step); r != -1; r = nextVisibleRow(r, step)) {
    used += rowHeight(r);
    if (used > page && target != row_) break;
    target = r;
  }
  return target;
}

bool StringGrid::handleNavigationKey(QKeyEvent* event, bool fromEditor) {
  if (!hasCells()) return false;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  int col = col_;
  int row = row_;
  switch (event->key()) {
    case Qt::Key_Up:
      row = nextVisibleRow(row_, -1);
      break;
    case Qt::Key_Down:
      row = nextVisibleRow(row_, 1);
      break;
    case Qt::Key_PageUp:
      row = pageRow(-1);
      break;
    case Qt::Key_PageDown:
      row = pageRow(1);
      break;
    case Qt::Key_Home:
    case Qt::Key_End: {
      // Home and End without Ctrl are left to the editor's caret.
      if (!ctrl) return false;
      const bool home = event->key() == Qt::Key_Home;
      col = home ? 1 : 2;
      row = home ? nextVisibleRow(0, 1) : nextVisibleRow(grid_.rowCount(), -1);
      break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool left = event->key() == Qt::Key_Left;
      if (fromEditor) {
        // Left and Right move between cells only with no text selected, no Ctrl, and the caret at
        // the edge: with text "ab" and the caret at 2, Right moves to column 2.
        if (editor_->hasSelectedText() || ctrl) return false;
        const int atEdge = left ? 0 : editor_->text().size();
        if (editor_->cursorPosition() != atEdge) return false;
      }
      col = left ? 1 : 2;
      // Already in that column: the key is left to others.
      if (col == col_) return false;
      break;
    }
    default:
      return false;
  }
  // Accepted even when nothing moves, so the key goes no further.
  event->accept();
  if (row == -1) return true;  // no visible row that way
  if (col == col_ && row == row_) return true;
  if (shift)
    userExtendTo(col, row);
  else
    userMoveTo(col, row);
  return true;
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  // Qt's own handling would move its current index or start its own editor.
  if (!handleNavigationKey(event, false)) event->ignore();
}

void StringGrid::keyReleased(QKeyEvent* event) {
  // Auto-repeated releases are not passed on.
  if (event->isAutoRepeat()) return;
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  userEvent([this, key, modifiers] {
    if (onKeyUp) onKeyUp(key, modifiers);
  });
}

void StringGrid::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  keyReleased(event);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // Only the left button on an editable cell moves the cursor; column 0 takes no cursor.
  if (!index.isValid() || index.column() == 0) return;
  if (event->modifiers() & Qt::ShiftModifier)
    userExtendTo(index.column(), index.row() + 1);
  else
    userMoveTo(index.column(), index.row() + 1);
  // Set also after a Shift click, so a drag can go on spreading the selection.
  dragging_ = true;
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    event->accept();
    dragSelectionTo(event->position().toPoint());
    return;
  }
  // Without a left-button drag, Qt's own handling runs.
  QTableView::mouseMoveEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  dragging_ = false;
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  userEvent([this] {
    if (onDblClick) onDblClick();
  });
}

void StringGrid::focusInEvent(QFocusEvent* event) {
  // Not QAbstractItemView's: it would pick a current index of its own. While the editor is
  // shown it is the focus proxy, so the grid itself only gets the focus when it is hidden.
  QWidget::focusInEvent(event);
  // The view is repainted so its look follows the focus.
  viewport()->update();
}

bool StringGrid::showHint(QHelpEvent* event, QWidget* widget) {
  // An empty hint hides any tooltip already shown; true stops Qt's view from handling the tooltip.
  if (hint_.empty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // Escaped into HTML, since QToolTip would render a text that looks like markup as markup.
  QToolTip::showText(event->globalPos(),
                     Qt::convertFromPlainText(editableText(hint_), Qt::WhiteSpaceNormal), widget);
  return true;
}

bool StringGrid::event(QEvent* event) {
  // The grid's own tooltips; those over cells arrive through viewportEvent.
  if (event->type() == QEvent::ToolTip) return showHint(static_cast<QHelpEvent*>(event), this);
  return QTableView::event(event);
}

void StringGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // A new font changes the default row height and the editor's font.
  if (event->type() == QEvent::FontChange) updateDefaultRowHeight();
}

bool StringGrid::viewportEvent(QEvent* event) {
  // Tooltips over the cells arrive at the viewport, not the grid.
  if (event->type() == QEvent::ToolTip)
    return showHint(static_cast<QHelpEvent*>(event), viewport());
  return QTableView::viewportEvent(event);
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport()) {
    switch (event->type()) {
      case QEvent::ToolTip:
        return showHint(static_cast<QHelpEvent*>(event), horizontalHeader()->viewport());
      case QEvent::MouseButtonDblClick:
        // Consumed: Qt would otherwise fit the column to its contents on a divider.
        userEvent([this] {
          if (onDblClick) onDblClick();
        });
        return true;
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, event);
}
