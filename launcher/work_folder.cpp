#include "launcher/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace ember::launcher {

namespace {

bool Fail(std::string& error, const std::string& what, const fs::path& path,
          const std::string& why) {
  error = what + " " + path.string() + ": " + why;
  return false;
}

// Points `link` at `target` unless it already does, or is a folder of the user's own.
bool LinkDataFolder(const fs::path& link, const fs::path& target, std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(link, ec);
  if (fs::is_symlink(status)) {
    if (fs::read_symlink(link, ec) == target) return true;
    if (!fs::remove(link, ec)) return Fail(error, "cannot replace the link", link, ec.message());
  } else if (fs::is_directory(status)) {
    return true;
  } else if (fs::exists(status)) {
    return Fail(error, "cannot link the data at", link, "a file is in the way");
  }
  fs::create_directory_symlink(target, link, ec);
  if (ec) return Fail(error, "cannot link the data at", link, ec.message());
  return true;
}

// Creating a file is what the program will do there: try it rather than read permissions,
// which say nothing of read-only mounts or full disks.
bool TakesNewFiles(const fs::path& dir, std::string& error) {
  const fs::path probe = dir / ".emberlab-write-test";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(error, "cannot write in", dir, std::strerror(errno));
  const bool written = write(fd, "x", 1) == 1;
  const int writeErrno = errno;
  close(fd);
  unlink(probe.c_str());
  if (!written) return Fail(error, "cannot write in", dir, std::strerror(writeErrno));
  return true;
}

}  // namespace

bool PrepareWorkFolder(const std::string& root, const std::string& installedData,
                       std::string& runDir, std::string& error) {
  const fs::path rootPath(root);
  const fs::path run = rootPath / "run";
  std::error_code ec;
  fs::create_directories(run, ec);
  if (ec || !fs::is_directory(run)) {
    return Fail(error, "cannot create the folder", run,
                ec ? ec.message() : std::string("a file is in the way"));
  }
  for (const char* folder : kDataFolders) {
    if (!LinkDataFolder(rootPath / folder, fs::path(installedData) / folder, error)) return false;
  }
  if (!TakesNewFiles(run, error)) return false;
  runDir = run.string();
  return true;
}

FolderLock LockWorkFolder(const std::string& root, std::string& error) {
  const fs::path path = fs::path(root) / ".lock";
  // Kept open to the end; close-on-exec, so the program's helpers never hold it.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    Fail(error, "cannot open", path, std::strerror(errno));
    return FolderLock::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock::Taken;
  const int why = errno;
  close(fd);
  if (why == EWOULDBLOCK) return FolderLock::Busy;
  Fail(error, "cannot lock", path, std::strerror(why));
  return FolderLock::Failed;
}

}  // namespace ember::launcher
