#include "runtime/d3d9/fixed_function.h"

#include <cstring>

namespace ember::d3d9 {

FixedFunctionState::FixedFunctionState() {
  std::memset(stage, 0, sizeof stage);
  std::memset(lights, 0, sizeof lights);
  // Direct3D 9's defaults: stage 0 modulates the texture by the diffuse colour and takes the
  // texture's alpha; the later stages are off; stage i reads coordinate set i.
  for (int i = 0; i < kFixedStages; ++i) {
    DWORD* s = stage[i];
    s[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = DWORD(i);
  }
}

}  // namespace ember::d3d9
