#pragma once
#include <string>
#include <string_view>

namespace core {

// Replaces the content of `path` with `data` so that a failure never leaves a torn file:
// the bytes go to a hidden temporary file in the same folder, renamed over the target once
// complete. A target that exists but cannot be written fails with "Access denied"; the old
// file's permission bits are kept; a symbolic link is written through to the file it names;
// the temporary file is removed on failure. Where the folder allows no new file but the
// target itself is writable, and for targets that are not regular files, the target is
// written directly. Failures throw IoError.
void writeFileAtomically(const std::string& path, std::string_view data);

}  // namespace core
