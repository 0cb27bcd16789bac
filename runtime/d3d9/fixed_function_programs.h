// The fixed-function pipeline's programs, one per key (fixed_function.h), generated and linked
// on the first draw that needs them and kept for the device's life; and the uniforms they read,
// set from the device's states before each draw.
#pragma once

#include <string>
#include <vector>

#include "runtime/d3d9/fixed_function.h"
#include "runtime/d3d9/gl_backend.h"

namespace ember::d3d9 {

class StateMirror;
class TextureStages;
class VertexDeclaration;

// The key of a draw: the vertices' elements (none without a declaration), the render states,
// lights and texture stages that shape the generated stages, and the kind of texture on each
// stage. `varyings` (kFixedVaryings of them) are the programmed stage's, or null.
void MakeFixedFunctionKey(const StateMirror& states, const FixedFunctionState& fixed,
                          const VertexDeclaration* declaration, const TextureStages& textures,
                          FixedStages generated, const uint8_t* varyings, FixedFunctionKey& key);

// The stage an effect pass programs, which the generated other stage completes: its GLSL, its
// vertex inputs (a vertex stage), the samplers it reads (sampler i on unit i) and its uniform
// blocks with their binding points.
struct ProgrammedStage {
  bool vertex = false;
  std::string glsl;
  std::vector<std::string> inputNames;
  std::vector<GLuint> inputLocations;
  std::vector<std::string> samplers;
  std::string blocks[2];
  GLuint blockBindings[2] = {};
};

class FixedFunctionPrograms {
 public:
  struct Program {
    FixedFunctionKey key;
    GLuint name = 0;
    GLint wvp = -1, wv = -1, viewport = -1, ambient = -1, material = -1, lights = -1,
          textureFactor = -1, alphaTest = -1, fog = -1, fogColor = -1;
    GLint textureMatrix[kFixedStages] = {-1, -1, -1, -1, -1, -1, -1, -1};
  };

  // Room for the combinations a program commonly draws with, so that a repeated frame
  // allocates nothing.
  explicit FixedFunctionPrograms(size_t room = 32) { programs_.reserve(room); }
  void Destroy(GLBackend& gl);

  // The program for `key`, linked on first use, with `programmed` in place of the stage the key
  // does not generate; null when GL refuses it, said once on the debug output or, when
  // `error` is given, there.
  const Program* Find(GLBackend& gl, const FixedFunctionKey& key,
                      const ProgrammedStage* programmed = nullptr, std::string* error = nullptr);

  // Sets the program's uniforms from the device's states and viewport.
  static void SetUniforms(GLBackend& gl, const Program& program, const StateMirror& states,
                          const FixedFunctionState& fixed, const D3DVIEWPORT9& viewport);

 private:
  std::vector<Program> programs_;
};

}  // namespace ember::d3d9
