// Runs the program as a child in its working directory and waits for it. Its standard error is
// passed through as it comes, and its end is kept for a message box.
#pragma once

#include <string>

namespace ember::launcher {

struct ChildEnd {
  bool started = false;
  std::string startError;  // why it could not be started
  int status = 0;          // its exit status, or 128 + the signal that ended it
  int signal = 0;          // the signal that ended it, 0 when it exited
  std::string lastLines;   // the end of what it wrote on standard error
};

// Starts `program` with no arguments in `workDir`, with the launcher's environment plus
// `extraEnv` ("NAME=value" entries that are set only where the environment has no such name).
// SIGINT, SIGTERM and SIGHUP sent to the launcher are passed on to the program.
ChildEnd RunProgram(const std::string& program, const std::string& workDir,
                    const char* const* extraEnv);

// The last `maxLines` lines of `text` (a last line without its line end counts).
std::string LastLines(const std::string& text, int maxLines);

}  // namespace ember::launcher
