// Makes the measured logs: calls of thirteen records each, with the fields a
// board varies (names, towns, times, caller numbers, files) changing from
// call to call, so that line colours vary as they do in a real log.
#include "fixtures.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace bench {
namespace {

// The switch in RecordText has one case per record of a call, 0 to 11 plus the default for 12, so
// this count and those cases must change together.
constexpr int kRecordsPerCall = 13;

// The three tables are indexed by call number modulo their sizes, 6, 4 and 3, so the same name,
// town and ending come together again every 12 calls.
constexpr std::array<std::string_view, 6> kNames = {"ZORVA KELTIMUN", "ORBEK VALLIS",  "MIRAN TOSSEL",
                                                      "ELDA VORNQUIST", "TAVO BRINNER", "HESKA LUMDRA"};
constexpr std::array<std::string_view, 4> kTowns = {"QUANDEL FORKS, XX", "BARROW MILLS, YY", "OSTEN RIDGE, XX",
                                                      "PELLAN COVE, ZZ"};
constexpr std::array<std::string_view, 3> kEndings = {"Off Normally", "Off Abnormally", "Off Automatically"};

std::string Format(const char* format, auto... args) {
  char text[128];
  int n = std::snprintf(text, sizeof text, format, args...);
  // snprintf returns the length the whole text would need, or a negative value on error. The clamp
  // turns an error into an empty text and cuts a long one at 62 bytes, which the 128-byte buffer
  // is sure to hold.
  std::string out(text, static_cast<std::size_t>(std::clamp(n, 0, kRecordText)));
  // A text cut at 62 bytes may end in a blank, which a record does not keep apart from its padding.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string RecordText(int index) {
  const int call = index / kRecordsPerCall;
  const int line = index % kRecordsPerCall;
  // Calls start 17 minutes apart from 08:00: call 2 gives 514, logged on at 08:34 and off at
  // 08:49. Call 57 gives 1449, which wraps to 00:09 on day 2.
  const int minutes = 8 * 60 + call * 17;
  const int logon = minutes % (24 * 60);
  const int logoff = (minutes + 15) % (24 * 60);
  const int day = 1 + (minutes / (24 * 60)) % 28;
  const std::string_view name = kNames[static_cast<std::size_t>(call) % kNames.size()];
  const std::string_view town = kTowns[static_cast<std::size_t>(call) % kTowns.size()];
  const int cps = 1600 + (call * 37) % 400;
  switch (line) {
    case 0:
      return Format("09-%02d-93 (%02d:%02d) (3) %.*s (14400E) (G) %.*s", day, logon / 60, logon % 60,
                    static_cast<int>(name.size()), name.data(), static_cast<int>(town.size()), town.data());
    case 1: return "      => CONNECT 14400/ARQ/V32/LAPM/V42BIS";
    // The number grows with the call and does not cycle as the names do: call 1234 gives
    // 1,062,234.
    case 2: return Format("      Caller Number: 1,%03d,%03d", 61 + call / 1000, call % 1000);
    case 3: return Format("      Caller Security: %d", 20 + (call % 3) * 10);
    case 4: return Format("      Support (%d) Conference Joined", 1 + call % 4);
    case 5: return Format("      Bulletin Read: %d", 1 + call % 9);
    case 6:
      return Format("      (D) SHOWFR%02d.ZIP  Completed using Z (B)  T/E=1  CPS=%d", call % 100, cps);
    case 7: return Format("      Batch Dnld: 1  Bytes: %d  Avg. CPS: %d", 50000 + (call * 911) % 40000, cps);
    case 8: return Format("      Opened Door (MAIL) at %02d:%02d", logon / 60, (logon % 60 + 9) % 60);
    case 9: return Format("      Back from DOS at %02d:%02d", logon / 60, (logon % 60 + 11) % 60);
    case 10: return Format("      Minutes Used: %d", 5 + call % 40);
    case 11: {
      const std::string_view ending = kEndings[static_cast<std::size_t>(call) % kEndings.size()];
      return Format("09-%02d-93 (%02d:%02d) (3) %.*s %.*s", day, logoff / 60, logoff % 60,
                    static_cast<int>(name.size()), name.data(), static_cast<int>(ending.size()), ending.data());
    }
    default: return std::string(kRecordText, '*');
  }
}

bool WriteLog(const std::string& path, int count, std::int64_t sparseSize) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * kRecordSize);
  for (int i = 0; i < count; ++i) {
    std::string text = RecordText(i);
    // Only ever pads, since no text from RecordText is longer than 62 bytes; with CR LF each
    // record is then exactly 64.
    text.resize(kRecordText, ' ');
    bytes += text;
    bytes += "\r\n";
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto size = static_cast<std::int64_t>(bytes.size());
  // Offset of the first record: 5 GiB less 65536 bytes for 1024 records, or 0 when sparseSize does
  // not exceed their size, which also skips the ftruncate.
  const std::int64_t at = std::max<std::int64_t>(sparseSize - size, 0);
  bool ok = at == 0 || ftruncate(fd, static_cast<off_t>(at + size)) == 0;
  std::size_t done = 0;
  // pwrite may take fewer bytes than asked, so the loop goes on from done.
  while (ok && done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // close may overwrite errno, and the caller reports the error of the write that failed.
  int saved = errno;
  if (close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

std::vector<std::string> NewestRecords(int total, int count) {
  std::vector<std::string> texts;
  // With 1024 and 650 this runs from 374 to 1023; a count above total returns every record.
  for (int i = std::max(total - count, 0); i < total; ++i) texts.push_back(RecordText(i));
  return texts;
}

}  // namespace bench
