// The floor of the start-up benchmark: a bare SDL window with an OpenGL 3.3 core context that
// clears and presents one frame, the least any program on this driver pays before its first
// frame. Prints, in the lines flame_bench --startup prints, the time from main to that frame
// and the peak memory:
//   floor_bench
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "bench/frame_stats.h"
#include "bench/reference/gl.h"

int main() {
  const double mainStart = ember::bench::NowMs();
  // Offscreen unless the environment names a video driver, as the other benchmarks run.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_bench: cannot start SDL's video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("floor_bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "floor_bench: no OpenGL 3.3 core window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  const double firstFrame = ember::bench::NowMs() - mainStart;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("start-up to the first frame: %.1f ms from main\n", firstFrame);
  std::printf("peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
