// Draws the desktop's icons: make_icons <theme folder> <icon name> <size>...
//
// The program's own icon (the flame badge of its window) painted at each size, written as
// <theme folder>/<size>x<size>/apps/<icon name>.png, the icon theme's layout.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/flame_icon.h"
#include "data/tools/image_writers.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <theme folder> <icon name> <size>...\n", argv[0]);
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icons: '%s' is not a size from 1 to 1024\n", argv[i]);
      return 2;
    }
    const int n = int(size);
    std::vector<uint32_t> argb(size_t(n) * size_t(n));
    PaintFlameIcon(n, argb.data());
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t p = 0; p < argb.size(); ++p) {
      rgba[p * 4 + 0] = uint8_t(argb[p] >> 16);
      rgba[p * 4 + 1] = uint8_t(argb[p] >> 8);
      rgba[p * 4 + 2] = uint8_t(argb[p]);
      rgba[p * 4 + 3] = uint8_t(argb[p] >> 24);
    }
    const std::string folder =
        std::string(argv[1]) + "/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      std::fprintf(stderr, "make_icons: cannot create %s: %s\n", folder.c_str(),
                   ec.message().c_str());
      return 1;
    }
    std::string error;
    if (!ember::WritePngRgba(folder + "/" + argv[2] + ".png", n, n, rgba, error)) {
      std::fprintf(stderr, "make_icons: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
