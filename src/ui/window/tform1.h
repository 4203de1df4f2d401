#pragma once
// The main window: its twenty components, the program's shared state and its handlers.
// The handlers are defined in one source file per feature beside this one (startup.cpp,
// photo_folder.cpp, saving.cpp, editing.cpp, search.cpp, view_mode.cpp, renaming.cpp,
// distribution.cpp, enlargement.cpp, form_keys.cpp).
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/error_guard.h"
#include "ui/widgets/file_dialog.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;
class EditBox;
class MemoBox;
class FileListBox;
class PreviewImage;
class StringGrid;
class Environment;
class Prompts;

inline constexpr const char* kNoInventoryName = "имя не указано";
inline constexpr const char* kNoPhotoFolder = "каталог с фото не указан";
inline constexpr const char* kInfoLabel = "Информация:";
inline constexpr const char* kSearchPlaceholder = "Поиск в описи (ввести текст и два клика мышью)";

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // FormCreate runs inside the constructor, through the error guard.
  TForm1(Prompts& prompts, Environment& env, QWidget* parent = nullptr);
  ~TForm1() override;

  // Components, in the order of their declaration.
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QCheckBox* CheckBox1;
  EditBox* Edit1;
  EditBox* Edit2;
  EditBox* Edit3;
  EditBox* Edit4;
  FileListBox* FileListBox1;
  PreviewImage* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  MemoBox* Memo1;
  FileDialog OpenDialog1{FileDialog::Kind::Open, {}, {}, {}};
  FileDialog SaveDialog1{FileDialog::Kind::Save, {}, {}, {}};
  FileDialog SelectDirectoryDialog1{FileDialog::Kind::SelectFolder, {}, {}, {}};
  StringGrid* StringGrid1;
  QTimer* Timer1;

  // State shared by the handlers and the timer.
  std::string DIRNAME;  // the photo folder, ending in "/"
  std::string FILNAME;  // the inventory base name, or kNoInventoryName
  std::string CSVNAME;  // the base name handed to LOADSCV and SAVESCV
  int XMLCOL = 0;
  int XMLROW = 0;
  int TFINDER = 0;
  int TICK = 0;
  int KOLVO = 0;

  // Handlers, bound to the components' events.
  void FormCreate();
  void FormDblClick();
  void FormKeyDown(int key, Qt::KeyboardModifiers shift);
  // The key code FormKeyDown is given: Qt's, with the S key known by its place on the keyboard.
  static int formKeyCode(const QKeyEvent& event);
  void Timer1Timer();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void StringGrid1Click();
  void StringGrid1DblClick();
  void StringGrid1EditingDone();
  void StringGrid1KeyUp(int key, Qt::KeyboardModifiers shift);
  void Memo1Change();
  void Memo1DblClick();
  void Memo1KeyPress(char32_t& key);
  void Edit1KeyPress(char32_t& key);
  void Edit4KeyPress(char32_t& key);
  void Edit2Change();
  void Edit2Click();
  void Edit2KeyUp(int key, Qt::KeyboardModifiers shift);
  void Edit3DblClick();
  void Image1Click();

  // Procedures shared by the handlers.
  void LOADSCV();
  void SAVESCV();
  // False when it refused or failed.
  bool QUICKSAVE();
  void SAVESETTINGS();
  void SHOWSTATUS();
  void FLASHLABEL();
  void SEARCH();
  void IMGCLICK();

  // The label's background colour.
  QColor labelColor() const;
  void setLabelColor(const QColor& color);
  std::string settingsPath() const;
  const ErrorGuard& guard() const { return guard_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createComponents();
  void bindEvents();
  void runUserEvent(const std::function<void()>& fn);
  void saveSequence();
  // An empty memo and one data row per name of the photo list, its file name alone filled in.
  void rebuildGridFromPhotoList();
  void previewKey(QWidget* receiver, QKeyEvent* key);
  // With the display on, the photos to decode in the background while the cursor is at row, so
  // that a step shows at once: those of the rows ahead in the way the cursor goes, nearest
  // first, one for each decode the preview runs at once, then that of the row behind.
  std::vector<std::string> photosAround(int row);

  Prompts& prompts_;
  Environment& env_;
  ErrorGuard guard_;
  bool centred_ = false;
  // The row the photos around were last asked for, and the way the cursor went there: 1 down,
  // -1 up.
  int prefetchedRow_ = 0;
  int travel_ = 1;
  // The key press last previewed and the widget it reached, to tell its travel up the parents.
  const QKeyEvent* previewedKey_ = nullptr;
  QPointer<QWidget> previewedAt_;
};
