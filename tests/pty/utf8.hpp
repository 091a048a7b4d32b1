// One code point as UTF-8 for the emulated terminal and the test support:
// the program's own encoder, so that what is compared and what is sent agree.
#pragma once

#include "kit/utf8.hpp"

namespace ptyproc {

using kit::Utf8;

}  // namespace ptyproc
