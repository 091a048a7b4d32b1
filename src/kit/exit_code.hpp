// Every exit code of the program in one list: the viewer's own, the kit's
// refusals (254 and 255), and 128 + the number of the termination signal
// that ended a run. The README's table of exit codes is checked against it.
#pragma once

#include <array>

namespace kit {

enum ExitCode : int {
  kExitOk = 0,
  kExitOpenFailed = 1,
  kExitLengthFailed = 2,
  kExitSeekFailed = 3,
  kExitReadFailed = 4,
  kExitUsage = 10,
  kExitSignalBase = 128,  // + the signal's number
  kExitNoMemory = 254,
  kExitRefused = 255,
};

inline constexpr std::array kExitCodes{kExitOk,    kExitOpenFailed,  kExitLengthFailed, kExitSeekFailed, kExitReadFailed,
                                       kExitUsage, kExitSignalBase, kExitNoMemory,     kExitRefused};

}  // namespace kit
