/*
 * Builds a fixed-function key from the device's mirrored states and vertex declaration, and keeps
 * one linked GL program for each distinct key. MakeFixedFunctionKey zeroes the key, then fills the
 * vertex part, the fog mode, and either the pixel part or, when only the vertex stage is
 * generated, the texture coordinate sources. Find compares keys bytewise, so that zeroing is what
 * makes equal states give equal keys. Find then generates GLSL for each stage not given, links it
 * with fixed attribute locations, binds sampler units and uniform blocks, and caches uniform
 * locations. SetUniforms fills those locations, for a program Find returned, from the states and
 * viewport.
 */
#include "runtime/d3d9/fixed_function_programs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/d3d9/d3d9vertextypes.h"
#include "runtime/d3d9/state_mirror.h"
#include "runtime/d3d9/texture_object.h"
#include "runtime/d3d9/texture_stages.h"
#include "runtime/d3d9/vertex_declaration.h"
#include "runtime/d3d9/vertex_input_locations.h"
#include "runtime/fx/alpha_test.h"

namespace ember::d3d9 {

namespace {

// Row vectors: a times b applies a first.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[16]) {
  // Writes a·b into a flat row-major array, where out[4r+c] is row r and column c, so it can be
  // copied back into a D3DMATRIX's m. With a = world and b = view, a row vector times the product
  // is moved by world first.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out[4 * r + c] = sum;
    }
}

// A point (w = 1) or a direction (w = 0) times a matrix.
void Transform(const D3DVECTOR& v, float w, const D3DMATRIX& m, float out[3]) {
  // Only the first three columns are summed and the w column is dropped, so no perspective divide
  // happens. With w = 0 the fourth row, the translation, drops out: direction (0,0,1) under a
  // translation-only matrix stays (0,0,1).
  for (int c = 0; c < 3; ++c)
    out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + w * m.m[3][c];
}

void Color(const D3DCOLORVALUE& c, float* out) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// D3DCOLOR keeps alpha in the top byte, then red, green and blue. For example, 0x80FF0000 gives
// (1, 0, 0, 128/255 ≈ 0.502).
void ColorBytes(DWORD c, float* out) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

// The components a declaration type gives a vertex shader input.
uint8_t DeclarationFloats(BYTE type) {
  // Every type not listed, FLOAT4 and D3DCOLOR among them, counts as four components.
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2:
      return 2;
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
      return 3;
    default:
      return 4;
  }
}

// A stage's coordinates: the set or generation TEXCOORDINDEX names, and the transform.
void SetTexcoordSource(const DWORD* s, FixedFunctionKey::Stage& stage) {
  // The coordinate set is in the low byte and the generation mode is in the byte from bit 16. For
  // example, 0x00010001 gives set 1 and generation mode 1.
  stage.texcoordSet = uint8_t(s[D3DTSS_TEXCOORDINDEX] & 0xFF);
  stage.texcoordGen = uint8_t((s[D3DTSS_TEXCOORDINDEX] >> 16) & 0xFF);
  const DWORD flags = s[D3DTSS_TEXTURETRANSFORMFLAGS];
  const DWORD count = flags & 0xFF;
  // Only counts 1 to 4 set textureTransform, with the projected flag ORed in as kProjected. A
  // disabled or out-of-range count leaves the zero the key was cleared to.
  if (count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4)
    stage.textureTransform = uint8_t(count | ((flags & D3DTTFF_PROJECTED) ? kProjected : 0));
}

// Direct3D 9 fogs per pixel when a table mode is set, else per vertex when a vertex mode is
// and the vertices are not pretransformed, else by the factor the vertices bring.
uint8_t FogOf(const StateMirror& states, bool pretransformed) {
  // Returns 0 for no fog, kFogTable plus the table mode for per-pixel fog, the vertex mode itself
  // for per-vertex fog, or kFogFromSpecular. Table mode wins: table LINEAR with vertex EXP gives
  // kFogTable + D3DFOG_LINEAR.
  if (!states.Render(D3DRS_FOGENABLE)) return 0;
  const DWORD table = states.Render(D3DRS_FOGTABLEMODE);
  const DWORD vertex = states.Render(D3DRS_FOGVERTEXMODE);
  if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) return uint8_t(kFogTable + table);
  if (!pretransformed && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) return uint8_t(vertex);
  return kFogFromSpecular;
}

