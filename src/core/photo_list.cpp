#include "core/photo_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "core/errors.h"

namespace core {

namespace {

bool isPhotoName(const char* name) {
  // A name that begins with "." and another character is hidden; ".." prefixes are not.
  if (name[0] == '.' && name[1] != '.') return false;
  size_t len = std::strlen(name);
  if (len < 4) return false;
  const char* ext = name + len - 4;
  return ext[0] == '.' && (ext[1] | 0x20) == 'j' && (ext[2] | 0x20) == 'p' &&
         (ext[3] | 0x20) == 'g';
}

bool isRegularFile(int dirFd, const dirent* entry) {
  if (entry->d_type == DT_REG) return true;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool isCLocale(int category) {
  const char* name = std::setlocale(category, nullptr);
  if (!name) return true;
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

std::string asciiUpper(const std::string& s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The collation key of the upper-cased name; false when the name is not valid in the locale.
bool localeKey(const std::string& name, std::wstring& key) {
  std::mbstate_t state{};
  const char* src = name.c_str();
  size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
  if (n == static_cast<size_t>(-1)) return false;
  std::wstring wide(n, L'\0');
  src = name.c_str();
  state = std::mbstate_t{};
  std::mbsrtowcs(wide.data(), &src, n, &state);
  for (wchar_t& c : wide) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  size_t k = std::wcsxfrm(nullptr, wide.c_str(), 0);
  key.assign(k + 1, L'\0');
  std::wcsxfrm(key.data(), wide.c_str(), k + 1);
  key.resize(k);
  return true;
}

struct SortEntry {
  std::string name;
  bool inLocale = false;  // collKey holds the key; otherwise byteKey does
  std::string byteKey;
  std::wstring collKey;
};

bool before(const SortEntry& a, const SortEntry& b) {
  // Names the locale cannot read go after those it can, among themselves by the byte rule.
  if (a.inLocale != b.inLocale) return a.inLocale;
  int c = a.inLocale ? a.collKey.compare(b.collKey) : a.byteKey.compare(b.byteKey);
  if (c != 0) return c < 0;
  // Equal without regard to case: both are photos here, so keep both in a stable order.
  return a.name < b.name;
}

void sortNames(std::vector<std::string>& names) {
  bool byteRule = isCLocale(LC_CTYPE) && isCLocale(LC_COLLATE);
  std::vector<SortEntry> entries(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SortEntry& e = entries[i];
    e.name = std::move(names[i]);
    e.inLocale = !byteRule && localeKey(e.name, e.collKey);
    if (!e.inLocale) e.byteKey = asciiUpper(e.name);
  }
  std::sort(entries.begin(), entries.end(), before);
  for (size_t i = 0; i < names.size(); ++i) names[i] = std::move(entries[i].name);
}

}  // namespace

std::vector<std::string> readPhotoNames(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return names;
  int fd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    if (isPhotoName(entry->d_name) && isRegularFile(fd, entry)) names.emplace_back(entry->d_name);
  }
  sortNames(names);
  return names;
}

void PhotoList::setDirectory(const std::string& folder) {
  if (hasFolder_ && folder == folder_) return;
  folder_ = folder;
  hasFolder_ = true;
  reread();
}

const std::string& PhotoList::name(int index) const {
  if (index < 0 || index >= count()) throw ListIndexError(index);
  return names_[index];
}

void PhotoList::reread() {
  names_.clear();
  names_ = readPhotoNames(folder_);
}

}  // namespace core
