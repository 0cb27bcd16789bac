/*
 * Resolves the user's state, config, pictures and home folders from values passed in by the
 * caller, namely environment strings and the text of user-dirs.dirs. Fixed places under the home
 * folder are the fallback. Only HomeDir consults the system, through the password database, when
 * HOME is unusable.
 */
#include "launcher/xdg_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <sstream>

namespace ember::launcher {

namespace {

// A null pointer and a relative path both count as not absolute, so either one falls back.
bool Absolute(const char* path) { return path && path[0] == '/'; }

// A value of user-dirs.dirs: a double-quoted shell word, with \ escaping the next character.
bool Unquote(const std::string& raw, std::string& value) {
  if (raw.size() < 2 || raw.front() != '"') return false;
  value.clear();
  for (size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == '"') return true;
    // A backslash takes the next character literally. A backslash in last place is kept as itself.
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    value += raw[i];
  }
  // There is no closing quote, so the value is refused.
  return false;
}

}  // namespace

std::string StateHome(const char* xdgStateHome, const std::string& home) {
  return Absolute(xdgStateHome) ? xdgStateHome : home + "/.local/state";
}

std::string ConfigHome(const char* xdgConfigHome, const std::string& home) {
  return Absolute(xdgConfigHome) ? xdgConfigHome : home + "/.config";
}

std::string PicturesDir(const std::string& userDirs, const std::string& home) {
  const std::string key = "XDG_PICTURES_DIR=";
  std::string found;
  std::istringstream lines(userDirs);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value;
    if (!Unquote(line.substr(start + key.size()), value)) continue;
    // "$HOME" expands only when it is whole or followed by '/', so "$HOMEX/p" is not expanded and
    // is ignored.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
      found = home + value.substr(5);
    else if (value[0] == '/')
      found = value;
    // As in a shell, the last assignment holds.
  }
  // An empty result means that no valid assignment was found.
  return found.empty() ? home + "/Pictures" : found;
}

std::string HomeDir(const char* home) {
  if (Absolute(home)) return home;
  const passwd* entry = getpwuid(getuid());
  if (entry && Absolute(entry->pw_dir)) return entry->pw_dir;
  // Used when neither HOME nor the password entry gives an absolute path.
  return "/";
}

}  // namespace ember::launcher
