// The tables that map effect state spellings onto Direct3D 9's state numbers and values
// (runtime/d3dconst, the table the device reads too).
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/d3dconst/d3d9states.h"

namespace ember {
enum class FxValueKind {
  Bool,     // true/false, or an integer
  Int,      // an integer, decimal or 0x hexadecimal
  Float,    // a number, stored as the float's bits
  Enum,     // a name of the state's enumeration, or an integer
  Flags,    // names of the enumeration joined by '|', or an integer
  Vector,   // `floats` numbers: a constant ({1, 0, 0, 1}, float4(...)) or a parameter
  Matrix,   // a 4x4 constant or a matrix parameter
  Texture,  // a texture parameter, or NULL
};

// Where a pass state goes, as D3DX's effect framework sets it through the device's calls.
enum class FxStateTarget : uint8_t {
  Render,        // SetRenderState(type)
  Sampler,       // SetSamplerState(index, type): a pass's MinFilter[0] = Linear;
  TextureStage,  // SetTextureStageState(index, type)
  Texture,       // SetTexture(index)
  LightEnable,   // LightEnable(index)
  Light,         // field `type` (FxLightField) of light `index`, through GetLight and SetLight
  Material,      // field `type` (FxMaterialField), through GetMaterial and SetMaterial
  Transform,     // SetTransform(type + index)
};

enum FxLightField : uint32_t {
  kLightType,
  kLightDiffuse,
  kLightSpecular,
  kLightAmbient,
  kLightPosition,
  kLightDirection,
  kLightRange,
  kLightFalloff,
  kLightAttenuation0,
  kLightAttenuation1,
  kLightAttenuation2,
  kLightTheta,
  kLightPhi,
};

enum FxMaterialField : uint32_t {
  kMaterialDiffuse,
  kMaterialAmbient,
  kMaterialSpecular,
  kMaterialEmissive,
  kMaterialPower,
};

struct FxEnumName {
  const char* name;
  uint32_t value;
};

struct FxStateInfo {
  const char* name;  // the effect spelling, matched without regard to case
  uint32_t type;
  FxValueKind kind;
  const FxEnumName* names;  // for Enum and Flags
  size_t nameCount;
  FxStateTarget target = FxStateTarget::Render;
  uint32_t floats = 0;  // of a Vector
};

// Null when the name is not a state this runtime knows.
const FxStateInfo* FindRenderState(std::string_view name);
const FxStateInfo* FindSamplerState(std::string_view name);
// A pass state with an index (`ColorOp[0]`, `LightEnable[1]`, `MinFilter[0]`) or one of the
// fixed-function pipeline's without (`ViewTransform`, `MaterialDiffuse`); null when unknown.
const FxStateInfo* FindIndexedPassState(std::string_view name);
const FxStateInfo* FindFixedPassState(std::string_view name);
// Whether the device honours a fixed-function pass state (texture stages, lights, material,
// transforms) at this value and index.
bool FixedStateHonoured(const FxStateInfo& info, uint32_t index, uint32_t value,
                        bool fromParameter);

// Whether the device applies the state with this value as Direct3D 9 does. A few states are
// honoured at one value only (ShadeMode at Gouraud, SRGBWriteEnable off, ...); a value taken
// from a parameter (`fromParameter`) is unknown here, so those states count as not honoured.
bool RenderStateHonoured(uint32_t type, uint32_t value, bool fromParameter);
bool SamplerStateHonoured(uint32_t type, uint32_t value, bool fromParameter);

// Looks `name` up among the state's enumeration, without regard to case.
bool FindStateValueName(const FxStateInfo& state, std::string_view name, uint32_t& value);

// "TEXCOORD3" -> TEXCOORD, 3; "POSITION" -> POSITION, 0. False for a
// semantic that is no vertex declaration usage.
bool ParseDeclUsage(std::string_view semantic, uint32_t& usage, uint32_t& usageIndex);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace ember
