// A whole run of the viewer, from the command line to the exit code, on a kit
// device and an output stream for the operator's messages.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/visible_path.hpp"
#include "kit/device.hpp"

namespace korvane {

// args[0] is the program's name, args[1] the log's path. pathForm says how
// the messages on out write the path. Returns the exit code.
int Run(const std::vector<std::string>& args, kit::Device& device, std::ostream& out,
        PathForm pathForm = PathForm::kAsTyped);

}  // namespace korvane
