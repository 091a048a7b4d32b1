// Builds the records of a random log. Every record is 62 text bytes and CR
// LF; its text never holds CR or Ctrl-Z, which the log's reading would not
// deliver as they stand, so each slot is simply the text up to its first NUL.
#include "model/random_log.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "support/temp_log.hpp"

namespace model {

namespace {

constexpr int kTextBytes = 62;
// A log of 650 lines is built from 700 records, so the 50 oldest are written to the file but
// expected in no slot.
constexpr int kLongLogRecords = 700;
// These ten bytes have no CR LF of their own, so the first record of a long log does not start at
// offset 0.
constexpr std::string_view kStrayBytes = "stray head";

constexpr std::array<std::string_view, 8> kNames{
    "ZORVA KELTIMUN", "ORBEK VALLIS", "MIRA TOLLAND", "DESK JUNO",
    "PELL ARNO", "KITA SORREL", "BRAND OVIK", "LUMA FENTRE"};
constexpr std::array<std::string_view, 6> kTowns{
    "QUANDEL FORKS, XX", "BRISTOW HOLLOW, YY", "TANNER BAY, ZZ",
    "MOSSGATE, XX", "ELMRIDGE, QQ", "CARRIER FLATS, YY"};
constexpr std::array<std::string_view, 6> kFiles{
    "SHOWFR11.ZIP", "NEWGAME.ZIP", "PKZ204G.EXE", "QMODEM.ZIP", "DOORS93.ARJ", "TOPCOM.ZIP"};
constexpr std::array<std::string_view, 4> kSpeeds{"2400", "9600", "14400E", "16800E"};

template <std::size_t N>
std::string_view Any(std::mt19937& rng, const std::array<std::string_view, N>& from) {
  return from[static_cast<std::size_t>(Pick(rng, static_cast<int>(N)))];
}

std::string Number(std::mt19937& rng, int below) { return std::to_string(Pick(rng, below)); }

std::string Clock(std::mt19937& rng) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", Pick(rng, 24), Pick(rng, 60));
  return buf;
}

std::string Date(std::mt19937& rng) {
  char buf[32];
  // Days stop at 28, which makes each date valid in every month.
  std::snprintf(buf, sizeof buf, "%02d-%02d-93", 1 + Pick(rng, 12), 1 + Pick(rng, 28));
  return buf;
}

// One entry of the kinds a board writes, many sharing common words.
std::string Entry(std::mt19937& rng) {
  const std::string in = "      ";
  // Thirty equally likely rolls: the caller's logon line owns two of them, every other kind one,
  // and the default stands for 29 alone.
  switch (Pick(rng, 30)) {
    case 0: case 1:
      // This line can outgrow a record: with the longest name, speed and town it has 66
      // characters. Fitting it to 62 is left to AddRecord.
      return Date(rng) + " (" + Clock(rng) + ") (" + Number(rng, 9) + ") " + std::string(Any(rng, kNames)) +
             " (" + std::string(Any(rng, kSpeeds)) + ") (G) " + std::string(Any(rng, kTowns));
    case 2: return in + "=> CONNECT " + std::string(Any(rng, kSpeeds)) + "/ARQ/V32/LAPM/V42BIS";
    case 3: return in + "Caller Number: 1," + Number(rng, 1000) + "," + Number(rng, 1000);
    case 4: return in + "Caller Security: " + Number(rng, 120);
    case 5: return in + "Support (" + Number(rng, 9) + ") Conference Joined";
    case 6: return in + "Bulletin Read: " + Number(rng, 20);
    case 7: return in + "(D) " + std::string(Any(rng, kFiles)) + "  Completed using Z (B)  T/E=1  CPS=" + Number(rng, 3000);
    case 8: return in + "Batch Dnld: " + Number(rng, 9) + "  Bytes: " + Number(rng, 99999) + "  Avg. CPS: " + Number(rng, 3000);
    case 9: return in + "Opened Door (MAIL) at " + Clock(rng);
    case 10: return in + "Back from DOS at " + Clock(rng);
    case 11: return in + "Minutes Used: " + Number(rng, 90);
    case 12: return Date(rng) + " (" + Clock(rng) + ") (" + Number(rng, 9) + ") " + std::string(Any(rng, kNames)) + " Off Normally";
    case 13: return std::string(62, '*');
    case 14: return in + "Message Left: #" + Number(rng, 9999);
    case 15: return in + "Comment Left: to SYSOP";
    case 16: return in + "Operator Paged at " + Clock(rng);
    case 17: return in + "Sorry, the Sysop is not currently available for CHAT!";
    // The endings differ in colour under the model's LineColour: "Completed" gives 15, while
    // "Aborted" matches through "orted using" and gives 12.
    case 18: return in + "(U) " + std::string(Any(rng, kFiles)) + (Pick(rng, 2) ? "  Completed using Z" : "  Aborted using Z");
    case 19: return in + "(" + std::string(Any(rng, kFiles)) + ") not found on disk!";
    case 20: return in + "Insufficient time remaining to download (" + std::string(Any(rng, kFiles)) + ")";
    case 21: return in + "Sorry, @FIRST@, you are not registered in Conference " + Number(rng, 9);
    case 22: return in + "Attempted to log on as: " + std::string(Any(rng, kNames));
    case 23: return in + "Password Failure (SECRET)";
    case 24: return in + "Keyboard Time Expired!";
    case 25: return in + "Time Limit Exceeded.";
    case 26: return in + "Carrier Lost ...";
    case 27: return in + "Scheduled Event ran at 04:00";
    case 28: return in + "RNET.EXE packed " + Number(rng, 400) + " messages";
    default: return in + "Sysop CHAT active at " + Clock(rng);
  }
}

// A control byte that the log's reading delivers as it stands.
char ControlByte(std::mt19937& rng) {
  for (;;) {
    // The roll covers 0x01 to 0x1F. NUL is left out because it would end the slot early; CR and
    // Ctrl-Z are rolled again.
    const char c = static_cast<char>(1 + Pick(rng, 0x1F));
    if (c != '\r' && c != '\x1a') return c;
  }
}

// The 62 text bytes of one record and the slot they load into.
void AddRecord(std::mt19937& rng, std::string& bytes, std::vector<std::string>* slots) {
  std::string text = Pick(rng, 40) == 0 ? std::string() : Entry(rng);
  // One roll decides both cases, so a record gets control bytes or high bytes, one time in eight
  // each, but not both.
  const int odd = Pick(rng, 8);
  if (odd == 0) {
    // One to three bytes go in. The position may equal the text's size, so an empty text can take
    // them too.
    for (int k = 1 + Pick(rng, 3); k > 0; --k)
      text.insert(static_cast<std::size_t>(Pick(rng, static_cast<int>(text.size()) + 1)), 1, ControlByte(rng));
  } else if (odd == 1) {
    for (int k = 1 + Pick(rng, 3); k > 0; --k)
      text.insert(static_cast<std::size_t>(Pick(rng, static_cast<int>(text.size()) + 1)), 1,
                  static_cast<char>(0x80 + Pick(rng, 0x80)));
  }
  // This comes after the insertions, which lengthen the text, and before the NUL, whose position
  // is picked on the understanding that all 62 bytes exist.
  text = testing_support::LineText(text);
  if (Pick(rng, 6) == 0) text[static_cast<std::size_t>(Pick(rng, kTextBytes))] = '\0';
  bytes += text + "\r\n";
  // The file keeps the bytes behind a NUL, but the slot ends before it; a NUL at position 0 gives
  // an empty slot. Without one, find returns npos and the slot takes the whole text. A null slots
  // pointer marks a record that the load is to leave out.
  if (slots) slots->push_back(text.substr(0, text.find('\0')));
}

}  // namespace

// The standard fixes the raw output of mt19937 but not the results of its distributions, hence the
// plain remainder. An n of zero would divide by zero.
int Pick(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

RandomLog MakeRandomLog(int lineCount, std::mt19937& rng) {
  RandomLog log;
  int unloaded = 0;
  if (lineCount >= 650) {
    log.bytes = kStrayBytes;
    unloaded = kLongLogRecords - lineCount;
  }
  // The unloaded records must come first in the file, as the oldest, so that the last lineCount
  // records are the ones that fill the slots.
  for (int i = 0; i < unloaded; ++i) AddRecord(rng, log.bytes, nullptr);
  for (int i = 0; i < lineCount; ++i) AddRecord(rng, log.bytes, &log.slots);
  return log;
}

}  // namespace model
