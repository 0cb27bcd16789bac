// A translated stage (its GLSL and reflection) as bytes, kept in the shader cache beside the
// SPIR-V, so that a cached stage needs no translation either. Decoding trusts nothing: a
// length past the end, a count the bytes cannot hold, a parameter the effect does not have or
// bytes left over all refuse the whole.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/fx/spirv_to_glsl.h"

namespace ember {

std::string EncodeStageResult(const FxStageResult& stage);

// False, with `stage` emptied, for anything EncodeStageResult could not have written for an
// effect of `parameterCount` parameters.
bool DecodeStageResult(const std::string& bytes, size_t parameterCount, FxStageResult& stage);

}  // namespace ember
