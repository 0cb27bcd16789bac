// The fixed-function pipeline as GLSL: the vertex stage (transform, lighting with Direct3D 9's
// formulas, texture coordinates) and the pixel stage (the texture stages' operations, the
// specular add, fog, the alpha test).
#include <string>

#include "runtime/d3d9/fixed_function.h"
#include "runtime/d3d9/gl_profile.h"
#include "runtime/fx/alpha_test.h"

namespace ember::d3d9 {

namespace {

std::string Index(int i) { return std::to_string(i); }

// Whether the vertex stage hands texture coordinate set `i` on: to the pixel shader that reads
// it, or to the generated stage that samples with it.
bool WritesTexcoord(const FixedFunctionKey& key, int i) {
  return key.generated == kGenerateVertex ? key.varyingSize[kVaryingTexcoord0 + i] != 0
                                          : i < key.stageCount;
}

// A varying the programmed vertex stage writes, as the vec4 the generated pixel stage reads:
// Direct3D fills what a shader leaves out with 0, and w with 1; a colour never written is
// white for the diffuse and black for the specular.
std::string VaryingRead(const FixedFunctionKey& key, int varying, const std::string& name) {
  const int size = key.varyingSize[varying];
  if (size == 0)
    return varying == kVaryingColor0   ? "vec4(1.0)"
           : varying == kVaryingColor1 ? "vec4(0.0)"
                                       : "vec4(0.0, 0.0, 0.0, 1.0)";
  static const char* const kFill[] = {"", ", 0.0, 0.0, 1.0)", ", 0.0, 1.0)", ", 1.0)", ""};
  return size >= 4 ? name : "vec4(" + name + kFill[size];
}

// A light's vectors in ember_lights: diffuse, specular, ambient, position (view space, w the
// range), direction (view space, normalised), (falloff, attenuation 0, 1, 2), (cos theta/2,
// cos phi/2, 0, 0).
std::string LightGlsl(const FixedFunctionKey& key, int i) {
  auto at = [&](int k) {
    return "ember_lights[" + Index(i * fixed_uniform::kLightVectors + k) + "]";
  };
  std::string s = "    {\n";
  if (key.lightType[i] == D3DLIGHT_DIRECTIONAL) {
    s += "        vec3 toLight = -" + at(4) + ".xyz;\n        float atten = 1.0;\n";
  } else {
    s += "        vec3 d = " + at(3) +
         ".xyz - position;\n"
         "        float dist = length(d);\n"
         "        vec3 toLight = dist > 0.0 ? d / dist : vec3(0.0);\n"
         "        vec4 k = " +
         at(5) +
         ";\n"
         "        float atten = dist > " +
         at(3) + ".w ? 0.0 : 1.0 / max(k.y + k.z * dist + k.w * dist * dist, 1e-20);\n";
    if (key.lightType[i] == D3DLIGHT_SPOT)
      s += "        float rho = dot(-toLight, " + at(4) +
           ".xyz);\n"
           "        vec2 cone = " +
           at(6) +
           ".xy;\n"
           "        atten *= rho > cone.x ? 1.0 : rho <= cone.y ? 0.0 :\n"
           "            pow((rho - cone.y) / (cone.x - cone.y), k.x);\n";
  }
  s += "        ambient += atten * " + at(2) +
       ".rgb;\n"
       "        float nl = max(dot(normal, toLight), 0.0);\n"
       "        diffuse += atten * nl * " +
       at(0) +
       ".rgb;\n"
       "        if (nl > 0.0) {\n"
       "            vec3 h = normalize(toViewer + toLight);\n"
       "            specular += atten * pow(max(dot(normal, h), 0.0), ember_material[4].x) * " +
       at(1) +
       ".rgb;\n"
       "        }\n"
       "    }\n";
  return s;
}

// The material colour a lighting term takes: the material's, or a vertex colour.
std::string MaterialColor(const FixedFunctionKey& key, int which, int materialIndex) {
  const std::string material = "ember_material[" + Index(materialIndex) + "]";
  if (!key.colorVertex) return material;
  const uint8_t source = key.materialSource[which];
  if (source == D3DMCS_COLOR1 && key.hasColor[0]) return "ember_in_color0";
  if (source == D3DMCS_COLOR2 && key.hasColor[1]) return "ember_in_color1";
  return material;
}

std::string TexcoordGlsl(const FixedFunctionKey& key, int stage) {
  const FixedFunctionKey::Stage& s = key.stages[stage];
  const bool camera = !key.pretransformed;
  switch (s.texcoordGen << 16) {
    case D3DTSS_TCI_CAMERASPACENORMAL:
      return camera ? "vec4(normal, 1.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DTSS_TCI_CAMERASPACEPOSITION:
      return camera ? "vec4(position, 1.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
      return camera ? "vec4(reflect(normalize(position), normal), 1.0)"
                    : "vec4(0.0, 0.0, 0.0, 1.0)";
    default:
      break;
  }
  if (s.texcoordSet < 8 && key.texcoordSize[s.texcoordSet])
    return "ember_in_texcoord" + Index(s.texcoordSet);
  return "vec4(0.0, 0.0, 0.0, 1.0)";
}

// The coordinates a stage hands on: the source's, or their product with D3DTS_TEXTUREn. Direct3D
// extends the source with a 1 after its last component and zeros after that, so a 2D set's
// translation sits in the matrix's third row.
std::string TransformedTexcoordGlsl(const FixedFunctionKey& key, int stage) {
  const FixedFunctionKey::Stage& s = key.stages[stage];
  const std::string source = TexcoordGlsl(key, stage);
  if (!s.textureTransform) return source;
  int size = 3;  // generated coordinates are 3D
  if (s.texcoordGen == 0)
    size =
        s.texcoordSet < 8 && key.texcoordSize[s.texcoordSet] ? key.texcoordSize[s.texcoordSet] : 4;
  static const char* const kExtended[] = {"", "vec4(@.x, 1.0, 0.0, 0.0)", "vec4(@.xy, 1.0, 0.0)",
                                          "vec4(@.xyz, 1.0)", "@"};
  std::string extended = kExtended[size];
  extended.replace(extended.find('@'), 1, source);
  return std::string(fixed_uniform::kTextureMatrix) + Index(stage) + " * " + extended;
}

// Direct3D's fog factor of a depth for a mode: linear between start and end, or exponential
// in the density; 1 leaves the colour, 0 is all fog.
std::string FogFactorGlsl(int mode) {
  std::string s = "float ember_fog_factor(float d)\n{\n";
  if (mode == D3DFOG_LINEAR)
    s += "    float range = ember_fog.y - ember_fog.x;\n"
         "    return range != 0.0 ? clamp((ember_fog.y - d) / range, 0.0, 1.0) : 1.0;\n";
  else if (mode == D3DFOG_EXP)
    s += "    return clamp(exp(-d * ember_fog.z), 0.0, 1.0);\n";
  else
    s += "    return clamp(exp(-(d * ember_fog.z) * (d * ember_fog.z)), 0.0, 1.0);\n";
  return s + "}\n";
}

// An argument of a stage: its source, then the complement and the alpha replication.
std::string Argument(DWORD argument, int stage) {
  std::string value;
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      value = "diffuse";
      break;
    case D3DTA_CURRENT:
      value = "current";
      break;
    case D3DTA_TEXTURE:
      value = "texel" + Index(stage);
      break;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT:  // per-stage constants are a D3D9 caps option this device does not offer
      value = "ember_tfactor";
      break;
    case D3DTA_SPECULAR:
      value = "specular";
      break;
    case D3DTA_TEMP:
      value = "temp";
      break;
    default:
      value = "vec4(0.0)";
      break;
  }
  if (argument & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  if (argument & D3DTA_ALPHAREPLICATE) value += ".aaaa";
  return value;
}

// The operation on the arguments' `part` (".rgb" or ".a").
std::string Operation(DWORD op, const std::string a[3], const std::string& part, int stage) {
  const std::string x0 = a[0] + part, x1 = a[1] + part, x2 = a[2] + part;
  auto blend = [&](const std::string& alpha) {
    return x1 + " * " + alpha + " + " + x2 + " * (1.0 - " + alpha + ")";
  };
  switch (op) {
    case D3DTOP_SELECTARG1:
      return x1;
    case D3DTOP_SELECTARG2:
      return x2;
    case D3DTOP_MODULATE:
      return x1 + " * " + x2;
    case D3DTOP_MODULATE2X:
      return x1 + " * " + x2 + " * 2.0";
    case D3DTOP_MODULATE4X:
      return x1 + " * " + x2 + " * 4.0";
    case D3DTOP_ADD:
      return x1 + " + " + x2;
    case D3DTOP_ADDSIGNED:
      return x1 + " + " + x2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
      return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
      return x1 + " - " + x2;
    case D3DTOP_ADDSMOOTH:
      return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    case D3DTOP_BLENDDIFFUSEALPHA:
      return blend("diffuse.a");
    case D3DTOP_BLENDTEXTUREALPHA:
      return blend("texel" + Index(stage) + ".a");
    case D3DTOP_BLENDFACTORALPHA:
      return blend("ember_tfactor.a");
    case D3DTOP_BLENDCURRENTALPHA:
      return blend("current.a");
    case D3DTOP_BLENDTEXTUREALPHAPM:
      return x1 + " + " + x2 + " * (1.0 - texel" + Index(stage) + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      return x1 + " + " + a[1] + ".a * " + x2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      return x1 + " * " + x2 + " + " + a[1] + ".a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      return x1 + " + (1.0 - " + a[1] + ".a) * " + x2;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return "(1.0 - " + x1 + ") * " + x2 + " + " + a[1] + ".a";
    case D3DTOP_DOTPRODUCT3:
      return "dot3";
    case D3DTOP_MULTIPLYADD:
      return x0 + " + " + x1 + " * " + x2;
    case D3DTOP_LERP:
      return x0 + " * " + x1 + " + (1.0 - " + x0 + ") * " + x2;
    default:  // bump mapping and premodulation: the stage passes the colour on
      return "current" + part;
  }
}

}  // namespace

std::string FixedVertexGlsl(const FixedFunctionKey& key) {
  std::string s = EMBER_GLSL_VERSION "in vec4 ember_in_position;\n";
  if (key.hasNormal) s += "in vec3 ember_in_normal;\n";
  for (int i = 0; i < 2; ++i)
    if (key.hasColor[i]) s += "in vec4 ember_in_color" + Index(i) + ";\n";
  for (int i = 0; i < 8; ++i)
    if (key.texcoordSize[i]) s += "in vec4 ember_in_texcoord" + Index(i) + ";\n";
  for (int i = 0; i < kFixedStages; ++i)
    if (WritesTexcoord(key, i) && key.stages[i].textureTransform)
      s += "uniform mat4 " + std::string(fixed_uniform::kTextureMatrix) + Index(i) + ";\n";
  // Per-vertex fog hands the pixel stage its factor; table fog reads the pixel's own depth.
  const bool vertexFog = key.fog && (key.fog < kFogTable || key.fog >= kFogFromSpecular);
  if (vertexFog) s += "uniform vec4 ember_fog;\nout float ember_varying_FOG;\n";
  if (key.fog && key.fog < kFogTable) s += FogFactorGlsl(key.fog);
  s += "uniform mat4 ember_wvp;\nuniform mat4 ember_wv;\nuniform vec4 ember_viewport;\n"
       "uniform vec4 ember_ambient;\nuniform vec4 ember_material[5];\n"
       "uniform vec4 ember_lights[" +
       Index(kFixedLights * fixed_uniform::kLightVectors) +
       "];\n"
       "out vec4 ember_varying_COLOR0;\nout vec4 ember_varying_COLOR1;\n";
  for (int i = 0; i < kFixedStages; ++i)
    if (WritesTexcoord(key, i)) s += "out vec4 ember_varying_TEXCOORD" + Index(i) + ";\n";
  s += "void main()\n{\n";
  const std::string color0 = key.hasColor[0] ? "ember_in_color0" : "vec4(1.0)";
  const std::string color1 = key.hasColor[1] ? "ember_in_color1" : "vec4(0.0)";
  if (key.pretransformed) {
    // Screen pixels with Direct3D's centres on whole numbers, rows from the top (as the
    // framebuffer holds them), and 1/w in w.
    s += "    vec4 p = ember_in_position;\n"
         "    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
         "    vec2 ndc = (p.xy + vec2(0.5) - ember_viewport.xy) / ember_viewport.zw * 2.0 - 1.0;\n"
         "    gl_Position = vec4(ndc, 2.0 * p.z - 1.0, 1.0) * w;\n"
         "    vec3 position = vec3(0.0);\n    vec3 normal = vec3(0.0);\n"
         "    ember_varying_COLOR0 = " +
         color0 + ";\n    ember_varying_COLOR1 = " + color1 + ";\n";
  } else {
    // Row vectors times Direct3D's matrices, which GL reads transposed; then the clip-space
    // conventions of gl_conventions.h.
    s += "    vec4 p = vec4(ember_in_position.xyz, 1.0);\n"
         "    vec4 clip = ember_wvp * p;\n"
         "    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n"
         "    vec3 position = (ember_wv * p).xyz;\n";
    if (key.hasNormal) {
      s += "    vec3 normal = transpose(inverse(mat3(ember_wv))) * ember_in_normal;\n";
      if (key.normalizeNormals) s += "    normal = normalize(normal);\n";
    } else {
      s += "    vec3 normal = vec3(0.0);\n";
    }
    bool anyLight = false;
    for (int i = 0; i < kFixedLights; ++i) anyLight = anyLight || key.lightType[i] != 0;
    if (key.lighting) {
      s += "    vec3 toViewer = " +
           std::string(key.localViewer ? "normalize(-position)" : "vec3(0.0, 0.0, -1.0)") +
           ";\n    vec3 ambient = vec3(0.0);\n    vec3 diffuse = vec3(0.0);\n"
           "    vec3 specular = vec3(0.0);\n";
      if (anyLight)
        for (int i = 0; i < kFixedLights; ++i)
          if (key.lightType[i]) s += LightGlsl(key, i);
      const std::string md = MaterialColor(key, 0, 0), ms = MaterialColor(key, 1, 2),
                        ma = MaterialColor(key, 2, 1), me = MaterialColor(key, 3, 3);
      s += "    vec4 md = " + md + ";\n    vec4 ms = " + ms + ";\n";
      s += "    ember_varying_COLOR0 = clamp(vec4(" + me + ".rgb + " + ma +
           ".rgb * (ember_ambient.rgb + ambient) + md.rgb * diffuse, md.a), 0.0, 1.0);\n"
           "    ember_varying_COLOR1 = clamp(vec4(ms.rgb * specular, ms.a), 0.0, 1.0);\n";
    } else {
      s += "    ember_varying_COLOR0 = " + color0 + ";\n    ember_varying_COLOR1 = " + color1 +
           ";\n";
    }
  }
  for (int i = 0; i < kFixedStages; ++i)
    if (WritesTexcoord(key, i))
      s +=
          "    ember_varying_TEXCOORD" + Index(i) + " = " + TransformedTexcoordGlsl(key, i) + ";\n";
  // The factor of per-vertex fog: along the view depth, or the specular alpha.
  if (key.fog >= kFogFromSpecular)
    s += "    ember_varying_FOG = ember_varying_COLOR1.a;\n";
  else if (key.fog && key.fog < kFogTable)
    s += "    ember_varying_FOG = ember_fog_factor(position.z);\n";
  return s + "}\n";
}

std::string FixedFragmentGlsl(const FixedFunctionKey& key) {
  static const char* const kTypes[] = {"", "float", "vec2", "vec3", "vec4"};
  const bool programmed = key.generated == kGeneratePixel;
  std::string s = EMBER_GLSL_VERSION;
  for (int v = 0; v < kFixedVaryings; ++v) {
    const std::string name = v == kVaryingFog        ? std::string("ember_varying_FOG0")
                             : v < kVaryingTexcoord0 ? "ember_varying_COLOR" + Index(v)
                                                     : "ember_varying_TEXCOORD" + Index(v - 2);
    if (programmed && key.varyingSize[v] >= 1 && key.varyingSize[v] <= 4)
      s += std::string("in ") + kTypes[key.varyingSize[v]] + " " + name + ";\n";
    else if (!programmed && (v < kVaryingTexcoord0 || v - kVaryingTexcoord0 < key.stageCount))
      s += "in vec4 " + name + ";\n";
  }
  for (int i = 0; i < key.stageCount; ++i) {
    const uint8_t target = key.stages[i].textureTarget;
    static const char* const kSamplers[] = {"", "", "sampler2D", "sampler3D", "samplerCube"};
    if (target)
      s += std::string("uniform ") + kSamplers[target] + " ember_stage" + Index(i) + ";\n";
  }
  s += "uniform vec4 ember_tfactor;\nout vec4 ember_target0;\n";
  const bool tableFog = key.fog >= kFogTable && key.fog < kFogFromSpecular;
  if (key.fog) s += "uniform vec4 ember_fog;\nuniform vec4 ember_fog_color;\n";
  if (key.fog && !tableFog && key.fog != kFogFromShader) s += "in float ember_varying_FOG;\n";
  if (tableFog) s += FogFactorGlsl(key.fog - kFogTable);
  s += AlphaTestGlsl();
  auto read = [&](int varying, const std::string& name) {
    return programmed ? VaryingRead(key, varying, name) : name;
  };
  s += "void main()\n{\n    vec4 diffuse = " + read(kVaryingColor0, "ember_varying_COLOR0") +
       ";\n    vec4 specular = " + read(kVaryingColor1, "ember_varying_COLOR1") +
       ";\n    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n";
  for (int i = 0; i < key.stageCount; ++i) {
    const FixedFunctionKey::Stage& stage = key.stages[i];
    const std::string texel = "texel" + Index(i);
    std::string coord = "coord" + Index(i);
    s += "    vec4 " + coord + " = " +
         read(kVaryingTexcoord0 + i, "ember_varying_TEXCOORD" + Index(i)) + ";\n";
    // A projected transform divides by the last coordinate it keeps, at each pixel.
    const int count = stage.textureTransform & ~kProjected;
    if ((stage.textureTransform & kProjected) && count >= 2)
      coord = "(" + coord + " / " + coord + "[" + Index(count - 1) + "])";
    // A stage without a texture reads white, so the default MODULATE passes the colour on.
    if (stage.textureTarget >= 3)
      s += "    vec4 " + texel + " = texture(ember_stage" + Index(i) + ", " + coord + ".xyz);\n";
    else if (stage.textureTarget)
      s += "    vec4 " + texel + " = texture(ember_stage" + Index(i) + ", " + coord + ".xy);\n";
    else
      s += "    vec4 " + texel + " = vec4(1.0);\n";
    std::string color[3], alpha[3];
    for (int k = 0; k < 3; ++k) {
      color[k] = Argument(stage.colorArg[k], i);
      alpha[k] = Argument(stage.alphaArg[k], i);
    }
    std::string rgb = Operation(stage.colorOp, color, ".rgb", i);
    std::string a =
        stage.alphaOp == D3DTOP_DISABLE ? "current.a" : Operation(stage.alphaOp, alpha, ".a", i);
    if (rgb == "dot3") {
      // DOTPRODUCT3 puts the signed dot product in every channel, alpha included.
      s += "    float dot" + Index(i) + " = clamp(4.0 * dot(" + color[1] + ".rgb - 0.5, " +
           color[2] + ".rgb - 0.5), 0.0, 1.0);\n";
      rgb = "vec3(dot" + Index(i) + ")";
      a = "dot" + Index(i);
    } else if (a == "dot3") {
      a = "clamp(4.0 * dot(" + alpha[1] + ".rgb - 0.5, " + alpha[2] + ".rgb - 0.5), 0.0, 1.0)";
    }
    s += std::string(stage.resultTemp ? "    temp" : "    current") + " = clamp(vec4(" + rgb +
         ", " + a + "), 0.0, 1.0);\n";
  }
  if (key.specularEnable) s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  if (key.fog >= kFogFromSpecular || (key.fog && key.fog < kFogTable))
    s += std::string("    current.rgb = mix(ember_fog_color.rgb, current.rgb, clamp(") +
         (key.fog == kFogFromShader ? "ember_varying_FOG0" : "ember_varying_FOG") +
         ", 0.0, 1.0));\n";
  else if (key.fog)
    // The window depth is Direct3D's z / w; 1 / gl_FragCoord.w is the clip w, a perspective
    // projection's view depth.
    s += "    float fogDepth = ember_fog.w != 0.0 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n"
         "    current.rgb = mix(ember_fog_color.rgb, current.rgb, ember_fog_factor(fogDepth));\n";
  s += "    ember_target0 = current;\n"
       "    if (!ember_alpha_passes(current.a)) discard;\n}\n";
  return s;
}

}  // namespace ember::d3d9
