// The fixed-function pipeline's programs, one per key (fixed_function.h), generated and linked
// on the first draw that needs them and kept for the device's life; and the uniforms they read,
// set from the device's states before each draw.
#pragma once

#include <vector>

#include "runtime/d3d9/fixed_function.h"
#include "runtime/d3d9/gl_backend.h"

namespace ember::d3d9 {

class StateMirror;
class TextureStages;
class VertexDeclaration;

// The key of a draw: the vertices' elements, the render states, lights and texture stages
// that shape the shaders, and the kind of texture on each stage.
void MakeFixedFunctionKey(const StateMirror& states, const FixedFunctionState& fixed,
                          const VertexDeclaration& declaration, const TextureStages& textures,
                          FixedFunctionKey& key);

class FixedFunctionPrograms {
 public:
  struct Program {
    FixedFunctionKey key;
    GLuint name = 0;
    GLint wvp = -1, wv = -1, viewport = -1, ambient = -1, material = -1, lights = -1,
          textureFactor = -1, alphaTest = -1;
  };

  // Room for the combinations a program commonly draws with, so that a repeated frame
  // allocates nothing.
  FixedFunctionPrograms() { programs_.reserve(32); }
  void Destroy(GLBackend& gl);

  // The program for `key`, linked on first use; null when GL refuses it (said once on the
  // debug output).
  const Program* Find(GLBackend& gl, const FixedFunctionKey& key);

  // Sets the program's uniforms from the device's states and viewport.
  static void SetUniforms(GLBackend& gl, const Program& program, const StateMirror& states,
                          const FixedFunctionState& fixed, const D3DVIEWPORT9& viewport);

 private:
  std::vector<Program> programs_;
};

}  // namespace ember::d3d9
