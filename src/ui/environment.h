#pragma once
// What the window needs from outside itself; tests put in their own folder and date.
#include <string>

struct Date {
  int year = 0, month = 0, day = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;
  // The folder of the running executable, ending in "/".
  virtual std::string programFolder() const = 0;
  virtual Date today() const = 0;
  // Ends the program (the error box's Cancel, F10).
  virtual void terminate() = 0;
};
