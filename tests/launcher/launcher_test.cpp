// The launcher of an installed copy: where a user's files go, the working folder beside the
// installed data, screenshots moved without loss, and the program run as a child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/child_run.h"
#include "launcher/end_report.h"
#include "launcher/screenshots.h"
#include "launcher/work_folder.h"
#include "launcher/xdg_dirs.h"

namespace fs = std::filesystem;
using namespace ember::launcher;

namespace {

// A folder of its own under /tmp for one test, removed with everything in it when the test ends.
// mkdtemp rewrites the six X's in place, so the pattern must be a writable array and not a string
// literal.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/launcher_test.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the data links a
  // test makes in here never reach the installed files they point at.
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode, so the text lands byte for byte; any file already there is truncated. The temporary
// stream closes at the end of the statement, so the file is complete before the next step reads
// it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Copies the whole file through its buffer, so text with several newlines comes back unchanged.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets both access and modification time to `when` seconds with no nanoseconds. The screenshot
// test's expected names are built from this write time.
void SetWriteTime(const fs::path& path, time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// A base directory from the environment counts only when it is absolute. Null, empty and relative
// values all fall back to the home folder plus the default suffix.
TEST(XdgDirs, BaseDirectoriesTakeOnlyAbsolutePaths) {
  EXPECT_EQ(StateHome(nullptr, "/home/u"), "/home/u/.local/state");
  EXPECT_EQ(StateHome("", "/home/u"), "/home/u/.local/state");
  EXPECT_EQ(StateHome("state", "/home/u"), "/home/u/.local/state");
  EXPECT_EQ(StateHome("/var/u/state", "/home/u"), "/var/u/state");
  EXPECT_EQ(ConfigHome("rel/config", "/home/u"), "/home/u/.config");
  EXPECT_EQ(ConfigHome("/etc/u", "/home/u"), "/etc/u");
  EXPECT_EQ(HomeDir("/home/u"), "/home/u");
  EXPECT_EQ(HomeDir(nullptr).front(), '/');
}

// Each case is the text of a user-dirs file and the pictures folder it should give. These cases
// expect the following: $HOME expands, escaped quotes are unescaped, leading spaces are allowed,
// the last entry wins, and commented, unquoted or unterminated entries fall back to Pictures.
TEST(XdgDirs, PicturesFolderFromUserDirs) {
  struct Case {
    const char* userDirs;
    const char* expected;
  } cases[] = {
      {"", "/home/u/Pictures"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/u/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
      {"  XDG_PICTURES_DIR=\"$HOME/Immagini \\\"mie\\\"\"\n", "/home/u/Immagini \"mie\""},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
      // Disabled folders point at HOME itself.
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/u/"},
      // Neither "$HOME/..." nor absolute, or not quoted: not a folder.
      {"XDG_PICTURES_DIR=\"$HOMEDIR/x\"\n", "/home/u/Pictures"},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", "/home/u/Pictures"},
      {"XDG_PICTURES_DIR=$HOME/x\n", "/home/u/Pictures"},
      {"# XDG_PICTURES_DIR=\"/x\"\nXDG_PICTURES_DIR=\"/unterminated\n", "/home/u/Pictures"},
  };
  // Each failure shows the input text that caused it.
  for (const Case& c : cases)
    EXPECT_EQ(PicturesDir(c.userDirs, "/home/u"), c.expected) << c.userDirs;
}

// The program opens its files by relative paths such as "../Immagini" from its run folder. So the
// state root holds links to the installed data folders, with the empty run folder inside it.
TEST(WorkFolder, RunsBesideLinksToTheInstalledData) {
  TempDir temp;
  const fs::path data = temp.path() / "usr/share/emberlab";
  fs::create_directories(data / "Immagini");
  fs::create_directories(data / "Data/flame");
  WriteFile(data / "Immagini/TAVEK_LOGO.jpg", "logo");
  const fs::path root = temp.path() / "state/emberlab";

  std::string run, error;
  ASSERT_TRUE(PrepareWorkFolder(root.string(), data.string(), run, error)) << error;
  EXPECT_EQ(run, (root / "run").string());
  // The program's own relative path reaches the installed file.
  EXPECT_EQ(ReadFile(fs::path(run) / "../Immagini/TAVEK_LOGO.jpg"), "logo");
  EXPECT_TRUE(fs::is_directory(fs::path(run) / "../Data/flame"));
  EXPECT_TRUE(fs::is_empty(run)) << "the write test left a file";

  // Installed elsewhere since: the links follow. A folder of the user's own stays.
  const fs::path moved = temp.path() / "opt/share/emberlab";
  fs::create_directories(moved / "Immagini");
  fs::create_directories(moved / "Data");
  // This removes only the link the first call made. The real folder made in its place stands for
  // data the user has put there.
  fs::remove(root / "Data");
  fs::create_directory(root / "Data");
  WriteFile(root / "Data/mine.fx", "mine");
  // The second call re-points the Immagini link at the new install but must leave the user's real
  // Data folder and its file untouched.
  ASSERT_TRUE(PrepareWorkFolder(root.string(), moved.string(), run, error)) << error;
  EXPECT_EQ(fs::read_symlink(root / "Immagini"), moved / "Immagini");
  EXPECT_FALSE(fs::is_symlink(root / "Data"));
  EXPECT_EQ(ReadFile(root / "Data/mine.fx"), "mine");
}

// The lock from the first call is still held, so the second call in the same process sees Busy. A
// folder that does not exist fails, and the error must name the lock file it tried.
TEST(WorkFolder, OneRunAtATime) {
  TempDir temp;
  std::string error;
  EXPECT_EQ(LockWorkFolder(temp.path().string(), error), FolderLock::Taken) << error;
  EXPECT_EQ(LockWorkFolder(temp.path().string(), error), FolderLock::Busy);
  EXPECT_EQ(LockWorkFolder((temp.path() / "absent").string(), error), FolderLock::Failed);
  EXPECT_NE(error.find("absent/.lock"), std::string::npos) << error;
}

// Each failure must name the exact path that could not be made: the run folder below a file, or
// the link where a file stands.
TEST(WorkFolder, SaysWhichPathCannotBeMade) {
  TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  std::string run, error;

  // A file where the folder should be.
  WriteFile(temp.path() / "blocked", "");
  EXPECT_FALSE(PrepareWorkFolder((temp.path() / "blocked").string(), data.string(), run, error));
  EXPECT_NE(error.find((temp.path() / "blocked/run").string()), std::string::npos) << error;

  // A file where a data link should be.
  const fs::path root = temp.path() / "root";
  fs::create_directories(root);
  WriteFile(root / "Immagini", "");
  EXPECT_FALSE(PrepareWorkFolder(root.string(), data.string(), run, error));
  EXPECT_NE(error.find((root / "Immagini").string()), std::string::npos) << error;
}

// These cases accept "screenshot", then at least two digits, then ".bmp". The digits come back
// through `digits`. One digit, a letter, another extension or a prefix is rejected.
TEST(Screenshots, NamesThatAreTheProgramsShots) {
  std::string digits;
  EXPECT_TRUE(IsScreenshotName("screenshot07.bmp", digits));
  EXPECT_EQ(digits, "07");
  EXPECT_TRUE(IsScreenshotName("screenshot123.bmp", digits));
  EXPECT_EQ(digits, "123");
  for (const char* other : {"screenshot.bmp", "screenshot0.bmp", "screenshot0a.bmp",
                            "screenshot00.png", "myscreenshot00.bmp", "D3D.log"})
    EXPECT_FALSE(IsScreenshotName(other, digits)) << other;
}

TEST(Screenshots, MovedToPicturesUnderNamesOfTheirOwnWithoutLoss) {
  // The time in the expected names is the write time read in UTC, so the test gives the same names
  // in every local time zone.
  setenv("TZ", "UTC", 1);
  tzset();
  TempDir temp;
  const fs::path run = temp.path() / "run";
  const fs::path pictures = temp.path() / "Pictures/EMBERLAB";
  fs::create_directories(run);
  const time_t shot = 1765615212;  // 2025-12-13 08:40:12 UTC
  for (const char* name : {"screenshot00.bmp", "screenshot10.bmp", "screenshot02.bmp"}) {
    WriteFile(run / name, name);
    SetWriteTime(run / name, shot);
  }
  WriteFile(run / "D3D.log", "D3D LOG FILE \n\n\n");
  // A picture of an earlier run under the same name is kept.
  fs::create_directories(pictures);
  WriteFile(pictures / "emberlab-20251213-084012-00.bmp", "earlier");

  // The shots are written in the order 00, 10, 02 but come back sorted by their digits: 00, 02,
  // 10. The 00 name clashes with the earlier picture, so it gets "-2" and the earlier file keeps
  // its content. D3D.log is not a shot and stays.
  const MoveResult result = MoveScreenshots(run.string(), pictures.string());
  EXPECT_EQ(result.error, "");
  ASSERT_EQ(result.moved.size(), 3u);
  EXPECT_EQ(result.moved[0], (pictures / "emberlab-20251213-084012-00-2.bmp").string());
  EXPECT_EQ(result.moved[1], (pictures / "emberlab-20251213-084012-02.bmp").string());
  EXPECT_EQ(result.moved[2], (pictures / "emberlab-20251213-084012-10.bmp").string());
  EXPECT_EQ(ReadFile(pictures / "emberlab-20251213-084012-00.bmp"), "earlier");
  EXPECT_EQ(ReadFile(result.moved[0]), "screenshot00.bmp");
  EXPECT_EQ(ReadFile(result.moved[2]), "screenshot10.bmp");
  EXPECT_FALSE(fs::exists(run / "screenshot00.bmp"));
  EXPECT_TRUE(fs::exists(run / "D3D.log"));

  // Nowhere to put them: they stay, and the reason names the folder.
  WriteFile(run / "screenshot00.bmp", "again");
  // A regular file where a folder is needed makes the destination impossible to create. Nothing
  // moves, the error names the folder, and the shot keeps its content.
  WriteFile(temp.path() / "file", "");
  const MoveResult blocked =
      MoveScreenshots(run.string(), (temp.path() / "file/EMBERLAB").string());
  EXPECT_TRUE(blocked.moved.empty());
  EXPECT_NE(blocked.error.find("file/EMBERLAB"), std::string::npos) << blocked.error;
  EXPECT_EQ(ReadFile(run / "screenshot00.bmp"), "again");
}

TEST(ChildRun, RunsInTheWorkingFolderAndKeepsTheEndOfStandardError) {
  TempDir temp;
  const fs::path script = temp.path() / "program";
  WriteFile(script,
            "#!/bin/sh\n"
            "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do echo \"line $i\" >&2; done\n"
            "echo \"in $(pwd) with $EMBER_TEST_SET and $EMBER_TEST_KEPT\" >&2\n"
            "exit 5\n");
  // owner_all replaces the mode with read, write and execute for the owner, so the script can be
  // run.
  fs::permissions(script, fs::perms::owner_all);
  setenv("EMBER_TEST_KEPT", "the user's", 1);
  const char* const extra[] = {"EMBER_TEST_SET=ours", "EMBER_TEST_KEPT=ours", nullptr};

  const ChildEnd end = RunProgram(script.string(), temp.path().string(), extra);
  ASSERT_TRUE(end.started) << end.startError;
  EXPECT_EQ(end.status, 5);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.lastLines.find("line 2\n"), std::string::npos);
  EXPECT_EQ(end.lastLines.find("line 4\n"), 0u) << end.lastLines;
  EXPECT_NE(end.lastLines.find("in " + temp.path().string() + " with ours and the user's"),
            std::string::npos)
      << end.lastLines;

  // Both a missing program and a missing working folder must report that the run never started.
  const ChildEnd missing = RunProgram((temp.path() / "absent").string(), "/", nullptr);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.startError, "");
  const ChildEnd nowhere = RunProgram(script.string(), (temp.path() / "absent").string(), nullptr);
  EXPECT_FALSE(nowhere.started);
}

// The script signals its parent with SIGTERM. The test expects the script itself to end by that
// signal, so the launcher must pass it on. The background sleep keeps standard error open for 3 s,
// and the run must end well before that.
TEST(ChildRun, PassesSignalsOnAndEndsWithTheProgramNotWithItsHelpers) {
  TempDir temp;
  const fs::path script = temp.path() / "program";
  // A helper it started keeps its standard error open for seconds after it has ended.
  WriteFile(script, "#!/bin/sh\nsleep 3 &\nkill -TERM $PPID\nwait\n");
  fs::permissions(script, fs::perms::owner_all);
  const auto started = std::chrono::steady_clock::now();
  const ChildEnd end = RunProgram(script.string(), temp.path().string(), nullptr);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(end.started) << end.startError;
  EXPECT_EQ(end.signal, SIGTERM);
  // 128 + 15 = 143: the status encodes the signal the shell died of.
  EXPECT_EQ(end.status, 128 + SIGTERM);
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  // Puts SIGTERM back to its default action, so later tests in this process do not inherit
  // whatever RunProgram set.
  signal(SIGTERM, SIG_DFL);
}

TEST(EndReport, ABoxOnlyWhenTheProgramFailed) {
  ChildEnd end;
  end.started = true;
  end.lastLines = "ERROR: Impossibile caricare la texture\nInizializzazione Video Fallita\n";
  // 0 is success, and 129, 130 and 143 are 128 plus SIGHUP, SIGINT and SIGTERM. All of these count
  // as ends the user chose, so they get no box.
  for (int quiet : {0, 129, 130, 143}) {
    end.status = quiet;
    EXPECT_EQ(EndReport(end, "/run"), "") << quiet;
  }
  end.status = 5;
  EXPECT_EQ(EndReport(end, "/home/u/.local/state/emberlab/run"),
            "EMBERLAB could not go on (exit status 5).\n\nIt reported:\n"
            "ERROR: Impossibile caricare la texture\nInizializzazione Video Fallita\n\n"
            "Its working folder is /home/u/.local/state/emberlab/run.");
  end.signal = SIGSEGV;
  end.status = 128 + SIGSEGV;
  // rfind with position 0 only matches at the start, so this checks the prefix of the crash
  // message.
  EXPECT_EQ(EndReport(end, "/run").rfind("EMBERLAB stopped unexpectedly (", 0), 0u);

  // Keeps the last n lines with or without a final newline. When there are fewer lines than n, the
  // whole text comes back.
  EXPECT_EQ(LastLines("a\nb\nc\n", 2), "b\nc\n");
  EXPECT_EQ(LastLines("a\nb\nc", 2), "b\nc");
  EXPECT_EQ(LastLines("c\n", 5), "c\n");
}
