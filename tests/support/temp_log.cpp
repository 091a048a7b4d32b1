/*
 * Makes fixed-width record texts and keeps the files, FIFOs and directories that tests run on.
 * Texts grow from LineText through Record to NumberedRecords, and bytes reach the disk through
 * OpenOrFail and WriteAllAt. TempLog holds a path rather than an open descriptor: its methods open
 * or stat the file afresh, so they see changes made to it by other code. Failed opens, reads and
 * writes become std::system_error through Fail.
 */
#include "support/temp_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testing_support {
namespace {

constexpr std::size_t kTextBytes = 62;

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Writes all of bytes at offset.
void WriteAllAt(int fd, std::string_view bytes, off_t offset, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pwrite may take fewer bytes than asked, so each pass resumes at offset + done: if 40 of 64
    // bytes went out at offset 128, the next call writes 24 at 168. A call interrupted by a signal
    // is simply repeated.
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write " + path);
    }
    done += static_cast<std::size_t>(n);
  }
}

int OpenOrFail(const std::string& path, int flags, mode_t mode = 0644) {
  // O_CLOEXEC keeps the descriptor out of programs a test starts. The mode counts only when flags
  // hold O_CREAT.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) Fail("open " + path);
  return fd;
}

struct stat StatOrFail(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Fail("stat " + path);
  return st;
}

}  // namespace

std::string LineText(std::string_view text) {
  // substr cuts long text and resize pads short text, so "abc" gains 59 blanks.
  std::string line(text.substr(0, kTextBytes));
  line.resize(kTextBytes, ' ');
  return line;
}

std::string Record(std::string_view text) { return LineText(text) + "\r\n"; }

std::string NumberedText(int n) {
  char head[32];
  std::snprintf(head, sizeof head, "Record %06d ", n);
  std::string text = head;
  // The tail starts at letter n % 26, so record 123 begins with 't' and 124 with 'u'. Records 26
  // apart share a tail and differ only in their number.
  for (std::size_t i = 0; text.size() < kTextBytes; ++i)
    text += static_cast<char>('a' + (static_cast<std::size_t>(n) + i) % 26);
  return text;
}

std::string NumberedRecords(int first, int count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * 64);
  for (int i = 0; i < count; ++i) out += Record(NumberedText(first + i));
  return out;
}

TempDir::TempDir() {
  // A TMPDIR that is set but empty counts as unset.
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvane-test-XXXXXX";
  // mkdtemp replaces the X's in place, so templ holds the real name only after the call.
  if (::mkdtemp(templ.data()) == nullptr) Fail("mkdtemp " + templ);
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::WriteFile(std::string_view name, std::string_view bytes, mode_t mode) const {
  // Removing the old name first gives a new file instead of reusing the old one's mode, and
  // replaces a FIFO rather than opening it.
  std::string path = PathOf(name);
  ::unlink(path.c_str());
  int fd = OpenOrFail(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
  WriteAllAt(fd, bytes, 0, path);
  ::close(fd);
  // The mode as asked, whatever the umask took away.
  if (::chmod(path.c_str(), mode) != 0) Fail("chmod " + path);
  return path;
}

std::string TempDir::MakeFifo(std::string_view name) const {
  std::string path = PathOf(name);
  if (::mkfifo(path.c_str(), 0644) != 0) Fail("mkfifo " + path);
  return path;
}

std::string TempDir::MakeDir(std::string_view name) const {
  std::string path = PathOf(name);
  if (::mkdir(path.c_str(), 0755) != 0) Fail("mkdir " + path);
  return path;
}

// dir_ is declared before path_, so the directory exists when WriteFile runs here; swapping the
// members would break this.
TempLog::TempLog(std::string_view bytes, std::string_view name) : path_(dir_.WriteFile(name, bytes)) {}

void TempLog::Write(std::string_view bytes) const {
  int fd = OpenOrFail(path_, O_WRONLY | O_TRUNC);
  WriteAllAt(fd, bytes, 0, path_);
  ::close(fd);
}

void TempLog::Append(std::string_view bytes) const {
  int fd = OpenOrFail(path_, O_WRONLY);
  WriteAllAt(fd, bytes, static_cast<off_t>(Size()), path_);
  ::close(fd);
}

void TempLog::Truncate(std::int64_t length) const {
  if (::truncate(path_.c_str(), static_cast<off_t>(length)) != 0) Fail("truncate " + path_);
}

void TempLog::MakeSparse(std::int64_t totalLength, std::string_view tail) const {
  const auto tailLength = static_cast<std::int64_t>(tail.size());
  int fd = OpenOrFail(path_, O_WRONLY | O_TRUNC);
  // O_TRUNC has dropped the old data, so setting the length leaves one hole. With 4294967296 bytes
  // and a 64-byte tail, the tail goes to offset 4294967232. totalLength must be at least
  // tail.size(), or the offset turns negative and the write fails.
  if (::ftruncate(fd, static_cast<off_t>(totalLength)) != 0) Fail("ftruncate " + path_);
  WriteAllAt(fd, tail, static_cast<off_t>(totalLength - tailLength), path_);
  ::close(fd);
}

std::int64_t TempLog::Size() const { return static_cast<std::int64_t>(StatOrFail(path_).st_size); }

std::string TempLog::Contents() const { return ContentsFrom(0); }

std::string TempLog::ContentsFrom(std::int64_t offset) const {
  int fd = OpenOrFail(path_, O_RDONLY);
  std::string out;
  char chunk[65536];
  off_t at = static_cast<off_t>(offset);
  for (;;) {
    ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      Fail("read " + path_);
    }
    // Zero means end of file, so an offset at or past the end gives an empty string; a short read
    // just leads to another pass.
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
  ::close(fd);
  return out;
}

timespec TempLog::ModTime() const { return StatOrFail(path_).st_mtim; }

void TempLog::SetModTime(timespec when) const {
  const timespec times[2] = {when, when};
  if (::utimensat(AT_FDCWD, path_.c_str(), times, 0) != 0) Fail("utimensat " + path_);
}

}  // namespace testing_support
