/*
 * Keeps one texture binding per stage and binds stages to GL on demand. Set swaps bindings along
 * with their counts, and Apply binds the masked stages' textures and samplers, refreshing a
 * sampler only when its states are dirty.
 */
#include "runtime/d3d9/texture_stages.h"

#include "runtime/d3d9/state_mirror.h"
#include "runtime/d3d9/texture_object.h"

namespace ember::d3d9 {

void TextureStages::Create(GLBackend& gl) { gl.CreateSamplers(int(kStageCount), samplers_); }

void TextureStages::Destroy(GLBackend& gl) {
  for (DWORD stage = 0; stage < kStageCount; ++stage) Set(stage, nullptr);
  if (samplers_[0]) gl.DeleteSamplers(int(kStageCount), samplers_);
}

void TextureStages::Set(DWORD stage, TextureBinding* texture) {
  TextureBinding* old = bound_[stage];
  if (old == texture) return;
  // The new binding is taken and bound_ is updated before the old binding is released, since that
  // release may destroy the old texture.
  if (texture) texture->AddBinding();
  bound_[stage] = texture;
  if (old) old->ReleaseBinding();
}

void TextureStages::Apply(GLBackend& gl, unsigned stageMask, StateMirror& states) {
  for (DWORD stage = 0; stage < kStageCount; ++stage) {
    if (!(stageMask & (1u << stage))) continue;
    if (TextureBinding* texture = bound_[stage]) {
      const TextureCore& core = texture->Core();
      gl.BindTexture(int(stage), core.Target(), core.Name());
    } else {
      gl.BindTexture(int(stage), GL_TEXTURE_2D, 0);
      gl.BindTexture(int(stage), GL_TEXTURE_3D, 0);
      gl.BindTexture(int(stage), GL_TEXTURE_CUBE_MAP, 0);
    }
    if (states.SamplerDirtyMask() & (1u << stage)) {
      gl.SetSamplerParameters(samplers_[stage], SamplerParameters(states, int(stage)));
      states.ClearSamplerDirty(int(stage));
    }
    gl.BindSampler(int(stage), samplers_[stage]);
  }
}

}  // namespace ember::d3d9
