// The browser build's font lookup: the page carries one monospace face, the fallback every
// face name gets where its family is not installed, as on a desktop without it.
#include <sys/stat.h>

#include "runtime/glyphs/font_finder.h"

namespace ember {

bool FindFontFile(const char* faceName, int weight, bool italic, std::string& path, int& faceIndex,
                  std::string& matchedFamily, std::string& error) {
  struct stat info;
  if (stat(EMBER_WEB_FONT, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = std::string("no font file found for \"") + (faceName ? faceName : "") +
            "\": the page's font " EMBER_WEB_FONT " is missing";
    return false;
  }
  path = EMBER_WEB_FONT;
  faceIndex = 0;
  matchedFamily = EMBER_WEB_FONT_FAMILY;
  return true;
}

void ShutdownFontFinder() {}

}  // namespace ember
