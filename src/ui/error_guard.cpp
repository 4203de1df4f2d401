#include "ui/error_guard.h"

#include <exception>

#include "ui/environment.h"
#include "ui/prompts.h"

bool ErrorGuard::run(const std::function<void()>& fn) const {
  QString message;
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  } catch (...) {
    message = QStringLiteral("Unknown error");
  }
  if (!prompts_.error(message)) env_.terminate();
  return false;
}
