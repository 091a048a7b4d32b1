// A whole run of the viewer, from the command line to the exit code, on a kit
// device and an output stream for the operator's messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.hpp"
#include "app/visible_path.hpp"
#include "kit/device.hpp"

namespace korvane {

// When the only argument is exactly --help or --version: the usage text, or
// "korvane " and version, written on out, and the exit code 0. Nothing for
// any other command line, which names a log (or none). Decided before any
// terminal is opened, so that neither needs one.
std::optional<int> AnswerWithoutTerminal(const std::vector<std::string>& args, std::string_view version,
                                         Messages& out);

// args[0] is the program's name, args[1] the log's path; after "--" as
// args[1], args[2] is, whatever it is named. pathForm says how
// the messages on out write the path. Returns the exit code.
int Run(const std::vector<std::string>& args, kit::Device& device, Messages& out,
        PathForm pathForm = PathForm::kAsTyped);

}  // namespace korvane
