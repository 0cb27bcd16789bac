// The floors of the start-up benchmark. Bare: an SDL window with an OpenGL 3.3 core context
// that clears and presents one frame, the least any program on this driver pays before its first
// frame. With --logo: the same window showing the first logo frame written by hand, after the
// work the program does before it (both pictures decoded and made textures with their mip
// chains, the logo drawn at the program's scale), the least any runtime pays for that frame.
// Prints, in the lines flame_bench --startup prints, the time from main to that frame and the
// peak memory:
//   floor_bench [--logo]   (from the stage's bin folder with --logo)
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/frame_stats.h"
#include "bench/reference/gl.h"
#include "bench/reference/gl_program.h"
#include "runtime/image/image.h"

namespace {

// A picture file as a texture with its full mip chain, made the cheapest way this driver
// allows: storage for the whole chain at once, each level halved on the CPU and given as it is.
GLuint PictureTexture(const char* path, std::string& error) {
  ember::Image image;
  if (!ember::LoadImageFile(path, image, error)) return 0;
  if (ember::ImageBytesPerPixel(image.format) != 4) {
    error = std::string(path) + ": not a 32-bit picture";
    return 0;
  }
  GLsizei levels = 1;
  while ((image.width | image.height) >> levels) ++levels;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, GLsizei(image.width), GLsizei(image.height));
  for (GLint level = 0; level < levels; ++level) {
    if (level > 0 && !ember::HalveImage(image, image)) {
      error = std::string(path) + ": cannot halve it";
      return 0;
    }
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(image.width), GLsizei(image.height),
                    GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

// The logo as the program's sprite draws it: from the top-left corner, half as wide and three
// quarters as high as the picture, on a 1024x768 frame.
bool DrawLogo(std::string& error) {
  GLuint logo = PictureTexture("../Immagini/TAVEK_LOGO.jpg", error);
  GLuint loading = logo ? PictureTexture("../Immagini/Loading.jpg", error) : 0;
  if (!loading) return false;
  const char* vertex =
      "#version 330 core\n"
      "layout(location = 0) in vec2 corner;\n"
      "uniform vec2 size;\n"
      "out vec2 uv;\n"
      "void main() { uv = corner; gl_Position = vec4(corner * size * 2.0 - 1.0, 0.0, 1.0);\n"
      "  gl_Position.y = -gl_Position.y; }\n";
  const char* fragment =
      "#version 330 core\n"
      "uniform sampler2D picture;\n"
      "in vec2 uv;\n"
      "out vec4 colour;\n"
      "void main() { colour = texture(picture, uv); }\n";
  const ember::reference::AttributeLocation attributes[] = {{0, "corner"}};
  const GLuint program = ember::reference::BuildProgram(vertex, fragment, attributes, 1, error);
  if (!program) return false;
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  GLuint array = 0, buffer = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "size"), 2048.0f * 0.5f / 1024.0f,
              1024.0f * 0.75f / 768.0f);
  glBindTexture(GL_TEXTURE_2D, logo);
  glViewport(0, 0, 1024, 768);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double mainStart = ember::bench::NowMs();
  const bool logo = argc > 1 && std::strcmp(argv[1], "--logo") == 0;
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
  std::string error;
  if (logo && !DrawLogo(error)) {
    std::fprintf(stderr, "floor_bench: %s\n", error.c_str());
    return 1;
  }
  SDL_GL_SwapWindow(window);
  const double firstFrame = ember::bench::NowMs() - mainStart;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("start-up to the first %sframe: %.1f ms from main\n", logo ? "logo " : "",
              firstFrame);
  std::printf("peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
