#pragma once
#include <string>

namespace core {

// True for any existing entry, a folder too.
bool fileExists(const std::string& path);
// Byte-for-byte copy, written like every other file of a save (see atomic_file.h). A failure
// names the file that failed (see namingFile).
void copyFile(const std::string& from, const std::string& to);
// Removes a file; false when it could not be removed.
bool deleteFile(const std::string& path);
// Renames without ever replacing another file knowingly; false on failure. A new name that is
// the file's own name succeeds and changes nothing, save that where the file system ignores
// letter case the file takes the new spelling. Where the spelling cannot change the file keeps
// its old one, and the rename succeeds only if the file system refused the name as taken or as
// read-only (EEXIST, EROFS); any other error fails it. Where the file system can refuse an
// existing name neither in the rename nor in a hard link, the name is tested right before the
// rename.
// A move that could add the new name but not remove the old one has failed.
bool renameNoReplace(const std::string& from, const std::string& to);
// The same with each name taken relative to a folder's descriptor, as the *at system calls
// take it (AT_FDCWD: the working folder).
bool renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to);

}  // namespace core
