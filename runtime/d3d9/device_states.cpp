// The device's state: transforms, viewport, render and sampler states into the mirror
// (state_mirror.h), which draws flush to GL; the textures bound to the sampler stages.
#include "runtime/d3d9/device.h"
#include "runtime/d3d9/texture_object.h"

namespace ember::d3d9 {

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  // TransformSlot is negative for a transform type the mirror has no slot for.
  int slot = StateMirror::TransformSlot(state);
  if (slot < 0 || !matrix) return D3DERR_INVALIDCALL;
  states_.transforms[slot] = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  int slot = StateMirror::TransformSlot(state);
  if (slot < 0 || !matrix) return D3DERR_INVALIDCALL;
  *matrix = states_.transforms[slot];
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  // The viewport must lie within the back buffer and have depths in [0,1]. The negated comparisons
  // also refuse NaN depths. Example: with an 800-wide back buffer, X 700 and Width 200 reach 900
  // and are refused.
  if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
      viewport->X + viewport->Width > present_.BackBufferWidth ||
      viewport->Y + viewport->Height > present_.BackBufferHeight ||
      !(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f) ||
      !(viewport->MaxZ >= 0.0f && viewport->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  // Only stored here; PrepareDraw passes it to the fixed-function uniforms, and Clear scissors to
  // it.
  viewport_ = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (!StateMirror::ValidRenderState(state)) return D3DERR_INVALIDCALL;
  // The value goes into the mirror, and PrepareDraw's flush sends it to GL.
  states_.SetRender(state, value);
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!StateMirror::ValidRenderState(state) || !value) return D3DERR_INVALIDCALL;
  *value = states_.Render(state);
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  int slot = StateMirror::SamplerSlot(sampler);
  // SamplerSlot is negative for a sampler number with no slot; type 0 is no state, so it is
  // refused.
  if (slot < 0 || type == 0 || type >= StateMirror::kSamplerStateCount) return D3DERR_INVALIDCALL;
  states_.SetSampler(slot, type, value);
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  int slot = StateMirror::SamplerSlot(sampler);
  if (slot < 0 || type == 0 || type >= StateMirror::kSamplerStateCount || !value)
    return D3DERR_INVALIDCALL;
  *value = states_.Sampler(slot, type);
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  // A null texture unbinds the stage.
  if (stage >= TextureStages::kStageCount) return D3DERR_INVALIDCALL;
  TextureBinding* binding = nullptr;
  if (texture) {
    binding = dynamic_cast<TextureBinding*>(texture);
    // Only textures of this device that the GPU can sample.
    if (!binding || binding->OwnerDevice() != this || binding->Core().Name() == 0)
      return D3DERR_INVALIDCALL;
  }
  textures_.Set(stage, binding);
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  // The output is cleared first, so an out-of-range stage or an empty stage yields null.
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (stage >= TextureStages::kStageCount) return D3DERR_INVALIDCALL;
  // The returned interface is AddRef'd, so the caller owns one reference.
  if (TextureBinding* binding = textures_.Get(stage)) {
    *texture = binding->AsBaseTexture();
    (*texture)->AddRef();
  }
  return D3D_OK;
}

}  // namespace ember::d3d9
