// Direct3D 9 assembly shaders (`asm { vs_1_1 ... }`, vs/ps 1_1 to 3_0) turned into an HLSL
// function over float4 registers, so they take the same HLSL -> SPIR-V -> GLSL path as
// compiled shaders. The constant registers are expressions the effect's pass gives (its
// ShaderConstant states, over the effect's parameters); samplers are the effect's sampler
// parameters its Sampler[n] states name.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "runtime/fx/model.h"

namespace ember {

// What the pass binds to the shader's registers. Registers it leaves out read as 0, unless
// the shader defines them (def, defi, defb).
struct AsmBindings {
  std::map<int, std::string> floats;  // c# -> float4 expression
  std::map<int, std::string> ints;    // i# -> int4 expression
  std::map<int, std::string> bools;   // b# -> bool expression
  std::map<int, std::string> samplers;
  std::map<int, FxDimension> samplerDimensions;
};

struct AsmShader {
  std::string hlsl;  // structs and one function, to go after the effect's HLSL
  std::string entry;
  std::string profile;  // "vs_1_1"
  uint32_t major = 0, minor = 0;
};

// Translates the text between an asm block's braces; `start` is where that text begins.
// `entry` names the function made. On failure `error` names the instruction and `errorAt` its
// line.
bool AssembleToHlsl(std::string_view text, FxSourcePos start, bool vertex,
                    const AsmBindings& bindings, const std::string& entry, AsmShader& out,
                    FxSourcePos& errorAt, std::string& error);

}  // namespace ember
