// The CALLER log as a read-only file descriptor, and the reading routine that
// keeps the log's DOS text-mode rules. It knows nothing of records or lines.
#include "log/log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace korvane {
namespace {

constexpr char kCr = '\r';
constexpr char kCtrlZ = '\x1a';
constexpr char kNotRegular[] = "Not a regular file";

// The number of Ctrl-Z bytes that end the file of length size, looked for
// in its last kMarkSearch bytes alone (a pread: the position is not moved).
// A read that fails finds none; the loader's own reads then meet the failure.
std::int64_t EndMarkLength(int fd, std::int64_t size) {
  if (size <= 0) return 0;
  std::array<char, LogFile::kMarkSearch> last{};
  const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size, LogFile::kMarkSearch));
  std::size_t got = 0;
  while (got < want) {
    const off_t at = static_cast<off_t>(size - static_cast<std::int64_t>(want) + static_cast<std::int64_t>(got));
    const ssize_t n = ::pread(fd, last.data() + got, want - got, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += static_cast<std::size_t>(n);
  }
  std::size_t mark = 0;
  while (mark < want && last[want - 1 - mark] == kCtrlZ) ++mark;
  return static_cast<std::int64_t>(mark);
}

}  // namespace

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const std::string& path) {
  Close();
  openFailure_.clear();
  // O_NONBLOCK so that a FIFO without a writer, or a device, cannot hang the
  // open; it is taken off again once the file is known to be a regular one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refuse(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Refuse(std::strerror(errno), fd);
  // A directory opens for reading; the system's own word for it says why it
  // is no log. Other files that are not regular have no such word.
  if (S_ISDIR(st.st_mode)) return Refuse(std::strerror(EISDIR), fd);
  if (!S_ISREG(st.st_mode)) return Refuse(kNotRegular, fd);
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(std::strerror(errno), fd);
  fd_ = fd;
  markLength_ = EndMarkLength(fd, static_cast<std::int64_t>(st.st_size));
  atCtrlZ_ = false;
  ahead_.Discard();
  return true;
}

bool LogFile::Refuse(const char* reason, int fd) {
  openFailure_ = reason;
  if (fd >= 0) ::close(fd);
  return false;
}

std::int64_t LogFile::Length() const {
  if (fd_ < 0) return -1;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  // A file cut short since it was opened may have lost its mark as well.
  return std::max<std::int64_t>(static_cast<std::int64_t>(st.st_size) - markLength_, 0);
}

bool LogFile::SeekFromEnd(std::int64_t offset) {
  if (fd_ < 0 || offset < 0 || offset > std::numeric_limits<off_t>::max() - markLength_) return false;
  // lseek refuses (EINVAL) a position before byte 0: a log that shrank since
  // its length was taken.
  if (::lseek(fd_, -static_cast<off_t>(offset + markLength_), SEEK_END) < 0) return false;
  // A new position is new data: a Ctrl-Z met before it no longer ends it,
  // and nothing read ahead from the old one is.
  atCtrlZ_ = false;
  ahead_.Discard();
  return true;
}

long LogFile::ReadText(char* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  if (atCtrlZ_ || size == 0) return 0;

  long got = 0;
  for (;;) {
    got = ahead_.Read(*this, buffer, size);
    if (got <= 0) return got < 0 ? -1 : 0;
    // A read of nothing but CRs would deliver nothing, which the caller would
    // take for the end of the data: read again instead.
    const auto all = static_cast<std::size_t>(got);
    bool onlyCrs = true;
    for (std::size_t i = 0; i < all && onlyCrs; ++i) onlyCrs = buffer[i] == kCr;
    if (!onlyCrs) break;
  }

  // Drop every CR, moving the later bytes up; stop at a Ctrl-Z for good. The
  // runs between CRs move whole: a record holds one CR, before its LF.
  const auto all = static_cast<std::size_t>(got);
  const auto* ctrlZ = static_cast<const char*>(std::memchr(buffer, kCtrlZ, all));
  const std::size_t data = ctrlZ != nullptr ? static_cast<std::size_t>(ctrlZ - buffer) : all;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < data;) {
    const auto* cr = static_cast<const char*>(std::memchr(buffer + i, kCr, data - i));
    const std::size_t runEnd = cr != nullptr ? static_cast<std::size_t>(cr - buffer) : data;
    if (kept != i) std::memmove(buffer + kept, buffer + i, runEnd - i);
    kept += runEnd - i;
    i = runEnd + 1;
  }
  if (ctrlZ != nullptr) {
    atCtrlZ_ = true;
    return static_cast<long>(kept);
  }

  // The read ended on a CR: one more byte from the file takes its place, so a
  // CR LF split by the read's end still delivers its LF. A CR read here is
  // dropped the same way and replaced again.
  if (buffer[all - 1] == kCr) {
    for (;;) {
      char extra = 0;
      const long n = ahead_.Read(*this, &extra, 1);
      if (n <= 0) break;  // end of file, or an error the next read reports
      if (extra == kCtrlZ) {
        atCtrlZ_ = true;
        break;
      }
      if (extra != kCr) {
        buffer[kept++] = extra;
        break;
      }
    }
  }
  return static_cast<long>(kept);
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  markLength_ = 0;
  atCtrlZ_ = false;
  ahead_ = ReadAhead{};  // its block too: nothing more is read
}

long LogFile::ReadBytes(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

}  // namespace korvane
