// Where a user's files go, by the XDG base directory and user directory conventions.
#pragma once

#include <string>

namespace ember::launcher {

// $XDG_STATE_HOME when it is an absolute path (relative ones are invalid and ignored), else
// HOME/.local/state.
std::string StateHome(const char* xdgStateHome, const std::string& home);

// $XDG_CONFIG_HOME when absolute, else HOME/.config: where user-dirs.dirs lies.
std::string ConfigHome(const char* xdgConfigHome, const std::string& home);

// The pictures folder that `userDirs` (the text of user-dirs.dirs, possibly empty) names in
// XDG_PICTURES_DIR, "$HOME/..." or absolute; HOME/Pictures when it names none.
std::string PicturesDir(const std::string& userDirs, const std::string& home);

// $HOME, else the password database's home for this user, else "/".
std::string HomeDir(const char* home);

}  // namespace ember::launcher
