#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

// Read by AddressSanitizer as it starts, in the sanitizer build only. LeakSanitizer's
// exit-time scan can crash on the thread-local storage of the libraries Qt loads; the window
// tests are checked for memory errors without it.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  // gtest discovery runs this binary without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("LC_ALL")) qputenv("LC_ALL", "C.UTF-8");
  QCoreApplication::setApplicationName(QStringLiteral("Квелторан"));
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
