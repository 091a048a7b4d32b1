// Temporary CALLER logs for tests: 64-byte records, sparse multi-gigabyte
// files, FIFOs, directories and oddly named files in a private temporary
// directory that is removed with everything in it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// The 62 text bytes of a record: text cut or padded with blanks to 62.
std::string LineText(std::string_view text);
// One well-formed record: LineText(text), then CR LF (64 bytes).
std::string Record(std::string_view text);
// The text of numbered record n, "Record 000123 ..." with a tail that differs
// from record to record, so that a line taken from the wrong record shows.
std::string NumberedText(int n);
// Records NumberedText(first) to NumberedText(first + count - 1), back to back.
std::string NumberedRecords(int first, int count);

// A private directory under $TMPDIR (or /tmp), removed recursively on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of name inside the directory (name may hold any bytes but '/' and NUL).
  std::string PathOf(std::string_view name) const;
  // Creates (or replaces) a file holding bytes with the given mode; returns its path.
  std::string WriteFile(std::string_view name, std::string_view bytes, mode_t mode = 0644) const;
  // A FIFO with no writer; returns its path.
  std::string MakeFifo(std::string_view name) const;
  // A subdirectory; returns its path.
  std::string MakeDir(std::string_view name) const;

 private:
  std::string path_;
};

// One log file in a TempDir of its own.
class TempLog {
 public:
  // An empty log, or one holding bytes.
  explicit TempLog(std::string_view bytes = {}, std::string_view name = "CALLER");
  TempLog(const TempLog&) = delete;
  TempLog& operator=(const TempLog&) = delete;

  const std::string& Path() const { return path_; }
  const TempDir& Dir() const { return dir_; }

  // Replaces the whole content.
  void Write(std::string_view bytes) const;
  void Append(std::string_view bytes) const;
  // Cuts the file to length bytes, or extends it with a hole (no disk used).
  void Truncate(std::int64_t length) const;
  // Makes the file totalLength bytes long, a hole followed by tail as its last
  // bytes: a multi-gigabyte log that costs no disk.
  void MakeSparse(std::int64_t totalLength, std::string_view tail) const;

  std::int64_t Size() const;
  // The whole content (keep it for small files).
  std::string Contents() const;
  // The bytes from offset to the end.
  std::string ContentsFrom(std::int64_t offset) const;
  // Modification time with nanoseconds.
  timespec ModTime() const;
  // Sets the modification (and access) time, e.g. to an old date that a
  // careless write would visibly change.
  void SetModTime(timespec when) const;
  void SetModTime(std::time_t seconds, long nanoseconds) const {
    timespec when{};  // set by name: timespec may hold padding members
    when.tv_sec = seconds;
    when.tv_nsec = nanoseconds;
    SetModTime(when);
  }

 private:
  TempDir dir_;
  std::string path_;
};

}  // namespace testing_support
