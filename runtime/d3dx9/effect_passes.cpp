// Techniques and passes: choosing a technique, and drawing it pass by pass. A pass sets its
// states through the device's own calls, so the device's state mirror stays true, and Begin
// saves what End puts back. Nothing here allocates.
#include <cstdint>
#include <cstring>

#include "runtime/d3dx9/effect.h"

namespace ember::d3dx {

// A handle is either the address of a byte in handles_ or a technique name. An address in the
// parameter range gives -1. For example, with 3 parameters, data() + 4 gives technique 1. Names
// match exactly through strcmp, and the first technique of that name wins.
int Effect::TechniqueIndex(D3DXHANDLE handle) const {
  if (!handle) return -1;
  const uintptr_t at = uintptr_t(handle), first = uintptr_t(handles_.data());
  if (!handles_.empty() && at >= first && at < first + handles_.size()) {
    const size_t index = at - first;
    const size_t parameters = size_t(parameters_.Count());
    return index >= parameters ? int(index - parameters) : -1;
  }
  for (size_t t = 0; t < parsed_.techniques.size(); ++t)
    if (std::strcmp(parsed_.techniques[t].name.c_str(), handle) == 0) return int(t);
  return -1;
}

// Returns the first technique with exactly this name, or null when none has it.
D3DXHANDLE Effect::GetTechniqueByName(LPCSTR name) {
  if (!name) return nullptr;
  for (size_t t = 0; t < parsed_.techniques.size(); ++t)
    if (std::strcmp(parsed_.techniques[t].name.c_str(), name) == 0) return TechniqueHandle(int(t));
  return nullptr;
}

// Every pass compiled and linked when the effect was made (or, without shaders, left to the
// device's fixed-function pipeline), so every technique that was built runs.
HRESULT Effect::ValidateTechnique(D3DXHANDLE technique) {
  // An unknown handle is an invalid call; a known technique that failed to build gives E_FAIL.
  const int index = TechniqueIndex(technique);
  if (index < 0) return D3DERR_INVALIDCALL;
  return techniques_[size_t(index)].failure.empty() ? D3D_OK : E_FAIL;
}

// A null technique starts the search at technique 0, any other after it. Running out of techniques
// still returns D3D_OK, with *next null.
HRESULT Effect::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) {
  if (!next) return D3DERR_INVALIDCALL;
  *next = nullptr;
  int start = 0;
  if (technique) {
    const int index = TechniqueIndex(technique);
    if (index < 0) return D3DERR_INVALIDCALL;
    start = index + 1;
  }
  for (size_t t = size_t(start); t < techniques_.size(); ++t) {
    if (!techniques_[t].failure.empty()) continue;
    *next = TechniqueHandle(int(t));
    break;
  }
  return D3D_OK;
}

