#pragma once
// What a whole-file write reports, for the tests of the atomic writer.
#include <string>
#include <string_view>

#include "core/atomic_file.h"
#include "core/errors.h"

namespace testing_support {

// The message of the IoError thrown, or "" when none was.
inline std::string failureOf(const std::string& path, std::string_view data) {
  try {
    core::writeFileAtomically(path, data);
  } catch (const core::IoError& e) {
    return e.what();
  }
  return "";
}

}  // namespace testing_support
