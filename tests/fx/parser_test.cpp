/*
 * Tests the effect-file parser by running ParseEffect on the flame.fx test file and on small
 * inline sources, then reading back the FxEffect it fills: parameters with types, values,
 * annotations and sampler bindings, techniques and passes with their numbered states and shader
 * calls, and the HLSL text kept for the shader compiler. FindParameter is the usual lookup and
 * returns -1 for a name that is not a parameter. Failing input is checked by its exact message,
 * which takes the form "file(line,col): error: ...". The last tests parse every prefix and many
 * one-byte mutations of flame.fx, and each must either parse or fail with such a message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/fx/parser.h"
#include "runtime/fx/states.h"

namespace ember {
namespace {

std::string ReadTestFile(const char* name) {
  std::ifstream file(std::string(EMBER_FX_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Splits the text at '\n' with getline. A final newline adds no empty line, so "a\nb\n" gives
// {"a", "b"} while "a\n\n" gives {"a", ""}. The tests compare the source and the HLSL through this
// same split.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Runs of spaces as one, none at the end: how a blanked line reads.
std::string Squeeze(const std::string& line) {
  // Only the ' ' character counts as a space; tabs are copied unchanged. For example, "  float   x
  // ;  " becomes "float x ;".
  std::string out;
  for (char c : line) {
    // A space is dropped when nothing has been kept yet or when the last kept character is already
    // a space, so leading runs vanish and inner runs shrink to one space.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// memcpy copies the float's 32-bit pattern into an integer without breaking aliasing rules. States
// that take a float store it this way, so DepthBias = -0.5 is expected as FloatBits(-0.5f).
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// An effect around one pass body, for the state tests.
std::string PassEffect(const std::string& states) {
  // Declares texture tex first, so it is parameter 0; the Texture[3] = <tex> test relies on that
  // index. The pass body given in states starts on the sixth line of the result, inside technique
  // T, pass P.
  return "texture tex;\n"
         "technique T\n"
         "{\n"
         "    pass P\n"
         "    {\n" +
         states +
         "    }\n"
         "}\n";
}

// SetUp reads and parses flame.fx again for each test. An ASSERT that fails in SetUp ends the test
// before its body runs, so no body sees an empty or half-parsed effect.
class FxParserFlame : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ReadTestFile("flame.fx");
    ASSERT_FALSE(source_.empty());
    ASSERT_TRUE(ParseEffect(source_, "flame.fx", effect_, error_)) << error_;
  }

  // When the name is missing, it records a failure and then falls back to index 0, so the test
  // does not index with -1 and goes on to report its other checks. It still throws if the effect
  // has no parameters at all.
  const FxParameter& Param(const char* name) {
    int index = FindParameter(effect_, name);
    EXPECT_GE(index, 0) << name;
    return effect_.parameters.at(index < 0 ? 0 : index);
  }

  // The raw file text. HlslKeepsEveryLineAndColumn compares it with effect_.source and lines it up
  // with effect_.hlsl.
  std::string source_;
  // The parse result that every test in this fixture reads.
  FxEffect effect_;
  // Holds the parser's message, which is printed when the parse in SetUp fails.
  std::string error_;
};

// These are the 15 uniform parameters of flame.fx in the order they are written. Each one's
// position in parameters must equal what FindParameter returns for its name.
TEST_F(FxParserFlame, ParametersComeInDeclarationOrder) {
  const char* names[] = {"wvp",           "world",        "ticks",       "noiseFreq",
                         "noiseStrength", "timeScale",    "noiseScale",  "noiseAnim",
                         "flameColor",    "flameScale",   "flameTrans",  "noiseTexture",
                         "flameTexture",  "noiseSampler", "flameSampler"};
  // The size is checked first so that the loop's indexing with i stays within the vector.
  ASSERT_EQ(effect_.parameters.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(effect_.parameters[i].name, names[i]);
    EXPECT_EQ(FindParameter(effect_, names[i]), static_cast<int>(i));
  }
  // A name the effect does not declare gives -1 and no exception.
  EXPECT_EQ(FindParameter(effect_, "noSuchParameter"), -1);
}

// Reads types, shapes, semantics and initializers, which the parser flattens into a vector of
// floats.
TEST_F(FxParserFlame, NumericParametersHaveTypesSemanticsAndInitialValues) {
  const FxParameter& wvp = Param("wvp");
  EXPECT_EQ(wvp.type, FxType::Float);
  EXPECT_EQ(wvp.cls, FxClass::Matrix);
  EXPECT_EQ(wvp.rows, 4u);
  EXPECT_EQ(wvp.columns, 4u);
  EXPECT_EQ(wvp.semantic, "WORLDVIEWPROJECTION");
  // A parameter written without an initializer has an empty initialValue, not a zero.
  EXPECT_TRUE(wvp.initialValue.empty());
  // Positions count from 1. Here "float4x4 " takes 9 characters, so the name wvp begins in column
  // 10.
  EXPECT_EQ(wvp.where.line, 4u);
  EXPECT_EQ(wvp.where.column, 10u);

  EXPECT_EQ(Param("world").semantic, "WORLD");

  const FxParameter& ticks = Param("ticks");
  EXPECT_EQ(ticks.cls, FxClass::Scalar);
  EXPECT_EQ(ticks.semantic, "TIME");
  // A scalar initializer becomes a vector with one element.
  EXPECT_EQ(ticks.initialValue, std::vector<float>({0.0f}));

  EXPECT_EQ(Param("noiseFreq").initialValue, std::vector<float>({0.3f}));
  EXPECT_EQ(Param("noiseStrength").initialValue, std::vector<float>({0.5f}));
  EXPECT_EQ(Param("timeScale").initialValue, std::vector<float>({0.5f}));

  const FxParameter& noiseScale = Param("noiseScale");
  // A floatN vector is stored as 1 row by N columns.
  EXPECT_EQ(noiseScale.cls, FxClass::Vector);
  EXPECT_EQ(noiseScale.rows, 1u);
  EXPECT_EQ(noiseScale.columns, 3u);
  EXPECT_EQ(noiseScale.initialValue, std::vector<float>({0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Param("noiseAnim").initialValue, std::vector<float>({0.4f, -1.9f, 0.8f}));

  // A float4 colour keeps both its semantic and all four components of its initializer.
  const FxParameter& flameColor = Param("flameColor");
  EXPECT_EQ(flameColor.columns, 4u);
  EXPECT_EQ(flameColor.semantic, "DIFFUSE");
  EXPECT_EQ(flameColor.initialValue, std::vector<float>({0.4f, 0.3f, 0.3f, 1.0f}));
  EXPECT_EQ(Param("flameScale").initialValue, std::vector<float>({0.25f, -0.18f, 0.22f}));
  EXPECT_EQ(Param("flameTrans").initialValue, std::vector<float>({0.0f, -0.1f, 0.0f}));
}

// Annotations keep their written order. The type is kept as the written word, a string value goes
// into stringValue and numbers go into values.
TEST_F(FxParserFlame, AnnotationsAreRead) {
  const FxParameter& noiseFreq = Param("noiseFreq");
  ASSERT_EQ(noiseFreq.annotations.size(), 2u);
  EXPECT_EQ(noiseFreq.annotations[0].type, "string");
  EXPECT_EQ(noiseFreq.annotations[0].name, "UIName");
  EXPECT_EQ(noiseFreq.annotations[0].stringValue, "Noise frequency");
  EXPECT_EQ(noiseFreq.annotations[1].type, "float");
  EXPECT_EQ(noiseFreq.annotations[1].name, "UIMin");
  EXPECT_EQ(noiseFreq.annotations[1].values, std::vector<float>({0.0f}));

  const FxParameter& noiseTexture = Param("noiseTexture");
  ASSERT_EQ(noiseTexture.annotations.size(), 1u);
  EXPECT_EQ(noiseTexture.annotations[0].name, "ResourceName");
  EXPECT_EQ(noiseTexture.annotations[0].stringValue, "noiseL8_32x32x32.dds");
}

// A texture3D is an object of class Tex3D. A plain texture has dimension Any until a sampler or a
// use decides it.
TEST_F(FxParserFlame, TexturesAndSamplersAreBound) {
  const FxParameter& noiseTexture = Param("noiseTexture");
  EXPECT_EQ(noiseTexture.type, FxType::Texture3D);
  EXPECT_EQ(noiseTexture.cls, FxClass::Object);
  EXPECT_EQ(noiseTexture.dimension, FxDimension::Tex3D);
  EXPECT_EQ(Param("flameTexture").type, FxType::Texture);
  EXPECT_EQ(Param("flameTexture").dimension, FxDimension::Any);

  // The sampler keeps both the name of its bound texture and that texture's parameter index.
  const FxParameter& noise = Param("noiseSampler");
  EXPECT_EQ(noise.type, FxType::Sampler3D);
  EXPECT_EQ(noise.dimension, FxDimension::Tex3D);
  EXPECT_EQ(noise.samplerTexture, "noiseTexture");
  EXPECT_EQ(noise.samplerTextureIndex, FindParameter(effect_, "noiseTexture"));
  // Each entry holds a sampler state's name together with the type and value numbers the parser
  // must give it.
  struct Expected {
    const char* name;
    uint32_t type;
    uint32_t value;
  };
  // The expected states of noiseSampler, in the order they are written.
  const Expected noiseStates[] = {
      {"MinFilter", 6, 2}, {"MagFilter", 5, 2}, {"MipFilter", 7, 2},
      {"AddressU", 1, 1},  {"AddressV", 2, 1},  {"AddressW", 3, 1},
  };
  ASSERT_EQ(noise.samplerStates.size(), std::size(noiseStates));
  for (size_t i = 0; i < std::size(noiseStates); ++i) {
    EXPECT_EQ(noise.samplerStates[i].name, noiseStates[i].name);
    EXPECT_EQ(noise.samplerStates[i].type, noiseStates[i].type) << noiseStates[i].name;
    EXPECT_EQ(noise.samplerStates[i].value, noiseStates[i].value) << noiseStates[i].name;
    EXPECT_TRUE(noise.samplerStates[i].supported);
  }
  // Every state records where its name begins in the file.
  EXPECT_EQ(noise.samplerStates[0].where.line, 23u);
  EXPECT_EQ(noise.samplerStates[0].where.column, 5u);

  const FxParameter& flame = Param("flameSampler");
  EXPECT_EQ(flame.type, FxType::Sampler2D);
  EXPECT_EQ(flame.samplerTextureIndex, FindParameter(effect_, "flameTexture"));
  // flameSampler is a 2D sampler, so it sets no AddressW state. Its MipFilter value differs from
  // the noise sampler's.
  const Expected flameStates[] = {
      {"MinFilter", 6, 2}, {"MagFilter", 5, 2}, {"MipFilter", 7, 0},
      {"AddressU", 1, 3},  {"AddressV", 2, 3},
  };
  ASSERT_EQ(flame.samplerStates.size(), std::size(flameStates));
  for (size_t i = 0; i < std::size(flameStates); ++i) {
    EXPECT_EQ(flame.samplerStates[i].type, flameStates[i].type) << flameStates[i].name;
    EXPECT_EQ(flame.samplerStates[i].value, flameStates[i].value) << flameStates[i].name;
  }
}

// flame.fx holds a single technique with a single pass. Its five render states each keep the value
// text as written in rawValue, next to the mapped numbers.
TEST_F(FxParserFlame, TechniqueAndPassStates) {
  ASSERT_EQ(effect_.techniques.size(), 1u);
  const FxTechnique& technique = effect_.techniques[0];
  EXPECT_EQ(technique.name, "Flame");
  ASSERT_EQ(technique.passes.size(), 1u);
  const FxPass& pass = technique.passes[0];
  EXPECT_EQ(pass.name, "P0");
  struct Expected {
    const char* name;
    uint32_t type;
    uint32_t value;
    const char* raw;
  };
  const Expected states[] = {
      {"AlphaBlendEnable", 27, 1, "true"}, {"SrcBlend", 19, 2, "One"},  {"DestBlend", 20, 2, "One"},
      {"ZWriteEnable", 14, 0, "false"},    {"CullMode", 22, 1, "None"},
  };
  ASSERT_EQ(pass.states.size(), std::size(states));
  for (size_t i = 0; i < std::size(states); ++i) {
    EXPECT_EQ(pass.states[i].name, states[i].name);
    EXPECT_EQ(pass.states[i].type, states[i].type) << states[i].name;
    EXPECT_EQ(pass.states[i].value, states[i].value) << states[i].name;
    EXPECT_EQ(pass.states[i].rawValue, states[i].raw);
    EXPECT_TRUE(pass.states[i].supported);
    EXPECT_EQ(pass.states[i].where.line, 83u + i);
    EXPECT_EQ(pass.states[i].where.column, 9u);
  }

  // The shader profile string is split into major and minor numbers. A call written without
  // arguments leaves args empty, and where points at the entry name.
  EXPECT_TRUE(pass.vertexShader.present);
  EXPECT_EQ(pass.vertexShader.profile, "vs_3_0");
  EXPECT_EQ(pass.vertexShader.major, 3u);
  EXPECT_EQ(pass.vertexShader.minor, 0u);
  EXPECT_EQ(pass.vertexShader.entry, "FlameVS");
  EXPECT_TRUE(pass.vertexShader.args.empty());
  EXPECT_EQ(pass.vertexShader.where.line, 88u);
  EXPECT_EQ(pass.vertexShader.where.column, 39u);
  EXPECT_TRUE(pass.pixelShader.present);
  EXPECT_EQ(pass.pixelShader.profile, "ps_3_0");
  EXPECT_EQ(pass.pixelShader.entry, "FlamePS");
  EXPECT_EQ(pass.pixelShader.where.line, 89u);
}

// Functions are recorded in the order they are defined. Each parameter keeps its full text and its
// bare name. The return semantic keeps its leading colon, and the uniform flag is false for a
// varying input such as uv.
TEST_F(FxParserFlame, FunctionSignaturesAreRecorded) {
  ASSERT_EQ(effect_.functions.size(), 2u);
  const FxFunction& vs = effect_.functions[0];
  EXPECT_EQ(vs.name, "FlameVS");
  EXPECT_EQ(vs.returnType, "VertexOut");
  ASSERT_EQ(vs.params.size(), 1u);
  EXPECT_EQ(vs.params[0].text, "VertexIn input");
  EXPECT_EQ(vs.params[0].name, "input");
  const FxFunction& ps = effect_.functions[1];
  EXPECT_EQ(ps.name, "FlamePS");
  EXPECT_EQ(ps.returnSemantic, ": COLOR0");
  ASSERT_EQ(ps.params.size(), 3u);
  EXPECT_EQ(ps.params[1].text, "float2 uv : TEXCOORD0");
  EXPECT_EQ(ps.params[1].name, "uv");
  EXPECT_FALSE(ps.params[1].isUniform);
}

// The HLSL must have the same number of lines as the source, and every line must have the same
// length, so that a position the shader compiler reports still points at the same place in
// flame.fx.
TEST_F(FxParserFlame, HlslKeepsEveryLineAndColumn) {
  EXPECT_EQ(effect_.source, source_);
  // Both texts are split with the same Lines, so the index i names the same file line in each.
  std::vector<std::string> original = Lines(source_);
  std::vector<std::string> hlsl = Lines(effect_.hlsl);
  ASSERT_EQ(hlsl.size(), original.size());
  for (size_t i = 0; i < hlsl.size(); ++i)
    EXPECT_EQ(hlsl[i].size(), original[i].size()) << "line " << i + 1;

  // Indexes here count from 0, so hlsl[3] is the wvp line. Its semantic and any initializer are
  // replaced by spaces, which Squeeze folds into one.
  EXPECT_EQ(Squeeze(hlsl[3]), "float4x4 wvp ;");
  EXPECT_EQ(Squeeze(hlsl[5]), "float ticks ;");
  EXPECT_EQ(Squeeze(hlsl[7]), "float noiseFreq ;");
  EXPECT_EQ(Squeeze(hlsl[11]), "float3 noiseAnim ;");
  // Texture declarations are blanked out entirely, leaving only spaces.
  EXPECT_EQ(Squeeze(hlsl[16]), "");  // texture3D noiseTexture
  EXPECT_EQ(Squeeze(hlsl[17]), "");  // texture flameTexture
  // A plain sampler that is bound to a texture3D is retyped as sampler3D. The sampler_state body
  // below it, which runs to the flameSampler declaration, is blanked.
  EXPECT_EQ(Squeeze(hlsl[19]), "sampler3D noiseSampler;");
  for (size_t i = 20; i < 29; ++i) EXPECT_EQ(Squeeze(hlsl[i]), "") << "line " << i + 1;
  EXPECT_EQ(Squeeze(hlsl[30]), "sampler2D flameSampler;");
  // Everything from the technique block to the end of the file is effect syntax and comes out
  // blank.
  for (size_t i = 78; i < hlsl.size(); ++i) EXPECT_EQ(Squeeze(hlsl[i]), "") << "line " << i + 1;
  // Plain HLSL goes through untouched.
  for (size_t i = 39; i < 78; ++i) EXPECT_EQ(hlsl[i], original[i]) << "line " << i + 1;
}

// OpenGL ES, the runtime's GL in a browser, has no wireframe or point fill.
#if EMBER_GL_ES
constexpr bool kFillsSolidOnly = true;
#else
// Desktop builds honour every FillMode value, so the tests expect FillMode to be unsupported only
// in GL ES builds.
constexpr bool kFillsSolidOnly = false;
#endif

// State names and value names are accepted in any case ("greater", "STENCILPASS"). TRUE and 1 both
// act as booleans, hex numbers are read, and flag names joined with | are combined into one value.
TEST(FxParserStates, RenderStateValuesMapToDirect3DNumbers) {
  std::string source = PassEffect(
      "        ZEnable = TRUE;\n"
      "        ZFunc = LessEqual;\n"
      "        AlphaRef = 0x80;\n"
      "        AlphaFunc = greater;\n"
      "        ColorWriteEnable = Red | Green | Alpha;\n"
      "        BlendOp = RevSubtract;\n"
      "        SeparateAlphaBlendEnable = FALSE;\n"
      "        SrcBlendAlpha = InvSrcAlpha;\n"
      "        DestBlendAlpha = Zero;\n"
      "        BlendOpAlpha = Max;\n"
      "        StencilEnable = true;\n"
      "        DepthBias = -0.5;\n"
      "        StencilRef = 3;\n"
      "        CCW_StencilFunc = Always;\n"
      "        FillMode = Wireframe;\n"
      "        STENCILPASS = Replace;\n"
      "        AlphaTestEnable = 1;\n");
  // The source goes through the same single parse as a whole file would.
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "states.fx", effect, error)) << error;
  const std::vector<FxState>& states = effect.techniques.at(0).passes.at(0).states;
  // These are the (type, value) pairs in the order the states are written. DepthBias holds the bit
  // pattern of -0.5 rather than a rounded integer.
  const std::pair<uint32_t, uint32_t> expected[] = {
      {7, 1},   {23, 4},  {24, 0x80}, {25, 5},  {168, 11}, {171, 3},
      {206, 0}, {207, 6}, {208, 1},   {209, 5}, {52, 1},   {195, FloatBits(-0.5f)},
      {57, 3},  {189, 8}, {8, 2},     {55, 3},  {15, 1},
  };
  // The count is checked first so that the loop can index expected safely.
  ASSERT_EQ(states.size(), std::size(expected));
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(states[i].type, expected[i].first) << states[i].name;
    EXPECT_EQ(states[i].value, expected[i].second) << states[i].name;
    // Every state here is marked supported except FillMode, which is unsupported when
    // kFillsSolidOnly is set.
    EXPECT_EQ(states[i].supported, states[i].name != "FillMode" || !kFillsSolidOnly)
        << states[i].name;
  }
}

// A state the device honours at some values only is flagged at the others, and when a
// parameter gives the value, which the parser cannot know.
TEST(FxParserStates, StatesHonouredAtSomeValuesOnlyAreFlaggedAtTheOthers) {
  // Each case pairs a one-line state with the supported flag the parser must give it.
  struct Case {
    const char* state;
    bool supported;
  };
  // The cases show that a value given by the parameter <mode> is flagged for ShadeMode, which the
  // device honours only at some values, but not for AlphaFunc. Indexed stage, light and transform
  // states are judged by their index and value as well.
  const Case cases[] = {
      {"ShadeMode = Gouraud;", true},
      {"ShadeMode = Phong;", true},
      {"ShadeMode = Flat;", false},
      {"ShadeMode = <mode>;", false},
      {"SRGBWriteEnable = false;", true},
      {"SRGBWriteEnable = true;", false},
      {"AntialiasedLineEnable = 1;", false},
      {"LastPixel = false;", true},
      {"FillMode = Wireframe;", !kFillsSolidOnly},
      {"FillMode = Solid;", true},
      {"AlphaFunc = <mode>;", true},
      {"TwoSidedStencilMode = true;", true},
      {"DitherEnable = true;", true},
      {"Lighting = true;", true},
      {"DiffuseMaterialSource = Material;", true},
      {"FogEnable = false;", true},
      {"FogEnable = true;", true},
      {"RangeFogEnable = true;", false},
      {"ColorOp[0] = Modulate2x;", true},
      {"ColorOp[1] = BumpEnvMap;", false},
      {"AlphaOp[8] = Modulate;", false},
      {"TexCoordIndex[0] = SphereMap;", false},
      {"ResultArg[0] = Temp;", true},
      {"ResultArg[0] = Specular;", false},
      {"TexCoordIndex[1] = CameraSpaceReflectionVector | 1;", true},
      {"TextureTransformFlags[0] = Count3 | Projected;", true},
      {"LightEnable[8] = true;", false},
      {"WorldTransform[1] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};", false},
  };
  for (const Case& c : cases) {
    FxEffect effect;
    std::string error;
    // The int mode line in front pushes the pass down by one line; only the supported flag is
    // checked, so that does not matter.
    ASSERT_TRUE(
        ParseEffect("int mode = 1;\n" + PassEffect(std::string("        ") + c.state + "\n"),
                    "states.fx", effect, error))
        << c.state << ": " << error;
    const std::vector<FxState>& states = effect.techniques.at(0).passes.at(0).states;
    ASSERT_EQ(states.size(), 1u) << c.state;
    EXPECT_EQ(states[0].supported, c.supported) << c.state;
  }
  // Sampler states carry flags as well. SRGBTexture = true is unsupported while MinFilter is
  // supported, and the two keep their written order.
  const std::string sampler =
      "texture t;\n"
      "sampler s = sampler_state { Texture = <t>; SRGBTexture = true; MinFilter = Linear; };\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(sampler + PassEffect(""), "states.fx", effect, error)) << error;
  const FxParameter* s = nullptr;
  // The loop finds s by name, so the check does not depend on where s falls among the parameters.
  for (const FxParameter& parameter : effect.parameters)
    if (parameter.name == "s") s = &parameter;
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->samplerStates.size(), 2u);
  EXPECT_FALSE(s->samplerStates[0].supported);
  EXPECT_TRUE(s->samplerStates[1].supported);
}

// Unknown states are kept as written; the fixed-function pipeline's indexed states take their
// index and value.
TEST(FxParserStates, UnknownStatesAreKeptAndFlagged) {
  // An unknown state is kept with type 0, flagged unsupported and given its value text exactly as
  // written, braces included. Indexed fixed-function states get a target kind, an index and a
  // value instead.
  std::string source = PassEffect(
      "        PointSpriteEnable = false;\n"
      "        ClipPlane[0] = {0, 1, 0, 0};\n"
      "        ZEnable = false;\n"
      "        Texture[3] = <tex>;\n"
      "        ColorArg1[1] = Texture | Complement;\n"
      "        LightDiffuse[2] = {1, 0.5, 0.25, 1};\n");
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "states.fx", effect, error)) << error;
  const std::vector<FxState>& states = effect.techniques.at(0).passes.at(0).states;
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0].name, "PointSpriteEnable");
  EXPECT_FALSE(states[0].supported);
  EXPECT_EQ(states[0].type, 0u);
  EXPECT_EQ(states[0].rawValue, "false");
  EXPECT_EQ(states[1].name, "ClipPlane[0]");
  EXPECT_FALSE(states[1].supported);
  EXPECT_EQ(states[1].rawValue, "{0, 1, 0, 0}");
  EXPECT_TRUE(states[2].supported);
  EXPECT_TRUE(states[3].supported);
  // target is stored as a uint8_t, so the enumerator is converted before the comparison.
  EXPECT_EQ(states[3].target, uint8_t(FxStateTarget::Texture));
  EXPECT_EQ(states[3].index, 3u);
  // Parameter 0 is tex, the texture that PassEffect declares first.
  EXPECT_EQ(states[3].parameter, 0);
  EXPECT_EQ(states[4].target, uint8_t(FxStateTarget::TextureStage));
  EXPECT_EQ(states[4].type, uint32_t(D3DTSS_COLORARG1));
  EXPECT_EQ(states[4].index, 1u);
  // Flag names joined with | are combined into one numeric value.
  EXPECT_EQ(states[4].value, uint32_t(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
  EXPECT_EQ(states[5].target, uint8_t(FxStateTarget::Light));
  // A light state's vector value goes into floats, not into value.
  EXPECT_EQ(states[5].floats, std::vector<float>({1, 0.5f, 0.25f, 1}));
}

// Arguments are split only at top-level commas, so float2(0.5, 2) stays one argument. A NULL
// shader is recorded as not present, not as an error.
TEST(FxParserStates, ShaderCallsTakeArgumentsAndNull) {
  std::string source = PassEffect(
      "        VertexShader = compile vs_2_0 VS(1, float2(0.5, 2));\n"
      "        PixelShader = NULL;\n");
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "calls.fx", effect, error)) << error;
  const FxPass& pass = effect.techniques.at(0).passes.at(0);
  EXPECT_EQ(pass.vertexShader.entry, "VS");
  EXPECT_EQ(pass.vertexShader.args, std::vector<std::string>({"1", "float2(0.5, 2)"}));
  EXPECT_EQ(pass.vertexShader.major, 2u);
  EXPECT_FALSE(pass.pixelShader.present);
  // Pixel shader model 1 compiles as 2_0, whatever the case of its name.
  for (const char* profile : {"ps_1_1", "ps_1_2", "ps_1_3", "PS_1_4"}) {
    // Each loop iteration parses into the same effect and error objects, and only the pixel
    // shader's version is checked.
    source = PassEffect(std::string("        PixelShader = compile ") + profile + " PS();\n");
    ASSERT_TRUE(ParseEffect(source, "calls.fx", effect, error)) << error;
    const FxShaderCall& pixel = effect.techniques.at(0).passes.at(0).pixelShader;
    EXPECT_EQ(pixel.major, 2u) << profile;
    EXPECT_EQ(pixel.minor, 0u) << profile;
  }
}

// A plain sampler takes its dimension from the texture bound to it (texture3D gives Tex3D). For a
// plain texture it is taken from a use such as texCUBE, and with neither it is 2D. Texture =
// (cube) is the parenthesised form of <cube>.
TEST(FxParserStates, PlainSamplerTakesItsDimensionFromTextureOrUse) {
  std::string source =
      "texture3D volume;\n"
      "texture cube;\n"
      "sampler volumeSampler = sampler_state { Texture = <volume>; };\n"
      "sampler cubeSampler = sampler_state { Texture = (cube); };\n"
      "sampler plainSampler;\n"
      "float4 f(float3 d : TEXCOORD0) : COLOR0 { return texCUBE(cubeSampler, d) + "
      "tex3D(volumeSampler, d); }\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "plain.fx", effect, error)) << error;
  EXPECT_EQ(effect.parameters[FindParameter(effect, "volumeSampler")].dimension,
            FxDimension::Tex3D);
  EXPECT_EQ(effect.parameters[FindParameter(effect, "cubeSampler")].dimension, FxDimension::Cube);
  EXPECT_EQ(effect.parameters[FindParameter(effect, "plainSampler")].dimension, FxDimension::Tex2D);
  std::vector<std::string> hlsl = Lines(effect.hlsl);
  EXPECT_EQ(Squeeze(hlsl[2]), "sampler3D volumeSampler;");
  EXPECT_EQ(Squeeze(hlsl[3]), "samplerCUBE cubeSampler;");
  // No room on the line: the declaration grows it, the line count holds.
  EXPECT_EQ(hlsl[4], "sampler2D plainSampler;");
  // Five declarations plus the function make 6 lines. Growing a line only makes it longer and
  // never splits it.
  EXPECT_EQ(hlsl.size(), 6u);
}

// Values are flattened one row after another. A scalar fills a vector (2 gives 2, 2, 2), true
// becomes 1, half becomes Float, and arrays of vectors are flattened in order.
TEST(FxParserValues, InitializersFlattenInDeclarationOrder) {
  std::string source =
      "float4x4 m = {1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  1, 2, 3, 1};\n"
      "float3 v = 2;\n"
      "bool b = true;\n"
      "int i = -3;\n"
      "float2 a[2] = { float2(1, 2), {3, 4} };\n"
      "half h = 0.25h;\n"
      "float3x3 r = float3x3(1, 2, 3, 4, 5, 6, 7, 8, 9.5f);\n"
      "uniform const float c = 1e-2;\n"
      "static const float PI = 3.14159;\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "values.fx", effect, error)) << error;
  // There are nine declarations but only 8 parameters: the static const PI is not a parameter.
  ASSERT_EQ(effect.parameters.size(), 8u);
  EXPECT_EQ(effect.parameters[0].initialValue,
            std::vector<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
  EXPECT_EQ(effect.parameters[1].initialValue, std::vector<float>({2, 2, 2}));
  EXPECT_EQ(effect.parameters[2].type, FxType::Bool);
  EXPECT_EQ(effect.parameters[2].initialValue, std::vector<float>({1}));
  EXPECT_EQ(effect.parameters[3].type, FxType::Int);
  EXPECT_EQ(effect.parameters[3].initialValue, std::vector<float>({-3}));
  EXPECT_EQ(effect.parameters[4].arraySize, 2u);
  EXPECT_EQ(effect.parameters[4].initialValue, std::vector<float>({1, 2, 3, 4}));
  EXPECT_EQ(effect.parameters[5].type, FxType::Float);
  EXPECT_EQ(effect.parameters[5].initialValue, std::vector<float>({0.25f}));
  EXPECT_EQ(effect.parameters[6].initialValue, std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9.5f}));
  EXPECT_EQ(effect.parameters[7].initialValue, std::vector<float>({0.01f}));
  EXPECT_EQ(FindParameter(effect, "PI"), -1);
  // The static line reaches the HLSL exactly as written, because the shader code still uses it.
  EXPECT_EQ(Lines(effect.hlsl)[8], "static const float PI = 3.14159;");
}

// Statics are worked out at load. LIGHTS is 3, so lightPos gets 3 * 2 = 6 elements. UP becomes (0,
// 1, 0), and cross((0,1,0), (1,0,0)) gives (0, 0, -1). mixed is 0.5 + 0.75 = 1.25, count is 7 / 2
// = 3 in integer division, and mask is 16 | 3 = 19. clamp((-1, 5), 0, 3) gives (0, 3), and an int
// takes 2.75 as 2.
TEST(FxParserValues, ConstantExpressionsSizeArraysAndFillInitializers) {
  std::string source =
      "static const int LIGHTS = 2 + 1;\n"
      "static const float3 UP = normalize(float3(0, 2, 0));\n"
      "static const float weights[2] = { 0.25, 0.75 };\n"
      "float4 lightPos[LIGHTS * 2];\n"
      "float3 side = cross(UP, float3(1, 0, 0));\n"
      "float mixed = 1.0 / 2 + weights[1];\n"
      "int count = 7 / 2;\n"
      "float4 color = float4(UP.yyy * 0.5, 1);\n"
      "float angle = radians(180);\n"
      "bool flag = LIGHTS > 2 && !false;\n"
      "int mask = (1 << 4) | 0x3;\n"
      "float pick = LIGHTS == 3 ? 2.0 : 4.0;\n"
      "float2 clamped = clamp(float2(-1, 5), 0, (float)LIGHTS);\n"
      "int truncated = 2.75;\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "values.fx", effect, error)) << error;
  // A missing name yields an empty vector, so the comparison fails with a message instead of
  // indexing with -1.
  auto values = [&](const char* name) {
    const int index = FindParameter(effect, name);
    return index < 0 ? std::vector<float>() : effect.parameters[size_t(index)].initialValue;
  };
  ASSERT_EQ(FindParameter(effect, "LIGHTS"), -1);  // statics stay the shader's own
  EXPECT_EQ(effect.parameters[size_t(FindParameter(effect, "lightPos"))].arraySize, 6u);
  EXPECT_EQ(values("side"), std::vector<float>({0, 0, -1}));
  EXPECT_EQ(values("mixed"), std::vector<float>({1.25f}));
  EXPECT_EQ(values("count"), std::vector<float>({3}));
  EXPECT_EQ(values("color"), std::vector<float>({0.5f, 0.5f, 0.5f, 1}));
  // radians(180) is pi, and the comparison allows for float rounding.
  EXPECT_FLOAT_EQ(values("angle").at(0), 3.14159265f);
  EXPECT_EQ(values("flag"), std::vector<float>({1}));
  EXPECT_EQ(values("mask"), std::vector<float>({19}));
  EXPECT_EQ(values("pick"), std::vector<float>({2}));
  EXPECT_EQ(values("clamped"), std::vector<float>({0, 3}));
  EXPECT_EQ(values("truncated"), std::vector<float>({2}));
  // The HLSL compiler still sees the statics and the sizes as written.
  std::vector<std::string> hlsl = Lines(effect.hlsl);
  EXPECT_EQ(hlsl[0], "static const int LIGHTS = 2 + 1;");
  EXPECT_EQ(Squeeze(hlsl[3]), "float4 lightPos[LIGHTS * 2];");
}

// Parsing succeeds even though twice cannot be evaluated. tint's braces still give 1, 1, 1, 1,
// even though later, in the same declaration, calls scale.
TEST(FxParserValues, StaticsTheParserCannotWorkOutAreLeftToTheCompiler) {
  // A static that calls the file's own function, or one of a struct type, is no constant
  // here, yet the file loads; only a use of it in the framework part fails.
  std::string source =
      "float scale(float x) { return x * 2; }\n"
      "static const float twice = scale(2);\n"
      "static float4 tint = { 1, 1, 1, 1 }, later = scale(1);\n"
      "float4 shown = tint;\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "statics.fx", effect, error)) << error;
  EXPECT_EQ(effect.parameters[size_t(FindParameter(effect, "shown"))].initialValue,
            std::vector<float>({1, 1, 1, 1}));
  // The appended line is the fifth. "float broken = " takes 15 characters, so the reported column
  // is 16. The message carries the static's own line and the reason it cannot be evaluated.
  EXPECT_FALSE(ParseEffect(source + "float broken = twice;\n", "statics.fx", effect, error));
  // The message says why the static has no value here.
  EXPECT_EQ(error,
            "statics.fx(5,16): error: 'twice' is not a constant: its value (line 2) cannot be "
            "worked out at load: 'scale' is not a function the effect can evaluate at load");
}

// 5000 nested brackets must be refused with a nesting-depth error rather than by exhausting the
// stack. Each bad expression must also fail with a position on its first line.
TEST(FxParserValues, HostileExpressionsFailCleanly) {
  FxEffect effect;
  std::string error;
  // The parentheses are balanced, so depth is the only fault in this source.
  const std::string deep =
      "float x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
  EXPECT_FALSE(ParseEffect(deep, "deep.fx", effect, error));
  EXPECT_NE(error.find("expression nested too deeply"), std::string::npos) << error;
  // Each source holds a single fault: float overflow, a shift too wide for an int, | on a float,
  // normalizing a zero vector, wrong component or argument counts, an out-of-range swizzle or
  // index, mismatched vector sizes, a malformed ternary, or matrices of different shapes.
  const char* const bad[] = {
      "float x = 1e38 * 1e38;",
      "int x = 1 << 40;",
      "float x = 0.5 | 1;",
      "float3 v = normalize(float3(0, 0, 0));",
      "float2 v = float2(1, 2, 3);",
      "float x = float3(1, 2, 3).w;",
      "float x = float2(1, 2)[2];",
      "float x = dot(float2(1, 1), float3(1, 1, 1));",
      "float x = (1 ? 2 3);",
      "float x = sin(1, 2);",
      "float4x4 m = float3x3(1,2,3,4,5,6,7,8,9) + float4x4(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0);",
  };
  for (const char* source : bad) {
    EXPECT_FALSE(ParseEffect(source, "bad.fx", effect, error)) << source;
    // rfind with position 0 tests only whether error starts with "bad.fx(1,".
    EXPECT_EQ(error.rfind("bad.fx(1,", 0), 0u) << source << ": " << error;
  }
}

// A state value may be a constant expression: HALF + 0x40 is 0x80, 1.0 / 4 is stored as the bits
// of 0.25, and HALF / 16 is 64 / 16 = 4. It may also name a parameter as <x>, (x) or a bare x, in
// which case the parameter's index is recorded.
TEST(FxParserStates, StateValuesAreExpressionsOrFollowAParameter) {
  std::string source =
      "int blendMode = 5;\n"
      "bool useDepth;\n"
      "float size = 2;\n"
      "int filter = 1;\n"
      "static const int HALF = 0x40;\n"
      "sampler2D s = sampler_state { MinFilter = <filter>; MaxAnisotropy = HALF / 16; };\n"
      "technique T { pass P {\n"
      "  AlphaRef = HALF + 0x40; DepthBias = 1.0 / 4; ZEnable = <useDepth>;\n"
      "  SrcBlend = (blendMode); SlopeScaleDepthBias = size; BlendFactor = 0xFFFFFFFF; } }\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "states.fx", effect, error)) << error;
  const std::vector<FxState>& states = effect.techniques.at(0).passes.at(0).states;
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0].value, 0x80u);
  // A value that comes from constants records parameter -1.
  EXPECT_EQ(states[0].parameter, -1);
  float density = 0;
  // DepthBias holds a float's bits, so they are copied back to compare them as a float.
  std::memcpy(&density, &states[1].value, sizeof density);
  EXPECT_EQ(density, 0.25f);
  EXPECT_EQ(states[2].parameter, FindParameter(effect, "useDepth"));
  EXPECT_EQ(states[3].parameter, FindParameter(effect, "blendMode"));
  EXPECT_EQ(states[4].parameter, FindParameter(effect, "size"));
  // A float-valued state that is tied to a parameter is marked isFloat.
  EXPECT_TRUE(states[4].isFloat);
  // The full 32-bit value passes through without being cut down to a signed int.
  EXPECT_EQ(states[5].value, 0xFFFFFFFFu);
  const FxParameter& sampler = effect.parameters[size_t(FindParameter(effect, "s"))];
  ASSERT_EQ(sampler.samplerStates.size(), 2u);
  EXPECT_EQ(sampler.samplerStates[0].parameter, FindParameter(effect, "filter"));
  EXPECT_EQ(sampler.samplerStates[1].value, 4u);
}

// Strings as shader libraries write them: a macro's bracketed value, literals side by side.
TEST(FxParserValues, StringsMayBeBracketedAndJoined) {
  // String literals written side by side are joined, and brackets around them are removed, at any
  // depth. This applies to annotations, to string parameters and to technique annotations alike.
  std::string source =
      "float3 lightDir : Direction <\n"
      "    string UIName = \"Light\" \" direction\";\n"
      "    string Space = (\"World\");\n"
      "    string Object = ((\"Directional\" \"Light\"));\n"
      "> = {0, 0, 1};\n"
      "string Script = \"Technique=Technique?Main:Simple;\"\n"
      "                \"Pass=p0;\";\n"
      "technique Main < string Script = (\"Pass=\" \"p0;\"); > { pass p0 { } }\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "sas.fx", effect, error)) << error;
  const FxParameter& light = effect.parameters.at(0);
  ASSERT_EQ(light.annotations.size(), 3u);
  EXPECT_EQ(light.annotations[0].stringValue, "Light direction");
  EXPECT_EQ(light.annotations[1].stringValue, "World");
  EXPECT_EQ(light.annotations[2].stringValue, "DirectionalLight");
  EXPECT_EQ(light.initialValue, std::vector<float>({0, 0, 1}));
  // The two literals on separate lines become one value with nothing between them.
  EXPECT_EQ(effect.parameters.at(1).stringValue, "Technique=Technique?Main:Simple;Pass=p0;");
  ASSERT_EQ(effect.techniques.at(0).annotations.size(), 1u);
  EXPECT_EQ(effect.techniques[0].annotations[0].stringValue, "Pass=p0;");
  // The string declaration, over both its lines, never reaches the HLSL compiler.
  std::vector<std::string> hlsl = Lines(effect.hlsl);
  // The string declaration covers two lines of the source, and both come out blank.
  EXPECT_EQ(Squeeze(hlsl[5]), "");
  EXPECT_EQ(Squeeze(hlsl[6]), "");
}

// RasterizerState and BlendState objects and technique10 blocks are skipped along with their
// annotations. Only the Direct3D 9 technique Main is kept.
TEST(FxParserStates, Direct3D10PartsAreLeftOutWithTheirAnnotations) {
  std::string source =
      "RasterizerState NoCull { CullMode = NONE; };\n"
      "BlendState NoBlend { BlendEnable[0] = FALSE; };\n"
      "technique10 Main10 < string Script = \"Pass=p0;\"; > {\n"
      "  pass p0 < string Script = \"Draw=geometry;\"; > {\n"
      "    SetRasterizerState(NoCull); } }\n"
      "technique Main < string Script = \"Pass=p0;\"; > { pass p0 { CullMode = None; } }\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "mixed.fx", effect, error)) << error;
  ASSERT_EQ(effect.techniques.size(), 1u);
  EXPECT_EQ(effect.techniques[0].name, "Main");
  std::vector<std::string> hlsl = Lines(effect.hlsl);
  // The first five lines, which hold the skipped declarations and the technique10 block, come out
  // blank.
  for (size_t line = 0; line < 5; ++line) EXPECT_EQ(Squeeze(hlsl[line]), "") << line;
}

// Passes name shaders held in variables in several ways: as (mainVS), <mainVS>, an array element,
// or an asm block. The first parse must fail at the bare name mainPS with an exact message.
TEST(FxParserStates, ShaderVariablesAreNamedByPasses) {
  std::string source =
      "VertexShader mainVS = compile vs_2_0 VS(1);\n"
      "PixelShader shaders[2] = { compile ps_2_0 PS(0), compile ps_2_0 PS(1) };\n"
      "int which;\n"
      "VertexShader asmVS = asm { vs_1_1 dcl_position v0 mov oPos, v0 };\n"
      "technique T {\n"
      "  pass A { VertexShader = (mainVS); PixelShader = (shaders[1]); }\n"
      "  pass B { VertexShader = <mainVS>; PixelShader = (shaders[which]); }\n"
      "  pass C { VertexShader = asm { vs_2_0 dcl_position v0 mov oPos, v0 }; PixelShader = "
      "mainPS; }\n"
      "  pass D { VertexShader = (asmVS); PixelShader = NULL; }\n"
      "}\n";
  FxEffect effect;
  std::string error;
  // mainPS is no variable: a bare name that is none fails as a compile would.
  EXPECT_FALSE(ParseEffect(source, "shaders.fx", effect, error));
  EXPECT_EQ(error,
            "shaders.fx(8,86): error: expected 'compile' or NULL for PixelShader, found "
            "'mainPS'");
  // mainPS occurs only once in the source, so this replaces that single use with NULL.
  const size_t at = source.find("mainPS");
  source.replace(at, 6, "NULL");
  ASSERT_TRUE(ParseEffect(source, "shaders.fx", effect, error)) << error;
  // Pass A resolves its variables to the compile calls they hold, arguments included.
  const std::vector<FxPass>& passes = effect.techniques.at(0).passes;
  ASSERT_EQ(passes.size(), 4u);
  EXPECT_EQ(passes[0].vertexShader.entry, "VS");
  EXPECT_EQ(passes[0].vertexShader.args, std::vector<std::string>({"1"}));
  EXPECT_EQ(passes[0].pixelShader.entry, "PS");
  EXPECT_EQ(passes[0].pixelShader.args, std::vector<std::string>({"1"}));
  EXPECT_TRUE(passes[0].pixelShader.unsupported.empty());
  // An index that is a parameter keeps every shader for the pass to pick from.
  EXPECT_EQ(passes[1].vertexShader.selector, -1);
  // Only the pixel shader is indexed by a parameter, so the vertex shader's selector stays -1.
  EXPECT_EQ(passes[1].pixelShader.selector, FindParameter(effect, "which"));
  ASSERT_EQ(passes[1].pixelShader.choices.size(), 2u);
  EXPECT_EQ(passes[1].pixelShader.choices[0].args, std::vector<std::string>({"0"}));
  EXPECT_TRUE(passes[1].pixelShader.unsupported.empty());
  // An assembly shader, even on one line, becomes a function of its own.
  EXPECT_TRUE(passes[2].vertexShader.unsupported.empty()) << passes[2].vertexShader.unsupported;
  EXPECT_TRUE(passes[2].vertexShader.present);
  EXPECT_EQ(passes[2].vertexShader.profile, "vs_2_0");
  // The generated text defines a function whose name is the entry, so the pass can call it like
  // any other shader.
  EXPECT_NE(passes[2].vertexShader.generated.find(passes[2].vertexShader.entry + "("),
            std::string::npos);
  // So does one a variable holds, assembled for the pass that names it.
  EXPECT_TRUE(passes[3].vertexShader.present);
  EXPECT_EQ(passes[3].vertexShader.profile, "vs_1_1");
  EXPECT_FALSE(passes[3].vertexShader.generated.empty());
  // The variables never reach the HLSL compiler.
  std::vector<std::string> hlsl = Lines(effect.hlsl);
  // The shader variable declarations are blanked. The third line, int which;, is a plain parameter
  // and is not checked here.
  EXPECT_EQ(Squeeze(hlsl[0]), "");
  EXPECT_EQ(Squeeze(hlsl[1]), "");
  EXPECT_EQ(Squeeze(hlsl[3]), "");
}

// An assembly shader this runtime cannot run makes its shader unsupported, naming the
// instruction and its line; the file still parses and its other passes keep their shaders.
TEST(FxParserStates, AssemblyShadersThatCannotRunSayWhatAndWhere) {
  // line counts from 1 within the shader text. The value 0 means the fault lies in a pass state,
  // not in the assembly.
  struct Case {
    std::string shader;  // its first line shares the line of `asm {`
    std::string states;
    uint32_t line;  // of the shader's text, from 1
    const char* message;
  };
  std::string deep = "ps_2_0\n";
  for (int i = 0; i < 30; ++i) deep += " if b0\n";
  const Case cases[] = {
      {"ps_1_1\n tex t0\n texbem t1, t0\n mov r0, t1", "Sampler[0] = <s>; Sampler[1] = <s>;", 3,
       "the instruction 'texbem' is not supported in a ps_1_1 assembly shader"},
      {"ps_2_0\n setp_gt p0, r0, r1\n mov oC0, r0", "", 2, "unknown instruction 'setp_gt'"},
      {"ps_2_0\n dcl t0\n texld r0, t0, s1\n mov oC0, r0", "Sampler[0] = <s>;", 3,
       "s1 has no sampler: set Sampler[1] in the pass"},
      {"ps_3_0\n mov oC0, v0", "", 2, "v0 is read but not declared with dcl"},
      {"ps_2_0\n defi i0, 2, 0, 0, 0\n rep i0\n mov oC0, c0", "", 4,
       "a rep, loop or if is not closed"},
      {"ps_2_0\n mov r0, c0", "", 2, "the pixel shader never writes oC0"},
      {"vs_2_0\n mov oC0, c0", "", 1, "a vs_2_0 shader where a pixel shader is expected"},
      {"ps_2_0\n mov oC0, c0", "PixelShaderConstant1[0] = <missing>;", 0,
       "PixelShaderConstant1[0]: cannot read the value '<missing>'"},
      {"ps_2_0\n mov oC0, c0", "PixelShaderConstant1[0] = <s>;", 0,
       "PixelShaderConstant1[0]: 's' is not a numeric parameter"},
      {"ps_2_0\n mov oC0, c[a0.x + 300]", "", 2, "cannot read the relative address [a0.x + 300]"},
      {"ps_2_0\n mov oC0, c99999", "", 2, "the register index of 'c99999' is out of range"},
      {"ps_2_0\n mov oC0, c0", "PixelShaderConstant[255] = {1, 2, 3, 4, 5};", 0,
       "PixelShaderConstant[255] reaches past the last register, 255"},
      {deep, "", 26, "if is nested deeper than 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    const std::string source = std::string("sampler2D s;\ntechnique T {\n") +
                               "pass P { VertexShader = NULL;\nPixelShader = asm { " + c.shader +
                               " };\n" + c.states + " }\npass Q { }\n}\n";
    FxEffect effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(source, "asm.fx", effect, error)) << error;
    const FxShaderCall& shader = effect.techniques.at(0).passes.at(0).pixelShader;
    EXPECT_EQ(shader.unsupported, c.message);
    // A state at fault is on the line after the shader's last.
    const uint32_t stateLine = 5 + uint32_t(std::count(c.shader.begin(), c.shader.end(), '\n'));
    EXPECT_EQ(shader.where.line, c.line ? 3 + c.line : stateLine);
  }
}

// One failing source together with the exact message it must produce. name becomes the name of the
// test.
struct BadEffect {
  const char* name;
  const char* source;
  const char* error;
};

// GoogleTest calls this to print a parameter, so a failure shows the case name rather than the
// bytes of the struct.
void PrintTo(const BadEffect& bad, std::ostream* out) { *out << bad.name; }

class FxParserErrors : public ::testing::TestWithParam<BadEffect> {};

// The message must match in full, including the file name, the 1-based line and column, and the
// wording.
TEST_P(FxParserErrors, NameFileLineAndColumn) {
  FxEffect effect;
  std::string error;
  EXPECT_FALSE(ParseEffect(GetParam().source, "bad.fx", effect, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Bad, FxParserErrors,
    ::testing::Values(
        BadEffect{"UnknownBlendValue",
                  "technique T\n{\n    pass P\n    {\n        SrcBlend = Onee;\n    }\n}\n",
                  "bad.fx(5,20): error: 'Onee' is not a valid value for SrcBlend"},
        BadEffect{
            "MissingSemicolon",
            "technique T\n{\n    pass P\n    {\n        ZWriteEnable = false\n        CullMode = "
            "None;\n    }\n}\n",
            "bad.fx(6,9): error: expected ';' after the value of ZWriteEnable, found 'CullMode'"},
        BadEffect{"ProfileOfTheWrongStage",
                  "technique T { pass P { VertexShader = compile ps_3_0 f(); } }",
                  "bad.fx(1,47): error: 'ps_3_0' is not a vertex shader profile"},
        BadEffect{"UnsupportedProfile",
                  "technique T { pass P { PixelShader = compile ps_4_0 f(); } }",
                  "bad.fx(1,46): error: unsupported shader profile 'ps_4_0'"},
        BadEffect{"UndeclaredTexture", "sampler2D s = sampler_state { Texture = <missing>; };",
                  "bad.fx(1,42): error: 'missing' is not a texture parameter"},
        BadEffect{"SamplerAndTextureDimensions",
                  "texture3D t;\nsampler2D s = sampler_state { Texture = <t>; };",
                  "bad.fx(2,11): error: sampler 's' is 2D but its texture 't' is 3D"},
        BadEffect{"InitializerCount", "float3 x = {1, 2};",
                  "bad.fx(1,8): error: initializer of 'x' has 2 values, 3 expected"},
        BadEffect{"NotAConstant", "float x = 1.0 / y;",
                  "bad.fx(1,17): error: 'y' is not a constant"},
        BadEffect{"IntegerDivisionByZero", "int x = 1 / 0;",
                  "bad.fx(1,11): error: division by zero"},
        BadEffect{"FractionalArraySize", "static const float N = 2.5; float a[N];",
                  "bad.fx(1,35): error: array size of 'a' is not an integer"},
        BadEffect{"UnknownFunction", "float x = noise(1);",
                  "bad.fx(1,11): error: 'noise' is not a function the effect can evaluate at load"},
        BadEffect{"ShaderOfTheWrongStage",
                  "VertexShader vs = compile vs_2_0 f();\n"
                  "technique T { pass P { PixelShader = (vs); } }",
                  "bad.fx(2,39): error: 'vs' is a vertex shader"},
        BadEffect{"SamplerArrayCount",
                  "texture t; sampler2D s[2] = { sampler_state { Texture = <t>; } };",
                  "bad.fx(1,22): error: 's' has 1 sampler states, 2 expected"},
        BadEffect{"ShaderIndexedByAnExpression",
                  "int n; PixelShader ps[2] = { NULL, NULL };\n"
                  "technique T { pass P { PixelShader = (ps[n + 1]); } }",
                  "bad.fx(2,42): error: the index of 'ps' must be a constant or a numeric "
                  "parameter"},
        BadEffect{"StateFromATexture", "texture t;\ntechnique T { pass P { ZEnable = <t>; } }",
                  "bad.fx(2,35): error: 't' is not a numeric parameter"},
        BadEffect{"Redefinition", "float a; float a;", "bad.fx(1,16): error: redefinition of 'a'"},
        BadEffect{"UnterminatedComment", "float x = 1;\n/* no end",
                  "bad.fx(2,1): error: unterminated comment"},
        BadEffect{"UnterminatedString", "string s = \"no end;\n",
                  "bad.fx(1,12): error: unterminated string"},
        BadEffect{"DamagedKeyword", "float4 PS() : COLOR { return 1; }\ntechn#que T { }",
                  "bad.fx(2,6): error: unexpected '#'"},
        BadEffect{"UnclosedBody", "float f() { return 1;",
                  "bad.fx(1,11): error: unexpected end of file: '{' is not closed"},
        BadEffect{"ZeroArraySize", "float a[0];",
                  "bad.fx(1,7): error: array size of 'a' out of range"},
        BadEffect{"NumberOutOfRange", "float x = 1e999;",
                  "bad.fx(1,11): error: bad number '1e999'"},
        BadEffect{"StringOfANumber", "float f < string UIName = (1); >;",
                  "bad.fx(1,28): error: expected a string for the annotation 'UIName', found '1'"},
        BadEffect{"StringBracketNotClosed", "string s = (\"a\" \"b\";",
                  "bad.fx(1,20): error: expected ')' after the string for 's', found ';'"}),
    [](const ::testing::TestParamInfo<BadEffect>& info) { return std::string(info.param.name); });

// Tries every prefix of flame.fx from the empty one to the whole file, about one parse per byte of
// the file. A prefix that parses must give HLSL with the same line count, and one that fails must
// give a message with a position.
TEST(FxParserFuzz, EveryTruncationParsesOrFailsCleanly) {
  std::string source = ReadTestFile("flame.fx");
  ASSERT_FALSE(source.empty());
  size_t successes = 0;
  for (size_t length = 0; length <= source.size(); ++length) {
    std::string prefix = source.substr(0, length);
    FxEffect effect;
    std::string error;
    if (ParseEffect(prefix, "flame.fx", effect, error)) {
      ++successes;
      // Even a cut made midway through a line must keep line-for-line alignment between the HLSL
      // and the source.
      EXPECT_EQ(Lines(effect.hlsl).size(), Lines(prefix).size()) << "length " << length;
    } else {
      // Both the start of the message and the "): error: " separator must be present.
      EXPECT_EQ(error.rfind("flame.fx(", 0), 0u) << "length " << length << ": " << error;
      EXPECT_NE(error.find("): error: "), std::string::npos)
          << "length " << length << ": " << error;
    }
  }
  // The empty file, the whole file and the cuts between complete declarations parse.
  EXPECT_GT(successes, 20u);
}

// Overwrites each byte of flame.fx with each of ten bytes, among them NUL and 0xFF. The length
// stays the same, and std::string keeps an embedded NUL.
TEST(FxParserFuzz, TroublesomeBytesAnywhereFailCleanly) {
  std::string source = ReadTestFile("flame.fx");
  ASSERT_FALSE(source.empty());
  const char bytes[] = {'{', '}', '<', '>', '"', '/', '*', '#', '\0', '\xff'};
  for (size_t at = 0; at < source.size(); ++at) {
    for (char byte : bytes) {
      std::string mutated = source;
      mutated[at] = byte;
      FxEffect effect;
      std::string error;
      // Only failures are checked: a mutation that still parses passes without any further check.
      if (!ParseEffect(mutated, "flame.fx", effect, error)) {
        EXPECT_EQ(error.rfind("flame.fx(", 0), 0u) << error;
      }
    }
  }
}

}  // namespace
}  // namespace ember
