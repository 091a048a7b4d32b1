// The fuzz targets' own checks: a broken rule of the program stops the
// process so that libFuzzer reports the input.
#pragma once

namespace fuzzing {

[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace fuzzing
