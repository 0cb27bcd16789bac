// The fixed-function pipeline's states: texture stages, lights and the material, which draws
// without a program read (fixed_function_programs.h). Lights 0 to 7, as many as may be on.
#include "runtime/d3d9/device.h"

namespace ember::d3d9 {

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // Type indexes the stage's row directly, so 0, which is no state, and anything past
  // kStageStateCount are refused. Values are stored unchecked and read at draw time.
  if (stage >= DWORD(kFixedStages) || type == 0 || type >= kStageStateCount)
    return D3DERR_INVALIDCALL;
  fixed_.stage[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= DWORD(kFixedStages) || type == 0 || type >= kStageStateCount || !value)
    return D3DERR_INVALIDCALL;
  *value = fixed_.stage[stage][type];
  return D3D_OK;
}

// Only point, spot and directional types with a non-negative range are kept. Storing a light marks
// it set, which GetLight and GetLightEnable require.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (index >= DWORD(kFixedLights) || !light || light->Type < D3DLIGHT_POINT ||
      light->Type > D3DLIGHT_DIRECTIONAL || light->Range < 0.0f)
    return D3DERR_INVALIDCALL;
  fixed_.lights[index] = *light;
  fixed_.lightSet[index] = true;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
  // A light never set and never enabled has nothing to return, so the call fails.
  if (index >= DWORD(kFixedLights) || !light || !fixed_.lightSet[index]) return D3DERR_INVALIDCALL;
  *light = fixed_.lights[index];
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index >= DWORD(kFixedLights)) return D3DERR_INVALIDCALL;
  // Direct3D gives a light enabled before it was set a white directional light along +z.
  if (!fixed_.lightSet[index]) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    fixed_.lights[index] = light;
    fixed_.lightSet[index] = true;
  }
  // Enabling does not check how many lights are already on; each index keeps its own flag.
  fixed_.lightEnabled[index] = enable != FALSE;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  // Like GetLight, this fails for an index that was neither set nor enabled.
  if (index >= DWORD(kFixedLights) || !enable || !fixed_.lightSet[index]) return D3DERR_INVALIDCALL;
  *enable = fixed_.lightEnabled[index] ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  // The material is copied whole, with no range checks.
  fixed_.material = *material;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = fixed_.material;
  return D3D_OK;
}

}  // namespace ember::d3d9
