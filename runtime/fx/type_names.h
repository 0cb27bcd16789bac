// Effect parameter types by name and kind, for the parser and the constant evaluator alike
// (LookupParameterType is in parser.cpp).
#pragma once

#include <string_view>

#include "runtime/fx/model.h"

namespace ember {

inline bool IsTexture(FxType type) {
  return type == FxType::Texture || type == FxType::Texture1D || type == FxType::Texture2D ||
         type == FxType::Texture3D || type == FxType::TextureCube;
}

inline bool IsSampler(FxType type) {
  return type == FxType::Sampler || type == FxType::Sampler1D || type == FxType::Sampler2D ||
         type == FxType::Sampler3D || type == FxType::SamplerCube;
}

inline bool IsNumeric(FxType type) {
  return type == FxType::Float || type == FxType::Int || type == FxType::Bool;
}

// Fills type, class, rows and columns from an HLSL or effect type name;
// false for names that make no effect parameter (void, struct names...).
bool LookupParameterType(std::string_view name, FxParameter& type);

}  // namespace ember
