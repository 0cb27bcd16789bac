// A GL program the device builds for an effect pass from the pass compiler's GLSL and
// reflection: linked with the vertex inputs at the locations of their Direct3D usages and
// sampler i reading texture unit i, and one uniform buffer per stage, uploaded from a CPU shadow
// of the block that the effect fills when its parameters have moved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/com/com_object.h"
#include "runtime/d3d9/ember_device9.h"
#include "runtime/d3d9/fixed_function_programs.h"
#include "runtime/d3d9/gl.h"
#include "runtime/fx/compiled_pass.h"

namespace ember::d3d9 {

class Device;

class ShaderProgram : public com::ComObject<IEmberProgram> {
 public:
  // Uniform buffer binding points: each stage's block has its own.
  static constexpr GLuint kVertexBinding = 0;
  static constexpr GLuint kFragmentBinding = 1;

  // With the caller's reference.
  explicit ShaderProgram(Device& device) : device_(device) {}
  ~ShaderProgram() override;

  // Compiles and links the pass's GLSL for the device (its blocks are moved out of
  // `compiled`). False with the driver's message when GL refuses it.
  bool Build(FxCompiledPass& compiled, std::string& error);

  // The program, or for a pass that programs one stage, the one linked when it was built.
  GLuint Name() const { return program_; }

  // A pass that programs one stage: which stage the fixed-function pipeline generates
  // (kGenerateBoth for a pass with both), the varyings the stages share, and the program
  // linked with the generated stage for `key`, linked on first use (null when GL refused).
  FixedStages Generated() const { return single_ ? single_->generated : kGenerateBoth; }
  const uint8_t* Varyings() const { return single_ ? single_->varyings : nullptr; }
  const FixedFunctionPrograms::Program* Linked(const FixedFunctionKey& key);

  unsigned Apply(uint64_t generation, const UniformSource& source) override;

  // Sets the fragment shader's alpha test from the render states, when it has one and they
  // changed since the last draw with this program.
  void ApplyAlphaTest(DWORD enabled, DWORD function, DWORD reference);

 private:
  struct Block {
    FxUniformBlock layout;
    GLuint buffer = 0;
    GLuint binding = 0;
    std::vector<uint8_t> shadow;
  };

  bool BuildBlock(FxUniformBlock& layout, GLuint binding, Block& block, std::string& error);
  bool BuildSingle(FxCompiledPass& compiled, std::string& error);

  struct Single {
    FixedStages generated = kGenerateBoth;
    uint8_t varyings[kFixedVaryings] = {};
    ProgrammedStage stage;
    FixedFunctionPrograms programs{4};
  };

  Device& device_;
  GLuint program_ = 0;
  std::unique_ptr<Single> single_;
  Block blocks_[2];
  GLint alphaTestLocation_ = -1;
  float alphaTest_[2] = {-1.0f, -1.0f};
  bool uploaded_ = false;
  uint64_t generation_ = 0;
};

}  // namespace ember::d3d9
