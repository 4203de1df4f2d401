#pragma once
// The one place where failures are caught: every entry from the event loop runs through it.
#include <exception>
#include <functional>
#include <utility>

class Prompts;
class Environment;

class ErrorGuard {
 public:
  ErrorGuard(Prompts& prompts, Environment& env) : prompts_(prompts), env_(env) {}
  // Runs fn; an exception shows the error box with its message. OK goes on with the state
  // reached, Cancel ends the program. Returns false when fn failed.
  bool run(const std::function<void()>& fn) const;

 private:
  Prompts& prompts_;
  Environment& env_;
};

// Runs a cleanup only while an exception unwinds through the scope.
template <class F>
class OnUnwind {
 public:
  explicit OnUnwind(F f) : f_(std::move(f)), pending_(std::uncaught_exceptions()) {}
  ~OnUnwind() {
    if (std::uncaught_exceptions() > pending_) f_();
  }
  OnUnwind(const OnUnwind&) = delete;
  OnUnwind& operator=(const OnUnwind&) = delete;

 private:
  F f_;
  int pending_;
};
