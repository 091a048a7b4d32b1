// The logs the figures are taken on: 64-byte records (62 text bytes padded
// with blanks, CR, LF) of calls as a board writes them, plain or at the end
// of a sparse file. It knows nothing of the programs that read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kRecordSize = 64;
inline constexpr int kRecordText = 62;

// The text of the record at index (0 the oldest written), trailing blanks
// dropped. Thirteen records make one call; each call has its own caller
// number, so no two stretches of 19 records read alike.
std::string RecordText(int index);

// Writes count records to path; with sparseSize above their size the file is
// first stretched to sparseSize bytes (a hole) and the records end it.
// False on any failure, with errno set.
bool WriteLog(const std::string& path, int count, std::int64_t sparseSize = 0);

// The texts of the newest count records of a log written with total records,
// oldest first, as a tail loader keeps them.
std::vector<std::string> NewestRecords(int total, int count);

}  // namespace bench
