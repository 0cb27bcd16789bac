/*
 * Builds and drives the GL program for one effect pass. Build links both GLSL stages with each
 * vertex input at its declaration usage's location, points sampler i at unit i, and makes one
 * uniform buffer per stage. A pass that leaves one stage empty goes to BuildSingle instead, where
 * a FixedFunctionPrograms cache links the programmed stage with a generated one for each
 * fixed-function key. Apply repacks and uploads the blocks' CPU shadows only when the caller's
 * generation moves, but rebinds them on every call. The destructor first clears the device's
 * current program if it is this one.
 */
#include "runtime/d3d9/shader_program.h"

#include <cstring>
#include <utility>

#include "runtime/d3d9/device.h"
#include "runtime/d3d9/vertex_input_locations.h"
#include "runtime/fx/alpha_test.h"

namespace ember::d3d9 {

ShaderProgram::~ShaderProgram() {
  // Draws must not go on naming a program that is gone.
  if (device_.GetProgram(nullptr) == this) device_.SetProgram(nullptr, 0);
  GLBackend& gl = device_.GL();
  for (Block& block : blocks_) gl.DeleteBuffer(block.buffer);
  // A one-stage pass's programs, the first included, are its cache's.
  if (single_)
    single_->programs.Destroy(gl);
  else
    gl.DeleteProgram(program_);
}

bool ShaderProgram::Build(FxCompiledPass& compiled, std::string& error) {
  // An empty stage means the fixed-function pipeline must generate that stage, which needs a
  // program per fixed-function key rather than one link.
  if (compiled.vertexGlsl.empty() || compiled.fragmentGlsl.empty())
    return BuildSingle(compiled, error);
  GLBackend& gl = device_.GL();
  std::vector<GLAttributeBinding> inputs;
  for (const FxVertexInput& input : compiled.vertexInputs) {
    const int location = VertexInputLocation(BYTE(input.usage), BYTE(input.usageIndex));
    // The range check runs after the BYTE casts because a usage above 0xFF would truncate to one
    // that may have a location; such an input is refused anyway.
    if (location < 0 || input.usage > 0xFF || input.usageIndex > 0xFF) {
      error = "the vertex input " + input.semantic + " has no vertex declaration usage to read";
      return false;
    }
    // The binding holds a pointer into compiled's string, so compiled must stay unchanged until
    // LinkProgram returns.
    inputs.push_back(GLAttributeBinding{GLuint(location), input.glslName.c_str()});
  }
  program_ = gl.LinkProgram(compiled.vertexGlsl.c_str(), compiled.fragmentGlsl.c_str(),
                            inputs.data(), inputs.size(), error);
  if (!program_) return false;

  // GLSL 330 has no binding qualifier, so units are set on the program.
  for (size_t i = 0; i < compiled.samplers.size(); ++i)
    gl.SetSamplerUnit(program_, compiled.samplers[i].glslName.c_str(), int(i));
  // The location is negative when the fragment shader has no alpha test uniform, which makes
  // ApplyAlphaTest return at once.
  alphaTestLocation_ = gl.UniformLocation(program_, kAlphaTestUniform);

  // The vertex block is built first; && stops at the first failure, so error holds that block's
  // message.
  return BuildBlock(compiled.vertexUniforms, kVertexBinding, blocks_[0], error) &&
         BuildBlock(compiled.fragmentUniforms, kFragmentBinding, blocks_[1], error);
}

// The programmed stage is linked now with the stage the device's current states generate, so
// that what GL refuses in it is known when the effect is made.
bool ShaderProgram::BuildSingle(FxCompiledPass& compiled, std::string& error) {
  single_ = std::make_unique<Single>();
  Single& single = *single_;
  ProgrammedStage& stage = single.stage;
  stage.vertex = !compiled.vertexGlsl.empty();
  // The generated stage is the one the pass lacks: a vertex-only pass gets a generated pixel
  // stage, and a pixel-only pass gets a generated vertex stage.
  single.generated = stage.vertex ? kGeneratePixel : kGenerateVertex;
  std::memcpy(single.varyings, compiled.fixedVaryings, sizeof single.varyings);
  // The GLSL is moved out of compiled, so compiled's copy is no longer usable after this.
  stage.glsl = std::move(stage.vertex ? compiled.vertexGlsl : compiled.fragmentGlsl);
  for (const FxVertexInput& input : compiled.vertexInputs) {
    const int location = VertexInputLocation(BYTE(input.usage), BYTE(input.usageIndex));
    if (location < 0 || input.usage > 0xFF || input.usageIndex > 0xFF) {
      error = "the vertex input " + input.semantic + " has no vertex declaration usage to read";
      return false;
    }
    stage.inputNames.push_back(input.glslName);
    stage.inputLocations.push_back(GLuint(location));
  }
  for (const FxSamplerBinding& sampler : compiled.samplers)
    stage.samplers.push_back(sampler.glslName);
  // Block names are recorded even when empty, with the same binding points Build uses, so every
  // program the cache links shares slots with two-stage passes.
  stage.blocks[0] = compiled.vertexUniforms.glslName;
  stage.blockBindings[0] = kVertexBinding;
  stage.blocks[1] = compiled.fragmentUniforms.glslName;
  stage.blockBindings[1] = kFragmentBinding;

  FixedFunctionKey key;
  // The key comes from the device's states at build time, so the first program matches whatever
  // fixed-function state is current when the effect is made.
  device_.MakeFixedKey(single.generated, single.varyings, key);
  const FixedFunctionPrograms::Program* first =
      single.programs.Find(device_.GL(), key, &stage, &error);
  if (!first) return false;
  // program_ names this first program, which Name returns; draws under other keys get theirs from
  // Linked.
  program_ = first->name;
  // BuildBlock queries program_ for the blocks, so program_ must be set before it runs.
  return BuildBlock(compiled.vertexUniforms, kVertexBinding, blocks_[0], error) &&
         BuildBlock(compiled.fragmentUniforms, kFragmentBinding, blocks_[1], error);
}

const FixedFunctionPrograms::Program* ShaderProgram::Linked(const FixedFunctionKey& key) {
  // Only for a pass built through BuildSingle, since single_ is used without a check. No error
  // string is passed, so a later refused link returns null with no message.
  return single_->programs.Find(device_.GL(), key, &single_->stage);
}

bool ShaderProgram::BuildBlock(FxUniformBlock& layout, GLuint binding, Block& block,
                               std::string& error) {
  // An empty name means the stage declares no uniforms.
  if (layout.glslName.empty()) return true;
  GLBackend& gl = device_.GL();
  const size_t driverSize = gl.BindUniformBlock(program_, layout.glslName.c_str(), binding);
  // The driver drops a block that nothing reads: there is nothing to upload.
  if (driverSize == 0) return true;
  const size_t maxSize = gl.MaxUniformBlockSize();
  // The buffer takes the larger size so that both the compiler's packing and the driver's reads
  // stay inside it; for example, layout 64 and driver 80 give 80 bytes.
  const size_t size = driverSize > layout.size ? driverSize : layout.size;
  if (size > maxSize) {
    error = "the uniform block " + layout.glslName + " takes " + std::to_string(size) +
            " bytes, more than the driver's " + std::to_string(maxSize);
    return false;
  }
  block.layout = std::move(layout);
  block.binding = binding;
  // The zeroed shadow also seeds the buffer, so a block reads zeros until the first Apply.
  block.shadow.assign(size, 0);
  block.buffer = gl.CreateBuffer(size, block.shadow.data(), true);
  return true;
}

unsigned ShaderProgram::Apply(uint64_t generation, const UniformSource& source) {
  GLBackend& gl = device_.GL();
  unsigned count = 0;
  // The first call always uploads; after that, uploads happen only on a new generation. Calls with
  // 5, 5, 6 upload twice, and the count returned is the number of blocks sent, 0 to 2.
  if (!uploaded_ || generation_ != generation) {
    uploaded_ = true;
    generation_ = generation;
    for (Block& block : blocks_) {
      if (!block.buffer) continue;
      source.Pack(block.layout, block.shadow.data());
      gl.BufferSubData(block.buffer, 0, block.shadow.size(), block.shadow.data());
      ++count;
    }
  }
  // Every pass shares the binding points.
  for (const Block& block : blocks_)
    if (block.buffer) gl.BindUniformBuffer(block.binding, block.buffer);
  return count;
}

void ShaderProgram::ApplyAlphaTest(DWORD enabled, DWORD function, DWORD reference) {
  if (alphaTestLocation_ < 0) return;
  // A disabled test and an out-of-range function both send D3DCMP_ALWAYS. The reference keeps only
  // its low byte, so 0x1FF becomes 255.
  const float f =
      enabled
          ? float(function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS ? function : D3DCMP_ALWAYS)
          : float(D3DCMP_ALWAYS);
  const float r = float(reference & 0xFF);
  // The cache starts at -1, which no function value (1 to 8) equals, so the first call always sets
  // the uniform.
  if (alphaTest_[0] == f && alphaTest_[1] == r) return;
  alphaTest_[0] = f;
  alphaTest_[1] = r;
  device_.GL().Uniform4f(program_, alphaTestLocation_, f, r, 0.0f, 0.0f);
}

}  // namespace ember::d3d9
