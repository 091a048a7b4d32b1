// The in-memory log: one memfd for the whole fuzzing process, cut to nothing
// and written again for each input.
#include "support/memory_log.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include "support/check.hpp"

namespace fuzzing {

MemoryLog::MemoryLog() {
  fd_ = ::memfd_create("korvane-fuzz-log", MFD_CLOEXEC);
  Check(fd_ >= 0, "memfd_create failed");
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryLog::~MemoryLog() {
  if (fd_ >= 0) ::close(fd_);
}

void MemoryLog::Write(std::string_view bytes) {
  Check(::ftruncate(fd_, 0) == 0, "ftruncate of the memory log failed");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    Check(n > 0, "writing the memory log failed");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace fuzzing
