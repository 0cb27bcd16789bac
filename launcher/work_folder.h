// The program's own folder for one user: a working directory beside its data, as the program
// expects (the data reached as ..\Immagini and ..\Data), without copying the installed data.
#pragma once

#include <string>

namespace ember::launcher {

// The data folders the program reads, beside its working directory.
constexpr const char* kDataFolders[] = {"Immagini", "Data"};

// Makes `root`/run (the working directory) and points `root`/Immagini and `root`/Data at the
// same folders in `installedData`. A link that points elsewhere (an older install) is
// replaced; a real folder in its place is the user's own data and is kept. Checks that the
// working directory takes new files. On failure returns false with the reason, naming the path.
bool PrepareWorkFolder(const std::string& root, const std::string& installedData,
                       std::string& runDir, std::string& error);

enum class FolderLock { Taken, Busy, Failed };

// Takes `root` for this run until the process ends. Busy when another launcher has it: two
// runs in one folder would overwrite each other's files, and one would move screenshots the
// other is still writing.
FolderLock LockWorkFolder(const std::string& root, std::string& error);

}  // namespace ember::launcher
