// What a person is told when the program ends badly.
#pragma once

#include <string>

#include "launcher/child_run.h"

namespace ember::launcher {

// The message for a box when the program failed, with what it last reported; empty when it
// ended well or was asked to end (Ctrl+C, SIGTERM, SIGHUP), which needs no box.
std::string EndReport(const ChildEnd& end, const std::string& runDir);

}  // namespace ember::launcher
