#include "ui/error_guard.h"

#include <exception>

#include "core/errors.h"
#include "ui/environment.h"
#include "ui/prompts.h"

bool ErrorGuard::run(const std::function<void()>& fn) const {
  QString message;
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    // Nothing past a NUL reaches what(): a text read from a file is made fit where the message
    // is built. Any other message still gets a box that fits the screen.
    message = QString::fromStdString(core::fitForMessage(e.what(), core::kMaxMessageChars));
  } catch (...) {
    message = QStringLiteral("Unknown error");
  }
  if (!prompts_.error(message)) env_.terminate();
  return false;
}
