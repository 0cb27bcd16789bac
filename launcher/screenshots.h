// The program numbers its screenshots from 00 on every run and overwrites the last run's; the
// launcher moves them where people look for pictures, each under a name of its own.
#pragma once

#include <string>
#include <vector>

namespace ember::launcher {

// The program's screenshot name ("screenshot07.bmp", "screenshot123.bmp"): true with its
// number's digits.
bool IsScreenshotName(const std::string& name, std::string& digits);

// "emberlab-YYYYMMDD-HHMMSS-NN.bmp" for a shot taken at `when` (local time) with those digits.
std::string PictureName(long long when, const std::string& digits);

struct MoveResult {
  std::vector<std::string> moved;  // where each screenshot went
  std::string error;               // the first that could not be moved, and why
};

// Moves every screenshot in `runDir` into `picturesDir` (created when missing), named by the
// time the file was written; a name already taken gets "-2", "-3"... Nothing is overwritten; a
// file that cannot be moved stays where it is.
MoveResult MoveScreenshots(const std::string& runDir, const std::string& picturesDir);

}  // namespace ember::launcher
