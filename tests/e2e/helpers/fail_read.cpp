// Put in LD_PRELOAD by the end-to-end tests: read(2) on one file (named by
// KORVANE_FAIL_READ_FILE) fails with EIO from byte KORVANE_FAIL_READ_AT on, as
// a disk's bad block does; the bytes before it read as usual.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

// The file whose reads fail, by device and inode, and where the bad bytes start.
struct BadSpot {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t at = 0;
};

BadSpot FindBadSpot() {
  BadSpot spot;
  const char* file = std::getenv("KORVANE_FAIL_READ_FILE");
  const char* at = std::getenv("KORVANE_FAIL_READ_AT");
  struct stat st {};
  if (file == nullptr || at == nullptr || stat(file, &st) != 0) return spot;
  spot.known = true;
  spot.dev = st.st_dev;
  spot.ino = st.st_ino;
  spot.at = static_cast<off_t>(std::strtoll(at, nullptr, 10));
  return spot;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const ReadFn real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  static const BadSpot spot = FindBadSpot();
  struct stat st {};
  if (spot.known && fstat(fd, &st) == 0 && st.st_dev == spot.dev && st.st_ino == spot.ino) {
    const off_t place = lseek(fd, 0, SEEK_CUR);
    if (place >= spot.at) {
      errno = EIO;
      return -1;
    }
    if (static_cast<off_t>(size) > spot.at - place) size = static_cast<size_t>(spot.at - place);
  }
  return real(fd, buffer, size);
}