// The vertex stage's part: the vertices' elements, lighting and the lights.
void MakeVertexKey(const StateMirror& states, const FixedFunctionState& fixed,
                   const VertexDeclaration* declaration, FixedFunctionKey& key) {
  // A null declaration leaves every vertex flag and texcoordSize at zero.
  for (UINT i = 0; declaration && i < declaration->ElementCount(); ++i) {
    const D3DVERTEXELEMENT9& e = declaration->Element(i);
    // Position and normal count only at usage index 0. Colors 0 and 1 and texture sets 0 to 7 fill
    // their arrays, and higher indices are ignored.
    if (e.Usage == kUsagePositionT && e.UsageIndex == 0) key.pretransformed = 1;
    if (e.Usage == kUsageNormal && e.UsageIndex == 0) key.hasNormal = 1;
    if (e.Usage == kUsageColor && e.UsageIndex < 2) key.hasColor[e.UsageIndex] = 1;
    if (e.Usage == kUsageTexcoord && e.UsageIndex < 8)
      key.texcoordSize[e.UsageIndex] = DeclarationFloats(e.Type);
  }
  // Pretransformed vertices are never lit, whatever D3DRS_LIGHTING says. When lighting is off, the
  // lighting fields stay zero, so keys that differ only in those states still match.
  key.lighting = !key.pretransformed && states.Render(D3DRS_LIGHTING) != FALSE;
  if (!key.lighting) return;
  key.localViewer = states.Render(D3DRS_LOCALVIEWER) != FALSE;
  key.normalizeNormals = states.Render(D3DRS_NORMALIZENORMALS) != FALSE;
  key.colorVertex = states.Render(D3DRS_COLORVERTEX) != FALSE;
  const DWORD sources[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE,
                            D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
  // Only the low two bits of each source are kept. The array order is diffuse, specular, ambient,
  // emissive.
  for (int i = 0; i < 4; ++i) key.materialSource[i] = uint8_t(states.Render(sources[i]) & 3);
  // A disabled light keeps type 0, which SetUniforms also reads as a light to skip.
  for (int i = 0; i < kFixedLights; ++i)
    if (fixed.lightEnabled[i]) key.lightType[i] = uint8_t(fixed.lights[i].Type);
}

// The pixel stage's part: the texture stages up to the first disabled one.
void MakePixelKey(const StateMirror& states, const FixedFunctionState& fixed,
                  const TextureStages& textures, FixedFunctionKey& key) {
  key.specularEnable = states.Render(D3DRS_SPECULARENABLE) != FALSE;
  // Stops at the first stage whose color op is DISABLE or above LERP. stageCount therefore covers
  // only the leading run of usable stages, and later enabled stages stay zeroed.
  for (int i = 0; i < kFixedStages; ++i) {
    const DWORD* s = fixed.stage[i];
    if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE || s[D3DTSS_COLOROP] > D3DTOP_LERP) break;
    FixedFunctionKey::Stage& stage = key.stages[i];
    stage.colorOp = uint8_t(s[D3DTSS_COLOROP]);
    // An alpha op above LERP is stored as DISABLE instead of ending the stage list.
    stage.alphaOp = uint8_t(s[D3DTSS_ALPHAOP] <= D3DTOP_LERP ? s[D3DTSS_ALPHAOP] : D3DTOP_DISABLE);
    const DWORD colorArgs[3] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
    const DWORD alphaArgs[3] = {D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    for (int k = 0; k < 3; ++k) {
      // The mask keeps the argument's selector together with its complement and alpha-replicate
      // modifier bits.
      stage.colorArg[k] = uint8_t(s[colorArgs[k]] & 0x3F);
      stage.alphaArg[k] = uint8_t(s[alphaArgs[k]] & 0x3F);
    }
    // Only whether the result goes to the temp register is recorded; any other result argument
    // gives false.
    stage.resultTemp = (s[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    // A programmed vertex stage hands over its own coordinates.
    if (key.generated == kGenerateBoth) SetTexcoordSource(s, stage);
    // With no texture bound, textureTarget stays 0. A bound texture gives 3 for a volume, 4 for a
    // cube and 2 for anything else.
    if (TextureBinding* texture = textures.Get(DWORD(i))) {
      const GLenum target = texture->Core().Target();
      stage.textureTarget = target == GL_TEXTURE_3D ? 3 : target == GL_TEXTURE_CUBE_MAP ? 4 : 2;
    }
    key.stageCount = uint8_t(i + 1);
  }
}

}  // namespace

void MakeFixedFunctionKey(const StateMirror& states, const FixedFunctionState& fixed,
                          const VertexDeclaration* declaration, const TextureStages& textures,
                          FixedStages generated, const uint8_t* varyings, FixedFunctionKey& key) {
  // Clearing the whole key, padding included, is what Find's memcmp relies on. Setting fields
  // alone could leave stray bytes that split identical states into different programs.
  std::memset(&key, 0, sizeof key);
  key.generated = generated;
  // Without varyings, varyingSize stays zero, so no programmed FOG or texcoord output is assumed.
  if (varyings) std::memcpy(key.varyingSize, varyings, sizeof key.varyingSize);
  // kGeneratePixel means a programmed vertex stage supplies the vertices, so the vertex part is
  // skipped and its fields stay zero.
  if (generated != kGeneratePixel) MakeVertexKey(states, fixed, declaration, key);
  if (generated == kGenerateBoth) key.fog = FogOf(states, key.pretransformed);
  // Under a vertex shader, table fog as ever, else the factor the shader writes to FOG.
  if (generated == kGeneratePixel && states.Render(D3DRS_FOGENABLE)) {
    const DWORD table = states.Render(D3DRS_FOGTABLEMODE);
    // The vertex fog mode is ignored here. Without a table mode, fog comes from the shader's FOG
    // output only if the programmed stage writes one; otherwise fog stays 0.
    if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR)
      key.fog = uint8_t(kFogTable + table);
    else if (key.varyingSize[kVaryingFog])
      key.fog = kFogFromShader;
  }
  // Both kGenerateBoth and kGeneratePixel build the pixel part and return here, so only a
  // generated vertex stage alone reaches the loop below.
  if (generated != kGenerateVertex) {
    MakePixelKey(states, fixed, textures, key);
    return;
  }
  // The texture coordinates the pixel shader reads, each from its stage's coordinate index.
  for (int i = 0; i < kFixedStages; ++i)
    if (key.varyingSize[kVaryingTexcoord0 + i]) SetTexcoordSource(fixed.stage[i], key.stages[i]);
}

void FixedFunctionPrograms::Destroy(GLBackend& gl) {
  // Deletes the program of every cached entry, then empties the cache so a later Find links again.
  for (Program& program : programs_) gl.DeleteProgram(program.name);
  programs_.clear();
}

const FixedFunctionPrograms::Program* FixedFunctionPrograms::Find(GLBackend& gl,
                                                                  const FixedFunctionKey& key,
                                                                  const ProgrammedStage* programmed,
                                                                  std::string* error) {
  // A linear search with a bytewise compare. An entry with name 0 records a link that failed, so
  // the same key returns null again without relinking or reporting a second time.
  for (const Program& program : programs_)
    if (std::memcmp(&program.key, &key, sizeof key) == 0) return program.name ? &program : nullptr;

  // Names for the generated vertex stage's inputs, in the order the else branch binds them:
  // position, normal, two colors, then eight texture sets.
  static const char* const kInputNames[] = {
      "ember_in_position",  "ember_in_normal",    "ember_in_color0",    "ember_in_color1",
      "ember_in_texcoord0", "ember_in_texcoord1", "ember_in_texcoord2", "ember_in_texcoord3",
      "ember_in_texcoord4", "ember_in_texcoord5", "ember_in_texcoord6", "ember_in_texcoord7"};
  std::vector<GLAttributeBinding> inputs;
  // A programmed vertex stage brings its own names and locations, paired by index, so
  // inputLocations needs at least as many entries as inputNames.
  if (programmed && programmed->vertex) {
    for (size_t i = 0; i < programmed->inputNames.size(); ++i)
      inputs.push_back({programmed->inputLocations[i], programmed->inputNames[i].c_str()});
  } else {
    inputs.push_back({GLuint(VertexInputLocation(kUsagePosition, 0)), kInputNames[0]});
    inputs.push_back({GLuint(VertexInputLocation(kUsageNormal, 0)), kInputNames[1]});
    for (BYTE i = 0; i < 2; ++i)
      inputs.push_back({GLuint(VertexInputLocation(kUsageColor, i)), kInputNames[2 + i]});
    for (BYTE i = 0; i < 8; ++i)
      inputs.push_back({GLuint(VertexInputLocation(kUsageTexcoord, i)), kInputNames[4 + i]});
  }
  const bool vertexGiven = programmed && programmed->vertex;
  const bool pixelGiven = programmed && !programmed->vertex;
  // The stage that is given gets an empty string here and takes its GLSL from programmed. These
  // strings must outlive LinkProgram because only their c_str pointers are passed.
  const std::string vertex = vertexGiven ? std::string() : FixedVertexGlsl(key);
  const std::string fragment = pixelGiven ? std::string() : FixedFragmentGlsl(key);
  Program program;
  program.key = key;
  std::string message;
  program.name = gl.LinkProgram(vertexGiven ? programmed->glsl.c_str() : vertex.c_str(),
                                pixelGiven ? programmed->glsl.c_str() : fragment.c_str(),
                                inputs.data(), inputs.size(), message);
  // The failed link is still cached with name 0, which is how each key's error is reported only
  // once.
  if (!program.name) {
    message = "the fixed-function pipeline's shaders for this state failed: " + message;
    if (error)
      *error = message;
    else
      OutputDebugStringA(("Direct3D9: " + message + "\n").c_str());
    programs_.push_back(program);
    return nullptr;
  }
  // Generated texture stage i samples through the uniform ember_stage<i> on unit i, for every
  // stage up to stageCount.
  for (int i = 0; i < key.stageCount; ++i)
    gl.SetSamplerUnit(program.name, ("ember_stage" + std::to_string(i)).c_str(), i);
  // A programmed stage's sampler i also takes unit i, so it shares a unit with generated stage i.
  if (programmed) {
    for (size_t i = 0; i < programmed->samplers.size(); ++i)
      gl.SetSamplerUnit(program.name, programmed->samplers[i].c_str(), int(i));
    // An empty block name means that slot has no uniform block.
    for (int i = 0; i < 2; ++i)
      if (!programmed->blocks[i].empty())
        gl.BindUniformBlock(program.name, programmed->blocks[i].c_str(),
                            programmed->blockBindings[i]);
  }
  // SetUniforms skips any location that is negative, so uniforms the linked program does not have
  // are simply not set.
  program.wvp = gl.UniformLocation(program.name, fixed_uniform::kWorldViewProjection);
  program.wv = gl.UniformLocation(program.name, fixed_uniform::kWorldView);
  program.viewport = gl.UniformLocation(program.name, fixed_uniform::kViewport);
  program.ambient = gl.UniformLocation(program.name, fixed_uniform::kAmbient);
  program.material = gl.UniformLocation(program.name, fixed_uniform::kMaterial);
  program.lights = gl.UniformLocation(program.name, fixed_uniform::kLights);
  program.textureFactor = gl.UniformLocation(program.name, fixed_uniform::kTextureFactor);
  program.alphaTest = gl.UniformLocation(program.name, kAlphaTestUniform);
  program.fog = gl.UniformLocation(program.name, fixed_uniform::kFog);
  program.fogColor = gl.UniformLocation(program.name, fixed_uniform::kFogColor);
  for (int i = 0; i < kFixedStages; ++i)
    program.textureMatrix[i] = gl.UniformLocation(
        program.name, (fixed_uniform::kTextureMatrix + std::to_string(i)).c_str());
  // The returned pointer points into programs_. It stays valid only until a later push_back
  // reallocates, which the room reserved in the constructor delays.
  programs_.push_back(program);
  return &programs_.back();
}

void FixedFunctionPrograms::SetUniforms(GLBackend& gl, const Program& program,
                                        const StateMirror& states, const FixedFunctionState& fixed,
                                        const D3DVIEWPORT9& viewport) {
  const GLuint name = program.name;
  const D3DMATRIX& view = states.transforms[StateMirror::TransformSlot(D3DTS_VIEW)];
  const D3DMATRIX& projection = states.transforms[StateMirror::TransformSlot(D3DTS_PROJECTION)];
  const D3DMATRIX& world = states.transforms[StateMirror::TransformSlot(D3DTS_WORLD)];
  // Pretransformed vertices read neither product.
  if (program.wvp >= 0 || program.wv >= 0) {
    float wv[16], wvp[16];
    // wv = world·view, then wvp = (world·view)·projection. The flat wv array is copied into a
    // D3DMATRIX because Multiply takes matrices.
    Multiply(world, view, wv);
    D3DMATRIX worldView;
    std::memcpy(worldView.m, wv, sizeof wv);
    Multiply(worldView, projection, wvp);
    if (program.wvp >= 0) gl.UniformMatrix4(name, program.wvp, wvp);
    if (program.wv >= 0) gl.UniformMatrix4(name, program.wv, wv);
  }
  if (program.viewport >= 0)
    gl.Uniform4f(name, program.viewport, float(viewport.X), float(viewport.Y),
                 float(viewport.Width), float(viewport.Height));
  // One scratch array sized for every light's vectors; the smaller uniforms reuse its first
  // entries.
  float v[4 * fixed_uniform::kLightVectors * kFixedLights];
  if (program.ambient >= 0) {
    ColorBytes(states.Render(D3DRS_AMBIENT), v);
    gl.Uniform4fv(name, program.ambient, 1, v);
  }
  if (program.material >= 0) {
    const D3DMATERIAL9& m = fixed.material;
    Color(m.Diffuse, v);
    Color(m.Ambient, v + 4);
    Color(m.Specular, v + 8);
    Color(m.Emissive, v + 12);
    // Power goes in the x of a fifth vec4, giving five vec4s: diffuse, ambient, specular,
    // emissive, then power.
    v[16] = m.Power;
    v[17] = v[18] = v[19] = 0.0f;
    gl.Uniform4fv(name, program.material, 5, v);
  }
  if (program.lights >= 0) {
    // Cleared so that disabled lights upload zeros.
    std::memset(v, 0, sizeof v);
    for (int i = 0; i < kFixedLights; ++i) {
      // Reads the program's key rather than fixed.lightEnabled, so the lights uploaded are the
      // ones the program was linked for.
      if (!program.key.lightType[i]) continue;
      const D3DLIGHT9& light = fixed.lights[i];
      // Each light fills the first 26 floats of its block of kLightVectors vec4s. These are
      // diffuse, specular, ambient, eye-space position with range in w, normalized eye-space
      // direction, falloff with the three attenuations, then the cosines of half theta and half
      // phi.
      float* l = v + 4 * fixed_uniform::kLightVectors * i;
      Color(light.Diffuse, l);
      Color(light.Specular, l + 4);
      Color(light.Ambient, l + 8);
      // Light positions and directions are in world space, so view alone brings them to eye space.
      // The position takes translation (w = 1); the direction does not (w = 0).
      Transform(light.Position, 1.0f, view, l + 12);
      l[15] = light.Range;
      Transform(light.Direction, 0.0f, view, l + 16);
      const float length = std::sqrt(l[16] * l[16] + l[17] * l[17] + l[18] * l[18]);
      // A zero direction, as a point light may have, stays zeros instead of being divided by zero.
      if (length > 0.0f)
        for (int k = 16; k < 19; ++k) l[k] /= length;
      l[20] = light.Falloff;
      l[21] = light.Attenuation0;
      l[22] = light.Attenuation1;
      l[23] = light.Attenuation2;
      // Theta and phi are full cone angles, so their halves are compared. For example, theta = π/2
      // gives cos(π/4) ≈ 0.707.
      l[24] = std::cos(light.Theta * 0.5f);
      l[25] = std::cos(light.Phi * 0.5f);
    }
    gl.Uniform4fv(name, program.lights, fixed_uniform::kLightVectors * kFixedLights, v);
  }
  if (program.textureFactor >= 0) {
    ColorBytes(states.Render(D3DRS_TEXTUREFACTOR), v);
    gl.Uniform4fv(name, program.textureFactor, 1, v);
  }
  if (program.fog >= 0) {
    float start, end, density;
    const DWORD bits[3] = {states.Render(D3DRS_FOGSTART), states.Render(D3DRS_FOGEND),
                           states.Render(D3DRS_FOGDENSITY)};
    // Fog start, end and density are floats stored in DWORD render states, so their bits are
    // copied rather than converted. A cast would turn 1.0f's bits into about a billion.
    std::memcpy(&start, &bits[0], sizeof start);
    std::memcpy(&end, &bits[1], sizeof end);
    std::memcpy(&density, &bits[2], sizeof density);
    // A perspective projection's w is the eye depth, which table fog then reads.
    const float wDepth = projection._34 != 0.0f ? 1.0f : 0.0f;
    gl.Uniform4f(name, program.fog, start, end, density, wDepth);
  }
  if (program.fogColor >= 0) {
    ColorBytes(states.Render(D3DRS_FOGCOLOR), v);
    gl.Uniform4fv(name, program.fogColor, 1, v);
  }
  // Uploads the 16 floats of TEXTURE0+i in their D3DMATRIX order, for each stage whose uniform is
  // present.
  for (int i = 0; i < kFixedStages; ++i)
    if (program.textureMatrix[i] >= 0)
      gl.UniformMatrix4(
          name, program.textureMatrix[i],
          &states.transforms[StateMirror::TransformSlot(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + i))]
               .m[0][0]);
  if (program.alphaTest >= 0) {
    // A disabled test or an out-of-range function sends ALWAYS, so the shader can run one
    // comparison in every case. The reference keeps only its low byte: 0x180 gives 128.
    const DWORD function = states.Render(D3DRS_ALPHAFUNC);
    const bool enabled = states.Render(D3DRS_ALPHATESTENABLE) != FALSE &&
                         function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS;
    gl.Uniform4f(name, program.alphaTest, float(enabled ? function : D3DCMP_ALWAYS),
                 float(states.Render(D3DRS_ALPHAREF) & 0xFF), 0.0f, 0.0f);
  }
}

}  // namespace ember::d3d9
