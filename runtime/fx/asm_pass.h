// A pass's assembly shaders made into HLSL with the registers the pass binds: its
// VertexShaderConstant and PixelShaderConstant states (VertexShaderConstant4[0] = <wvp>;,
// PixelShaderConstantF[2] = {1, 0, 0, 1};) and its Sampler[n] states, over the effect's
// parameters. A matrix fills one register per column, as D3DX loads column-major constants,
// so `m4x4 oPos, v0, c0` gives mul(v0, wvp). The states it takes leave the pass's list.
#pragma once

#include <vector>

#include "runtime/fx/model.h"

namespace ember {

// An asm shader that cannot be made gets `unsupported` with the reason, at its line.
void AssemblePassShaders(FxPass& pass, const std::vector<FxParameter>& parameters);

}  // namespace ember
