#pragma once
// Text files as the program reads them: a line ends at LF, CR or CR LF; a last line without a
// line end is still a line; a line end at the very end starts no further line.
#include <string>
#include <string_view>

namespace core {

// The whole file; failures throw IoError ("File not found", "Access denied", ...).
// A folder of that name fails with "Access denied".
std::string readWholeFile(const std::string& path);

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view data) : data_(data) {}
  bool atEnd() const { return pos_ >= data_.size(); }
  // The next line without its line end; an empty line once the data is used up.
  std::string_view next();

 private:
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  std::string_view data_;
  size_t pos_ = 0;
  size_t nextLf_ = kUnknown;  // position of the next LF at or after pos_, or the size
  size_t nextCr_ = kUnknown;
};

}  // namespace core
