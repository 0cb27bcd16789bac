// File names as Windows matches them: without regard to case.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include "runtime/win32/win32_internal.h"

namespace ember::win32 {
namespace {

// Bounds on what one lookup reads, whatever the path or the folders hold.
constexpr size_t kMaxComponents = 64;
constexpr size_t kMaxEntries = 65536;

}  // namespace

bool FindHostPathNoCase(const std::string& path, std::string& found) {
  if (path.empty()) return false;
  if (access(path.c_str(), F_OK) == 0) {
    found = path;
    return true;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t components = 0;
  for (size_t at = 0; at < path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    if (++components > kMaxComponents) return false;
    const std::string folder = resolved.empty() ? "." : resolved;
    const std::string prefix = resolved.empty()         ? std::string()
                               : resolved.back() == '/' ? resolved
                                                        : resolved + "/";
    if (name == "." || name == ".." || access((prefix + name).c_str(), F_OK) == 0) {
      resolved = prefix + name;
      continue;
    }
    // Of names that differ only in case, the first in byte order, so the choice is stable.
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    std::string match;
    size_t entries = 0;
    while (const dirent* entry = readdir(dir)) {
      if (++entries > kMaxEntries) break;
      if (strcasecmp(entry->d_name, name.c_str()) == 0 && (match.empty() || entry->d_name < match))
        match = entry->d_name;
    }
    closedir(dir);
    if (match.empty()) return false;
    resolved = prefix + match;
  }
  found = resolved;
  return !resolved.empty();
}

}  // namespace ember::win32
