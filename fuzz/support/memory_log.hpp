// A log file that lives in memory (a memfd), reachable by a path through
// /proc/self/fd, rewritten for every fuzz input without touching the disk.
#pragma once

#include <string>
#include <string_view>

namespace fuzzing {

class MemoryLog {
 public:
  MemoryLog();
  ~MemoryLog();
  MemoryLog(const MemoryLog&) = delete;
  MemoryLog& operator=(const MemoryLog&) = delete;

  // Replaces the whole content.
  void Write(std::string_view bytes);
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace fuzzing