HRESULT Effect::SetTechnique(D3DXHANDLE technique) {
  const int index = TechniqueIndex(technique);
  // The technique cannot change between Begin and End, because End restores through the saved
  // lists of the current technique. A technique that failed to build can still be set, but Begin
  // refuses it.
  if (index < 0 || begun_) return D3DERR_INVALIDCALL;
  technique_ = index;
  return D3D_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() {
  return technique_ < 0 ? nullptr : TechniqueHandle(technique_);
}

// Keeps the runtime's current program and its sampler binding for End, then saves the device
// states the technique's passes touch. pass_ -1 means no pass is open.
HRESULT Effect::Begin(UINT* passes, DWORD flags) {
  if (begun_ || technique_ < 0) return D3DERR_INVALIDCALL;
  // A technique that could not be built has nothing to draw with.
  if (!techniques_[size_t(technique_)].failure.empty()) return D3DERR_INVALIDCALL;
  begun_ = true;
  pass_ = -1;
  beginFlags_ = flags;
  savedProgram_ = runtime_->GetProgram(&savedProgramSamplers_);
  SaveStates();
  if (passes) *passes = UINT(techniques_[size_t(technique_)].passes.size());
  return D3D_OK;
}

// Only one pass can be open; EndPass must come before the next BeginPass. current_ points to the
// variant Chosen picks, which may be one of the pass's choices.
HRESULT Effect::BeginPass(UINT pass) {
  if (!begun_ || pass_ >= 0) return D3DERR_INVALIDCALL;
  EffectTechnique& technique = techniques_[size_t(technique_)];
  if (pass >= technique.passes.size()) return D3DERR_INVALIDCALL;
  pass_ = int(pass);
  current_ = &Chosen(technique.passes[pass]);
  ApplyPass(*current_);
  return D3D_OK;
}

// Passes without a selector use themselves. For example, with 3 choices, a selector value of 5
// takes choice 2 and -1 takes choice 0.
EffectPass& Effect::Chosen(EffectPass& pass) {
  if (pass.selector < 0 || pass.choices.empty()) return pass;
  // An index past the array's ends takes the nearest shader.
  const int last = int(pass.choices.size()) - 1;
  const int index = parameters_.IntAt(pass.selector, 0);
  return pass.choices[size_t(index < 0 ? 0 : index > last ? last : index)];
}

// Values set inside a pass reach the device here, as in D3DX.
HRESULT Effect::CommitChanges() {
  if (!begun_ || pass_ < 0) return D3DERR_INVALIDCALL;
  // A change of the parameter that picks the pass's shader switches to the other program.
  EffectPass& chosen = Chosen(techniques_[size_t(technique_)].passes[size_t(pass_)]);
  if (&chosen != current_) {
    current_ = &chosen;
    ApplyPass(chosen);
    return D3D_OK;
  }
  EffectPass& pass = *current_;
  // Only states driven by parameters are set again, while textures are all re-bound and uniforms
  // uploaded. Constant states stay as BeginPass set them.
  ApplyStates(pass, true);
  ApplyTextures(pass);
  uploads_ += UploadParameters(pass);
  return D3D_OK;
}

// Nothing is restored here; the device keeps the pass's states until the next pass or End.
HRESULT Effect::EndPass() {
  if (pass_ < 0) return D3DERR_INVALIDCALL;
  pass_ = -1;
  current_ = nullptr;
  return D3D_OK;
}

// States go back before the saved program does, and only then is the effect marked as not begun.
HRESULT Effect::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  RestoreStates();
  runtime_->SetProgram(savedProgram_, savedProgramSamplers_);
  begun_ = false;
  pass_ = -1;
  current_ = nullptr;
  return D3D_OK;
}

const EffectPass* Effect::CurrentPass() const {
  if (!begun_ || pass_ < 0) return nullptr;
  return current_;
}

// Sets every state, binds textures, switches program and stage mask, then uploads uniforms. A
// fixed-function pass gets a null program.
void Effect::ApplyPass(EffectPass& pass) {
  ApplyStates(pass, false);
  ApplyTextures(pass);
  runtime_->SetProgram(pass.program.Get(), pass.stageMask);
  uploads_ += UploadParameters(pass);
}

// With `followingOnly`, only entries whose value comes from a parameter are set; this is
// CommitChanges's path.
void Effect::ApplyStates(const EffectPass& pass, bool followingOnly) {
  for (const PassRenderState& state : pass.renderStates)
    if (!followingOnly || state.source.parameter >= 0)
      ParentDevice()->SetRenderState(state.type, StateValue(state.value, state.source));
  for (const PassSamplerState& state : pass.samplerStates)
    if (!followingOnly || state.source.parameter >= 0)
      ParentDevice()->SetSamplerState(state.stage, state.type,
                                      StateValue(state.value, state.source));
  for (const PassFixedState& state : pass.fixedStates)
    if (!followingOnly || state.source.parameter >= 0) ApplyFixedState(state);
}

