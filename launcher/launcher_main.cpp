// emberlab: starts the installed program from anywhere, in a folder of the user's own.
//
// The program reads its data as ..\Immagini and ..\Data and writes its settings report, its
// log and its screenshots into its working directory. Installed, that directory cannot be the
// program's own folder, nor whatever folder it was started from: the launcher gives it one
// under XDG_STATE_HOME, linked to the installed data, moves the screenshots to the user's
// pictures when the program ends, and tells in a box what went wrong, for a person who started
// it from a menu and sees no standard error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/child_run.h"
#include "launcher/end_report.h"
#include "launcher/screenshots.h"
#include "launcher/work_folder.h"
#include "launcher/xdg_dirs.h"
#include "runtime/host/host.h"

namespace fs = std::filesystem;
using namespace ember::launcher;

namespace {

constexpr const char* kAppId = "org.emberlab.Emberlab";

// Standard error for a terminal, a box for everyone else.
void TellUser(const std::string& text, ember::host::MessageBoxIcon icon, bool echo = true) {
  if (echo) std::fprintf(stderr, "emberlab: %s\n", text.c_str());
  ember::host::MessageBoxRequest box;
  box.titleUtf8 = "EMBERLAB";
  box.textUtf8 = text.c_str();
  box.icon = icon;
  ember::host::Current().ShowMessageBox(box);
}

int Refuse(const std::string& text) {
  TellUser(text, ember::host::MessageBoxIcon::Error);
  return 1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ReportMoved(const MoveResult& result, const std::string& pictures) {
  if (!result.moved.empty()) {
    std::fprintf(stderr, "emberlab: %zu screenshot%s saved in %s\n", result.moved.size(),
                 result.moved.size() == 1 ? "" : "s", pictures.c_str());
  }
  if (!result.error.empty()) {
    TellUser("Screenshots could not be saved: " + result.error + ".",
             ember::host::MessageBoxIcon::Warning);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0;
    std::fprintf(
        help ? stdout : stderr,
        "Usage: emberlab\nRuns the EMBERLAB demo. It takes no options; see emberlab(6).\n");
    return help ? 0 : 2;
  }

  // The installed tree, found from where this launcher lies, so any prefix works.
  std::error_code ec;
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const fs::path program = (bin / EMBER_LAUNCHER_TO_PROGRAM).lexically_normal();
  const fs::path data = (bin / EMBER_LAUNCHER_TO_DATA).lexically_normal();
  if (access(program.c_str(), X_OK) != 0) {
    return Refuse("EMBERLAB is not installed completely: the program " + program.string() +
                  " is missing (" + std::strerror(errno) + "). Reinstall EMBERLAB.");
  }
  for (const char* folder : kDataFolders) {
    if (!fs::is_directory(data / folder, ec)) {
      return Refuse("EMBERLAB cannot find its data: the folder " + (data / folder).string() +
                    " is missing. Reinstall EMBERLAB.");
    }
  }

  const std::string home = HomeDir(std::getenv("HOME"));
  const std::string root = StateHome(std::getenv("XDG_STATE_HOME"), home) + "/emberlab";
  const bool firstRun = !fs::exists(root, ec);
  std::string run, error;
  if (!PrepareWorkFolder(root, data.string(), run, error)) {
    return Refuse("EMBERLAB " + error +
                  ".\n\nIt keeps its settings report, its log and the screenshots of a run "
                  "there. Make room or give write access, then start it again.");
  }
  switch (LockWorkFolder(root, error)) {
    case FolderLock::Taken:
      break;
    case FolderLock::Busy:
      return Refuse("EMBERLAB is already running.");
    case FolderLock::Failed:
      return Refuse("EMBERLAB " + error + ".");
  }
  const std::string userDirs =
      ReadFile(ConfigHome(std::getenv("XDG_CONFIG_HOME"), home) + "/user-dirs.dirs");
  const std::string pictures = PicturesDir(userDirs, home) + "/EMBERLAB";
  if (firstRun) {
    std::fprintf(stderr, "emberlab: working in %s; screenshots (S in the demo) go to %s\n",
                 run.c_str(), pictures.c_str());
  }
  // Shots of a run that ended without the launcher (it was killed) go first.
  ReportMoved(MoveScreenshots(run, pictures), pictures);

  // The window's class names the desktop entry, so the desktop shows its icon and name.
  const std::string x11Class = std::string("SDL_VIDEO_X11_WMCLASS=") + kAppId;
  const std::string waylandClass = std::string("SDL_VIDEO_WAYLAND_WMCLASS=") + kAppId;
  const char* const environment[] = {x11Class.c_str(), waylandClass.c_str(), nullptr};
  const ChildEnd end = RunProgram(program.string(), run, environment);
  if (!end.started)
    return Refuse("EMBERLAB could not start " + program.string() + ": " + end.startError + ".");

  ReportMoved(MoveScreenshots(run, pictures), pictures);
  const std::string report = EndReport(end, run);
  // Standard error already holds what it reported.
  if (!report.empty()) TellUser(report, ember::host::MessageBoxIcon::Error, false);
  return end.status;
}
