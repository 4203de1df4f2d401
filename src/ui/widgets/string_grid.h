#pragma once
// The inventory grid: a table view over core::Grid with a cursor of its own.
//
// Row 0 (the titles) is drawn as the header, column 0 (the file names) as a fixed column; neither
// takes the cursor or editing, so the cursor is only ever in column 1 or 2, row 1 or below.
// An in-place editor always stands in the current cell and writes each edit into its cell; it
// and the cells show a text as ui/edited_text.h makes it, so an edit keeps the bytes it did
// not touch.
// Setting the cursor from code runs the click handler synchronously, so an exception thrown by
// the handler reaches the code that moved the cursor. Events that come from the user (clicks,
// keys) run through runUserEvent, the window's error guard.
#include <QColor>
#include <QRect>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid.h"

class QLineEdit;
class QHelpEvent;
class GridModel;
class GridCellEditor;

class StringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit StringGrid(QWidget* parent = nullptr);
  ~StringGrid() override;

  // Cells, index-checked: outside the grid throws core::GridIndexError.
  const std::string& cell(int col, int row) const;
  void setCell(int col, int row, std::string_view text);
  int rowCount() const;
  // Keeps rows below the count with their texts and heights, drops the rest, appends empty
  // rows at the default height; the cursor is pulled back into the grid without a click.
  void setRowCount(int count);
  int colCount() const { return core::Grid::kColumns; }
  // Every cell empty; row count, widths and heights stay.
  void clean();
  // Many changes at once (a load). The view and the editor are brought up to date once,
  // also when fn throws; the cursor is pulled back into the grid without a click.
  void modify(const std::function<void(core::Grid&)>& fn);
  const core::Grid& data() const { return grid_; }

  // Outside the grid throws core::GridIndexError. Row 0 is the title row (the header); a height
  // of 0 hides the row.
  int colWidth(int col) const;
  void setColWidth(int col, int width);
  int rowHeight(int row) const;
  void setRowHeight(int row, int height);
  int defaultRowHeight() const;

  // The cursor. A value equal to the current one does nothing. Any other is clamped into
  // columns 1..2 and rows 1..rowCount-1; the cursor moves there (when that is another cell)
  // and then onClick runs once, even when the clamped cell is the cursor's own.
  int col() const { return col_; }
  int row() const { return row_; }
  void setCol(int value);
  void setRow(int value);

  // The text shown when the mouse rests on the grid (plain text).
  const std::string& hint() const { return hint_; }
  void setHint(const std::string& text);

  // The in-place editor of the current cell (nullptr while no cell can take the cursor).
  QLineEdit* editor() const;
  void setEditorColor(const QColor& color);
  QColor editorColor() const;
  // Gives the editor of the current cell the keyboard focus.
  void openEditor();

  // The selected range of cells as (column, row) corners, columns 1..2: the cursor's cell alone
  // unless Shift with a navigation key or a click, or a drag with the mouse, spread it. Drawn
  // as a selection; any other move of the cursor shrinks it to the cursor's cell again.
  QRect selection() const {
    return QRect(QPoint(std::min(anchor_.x(), extent_.x()), std::min(anchor_.y(), extent_.y())),
                 QPoint(std::max(anchor_.x(), extent_.x()), std::max(anchor_.y(), extent_.y())));
  }

  // Where a cell is drawn, in the coordinates of the widget that draws it: the header for
  // row 0, the viewport for the other rows. For tests and for mapping clicks.
  QRect cellRect(int col, int row) const;

  // Events, bound by the window.
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void()> onEditingDone;
  // Key release in the grid or its editor; auto-repeated releases are not passed on.
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKeyUp;
  // Runs an event that comes from the user; the window sets its error guard here.
  std::function<void(const std::function<void()>&)> runUserEvent;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateEditorGeometries() override;

 public:
  // Typing while the view itself has the focus must not move Qt's current index.
  void keyboardSearch(const QString&) override {}

 private:
  friend class GridCellEditor;
  bool hasCells() const { return grid_.rowCount() > 1; }
  void checkRow(int row) const;
  void checkCol(int col) const;
  void moveCursorTo(int col, int row);  // no click
  void userMoveTo(int col, int row);    // moves, then onClick through runUserEvent
  // A user's move that spreads the selection from its anchor instead of shrinking it.
  void userExtendTo(int col, int row);
  void dragSelectionTo(QPoint viewportPos);
  void applySelection();
  void clampCursor();
  void syncView();
  void placeEditor();
  void refreshEditorText();
  void editorTextEdited(const QString& text);
  bool handleNavigationKey(QKeyEvent* event, bool fromEditor);
  int nextVisibleRow(int from, int step) const;
  int pageRow(int step) const;
  void userEvent(const std::function<void()>& fn);
  void keyReleased(QKeyEvent* event);
  bool showHint(QHelpEvent* event, QWidget* widget);
  void applyRowHeight(int row);
  void applySizes(const std::vector<int>& colWidths);
  void updateDefaultRowHeight();

  core::Grid grid_;
  std::unique_ptr<GridModel> model_;
  std::map<int, int> rowHeights_;  // rows with a height of their own
  int col_ = 1;
  int row_ = 1;
  std::string hint_;
  QColor editorColor_;
  bool hasEditorColor_ = false;
  GridCellEditor* editor_ = nullptr;
  QPoint anchor_{1, 1};  // the selection's fixed corner
  QPoint extent_{1, 1};  // its moving corner: the cursor, or the cell a drag has reached
  bool keepAnchor_ = false;
  bool dragging_ = false;
};
