// Direct3D 9's fixed-function pipeline: the states it reads (texture stages, lights, material)
// and the key of what shapes its generated GLSL. A draw without a program runs the pair of
// shaders generated for its key (fixed_function_programs.h); everything else the pipeline reads
// is a uniform, so a change of a light's colour or of a matrix compiles nothing.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/d3d9/d3d9types.h"

namespace ember::d3d9 {

constexpr int kFixedStages = 8;
constexpr int kFixedLights = 8;
constexpr DWORD kStageStateCount = 33;

// The states SetTextureStageState, SetLight, LightEnable and SetMaterial hold, with Direct3D's
// defaults.
struct FixedFunctionState {
  FixedFunctionState();

  DWORD stage[kFixedStages][kStageStateCount];
  D3DLIGHT9 lights[kFixedLights];
  bool lightSet[kFixedLights] = {};
  bool lightEnabled[kFixedLights] = {};
  D3DMATERIAL9 material{};
};

// Which stages are generated: both, or the one an effect pass leaves to the fixed-function
// pipeline while it programs the other.
enum FixedStages : uint8_t {
  kGenerateBoth = 0,
  kGeneratePixel = 1,   // the vertex stage is programmed
  kGenerateVertex = 2,  // the pixel stage is programmed
};

// The varyings a programmed stage shares with the generated one, by semantic.
enum FixedVarying {
  kVaryingColor0 = 0,
  kVaryingColor1 = 1,
  kVaryingTexcoord0 = 2,
  kVaryingFog = 10,  // a vertex shader's FOG, the fog factor
};
constexpr int kFixedVaryings = 11;  // COLOR0-1, TEXCOORD0-7, FOG

constexpr uint8_t kFogTable = 4;
constexpr uint8_t kFogFromSpecular = 8;
constexpr uint8_t kFogFromShader = 9;
constexpr uint8_t kProjected = 0x80;

// What the generated shaders depend on; compared byte for byte, so it has no padding holes.
// The fields of a stage that is not generated stay zero.
struct FixedFunctionKey {
  uint8_t generated;  // FixedStages
  // With a programmed stage: the floats of each varying (FixedVarying) that the vertex shader
  // writes (kGeneratePixel), or whether the pixel shader reads it (kGenerateVertex); 0: none.
  uint8_t varyingSize[kFixedVaryings];
  // Vertex stage.
  uint8_t pretransformed;  // POSITIONT: screen pixels, no transform, no lighting
  uint8_t hasNormal;
  uint8_t hasColor[2];  // COLOR0, COLOR1
  uint8_t lighting;
  uint8_t localViewer;
  uint8_t normalizeNormals;
  uint8_t colorVertex;
  uint8_t materialSource[4];        // diffuse, specular, ambient, emissive: D3DMCS_*
  uint8_t lightType[kFixedLights];  // 0 when the light is off
  uint8_t texcoordSize[8];          // floats of each TEXCOORDn of the vertices; 0: none
  // Fog (both stages generated only): 0 off; D3DFOG_EXP, EXP2 or LINEAR computed per vertex;
  // kFogTable + mode computed per pixel from the depth; kFogFromSpecular: the vertices'
  // specular alpha is the fog factor; kFogFromShader: the programmed vertex stage's FOG is.
  uint8_t fog;
  // Pixel stage.
  uint8_t specularEnable;
  uint8_t stageCount;  // stages before the first whose COLOROP is DISABLE
  struct Stage {
    uint8_t colorOp, colorArg[3];  // arg0, arg1, arg2
    uint8_t alphaOp, alphaArg[3];
    uint8_t texcoordSet;    // the low word of TEXCOORDINDEX
    uint8_t texcoordGen;    // its high word
    uint8_t textureTarget;  // 0 none, 2 a 2D texture, 3 a volume, 4 a cube
    // D3DTSS_TEXTURETRANSFORMFLAGS: the count of coordinates D3DTS_TEXTUREn's product keeps
    // (0: no transform), with kProjected when the last of them divides the others.
    uint8_t textureTransform;
    uint8_t resultTemp;  // RESULTARG is TEMP: the stage writes the temporary register
  } stages[kFixedStages];
};

// The generated GLSL 330 of the two stages. Inputs are bound at vertex_input_locations.h's
// places under the names FixedVertexInputName gives; outputs and inputs between the stages are
// named by semantic as the translated effect shaders name them (ember_varying_COLOR0, ...).
std::string FixedVertexGlsl(const FixedFunctionKey& key);
std::string FixedFragmentGlsl(const FixedFunctionKey& key);

// The uniforms the generated shaders read.
namespace fixed_uniform {
constexpr const char* kWorldViewProjection = "ember_wvp";
constexpr const char* kWorldView = "ember_wv";
constexpr const char* kViewport = "ember_viewport";  // x, y, width, height in pixels
constexpr const char* kAmbient = "ember_ambient";
constexpr const char* kMaterial = "ember_material";  // [5]: diffuse, ambient, specular,
                                                     // emissive, (power, 0, 0, 0)
constexpr const char* kLights = "ember_lights";      // [7 per light], see FixedVertexGlsl
constexpr const char* kTextureFactor = "ember_tfactor";
constexpr const char* kFog = "ember_fog";  // start, end, density, 1 when the depth is w
constexpr const char* kFogColor = "ember_fog_color";
constexpr const char* kTextureMatrix = "ember_texture_matrix";  // + the stage: 0 to 7
constexpr int kLightVectors = 7;
}  // namespace fixed_uniform

}  // namespace ember::d3d9
