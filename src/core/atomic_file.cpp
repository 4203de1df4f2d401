#include "core/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

#include "core/disk_flush.h"
#include "core/errors.h"

namespace core {

namespace {

// Beyond this many hops the kernel would give ELOOP as well.
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; the path itself when it is no link. The end
// need not exist: a dangling link names the file to create.
std::string resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) throwIoError(errno);
    target.resize(static_cast<size_t>(n));
    if (target.empty() || target[0] != '/') {
      const size_t slash = current.rfind('/');
      target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
    current = std::move(target);
  }
  throwIoError(ELOOP);
}

bool writeAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

constexpr size_t kBufferSize = 1 << 20;

// One buffer kept for the next writer of the thread: saves come one file after another, and
// fresh memory is slow to touch.
thread_local std::unique_ptr<char[]> spareBuffer;

std::unique_ptr<char[]> takeBuffer() {
  if (spareBuffer) return std::move(spareBuffer);
  return std::unique_ptr<char[]>(new char[kBufferSize]);
}

void writeDirectly(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throwIoError(errno);
  if (const int err = writeAll(fd, data) ? flushFile(fd) : errno) {
    ::close(fd);
    throwIoError(err);
  }
  if (::close(fd) != 0) throwIoError(errno);
}

bool refusedByFolder(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Hidden and ending in ".tmp", so no photo mask lists it; the kept part of the name only
// helps a person recognise a leftover.
std::string tempName(const std::string& folder, const std::string& name, std::mt19937_64& rng) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t kFixed = 1 + 1 + 6 + 4;  // ".", ".", suffix, ".tmp"
  std::string kept = name.substr(0, NAME_MAX - kFixed);
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kChars[rng() % (sizeof kChars - 1)];
  return folder + "/." + kept + "." + suffix + ".tmp";
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : target_(resolveLinks(path)), buffer_(takeBuffer()) {
  pos_ = buffer_.get();
  end_ = pos_ + kBufferSize;

  struct stat old;
  if (::stat(target_.c_str(), &old) == 0) {
    existed_ = true;
    if (S_ISDIR(old.st_mode)) throwIoError(EISDIR);
    if (!S_ISREG(old.st_mode)) {
      direct_ = true;
      return;
    }
    // The rename would replace a file we may not write; refuse as writing it in place would.
    const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) throwIoError(errno);
    ::close(probe);
  } else if (errno != ENOENT) {
    throwIoError(errno);
  }

  const std::string folder = folderOf(target_);
  const std::string name = nameOf(target_);
  std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = tempName(folder, name, rng);
    // 0666 lets the umask and any default ACL decide a new file's bits, as a plain create would.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    if (!refusedByFolder(err)) throwIoError(err);
    direct_ = true;
    return;
  }

  if (existed_) {
    // Owner first: a change of owner clears set-id bits that the mode then restores.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not allowed to give the file away; the group may still be kept.
      [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throwIoError(err);
    }
  }
  fd_ = fd;
  temp_ = std::move(temp);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (!spareBuffer) spareBuffer = std::move(buffer_);
}

void AtomicFileWriter::fail(int err) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  error_ = err;
  pos_ = end_ = buffer_.get();  // every later append comes to writeOut and fails
  throwIoError(err);
}

void AtomicFileWriter::writeOut(const char* data, size_t size) {
  if (error_ != 0) throwIoError(error_);
  if (direct_)
    held_.append(data, size);
  else if (!writeAll(fd_, {data, size}))
    fail(errno);
}

void AtomicFileWriter::flush() {
  char* const begin = buffer_.get();
  writeOut(begin, static_cast<size_t>(pos_ - begin));
  pos_ = begin;
}

void AtomicFileWriter::appendSlow(const char* data, size_t size) {
  flush();
  if (size >= kBufferSize) return writeOut(data, size);  // no use copying it first
  std::memcpy(pos_, data, size);
  pos_ += size;
}

void AtomicFileWriter::commit() {
  flush();
  if (direct_) {
    writeDirectly(target_, held_);
    held_.clear();
    return;
  }
  // On the medium before it replaces anything: a rename that reached the disk before the
  // bytes did would leave an empty or stale file where the old one was.
  if (const int err = flushFile(fd_)) fail(err);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    // A sticky folder may refuse replacing another user's file that we may still write.
    if (existed_ && refusedByFolder(err)) return replaceDirectlyFromTemp();
    fail(err);
  }
  temp_.clear();
  flushFolderAfterRename(folderOf(target_));
}

// The bytes are only in the temporary file by now: it is read back, gone before the target
// is opened as it was when the bytes were at hand.
void AtomicFileWriter::replaceDirectlyFromTemp() {
  const int in = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  const int openErr = errno;
  ::unlink(temp_.c_str());
  temp_.clear();
  if (in < 0) throwIoError(openErr);
  const int out = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  auto failWith = [&](int err) {
    ::close(in);
    if (out >= 0) ::close(out);
    throwIoError(err);
  };
  if (out < 0) failWith(errno);
  char* const buffer = buffer_.get();
  for (;;) {
    const ssize_t n = ::read(in, buffer, kBufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      failWith(errno);
    }
    if (n == 0) break;
    if (!writeAll(out, {buffer, static_cast<size_t>(n)})) failWith(errno);
  }
  if (const int err = flushFile(out)) failWith(err);
  ::close(in);
  if (::close(out) != 0) throwIoError(errno);
}

void writeFileAtomically(const std::string& path, std::string_view data) {
  AtomicFileWriter out(path);
  out.append(data);
  out.commit();
}

}  // namespace core
