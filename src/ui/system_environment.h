#pragma once
#include "ui/environment.h"

// The running program: its executable's folder, the clock, the event loop.
class SystemEnvironment : public Environment {
 public:
  std::string programFolder() const override;
  Date today() const override;
  void terminate() override;
  // Set by terminate(); the program entry checks it, since quitting before the event loop
  // runs does nothing.
  bool terminated() const { return terminated_; }

 private:
  bool terminated_ = false;
};
