// Program entry: the application title first (it captions every message box), then the
// application object, the main window and the event loop. Nothing is saved on the way out.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

#include "ui/qt_prompts.h"
#include "ui/system_environment.h"
#include "ui/window/tform1.h"

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("Квелторан"));
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");  // file names and the photo sort follow the locale

  QTranslator qtTranslations;
  if (qtTranslations.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTranslations);

  QtPrompts prompts;
  SystemEnvironment env;
  TForm1 form(prompts, env);
  if (env.terminated()) return 0;  // Cancel in an error box during start-up
  prompts.setParent(&form);
  form.show();
  return app.exec();
}
