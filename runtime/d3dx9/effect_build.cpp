// Building an effect: every pass of every technique compiled to GLSL and linked, each
// sampler given a stage, the states each pass sets and those Begin must save gathered.
#include <cstdio>

#include "runtime/com/owned.h"
#include "runtime/d3dx9/effect.h"
#include "runtime/fx/messages.h"
#include "runtime/fx/pass_compiler.h"

namespace ember::d3dx {

namespace {

// Direct3D 9's pixel sampler stages.
constexpr size_t kSamplerStages = 16;

// True as soon as any item satisfies `same`, false for an empty list; a linear scan, so the
// saved-state lists it keeps free of duplicates grow in quadratic time with their length.
template <class T, class Same>
bool Contains(const std::vector<T>& list, Same same) {
  for (const T& item : list)
    if (same(item)) return true;
  return false;
}

}  // namespace

// Only an effect whose Build succeeded reaches the caller; otherwise null comes back with `error`
// holding Build's message.
Effect* Effect::Create(IDirect3DDevice9* device, d3d9::IEmberDevice9* runtime, FxEffect&& parsed,
                       const char* fileName, std::string& error) {
  Owned<Effect> effect(new Effect(device, runtime, std::move(parsed)));
  if (!effect->Build(fileName, error)) return nullptr;
  return effect.Hand();
}

// The parsed effect is moved in and kept whole, because building and the handle lookups keep
// reading its techniques, passes and parameters.
Effect::Effect(IDirect3DDevice9* device, d3d9::IEmberDevice9* runtime, FxEffect&& parsed)
    : DeviceObject(device), runtime_(runtime), parsed_(std::move(parsed)) {
  TakeFirstReference();
}

// An effect destroyed between Begin and End first runs End, so the device gets back its saved
// states and program before the effect's parts go.
Effect::~Effect() {
  if (begun_) End();
  // The programs and buffers go before the device, whose context they live in.
  techniques_.clear();
  parameters_.ReleaseTextures();
}

// Fails only when the parameter table overflows, or when there are techniques and none of them
// builds. A single technique failing is not fatal: its reason is kept in `failure`, and it is
// reported once at the end. An effect with no techniques builds and has no current technique.
bool Effect::Build(const char* fileName, std::string& error) {
  if (!parameters_.Init(parsed_.parameters)) {
    error = FormatFxError(
        fileName, FxSourcePos(),
        "the parameters hold more than " + std::to_string(ParameterTable::kMaxSlots) + " values");
    return false;
  }
  // One byte per parameter and then one per technique, so the address of a byte serves as a handle
  // and its offset gives the index. For example, with 3 parameters and 2 techniques, technique 1's
  // handle is handles_.data() + 4.
  handles_.assign(parsed_.parameters.size() + parsed_.techniques.size(), '\0');
  for (const FxParameter& parameter : parsed_.parameters) {
    for (const FxState& state : parameter.samplerStates)
      if (!state.supported)
        ReportUnsupported(state, fileName, "sampler '" + parameter.name + "': the sampler state");
    for (const FxSamplerElement& element : parameter.samplerElements)
      for (const FxState& state : element.states)
        if (!state.supported)
          ReportUnsupported(state, fileName, "sampler '" + parameter.name + "': the sampler state");
  }

  techniques_.resize(parsed_.techniques.size());
  // Stays -1 until a technique builds; the first one that builds becomes the current technique.
  technique_ = -1;
  for (size_t t = 0; t < techniques_.size(); ++t) {
    EffectTechnique& technique = techniques_[t];
    technique.passes.resize(parsed_.techniques[t].passes.size());
    // Building stops at the first pass that fails, so `failure` holds that pass's message and
    // later passes are left unbuilt.
    for (size_t p = 0; p < technique.passes.size() && technique.failure.empty(); ++p)
      if (!BuildPass(t, p, fileName, technique.failure) && technique.failure.empty())
        technique.failure = "pass " + std::to_string(p) + " cannot be built";
    // Only techniques that built gather saved states, because Begin refuses the others.
    if (!technique.failure.empty()) continue;
    CollectSavedStates(technique);
    if (technique_ < 0) technique_ = int(t);
  }
  // With every technique failed, the first technique's reason becomes the effect's error.
  if (technique_ < 0 && !techniques_.empty()) {
    error = techniques_.front().failure;
    return false;
  }
  // The effect is made: what it cannot run is said once, here.
  for (size_t t = 0; t < techniques_.size(); ++t)
    if (!techniques_[t].failure.empty())
      ReportInvalidTechnique(parsed_.techniques[t], techniques_[t].failure);
  return true;
}

// Goes to the debugger output, ending with a newline whether or not `why` already has one.
void Effect::ReportInvalidTechnique(const FxTechnique& technique, const std::string& why) const {
  std::string line = "D3DX: technique '" + technique.name + "' cannot run and is skipped: " + why;
  if (line.back() != '\n') line += '\n';
  OutputDebugStringA(line.c_str());
}

// Builds one program when neither shader is picked by a parameter, and refuses a pass where both
// are. Otherwise it builds one program per choice, each pairing that choice with the pass's fixed
// other shader. For example, a vertex selector with 3 choices gives 3 programs that share one
// pixel shader.
bool Effect::BuildPass(size_t technique, size_t passIndex, const char* fileName,
                       std::string& error) {
  const FxPass& source = parsed_.techniques[technique].passes[passIndex];
  EffectPass& pass = techniques_[technique].passes[passIndex];
  const FxShaderCall& vertex = source.vertexShader;
  const FxShaderCall& pixel = source.pixelShader;
  if (vertex.selector < 0 && pixel.selector < 0)
    return BuildProgram(technique, passIndex, vertex, pixel, pass, fileName, error);
  if (vertex.selector >= 0 && pixel.selector >= 0) {
    error = FormatFxError(fileName, source.where,
                          "pass '" + source.name +
                              "': both shaders are picked by parameters, which is not supported");
    return false;
  }
  // Every shader the parameter can pick is built now; the pass uses one at a time.
  const bool vertexPicked = vertex.selector >= 0;
  const FxShaderCall& picked = vertexPicked ? vertex : pixel;
  // Kept so that Chosen can read this parameter at draw time and pick among `choices`.
  pass.selector = picked.selector;
  pass.choices.resize(picked.choices.size());
  for (size_t i = 0; i < picked.choices.size(); ++i) {
    const FxShaderCall& choice = picked.choices[i];
    // The first choice that fails ends the pass with that choice's error; choices already built
    // stay in `pass.choices`.
    if (!BuildProgram(technique, passIndex, vertexPicked ? choice : vertex,
                      vertexPicked ? pixel : choice, pass.choices[i], fileName, error))
      return false;
  }
  return true;
}

// Compiles the pair, gives each sampler the stage matching its index, records the sampler and pass
// states, and only then asks the runtime for the linked program. Any failure leaves `error` set
// and returns false.
bool Effect::BuildProgram(size_t technique, size_t passIndex, const FxShaderCall& vertexShader,
                          const FxShaderCall& pixelShader, EffectPass& pass, const char* fileName,
                          std::string& error) {
  const FxPass& pass0 = parsed_.techniques[technique].passes[passIndex];
  // A shader that is named but marked unsupported does not count as absent; it still goes to
  // CompilePassWith.
  if (!vertexShader.present && !pixelShader.present && vertexShader.unsupported.empty() &&
      pixelShader.unsupported.empty()) {
    // A pass without shaders draws with the device's fixed-function pipeline.
    CollectPassStates(technique, pass0, pass, fileName);
    return true;
  }
  FxCompiledPass compiled;
  if (!CompilePassWith(parsed_, technique, passIndex, vertexShader, pixelShader, fileName, compiled,
                       error))
    return false;
  const FxPass& source = parsed_.techniques[technique].passes[passIndex];
  // For example, a pass reading 17 samplers fails here, because stages run 0 to 15.
  if (compiled.samplers.size() > kSamplerStages) {
    error = FormatFxError(fileName, source.where,
                          "pass '" + source.name + "' reads " +
                              std::to_string(compiled.samplers.size()) +
                              " samplers; a pass reads 16 at most");
    return false;
  }

  // Sampler i reads stage i, as the program's units were set.
  for (size_t i = 0; i < compiled.samplers.size(); ++i) {
    const DWORD stage = DWORD(i);
    // For example, 3 samplers give the mask 0b111, which the runtime receives with the program in
    // ApplyPass.
    pass.stageMask |= 1u << stage;
    const FxSamplerBinding& binding = compiled.samplers[i];
    // A binding with no valid parameter still marks its stage in the mask, but records no states
    // or texture for it.
    if (binding.parameter < 0 || size_t(binding.parameter) >= parsed_.parameters.size()) continue;
    const FxParameter& sampler = parsed_.parameters[size_t(binding.parameter)];
    // An element of a sampler array has its own sampler_state block when the file gives them.
    const size_t element = size_t(binding.element);
    // The element >= 0 test comes before the size_t comparison, so a negative element falls back
    // to the sampler's common block rather than indexing out of range.
    const bool ownBlock = binding.element >= 0 && element < sampler.samplerElements.size();
    const std::vector<FxState>& states =
        ownBlock ? sampler.samplerElements[element].states : sampler.samplerStates;
    const int texture =
        ownBlock ? sampler.samplerElements[element].textureIndex : sampler.samplerTextureIndex;
    // Unsupported states are dropped silently here, since Build already reported them once per
    // sampler.
    for (const FxState& state : states)
      if (state.supported)
        pass.samplerStates.push_back(PassSamplerState{stage,
                                                      D3DSAMPLERSTATETYPE(state.type),
                                                      DWORD(state.value),
                                                      {state.parameter, state.isFloat}});
    // A negative texture index leaves the stage's texture untouched by the pass.
    if (texture >= 0) pass.textures.push_back(PassTexture{stage, texture});
  }

  // The pass's own sampler states are appended after the sampler blocks', and ApplyStates sets
  // them in order. So a pass state wins over a block state for the same stage and type.
  CollectPassStates(technique, source, pass, fileName);

  std::string driverError;
  pass.program = Owned<d3d9::IEmberProgram>(runtime_->CreateProgram(compiled, driverError));
  if (!pass.program.Get()) {
    error = FormatFxError(fileName, source.where, "pass '" + source.name + "': " + driverError);
    return false;
  }
  return true;
}

// Sorts each supported state by its target into render, sampler, texture or fixed-function lists.
// A state tied to a parameter records that parameter, so its value is read when the pass is
// applied.
void Effect::CollectPassStates(size_t technique, const FxPass& source, EffectPass& pass,
                               const char* fileName) {
  // Only the fixed-function pixel stage fogs.
  const bool programmed = source.pixelShader.present;
  for (const FxState& state : source.states) {
    // Fog counts as enabled for a nonzero constant or for any parameter-driven value; an explicit
    // constant false still passes.
    const bool fogged = FxStateTarget(state.target) == FxStateTarget::Render &&
                        state.type == D3DRS_FOGENABLE && (state.value || state.parameter >= 0);
    if (!state.supported || (programmed && fogged)) {
      ReportUnsupported(state, fileName,
                        "technique '" + parsed_.techniques[technique].name + "', pass '" +
                            source.name + "': the pass state");
      continue;
    }
    const PassStateSource source{state.parameter, state.isFloat};
    switch (FxStateTarget(state.target)) {
      case FxStateTarget::Render:
        pass.renderStates.push_back(
            PassRenderState{D3DRENDERSTATETYPE(state.type), DWORD(state.value), source});
        break;
      case FxStateTarget::Sampler:
        pass.samplerStates.push_back(PassSamplerState{
            DWORD(state.index), D3DSAMPLERSTATETYPE(state.type), DWORD(state.value), source});
        break;
      case FxStateTarget::Texture:
        // The stage comes from the state's index, and the value names the texture parameter bound
        // there; a negative parameter unbinds the stage in ApplyTextures.
        pass.textures.push_back(PassTexture{DWORD(state.index), state.parameter});
        break;
      default: {
        PassFixedState fixed{FxStateTarget(state.target),
                             DWORD(state.index),
                             DWORD(state.type),
                             DWORD(state.value),
                             {},
                             uint32_t(state.floats.size()),
                             source};
        // At most 16 literal floats, one 4x4 matrix, are stored in the fixed array.
        for (size_t i = 0; i < state.floats.size() && i < 16; ++i)
          fixed.floats[i] = state.floats[i];
        pass.fixedStates.push_back(fixed);
        break;
      }
    }
  }
}

// Takes the union over every pass and every choice, each state once. Begin can then save whatever
// any variant will touch, whichever choice a parameter picks. The zero values are filled by
// SaveStates.
void Effect::CollectSavedStates(EffectTechnique& technique) {
  std::vector<const EffectPass*> built;
  for (const EffectPass& pass : technique.passes) {
    built.push_back(&pass);
    for (const EffectPass& choice : pass.choices) built.push_back(&choice);
  }
  for (const EffectPass* each : built) {
    const EffectPass& pass = *each;
    for (const PassRenderState& state : pass.renderStates)
      if (!Contains(technique.savedRender,
                    [&](const PassRenderState& s) { return s.type == state.type; }))
        technique.savedRender.push_back(PassRenderState{state.type, 0, {}});
    for (const PassSamplerState& state : pass.samplerStates)
      if (!Contains(technique.savedSamplers, [&](const PassSamplerState& s) {
            return s.stage == state.stage && s.type == state.type;
          }))
        technique.savedSamplers.push_back(PassSamplerState{state.stage, state.type, 0, {}});
    // One bit per stage whose texture a pass binds; SaveStates and RestoreStates look at bits 0 to
    // 15.
    for (const PassTexture& texture : pass.textures)
      technique.savedTextureMask |= 1u << texture.stage;
    for (const PassFixedState& state : pass.fixedStates) {
      switch (state.target) {
        case FxStateTarget::TextureStage:
          if (!Contains(technique.savedStages, [&](const SavedStageState& s) {
                return s.stage == state.index && s.type == state.type;
              }))
            technique.savedStages.push_back(SavedStageState{state.index, state.type, 0});
          break;
        case FxStateTarget::Transform: {
          // Base type plus index, so each indexed transform is saved separately.
          const auto type = D3DTRANSFORMSTATETYPE(state.type + state.index);
          if (!Contains(technique.savedTransforms,
                        [&](const SavedTransform& s) { return s.type == type; }))
            technique.savedTransforms.push_back(SavedTransform{type, {}});
          break;
        }
        case FxStateTarget::Light:
        case FxStateTarget::LightEnable:
          // SaveStates and RestoreStates read bits 0 to 7 only.
          technique.savedLightMask |= 1u << state.index;
          break;
        case FxStateTarget::Material:
          technique.savedMaterial = true;
          break;
        default:
          break;
      }
    }
  }
}

// Written to the debugger output; snprintf cuts a message longer than the 768-byte buffer.
void Effect::ReportUnsupported(const FxState& state, const char* fileName,
                               const std::string& what) const {
  char line[768];
  std::snprintf(line, sizeof line, "D3DX: %s(%u,%u): %s '%s' is not honoured; skipped\n", fileName,
                unsigned(state.where.line), unsigned(state.where.column), what.c_str(),
                state.name.c_str());
  OutputDebugStringA(line);
}

}  // namespace ember::d3dx
