// What the pass compiler hands the GL side for one pass: the two stages' GLSL, each stage's
// uniform block layout, the sampler uniforms and the vertex inputs by semantic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ember {

enum class FxScalarKind {
  Float,
  Int,
  UInt,   // HLSL bool arrives as a 32-bit unsigned 0 or 1
  Other,  // struct members and the like; the effect cannot set them
};

struct FxUniformMember {
  std::string glslName;  // the member's name in the GLSL block
  int parameter = -1;    // index into FxEffect::parameters; -1 when no parameter matches
  FxScalarKind scalar = FxScalarKind::Float;
  uint32_t offset = 0;  // bytes from the start of the block
  uint32_t size = 0;    // bytes the member spans, array elements included
  uint32_t rows = 1;    // as the HLSL declares it: float4x3 -> 4, 3; float3 -> 1, 3
  uint32_t columns = 1;
  uint32_t arrayCount = 0;   // 0 when not an array
  uint32_t arrayStride = 0;  // bytes between array elements (std140: a multiple of 16)
  bool isMatrix = false;
  uint32_t matrixStride =
      0;  // bytes between the rows (RowMajor) or columns (ColMajor) of SPIR-V's matrix
  bool spirvRowMajor = false;
};

// A stage's non-sampler parameters, as one std140 uniform block. Bind it with
// glGetUniformBlockIndex(glslName) and upload a shadow of `size` bytes.
// glslang puts every global parameter in the block, read or not, so when both
// stages have one they agree on every member and offset.
struct FxUniformBlock {
  std::string glslName;  // empty when the stage reads no parameter
  uint32_t size = 0;
  std::vector<FxUniformMember> members;
};

// GLSL 330 has no binding qualifier: after linking, set the unit with
// glUniform1i(glGetUniformLocation(program, glslName), unit).
struct FxSamplerBinding {
  std::string glslName;  // "maps[1]" for an element of a sampler array
  int parameter = -1;    // the effect's sampler parameter
  int element = -1;      // the element of a sampler array; -1 for a plain sampler
  bool vertexStage = false;
  bool fragmentStage = false;
};

// Bind each before linking with glBindAttribLocation(program, location,
// glslName), the location chosen for the vertex declaration element of the
// same usage and usage index.
struct FxVertexInput {
  std::string glslName;
  // As the HLSL writes it: "TEXCOORD0"; for a column of a matrix input, which takes one usage
  // index per column, "TEXCOORD2 of the matrix on TEXCOORD1".
  std::string semantic;
  uint32_t usage = 0;  // D3DDECLUSAGE
  uint32_t usageIndex = 0;
};

struct FxCompiledPass {
  // A pass that programs one stage leaves the other empty: the device completes it with its
  // fixed-function pipeline, linked by semantic.
  std::string vertexGlsl;
  std::string fragmentGlsl;
  // With one stage: the floats of COLOR0, COLOR1, TEXCOORD0-7 and FOG that the vertex shader
  // writes, or whether the pixel shader reads them (each as a float4; never FOG); 0: not at all.
  uint8_t fixedVaryings[11] = {};
  FxUniformBlock vertexUniforms;
  FxUniformBlock fragmentUniforms;
  std::vector<FxSamplerBinding> samplers;
  std::vector<FxVertexInput> vertexInputs;
};

}  // namespace ember