// Literal floats are copied as they are. A transform from a matrix parameter starts as identity,
// where i % 5 == 0 marks indices 0, 5, 10 and 15, and then takes the parameter's cells row after
// row. For example, a 3x3 matrix fills the top-left 3x3 and leaves the last row and column as
// identity. A vector gives at most 16 values.
uint32_t Effect::FixedStateFloats(const PassFixedState& state, float out[16]) const {
  if (state.source.parameter < 0) {
    for (uint32_t i = 0; i < state.count; ++i) out[i] = state.floats[i];
    return state.count;
  }
  // A matrix parameter's rows and columns as a 4x4 one, row after row; a vector's values.
  const FxParameter& info = parameters_.Info(state.source.parameter);
  const uint32_t slots = parameters_.SlotsPerElement(state.source.parameter);
  if (state.target == FxStateTarget::Transform) {
    for (uint32_t i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
    for (uint32_t r = 0; r < info.rows && r < 4; ++r)
      for (uint32_t c = 0; c < info.columns && c < 4; ++c)
        if (r * info.columns + c < slots)
          out[4 * r + c] = parameters_.FloatAt(state.source.parameter, r * info.columns + c);
    return 16;
  }
  const uint32_t count = slots < 16 ? slots : 16;
  for (uint32_t i = 0; i < count; ++i) out[i] = parameters_.FloatAt(state.source.parameter, i);
  return count;
}

// As D3DX sets them: through the device's own calls, a light's or the material's field by
// reading the whole and writing it back.
void Effect::ApplyFixedState(const PassFixedState& state) {
  IDirect3DDevice9* device = ParentDevice();
  const DWORD value = StateValue(state.value, state.source);
  float f[16] = {};
  float number;
  // The same 32 bits read as a float, for fields such as Power, Range or Theta that hold floats.
  std::memcpy(&number, &value, sizeof number);
  switch (state.target) {
    case FxStateTarget::TextureStage:
      device->SetTextureStageState(state.index, D3DTEXTURESTAGESTATETYPE(state.type), value);
      return;
    case FxStateTarget::LightEnable:
      device->LightEnable(state.index, value != 0);
      return;
    case FxStateTarget::Transform: {
      FixedStateFloats(state, f);
      D3DMATRIX m;
      std::memcpy(m.m, f, sizeof m.m);
      device->SetTransform(D3DTRANSFORMSTATETYPE(state.type + state.index), &m);
      return;
    }
    case FxStateTarget::Material: {
      D3DMATERIAL9 material{};
      device->GetMaterial(&material);
      // The material is read first, so only one field changes. Power takes its value from
      // `number`, and colors take theirs from the floats, with alpha 0 when fewer than 4 come.
      const uint32_t count = state.type == kMaterialPower ? 0 : FixedStateFloats(state, f);
      D3DCOLORVALUE color{f[0], f[1], f[2], count > 3 ? f[3] : 0.0f};
      if (state.type == kMaterialDiffuse) material.Diffuse = color;
      if (state.type == kMaterialAmbient) material.Ambient = color;
      if (state.type == kMaterialSpecular) material.Specular = color;
      if (state.type == kMaterialEmissive) material.Emissive = color;
      if (state.type == kMaterialPower) material.Power = number;
      device->SetMaterial(&material);
      return;
    }
    case FxStateTarget::Light:
      break;
    default:
      return;
  }
  // A light never set starts as Direct3D's default: white, directional, along +z.
  D3DLIGHT9 light{};
  if (FAILED(device->GetLight(state.index, &light))) {
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
  }
  // Floats are read only for the types numbered from kLightDiffuse to kLightDirection. The other
  // fields take `value` or its float reading.
  const uint32_t count =
      state.type >= kLightDiffuse && state.type <= kLightDirection ? FixedStateFloats(state, f) : 0;
  const D3DCOLORVALUE color{f[0], f[1], f[2], count > 3 ? f[3] : 0.0f};
  const D3DVECTOR vector{f[0], f[1], f[2]};
  switch (state.type) {
    case kLightType:
      light.Type = D3DLIGHTTYPE(value);
      break;
    case kLightDiffuse:
      light.Diffuse = color;
      break;
    case kLightSpecular:
      light.Specular = color;
      break;
    case kLightAmbient:
      light.Ambient = color;
      break;
    case kLightPosition:
      light.Position = vector;
      break;
    case kLightDirection:
      light.Direction = vector;
      break;
    case kLightRange:
      light.Range = number;
      break;
    case kLightFalloff:
      light.Falloff = number;
      break;
    case kLightAttenuation0:
      light.Attenuation0 = number;
      break;
    case kLightAttenuation1:
      light.Attenuation1 = number;
      break;
    case kLightAttenuation2:
      light.Attenuation2 = number;
      break;
    case kLightTheta:
      light.Theta = number;
      break;
    case kLightPhi:
      light.Phi = number;
      break;
    default:
      return;
  }
  // The whole light is written back, carrying the fields this state did not change.
  device->SetLight(state.index, &light);
}

// A constant is returned as stored. An integer parameter gives its first value, and a float
// parameter gives its bits; for example, 1.0f becomes 0x3F800000.
DWORD Effect::StateValue(DWORD value, const PassStateSource& source) const {
  if (source.parameter < 0) return value;
  if (!source.isFloat) return DWORD(parameters_.IntAt(source.parameter, 0));
  const float number = parameters_.FloatAt(source.parameter, 0);
  std::memcpy(&value, &number, sizeof value);
  return value;
}

// The table's generation goes with a packer that writes the table into the program's uniform
// layout. The count returned is added to uploads_.
unsigned Effect::UploadParameters(EffectPass& pass) {
  // A pass without shaders reads no parameter.
  if (!pass.program.Get()) return 0;
  struct Parameters : d3d9::UniformSource {
    explicit Parameters(const ParameterTable& table) : table(table) {}
    void Pack(const FxUniformBlock& layout, uint8_t* shadow) const override {
      table.Pack(layout, shadow);
    }
    const ParameterTable& table;
  };
  return pass.program->Apply(parameters_.Generation(), Parameters(parameters_));
}

// A negative parameter unbinds the stage by setting a null texture.
void Effect::ApplyTextures(const EffectPass& pass) {
  for (const PassTexture& texture : pass.textures)
    ParentDevice()->SetTexture(
        texture.stage, texture.parameter < 0 ? nullptr : parameters_.Texture(texture.parameter));
}

// D3DXFX_DONOTSAVESTATE skips all saving. D3DXFX_DONOTSAVESAMPLERSTATE skips only sampler states
// and textures, which is why they come last. GetTexture adds a reference to each saved texture,
// and RestoreStates releases it.
void Effect::SaveStates() {
  if (beginFlags_ & D3DXFX_DONOTSAVESTATE) return;
  EffectTechnique& technique = techniques_[size_t(technique_)];
  IDirect3DDevice9* device = ParentDevice();
  for (PassRenderState& state : technique.savedRender)
    device->GetRenderState(state.type, &state.value);
  for (SavedStageState& state : technique.savedStages)
    device->GetTextureStageState(state.stage, D3DTEXTURESTAGESTATETYPE(state.type), &state.value);
  for (SavedTransform& transform : technique.savedTransforms)
    device->GetTransform(transform.type, &transform.value);
  for (DWORD i = 0; i < 8; ++i) {
    if (!(technique.savedLightMask & (1u << i))) continue;
    // A light that was never set fails GetLight and is marked unset, so RestoreStates switches it
    // off instead of writing it back.
    savedLightSet_[i] = SUCCEEDED(device->GetLight(i, &savedLights_[i]));
    savedLightEnabled_[i] = FALSE;
    if (savedLightSet_[i]) device->GetLightEnable(i, &savedLightEnabled_[i]);
  }
  if (technique.savedMaterial) device->GetMaterial(&savedMaterial_);
  if (beginFlags_ & D3DXFX_DONOTSAVESAMPLERSTATE) return;
  for (PassSamplerState& state : technique.savedSamplers)
    ParentDevice()->GetSamplerState(state.stage, state.type, &state.value);
  for (DWORD stage = 0; stage < 16; ++stage)
    if (technique.savedTextureMask & (1u << stage))
      ParentDevice()->GetTexture(stage, &savedTextures_[stage]);
}

// Reads the same flags Begin stored, so it restores exactly what SaveStates saved. Each saved
// texture is rebound, its reference from GetTexture released, and its slot cleared for the next
// Begin.
void Effect::RestoreStates() {
  if (beginFlags_ & D3DXFX_DONOTSAVESTATE) return;
  const EffectTechnique& technique = techniques_[size_t(technique_)];
  IDirect3DDevice9* device = ParentDevice();
  for (const PassRenderState& state : technique.savedRender)
    device->SetRenderState(state.type, state.value);
  for (const SavedStageState& state : technique.savedStages)
    device->SetTextureStageState(state.stage, D3DTEXTURESTAGESTATETYPE(state.type), state.value);
  for (const SavedTransform& transform : technique.savedTransforms)
    device->SetTransform(transform.type, &transform.value);
  // A light the program never set cannot be unset: it is switched off.
  for (DWORD i = 0; i < 8; ++i) {
    if (!(technique.savedLightMask & (1u << i))) continue;
    if (savedLightSet_[i]) device->SetLight(i, &savedLights_[i]);
    device->LightEnable(i, savedLightSet_[i] ? savedLightEnabled_[i] : FALSE);
  }
  if (technique.savedMaterial) device->SetMaterial(&savedMaterial_);
  if (beginFlags_ & D3DXFX_DONOTSAVESAMPLERSTATE) return;
  for (const PassSamplerState& state : technique.savedSamplers)
    ParentDevice()->SetSamplerState(state.stage, state.type, state.value);
  for (DWORD stage = 0; stage < 16; ++stage) {
    if (!(technique.savedTextureMask & (1u << stage))) continue;
    ParentDevice()->SetTexture(stage, savedTextures_[stage]);
    if (savedTextures_[stage]) savedTextures_[stage]->Release();
    savedTextures_[stage] = nullptr;
  }
}

}  // namespace ember::d3dx
