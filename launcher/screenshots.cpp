/*
 * Finds the program's screenshots in its working directory, orders them by number, and moves each
 * one into the pictures folder under a name built from its write time. MoveScreenshots drives the
 * work. IsScreenshotName picks the files and pulls out their digits. PictureName turns the
 * modification time into a name, and FreeName adds a suffix when that name is taken.
 * MoveWithoutOverwrite links or copies the file before it removes the original. A file that fails
 * does not stop the others, and only the first failure's reason is kept.
 */
#include "launcher/screenshots.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace ember::launcher {

namespace {

// The first free name in `dir` for `name`, with "-2", "-3"... before the extension.
fs::path FreeName(const fs::path& dir, const std::string& name) {
  fs::path candidate = dir / name;
  const std::string stem = fs::path(name).stem().string();
  const std::string extension = fs::path(name).extension().string();
  std::error_code ec;
  // symlink_status counts a dangling link as taken too. With "a.bmp" and "a-2.bmp" present, the
  // loop returns "a-3.bmp".
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = dir / (stem + "-" + std::to_string(n) + extension);
  return candidate;
}

// Moves without ever replacing a file: a hard link, then the old name removed; across file
// systems a copy that refuses to overwrite, then the original removed.
bool MoveWithoutOverwrite(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  // A hard link fails when `to` exists. copy_options::none also fails on an existing target, so
  // neither step replaces a file.
  fs::create_hard_link(from, to, ec);
  if (ec) {
    ec.clear();
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) {
      why = ec.message();
      return false;
    }
  }
  // Success depends only on the new name existing. The result of the removal is not checked.
  fs::remove(from, ec);
  return true;
}

}  // namespace

bool IsScreenshotName(const std::string& name, std::string& digits) {
  const std::string prefix = "screenshot", suffix = ".bmp";
  // Requires at least two digits: "screenshot7.bmp" (15 characters) is refused, and
  // "screenshot07.bmp" (16) passes.
  if (name.size() < prefix.size() + suffix.size() + 2) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string PictureName(long long when, const std::string& digits) {
  const time_t seconds = time_t(when);
  tm local{};
  // localtime_r is used, so the name shows the local wall-clock time.
  localtime_r(&seconds, &local);
  char stamp[32];
  // The stamp is 15 characters plus the terminator, well within 32.
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("emberlab-") + stamp + "-" + digits + ".bmp";
}

MoveResult MoveScreenshots(const std::string& runDir, const std::string& picturesDir) {
  MoveResult result;
  std::error_code ec;
  std::vector<std::pair<std::string, std::string>> shots;  // file name, digits
  for (const fs::directory_entry& entry : fs::directory_iterator(runDir, ec)) {
    std::string digits;
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && IsScreenshotName(name, digits))
      shots.emplace_back(name, digits);
  }
  if (shots.empty()) return result;
  // In the order they were taken, so that names taken twice number in that order too.
  std::sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) {
    // Shorter digit strings sort first, then text order, which gives numeric order without
    // parsing: "99" comes before "100", and digit runs too long for an integer still sort.
    return a.second.size() != b.second.size() ? a.second.size() < b.second.size()
                                              : a.second < b.second;
  });

  const fs::path destination(picturesDir);
  fs::create_directories(destination, ec);
  // Checked directly: create_directories reports no error for an existing non-folder in some
  // cases, hence "a file is in the way" when ec is clear.
  if (!fs::is_directory(destination)) {
    result.error = "cannot create the folder " + destination.string() + ": " +
                   (ec ? ec.message() : std::string("a file is in the way"));
    return result;
  }
  for (const auto& [name, digits] : shots) {
    const fs::path from = fs::path(runDir) / name;
    struct stat info {};
    // When stat fails, the current time is used, so the file still gets a name.
    const long long written = stat(from.c_str(), &info) == 0 ? info.st_mtime : time(nullptr);
    const fs::path to = FreeName(destination, PictureName(written, digits));
    std::string why;
    if (MoveWithoutOverwrite(from, to, why)) {
      result.moved.push_back(to.string());
    } else if (result.error.empty()) {
      result.error = "cannot move " + from.string() + " to " + to.string() + ": " + why;
    }
  }
  return result;
}

}  // namespace ember::launcher
