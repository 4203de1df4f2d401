#include "ui/system_environment.h"

#include <unistd.h>

#include <QCoreApplication>
#include <ctime>

std::string SystemEnvironment::programFolder() const {
  // The executable's own folder, never the working directory.
  std::string path(4096, '\0');
  // readlink writes no terminating NUL, hence the resize to the length it returns.
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return "./";
  path.resize(static_cast<size_t>(n));
  // The slash is kept: "/opt/app/bin" gives "/opt/app/"; with no slash, rfind gives npos, npos + 1
  // is 0, and the result is empty.
  return path.substr(0, path.rfind('/') + 1);
}

Date SystemEnvironment::today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SystemEnvironment::terminate() {
  // The flag is set first, so that main can see a cancel during start-up, when exit has no running
  // loop to stop.
  terminated_ = true;
  QCoreApplication::exit(0);
}
