/*
 * Tests the effect pass compiler from source text to GLSL and reflection data. ParseEffect turns
 * HLSL effect source into an FxEffect, and CompilePass turns one technique and pass of it into
 * vertex and fragment GLSL plus uniform blocks, samplers, vertex inputs and varyings. Each result
 * is checked as text, as std140 layout numbers, and, when glslangValidator is installed, by
 * compiling and linking the GLSL it produced. One fixture compiles flame.fx once and shares that
 * static result across its tests; another compiles a matrix effect for each test to check offsets
 * and StoreMatrix. Further tests cover positioned error messages, isolated compiles that crash or
 * time out, and the line-preserving HLSL rewrites.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/fx/hlsl_rewrites.h"
#include "runtime/fx/isolated_compile.h"
#include "runtime/fx/parser.h"
#include "runtime/fx/pass_compiler.h"
#include "runtime/fx/states.h"

namespace ember {
namespace {

// Fixed path of the external validator; HaveValidator only checks that this file can be opened,
// and the tests that need it skip or leave out their validation when it cannot.
const char* const kValidator = "/usr/bin/glslangValidator";

// Joins the EMBER_FX_TEST_DATA directory with the file name. Binary mode keeps the bytes as
// stored, so the line and column numbers in error messages match the fixture file.
std::string ReadTestFile(const char* name) {
  std::ifstream file(std::string(EMBER_FX_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
  // Substring test used for every GLSL and error-text check below.
  return text.find(part) != std::string::npos;
}

// When there is no newline, find returns npos and substr(0, npos) gives the whole text, so a
// one-line error comes back unchanged.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Parses and compiles pass 0 of technique 0; the error text when it fails.
bool Compile(const std::string& source, const char* fileName, FxCompiledPass& pass,
             std::string& error) {
  // A parse failure returns before CompilePass runs, leaving the parser's message in error. Only
  // technique 0 and pass 0 are ever compiled through this helper.
  FxEffect effect;
  if (!ParseEffect(source, fileName, effect, error)) return false;
  return CompilePass(effect, 0, 0, fileName, pass, error);
}

bool HaveValidator() { return std::ifstream(kValidator).good(); }

// Runs glslangValidator on GLSL files (it picks the stage from .vert and
// .frag, and links them with -l); its exit status and output.
int RunValidator(const std::vector<std::pair<std::string, std::string>>& files,
                 std::string& output) {
  // The -l flag is added only for two or more files, because linking needs both stages; a single
  // file is compiled as one stage on its own.
  std::string command = std::string(kValidator) + (files.size() > 1 ? " -l" : "");
  for (const auto& [name, text] : files) {
    // Each shader is written under the test temp directory with the given name, and the validator
    // picks its stage from the .vert or .frag suffix.
    std::string path = ::testing::TempDir() + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the command runs.
    std::ofstream(path) << text;
    command += " " + path;
  }
  std::string logPath = ::testing::TempDir() + "fx_validator.log";
  // Both stdout and stderr go to one log file so that the caller sees every validator message. The
  // raw status from std::system is returned, and the tests only compare it with 0.
  int status = std::system((command + " > " + logPath + " 2>&1").c_str());
  std::ifstream log(logPath);
  std::stringstream text;
  text << log.rdbuf();
  output = text.str();
  return status;
}

// "out vec2 name;" lines of a shader, name -> type.
std::map<std::string, std::string> Interface(const std::string& glsl,
                                             const std::string& qualifier) {
  // Only the first three whitespace-separated words of each line are read. For example, "out vec2
  // ember_varying_TEXCOORD0;" maps ember_varying_TEXCOORD0 to vec2. A line such as
  // "layout(location = 0) out vec4 ember_target0;" starts with another word and is skipped. A
  // repeated name keeps the type from its last line.
  std::map<std::string, std::string> found;
  std::stringstream lines(glsl);
  std::string line;
  while (std::getline(lines, line)) {
    std::stringstream words(line);
    std::string first, type, name;
    words >> first >> type >> name;
    if (first == qualifier && !name.empty() && name.back() == ';')
      found[name.substr(0, name.size() - 1)] = type;
  }
  return found;
}

// Compiles flame.fx once for all of its tests. The state lives behind static pointers because
// SetUpTestSuite and TearDownTestSuite are static; the pointers are created in the first and
// deleted in the second.
class FxCompilerFlame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new std::string(ReadTestFile("flame.fx"));
    effect_ = new FxEffect();
    pass_ = new FxCompiledPass();
    error_ = new std::string();
    // The && skips CompilePass when parsing fails, so error_ holds whichever step failed first.
    compiled_ = ParseEffect(*source_, "flame.fx", *effect_, *error_) &&
                CompilePass(*effect_, 0, 0, "flame.fx", *pass_, *error_);
  }
  static void TearDownTestSuite() {
    delete source_;
    delete effect_;
    delete pass_;
    delete error_;
  }
  // Every test stops here with the compiler's message, instead of reading a pass that failed to
  // compile.
  void SetUp() override { ASSERT_TRUE(compiled_) << *error_; }

  static std::string* source_;
  static FxEffect* effect_;
  static FxCompiledPass* pass_;
  static std::string* error_;
  static bool compiled_;
};

// Static members start out null and are filled only by SetUpTestSuite.
std::string* FxCompilerFlame::source_ = nullptr;
FxEffect* FxCompilerFlame::effect_ = nullptr;
FxCompiledPass* FxCompilerFlame::pass_ = nullptr;
std::string* FxCompilerFlame::error_ = nullptr;
bool FxCompilerFlame::compiled_ = false;

// The GLSL the runtime's GL takes (runtime/d3d9/gl.h), and how it declares samplers.
#if EMBER_GL_ES
const char* const kGlslVersion = "#version 300 es\n";
// GL ES sampler uniforms carry a highp precision qualifier. Tests append the dimension and name to
// this prefix, for example "2D flameSampler;".
const char* const kSampler = "uniform highp sampler";
#else
const char* const kGlslVersion = "#version 330\n";
const char* const kSampler = "uniform sampler";
#endif

// Both stages must be plain GLSL for the runtime's version, with no binding layouts or extensions.
// The vertex stage must also rewrite its clip position after the body runs.
TEST_F(FxCompilerFlame, GlslIsPlainGlslOfTheRuntimesGL) {
  for (const std::string* glsl : {&pass_->vertexGlsl, &pass_->fragmentGlsl}) {
    // rfind with a start position of 0 can only match at index 0, so this is a starts-with check
    // on the version line.
    EXPECT_EQ(glsl->rfind(kGlslVersion, 0), 0u);
    EXPECT_FALSE(Contains(*glsl, "binding"));
    EXPECT_FALSE(Contains(*glsl, "#extension"));
  }
  // Attributes take their locations from glBindAttribLocation.
  EXPECT_FALSE(Contains(pass_->vertexGlsl, "layout(location"));
  EXPECT_TRUE(Contains(pass_->fragmentGlsl, "layout(location = 0) out vec4 ember_target0;"));
  // Maps clip-space z from the range 0..w to -w..w: z = 0 gives -w, and z = w gives w.
  EXPECT_TRUE(Contains(pass_->vertexGlsl, "gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;"));
  EXPECT_TRUE(Contains(pass_->vertexGlsl, "gl_Position.y = -gl_Position.y;"));
}

// Validates each stage alone and then links the pair, so an interface mismatch between the stages
// fails even when both compile.
TEST_F(FxCompilerFlame, GlslCompilesAndLinksUnderGlslangValidator) {
  if (!HaveValidator()) GTEST_SKIP() << kValidator << " is not installed";
  std::string output;
  EXPECT_EQ(RunValidator({{"fx_flame.vert", pass_->vertexGlsl}}, output), 0)
      << output << pass_->vertexGlsl;
  EXPECT_EQ(RunValidator({{"fx_flame.frag", pass_->fragmentGlsl}}, output), 0)
      << output << pass_->fragmentGlsl;
  EXPECT_EQ(RunValidator(
                {{"fx_flame_l.vert", pass_->vertexGlsl}, {"fx_flame_l.frag", pass_->fragmentGlsl}},
                output),
            0)
      << output;
}

// Both stages of flame.fx must reflect the same eleven members in the same order, with std140
// offsets computed by hand in the table below.
TEST_F(FxCompilerFlame, UniformBlocksFollowStd140) {
  struct Expected {
    const char* name;
    uint32_t offset;
    uint32_t size;
    uint32_t rows;
    uint32_t columns;
    bool isMatrix;
  };
  // std140 by hand: matrices of four 16-byte rows, scalars packed after
  // them, each vec3 and vec4 on a 16-byte boundary.
  const Expected expected[] = {
      {"wvp", 0, 64, 4, 4, true},
      {"world", 64, 64, 4, 4, true},
      {"ticks", 128, 4, 1, 1, false},
      {"noiseFreq", 132, 4, 1, 1, false},
      {"noiseStrength", 136, 4, 1, 1, false},
      {"timeScale", 140, 4, 1, 1, false},
      {"noiseScale", 144, 12, 1, 3, false},
      {"noiseAnim", 160, 12, 1, 3, false},
      {"flameColor", 176, 16, 1, 4, false},
      {"flameScale", 192, 12, 1, 3, false},
      {"flameTrans", 208, 12, 1, 3, false},
  };
  EXPECT_EQ(pass_->vertexUniforms.glslName, "ember_vs_globals");
  EXPECT_EQ(pass_->fragmentUniforms.glslName, "ember_ps_globals");
  for (const FxUniformBlock* block : {&pass_->vertexUniforms, &pass_->fragmentUniforms}) {
    // The block size is the end of the last member, 220, with no padding rounded on after
    // flameTrans.
    EXPECT_EQ(block->size, 220u);
    ASSERT_EQ(block->members.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      const FxUniformMember& member = block->members[i];
      EXPECT_EQ(member.glslName, expected[i].name);
      // Each member must point at the same parameter handle that FindParameter returns for its
      // name, which is how a block member is tied back to an effect parameter.
      EXPECT_EQ(member.parameter, FindParameter(*effect_, expected[i].name));
      EXPECT_EQ(member.scalar, FxScalarKind::Float);
      EXPECT_EQ(member.offset, expected[i].offset) << expected[i].name;
      EXPECT_EQ(member.size, expected[i].size) << expected[i].name;
      EXPECT_EQ(member.rows, expected[i].rows) << expected[i].name;
      EXPECT_EQ(member.columns, expected[i].columns) << expected[i].name;
      EXPECT_EQ(member.isMatrix, expected[i].isMatrix) << expected[i].name;
      EXPECT_EQ(member.arrayCount, 0u);
      if (member.isMatrix) {
        // Matrix columns are laid out one 16-byte register apart.
        EXPECT_EQ(member.matrixStride, 16u);
        EXPECT_TRUE(member.spirvRowMajor) << "HLSL packs column_major by default";
      }
    }
  }
}

// Samplers come in the order noiseSampler then flameSampler. The first is used only by the
// fragment stage. Their GLSL declarations must keep the effect parameter names and their 3D or 2D
// dimension.
TEST_F(FxCompilerFlame, SamplersAreNamedAfterTheirParameters) {
  ASSERT_EQ(pass_->samplers.size(), 2u);
  EXPECT_EQ(pass_->samplers[0].glslName, "noiseSampler");
  EXPECT_EQ(pass_->samplers[0].parameter, FindParameter(*effect_, "noiseSampler"));
  EXPECT_FALSE(pass_->samplers[0].vertexStage);
  EXPECT_TRUE(pass_->samplers[0].fragmentStage);
  EXPECT_EQ(pass_->samplers[1].glslName, "flameSampler");
  EXPECT_EQ(pass_->samplers[1].parameter, FindParameter(*effect_, "flameSampler"));
  EXPECT_TRUE(Contains(pass_->fragmentGlsl, std::string(kSampler) + "3D noiseSampler;"));
  EXPECT_TRUE(Contains(pass_->fragmentGlsl, std::string(kSampler) + "2D flameSampler;"));
}

// Each vertex input carries the Direct3D declaration usage and index derived from its semantic.
// The GLSL name is ember_attr_ plus the semantic base plus the usage index, so POSITION becomes
// ember_attr_POSITION0. The semantic field keeps the text as written, TEXCOORD0 with its digit and
// POSITION without one.
TEST_F(FxCompilerFlame, VertexInputsCarryTheirDeclarationUsages) {
  struct Expected {
    const char* name;
    const char* semantic;
    uint32_t usage;
  };
  const Expected expected[] = {
      {"ember_attr_POSITION0", "POSITION", D3DDECLUSAGE_POSITION},
      {"ember_attr_NORMAL0", "NORMAL", D3DDECLUSAGE_NORMAL},
      {"ember_attr_TEXCOORD0", "TEXCOORD0", D3DDECLUSAGE_TEXCOORD},
      {"ember_attr_TANGENT0", "TANGENT", D3DDECLUSAGE_TANGENT},
      {"ember_attr_BINORMAL0", "BINORMAL", D3DDECLUSAGE_BINORMAL},
  };
  ASSERT_EQ(pass_->vertexInputs.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(pass_->vertexInputs[i].glslName, expected[i].name);
    EXPECT_EQ(pass_->vertexInputs[i].semantic, expected[i].semantic);
    EXPECT_EQ(pass_->vertexInputs[i].usage, expected[i].usage);
    EXPECT_EQ(pass_->vertexInputs[i].usageIndex, 0u);
  }
  // The declared GLSL types follow the shader's parameter types, vec3 for the position and vec2
  // for the texture coordinate.
  std::map<std::string, std::string> inputs = Interface(pass_->vertexGlsl, "in");
  EXPECT_EQ(inputs["ember_attr_POSITION0"], "vec3");
  EXPECT_EQ(inputs["ember_attr_TEXCOORD0"], "vec2");
}

// The maps are keyed by name, so the order of the declarations does not matter. Comparing both
// maps with one expected set checks that the vertex outputs and the fragment inputs agree on names
// and types.
TEST_F(FxCompilerFlame, VaryingsMatchByNameThoughDeclaredInAnotherOrder) {
  std::map<std::string, std::string> outputs = Interface(pass_->vertexGlsl, "out");
  std::map<std::string, std::string> inputs = Interface(pass_->fragmentGlsl, "in");
  std::map<std::string, std::string> expected = {
      {"ember_varying_TEXCOORD0", "vec2"},
      {"ember_varying_TEXCOORD1", "vec3"},
      {"ember_varying_TEXCOORD2", "float"},
  };
  EXPECT_EQ(outputs, expected);
  EXPECT_EQ(inputs, expected);
}

TEST(FxCompilerErrors, UndeclaredIdentifierGivesItsLineAndColumn) {
  FxCompiledPass pass;
  std::string error;
  EXPECT_FALSE(Compile(ReadTestFile("undeclared.fx"), "undeclared.fx", pass, error));
  EXPECT_EQ(FirstLine(error), "undeclared.fx(12,16): error: 'glowAmount' : unknown variable");
  EXPECT_TRUE(Contains(error,
                       "  11 |     float4 c = tint;\n"
                       "> 12 |     return c * glowAmount;\n"
                       "     |                ^\n"
                       "  13 | }\n"))
      << error;
}

TEST(FxCompilerErrors, AnErrorInAComputedStaticNamesItsLine) {
  // The initializer runs at the start of the entry point, but the error is the file's line.
  const std::string source =
      "float3 Fade(float3 c) { return c * 0.5; }\n"
      "static const float3 kGlow = Fade(float3(1, 1, 1));\n"
      "static const float3 kEdge = Fade(kGlow * glowAmount);\n"
      "float4 MainVS(float4 p : POSITION) : POSITION { return p; }\n"
      "float4 MainPS() : COLOR0 { return float4(kEdge, 1); }\n"
      "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
      "    PixelShader = compile ps_2_0 MainPS(); } }\n";
  FxCompiledPass pass;
  std::string error;
  EXPECT_FALSE(Compile(source, "glow.fx", pass, error));
  EXPECT_EQ(FirstLine(error), "glow.fx(3,42): error: 'glowAmount' : unknown variable");
}

// The gutter here is one digit wide, where the first error test shows two-digit line numbers.
TEST(FxCompilerErrors, HlslSyntaxErrorGivesFileLineAndColumn) {
  FxCompiledPass pass;
  std::string error;
  EXPECT_FALSE(Compile(ReadTestFile("hlsl_syntax.fx"), "hlsl_syntax.fx", pass, error));
  EXPECT_EQ(FirstLine(error), "hlsl_syntax.fx(7,19): error: 'expression' : Expected");
  EXPECT_TRUE(Contains(error, "> 7 |     p.xy = p.xy * ;\n")) << error;
}

// The fixture's entry point is renamed so that the compile statement names a function that does
// not exist. The error must give the position of that statement in flame.fx, not a position inside
// the shader code.
TEST(FxCompilerErrors, MissingEntryPointPointsAtTheCompileLine) {
  std::string source = ReadTestFile("flame.fx");
  size_t at = source.find("FlamePS();");
  ASSERT_NE(at, std::string::npos);
  // Exactly 7 characters, the length of "FlamePS", are replaced, which leaves "();" in place so
  // the statement still parses.
  source.replace(at, 7, "Missing");
  FxCompiledPass pass;
  std::string error;
  EXPECT_FALSE(Compile(source, "flame.fx", pass, error));
  EXPECT_EQ(FirstLine(error), "flame.fx(89,38): error: entry point 'Missing' not found");
}

const char* const kSimpleVS =
    "float4 MainVS(float4 p : POSITION, out float2 uv : TEXCOORD0) : POSITION\n"
    "{\n"
    "    uv = p.xy;\n"
    "    return p;\n"
    "}\n";

// A vertex shader and a pixel shader may disagree on the width of a shared semantic. The test
// checks how the fragment stage adapts each input and then links the pair.
TEST(FxCompilerVaryings, OtherWidthsAreReadAsDirect3DGivesThem) {
  // TEXCOORD0 is written with two components and read with four; COLOR0 the other way round.
  const std::string source =
      "struct V { float4 p : POSITION; float2 t : TEXCOORD0; float4 c : COLOR0; };\n"
      "V MainVS(float3 p : POSITION) {\n"
      "  V o; o.p = float4(p, 1); o.t = p.xy; o.c = float4(p, 1); return o; }\n"
      "float4 MainPS(float4 t : TEXCOORD0, float2 c : COLOR0) : COLOR0 { return t + c.xyxy; }\n"
      "technique T { pass P { VertexShader = compile vs_3_0 MainVS();\n"
      "                       PixelShader = compile ps_3_0 MainPS(); } }\n";
  FxCompiledPass pass;
  std::string error;
  ASSERT_TRUE(Compile(source, "widths.fx", pass, error)) << error;
  // The pixel shader declares the vertex shader's types under the shared names, and reads
  // copies of the widths it asked for: missing components 0, w 1.
  EXPECT_TRUE(Contains(pass.fragmentGlsl, "in vec2 ember_varying_TEXCOORD0;")) << pass.fragmentGlsl;
  EXPECT_TRUE(Contains(pass.fragmentGlsl, "in vec4 ember_varying_COLOR0;")) << pass.fragmentGlsl;
  // The narrower written value is widened with 0 for z and 1 for w, so the pixel shader reads (x,
  // y, 0, 1).
  EXPECT_TRUE(Contains(pass.fragmentGlsl,
                       "ember_varying_TEXCOORD0_read = vec4(ember_varying_TEXCOORD0, 0.0, 1.0);"))
      << pass.fragmentGlsl;
  // The wider written value is cut down to the components the pixel shader asked for.
  EXPECT_TRUE(Contains(pass.fragmentGlsl, "ember_varying_COLOR0_read = ember_varying_COLOR0.xy;"))
      << pass.fragmentGlsl;
  if (!HaveValidator()) GTEST_SKIP() << "no glslangValidator to link the stages";
  std::string output;
  EXPECT_EQ(
      RunValidator({{"widths.vert", pass.vertexGlsl}, {"widths.frag", pass.fragmentGlsl}}, output),
      0)
      << output;
}

TEST(FxCompilerErrors, PixelInputsTheVertexShaderDoesNotWriteAreRefused) {
  std::string source =
      std::string(kSimpleVS) +
      "float4 MainPS(float2 uv : TEXCOORD0, float4 c : COLOR1) : COLOR0 { return c * uv.x; }\n"
      "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
      "                       PixelShader = compile ps_2_0 MainPS(); } }\n";
  FxCompiledPass pass;
  std::string error;
  EXPECT_FALSE(Compile(source, "unwritten.fx", pass, error));
  EXPECT_EQ(error,
            "unwritten.fx(8,53): error: the pixel shader reads COLOR1, which the vertex shader "
            "does not write");
}

// A pass that programs one stage leaves the other to the fixed-function pipeline, with what
// they share noted by semantic; shader model 3 pairs with model 3 only, as in Direct3D 9.
TEST(FxCompilerErrors, OneStagePassesAndBadIndices) {
  // Four passes are probed on one technique: Fixed has a vertex shader only, Sprite has a pixel
  // shader only, Model3 has a model 3 vertex shader only, and index 3 names no pass.
  std::string source = std::string(kSimpleVS) +
                       "float4 MainPS(float2 uv : TEXCOORD1) : COLOR0 { return uv.xyxy; }\n"
                       "technique T { pass Fixed { VertexShader = compile vs_2_0 MainVS(); "
                       "PixelShader = NULL; }\n"
                       "pass Sprite { PixelShader = compile ps_2_0 MainPS(); }\n"
                       "pass Model3 { VertexShader = compile vs_3_0 MainVS(); } }\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "fixed.fx", effect, error)) << error;
  FxCompiledPass pass;
  ASSERT_TRUE(CompilePass(effect, 0, 0, "fixed.fx", pass, error)) << error;
  EXPECT_FALSE(pass.vertexGlsl.empty());
  EXPECT_TRUE(pass.fragmentGlsl.empty());
  // The comparison covers all 11 bytes of fixedVaryings. Judging by the shaders, the byte at index
  // 2 belongs to TEXCOORD0 and holds the width the vertex shader writes, 2; every other byte must
  // be 0.
  const uint8_t written[11] = {0, 0, 2};  // TEXCOORD0 as a float2
  EXPECT_EQ(std::memcmp(pass.fixedVaryings, written, sizeof written), 0);
  // The same pass object is reused. The empty vertexGlsl expected next shows that CompilePass
  // replaces the earlier pass's output rather than adding to it.
  ASSERT_TRUE(CompilePass(effect, 0, 1, "fixed.fx", pass, error)) << error;
  EXPECT_TRUE(pass.vertexGlsl.empty());
  // The pixel shader reads its float2 from the float4 the generated stage writes.
  EXPECT_NE(pass.fragmentGlsl.find("in vec4 ember_varying_TEXCOORD1;"), std::string::npos)
      << pass.fragmentGlsl;
  // For the pixel-only pass, the byte at index 3, TEXCOORD1, holds 4, the width of the generated
  // stage's output. It is not the float2 the pixel shader declares.
  const uint8_t read[11] = {0, 0, 0, 4};
  EXPECT_EQ(std::memcmp(pass.fixedVaryings, read, sizeof read), 0);
  EXPECT_FALSE(CompilePass(effect, 0, 2, "fixed.fx", pass, error));
  EXPECT_EQ(error,
            "fixed.fx(9,45): error: pass 'Model3' pairs a shader model 3 vertex shader with the "
            "fixed-function pipeline, which Direct3D 9 refuses: model 3 shaders run with each "
            "other only");
  // An index past the last pass gives an error with the file name but no position.
  EXPECT_FALSE(CompilePass(effect, 0, 3, "fixed.fx", pass, error));
  EXPECT_EQ(error, "fixed.fx: error: no such technique or pass");
}

// Shaders on which glslang itself crashes: the compiler's failure is the effect's error, and
// the process goes on. Typos that used to crash it are rewritten first and get glslang's word
// on the mistake.
TEST(FxCompilerErrors, ACrashOfTheShaderCompilerBecomesTheEffectsError) {
  // Runs only where compiles happen in a separate process, because the first case takes the
  // compiler down.
  if (!CompilerFaultsAreContained()) GTEST_SKIP() << "this build compiles in process";
  const std::string technique =
      "float4 PS() : COLOR { return 1; }\n"
      "technique Broken { pass Only { VertexShader = compile vs_2_0 S(); PixelShader = compile "
      "ps_2_0 PS(); } }\n";
  const struct {
    const char* shader;
    const char* firstLine;
  } cases[] = {
      // mul() of a one-component vector by a matrix, the vector written as a template, which
      // the rewrites leave to glslang.
      {"float4x4 wvp;\n"
       "float4 S(float4 p : POSITION) : POSITION { vector<float, 1> w = p.w; return mul(w, wvp); "
       "}\n",
       "typo.fx(4,62): error: the shader compiler failed on pass Only of technique Broken: it "
       "crashed (Segmentation fault)"},
      // A stray word in a declaration, and mul() of the one-component vector it declares.
      {"float4x4 wvp;\n"
       "struct{} S(){ float1 objectPos i = mul(objectPos, wvp) }\n",
       "typo.fx(2,1): error: ';' : Expected"},
  };
  for (const auto& c : cases) {
    FxCompiledPass pass;
    std::string error;
    // Adding the const char* to the std::string technique builds the whole effect source.
    EXPECT_FALSE(Compile(c.shader + technique, "typo.fx", pass, error));
    EXPECT_EQ(FirstLine(error), c.firstLine);
    // A failed compile must leave no vertex GLSL behind.
    EXPECT_TRUE(pass.vertexGlsl.empty());
  }
}

// CompileHlslToSpirvIsolated has three outcomes: CompilerFailed when the compiler stops without an
// answer, Compiled with SPIR-V words, and Refused with the compiler's own log for bad source. The
// last argument is a limit in milliseconds, and leaving it out uses the default.
TEST(FxCompilerErrors, ACompilerThatTakesTooLongIsStoppedAtItsTimeLimit) {
  if (!CompilerFaultsAreContained()) GTEST_SKIP() << "this build compiles in process";
  const std::string hlsl = "float4 VS(float4 p : POSITION) : POSITION { return p; }\n";
  std::vector<uint32_t> spirv;
  std::string log;
  // A compile takes about a millisecond once glslang is warm: no time at all is the one limit
  // that every machine misses.
  EXPECT_EQ(CompileHlslToSpirvIsolated(hlsl, true, "VS", spirv, log, 0),
            IsolatedCompile::CompilerFailed);
  EXPECT_EQ(log, "it did not finish within 0 ms");
  // The same source compiles under the default limit, so the earlier failure came from the limit
  // and not from the shader.
  EXPECT_EQ(CompileHlslToSpirvIsolated(hlsl, true, "VS", spirv, log), IsolatedCompile::Compiled);
  // A SPIR-V module begins with a five-word header, so more than five words means at least one
  // instruction follows it.
  ASSERT_GT(spirv.size(), 5u);
  EXPECT_EQ(spirv[0], 0x07230203u);  // SPIR-V's magic number
  EXPECT_EQ(CompileHlslToSpirvIsolated("float4 VS( : POSITION", true, "VS", spirv, log),
            IsolatedCompile::Refused);
  EXPECT_TRUE(Contains(log, "ERROR: fx_source:1:")) << log;
}

// Matrix swizzles become indexing. _mRC is zero-based and _RC is one-based, so _41 becomes [3][0].
// A swizzle of several components becomes a floatN constructor that repeats the whole operand for
// each component; mul(v, m) appears twice in the result.
TEST(FxMatrixSwizzles, BecomeIndexingOfTheirWholeOperand) {
  EXPECT_EQ(RewriteMatrixSwizzles("a = m._m02;"), "a = m[0][2];");
  EXPECT_EQ(RewriteMatrixSwizzles("a = m._11_22_33_44;"),
            "a = float4(m[0][0], m[1][1], m[2][2], m[3][3]);");
  EXPECT_EQ(RewriteMatrixSwizzles("a = s.bones[i + 1]._m30_m31_m32 * 2;"),
            "a = float3(s.bones[i + 1][3][0], s.bones[i + 1][3][1], s.bones[i + 1][3][2]) * 2;");
  EXPECT_EQ(RewriteMatrixSwizzles("a = mul(v, m)._m00_m10;"),
            "a = float2(mul(v, m)[0][0], mul(v, m)[1][0]);");
  EXPECT_EQ(RewriteMatrixSwizzles("m._41 = 1;"), "m[3][0] = 1;");
  // Not matrix swizzles: other names, mixed notations, indices out of range, comments, strings.
  for (const char* same : {"a = s._m00x;", "a = m._11_m00;", "a = m._m04 + m._50;", "a = v._x;",
                           "// m._m00\n/* m._11 */ \"m._22\"", "a = ._11;"})
    EXPECT_EQ(RewriteMatrixSwizzles(same), same);
  // Newlines are kept in place and a swizzle in a trailing comment stays untouched, so line
  // numbers in later errors still match the source.
  EXPECT_EQ(RewriteMatrixSwizzles("a\n = m._11; // m._22\nb = m._33;"),
            "a\n = m[0][0]; // m._22\nb = m[2][2];");
}

// A cast to an array is rewritten only as the right-hand side of an initializer. It becomes a
// brace list with one indexed element for each count in the cast, and the operand is wrapped in
// parentheses.
TEST(FxArrayCasts, BecomeTheElementsOneByOneInInitializers) {
  EXPECT_EQ(RewriteArrayCasts("float w[4] = (float[4])v;"),
            "float w[4] = { (v)[0], (v)[1], (v)[2], (v)[3] };");
  // The newline inside the operand turns into a space in each copy and is placed once after the
  // closing brace, so the line count stays the same. The space after the cast stays inside the
  // parentheses.
  EXPECT_EQ(RewriteArrayCasts("int i[2] =( int [ 2 ] ) f(a,\n b);"),
            "int i[2] ={ ( f(a,  b))[0], ( f(a,  b))[1] }\n;");
  // Not in an initializer, not an array type, a comparison, comments and strings: unchanged.
  for (const char* same : {"x = y + (float[4])v;", "float w = (float)v;", "b = a == (float[2])v;",
                           "// w = (float[4])v;", "s = \"(float[4])v\";", "w = (float[0])v;"})
    EXPECT_EQ(RewriteArrayCasts(same), same);
}

// Every rewrite keeps text on its original line. Suffixes and digits are replaced by spaces of the
// same length, for example "_centroid" by nine spaces and "float1" by "float ", so columns after
// them still match.
TEST(FxHlslForms, AreRewrittenIntoWhatGlslangReadsWithoutMovingALine) {
  const struct {
    std::string (*rewrite)(const std::string&);
    const char* hlsl;
    const char* expected;
  } cases[] = {
      {RewriteSemanticSuffixes, "float2 uv : TEXCOORD0_centroid, float4 c : color1_CENTROID",
       "float2 uv : TEXCOORD0         , float4 c : color1         "},
      {RewriteOneComponentVectors, "float1 a = mul(b, m); int1 i; float1x1 r; float10 x;",
       "float  a = mul(b, m); int  i; float1x1 r; float10 x;"},
      {RewriteFlatInitializers, "static const float2 k[2] = { 0, 1,\n -1, 0.5f, };",
       "static const float2 k[2] = { float2(0, 1),\n float2(-1, 0.5f), };"},
      {RewriteFlatInitializers, "float2x2 m[] = { 1, 0, 0, 1 }; float3 n[2] = { a, b };",
       "float2x2 m[] = { float2x2(1, 0, 0, 1) }; float3 n[2] = { a, b };"},
      {RewriteConstructorTargets, "{ float2(d.x, d.y) = ddx(uv);\n}",
       "void ember_assign_float2(out float a0, out float a1, float2 v) { a0 = v.x; a1 = v.y; } "
       "{ ember_assign_float2(d.x, d.y,   ddx(uv));\n}"},
      // Not forms to rewrite: a comparison, a cast, a semantic that is only a name.
      {RewriteConstructorTargets, "b = float2(x, y) == v; c = (float2)(v);",
       "b = float2(x, y) == v; c = (float2)(v);"},
      {RewriteSemanticSuffixes, "float _centroid : _centroid;", "float _centroid : _centroid;"},
  };
  // Each row names the rewrite it exercises through a function pointer.
  for (const auto& c : cases) EXPECT_EQ(c.rewrite(c.hlsl), c.expected);

  // Ambient is written to inside PS. Diffuse is never written, and Light.Ambient is a struct
  // member that merely shares the name.
  const std::string writes =
      "float4 Ambient : AMBIENT = {0.1, 0.1, 0.1, 1}; float4 Diffuse;\n"
      "struct Light { float4 Ambient; };\n"
      "float4 Lit(float4 Ambient) { return Ambient; }\n"
      "float4 PS(Light l) : COLOR0 { Ambient.rgb *= 0.5; return Lit(l.Ambient) + Ambient; }\n";
  // A written parameter gets a static copy initialized from it, placed right after its declaration
  // on the same line. Every bare use of the name is then renamed to the copy, including Lit's own
  // parameter of that name. Member accesses such as l.Ambient and the struct field keep their
  // names.
  EXPECT_EQ(RewriteParameterWrites(writes, {"Ambient", "Diffuse"}),
            "float4 Ambient : AMBIENT = {0.1, 0.1, 0.1, 1}; static float4 ember_local_Ambient = "
            "Ambient; float4 Diffuse;\n"
            "struct Light { float4 Ambient; };\n"
            "float4 Lit(float4 ember_local_Ambient) { return ember_local_Ambient; }\n"
            "float4 PS(Light l) : COLOR0 { ember_local_Ambient.rgb *= 0.5; return "
            "Lit(l.Ambient) + ember_local_Ambient; }\n");
  // With only the unwritten Diffuse listed, the source comes back unchanged.
  EXPECT_EQ(RewriteParameterWrites(writes, {"Diffuse"}), writes);

  // Statics whose initializers call a listed function lose those initializers. The initializer
  // text is blanked with spaces and its newlines are kept, and "const" is blanked too so the
  // variable can be assigned later. static const int n is untouched because its initializer calls
  // nothing listed, and in "a = G(1).x, b = 2" only a moves.
  std::string initialization;
  EXPECT_EQ(RewriteStaticCalls("float3 G(float3 c) { return c * c; }\n"
                               "static const float3 k = G(0.5);\n"
                               "static float3 t[2] = { k,\n G(k) }; static const int n = 2;\n"
                               "static float a = G(1).x, b = 2;\n",
                               {"G"}, initialization),
            "float3 G(float3 c) { return c * c; }\n"
            "static       float3 k         ;\n"
            "static float3 t[2]       \n"
            "       ; static const int n = 2;\n"
            "static float a         , b = 2;\n");
  // Each moved initializer comes back as a block that assigns through a temporary, preceded by a
  // #line naming its source line: 2 for k, 3 for t and 5 for a. This is what lets
  // AnErrorInAComputedStaticNamesItsLine report the file's line.
  EXPECT_EQ(initialization,
            "#line 2\n { float3 ember_value = G(0.5); k = ember_value; }\n"
            "#line 3\n{ float3 ember_value[2] = { k,  G(k) }; t = ember_value; }\n"
            "#line 5\n{ float ember_value = G(1).x; a = ember_value; }\n");
}

// Effects written as Direct3D's compiler takes them, each in a form glslang alone refuses or
// crashes on.
TEST(FxCompilerFeatures, FormsDirect3DsCompilerAcceptsCompile) {
  // Each effect exercises one form. preshader.fx has statics computed by calls and a uniform set
  // by compile arguments. kernel.fx has a flat array initializer, a _centroid suffix and float1.
  // normals.fx has constructor assignment targets. ambient.fx writes to a parameter. instancing.fx
  // has matrix vertex inputs.
  const struct {
    const char* name;
    const char* hlsl;
  } effects[] = {
      {"preshader.fx",
       "float Exposure = 1.5;\n"
       "float3 ToLinear(float3 c) { return pow(c, 2.2); }\n"
       "static const float3 kTint = ToLinear(float3(0.8, 0.5, 0.2)) * 2;\n"
       "static const float3 kHalfTint = kTint / 2;\n"
       "float4 MainVS(float4 p : POSITION) : POSITION { return p; }\n"
       "float4 MainPS(uniform float gain) : COLOR0 {\n"
       "    static float3 scaled = ToLinear(kHalfTint) * gain;\n"
       "    return float4(scaled * Exposure, 1);\n"
       "}\n"
       "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
       "    PixelShader = compile ps_2_0 MainPS(0.5); } }\n"},
      {"kernel.fx",
       "static const float4 kOffsets[3] = { -1, 0, 0, 0.25,\n"
       "                                     0, 0, 0, 0.5,\n"
       "                                     1, 0, 0, 0.25 };\n"
       "sampler2D Scene;\n"
       "float4 MainVS(float4 p : POSITION, inout float2 uv : TEXCOORD0) : POSITION { return p; }\n"
       "float4 MainPS(float2 uv : TEXCOORD0_centroid, uniform float1 gain) : COLOR0 {\n"
       "    float4 sum = 0;\n"
       "    for (int i = 0; i < 3; i++) sum += tex2D(Scene, uv + kOffsets[i].xy) * kOffsets[i].w;\n"
       "    return sum * gain;\n"
       "}\n"
       "technique T { pass P { VertexShader = compile vs_3_0 MainVS();\n"
       "    PixelShader = compile ps_3_0 MainPS(2); } }\n"},
      {"normals.fx",
       "float4 MainVS(float4 p : POSITION, inout float4 uv : TEXCOORD0) : POSITION { return p; }\n"
       "float4 MainPS(float4 uv : TEXCOORD0) : COLOR0 {\n"
       "    float2 dx, dy;\n"
       "    float4(dx, dy) = ddx(uv);\n"
       "    float3 n; float s;\n"
       "    float4(n, s) = ddy(uv);\n"
       "    return float4(normalize(cross(float3(dx, dy.x), n)), s);\n"
       "}\n"
       "technique T { pass P { VertexShader = compile vs_3_0 MainVS();\n"
       "    PixelShader = compile ps_3_0 MainPS(); } }\n"},
      {"ambient.fx",
       "float4 AmbientLightColor : AMBIENT = { 0.2, 0.2, 0.2, 1 };\n"
       "float1 Fog = 0.5;\n"
       "float4x4 World;\n"
       "float4 MainVS(float4 p : POSITION) : POSITION { return mul(p, World); }\n"
       "float4 MainPS() : COLOR0 {\n"
       "    AmbientLightColor.rgb = AmbientLightColor.rgb * Fog;\n"
       "    return AmbientLightColor;\n"
       "}\n"
       "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
       "    PixelShader = compile ps_2_0 MainPS(); } }\n"},
      {"instancing.fx",
       "float4x4 ViewProjection;\n"
       "struct Instance { float4x3 world : TEXCOORD1; };\n"
       "float4 MainVS(float4 p : POSITION, Instance i, float4x4 bones : BLENDWEIGHT) : POSITION\n"
       "{ return mul(float4(mul(mul(p, bones), i.world), 1), ViewProjection); }\n"
       "float4 MainPS() : COLOR0 { return 1; }\n"
       "technique T { pass P { VertexShader = compile vs_3_0 MainVS();\n"
       "    PixelShader = compile ps_3_0 MainPS(); } }\n"},
  };
  for (const auto& effect : effects) {
    // The effect name labels any failure and also serves as the file name in error messages.
    SCOPED_TRACE(effect.name);
    FxCompiledPass pass;
    std::string error;
    EXPECT_TRUE(Compile(effect.hlsl, effect.name, pass, error)) << error;
    // Only the instancing effect has a further check of its reflected inputs.
    if (std::string(effect.name) != "instancing.fx") continue;
    // A matrix takes a usage index for each column: the float4x3 three, the float4x4 four.
    std::vector<std::pair<uint32_t, uint32_t>> usages;
    for (const FxVertexInput& input : pass.vertexInputs)
      usages.push_back({input.usage, input.usageIndex});
    // Local names for the usage values this test expects: position 0, blend weight 1 and texcoord
    // 5.
    const uint32_t position = 0, weight = 1, texcoord = 5;
    // The float4x3 at TEXCOORD1 takes indices 1 through 3, and the float4x4 at BLENDWEIGHT takes 0
    // through 3. The position comes first and the struct member precedes the bones, following the
    // parameter order.
    EXPECT_EQ(usages, (std::vector<std::pair<uint32_t, uint32_t>>{{position, 0},
                                                                  {texcoord, 1},
                                                                  {texcoord, 2},
                                                                  {texcoord, 3},
                                                                  {weight, 0},
                                                                  {weight, 1},
                                                                  {weight, 2},
                                                                  {weight, 3}}));
    // The third column of the float4x3 has four components, so its attribute is a full vec4.
    EXPECT_TRUE(Contains(pass.vertexGlsl, "in vec4 ember_attr_TEXCOORD3;")) << pass.vertexGlsl;
  }
}

// Both directions are covered: 2.0 goes to an int uniform, and 1 goes to a float uniform.
TEST(FxCompilerFeatures, AnIntegerArgumentToAFloatParameterCompiles) {
  // Direct3D converts the 1; glslang, given it as written, makes invalid SPIR-V of the splat.
  const std::string source =
      "float4 MainVS(float3 p : POSITION, uniform int n) : POSITION { return float4(p, n); }\n"
      "float4 MainPS(uniform float v, uniform bool on) : COLOR0 { return on ? v : 0; }\n"
      "technique T { pass P { VertexShader = compile vs_3_0 MainVS(2.0);\n"
      "    PixelShader = compile ps_3_0 MainPS(1, true); } }\n";
  FxCompiledPass pass;
  std::string error;
  EXPECT_TRUE(Compile(source, "arguments.fx", pass, error)) << error;
}

TEST(FxCompilerFeatures, AVectorCastToAnArrayCompiles) {
  // The indexed skinning of Direct3D's samples reads its weights this way.
  const std::string source =
      "float4 MainVS(float4 p : POSITION, float4 weights : BLENDWEIGHT) : POSITION\n"
      "{\n"
      "    float w[4] = (float[4])weights;\n"
      "    return p * (w[0] + w[3]);\n"
      "}\n"
      "float4 MainPS() : COLOR0 { return 1; }\n"
      "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
      "    PixelShader = compile ps_2_0 MainPS(); } }\n";
  FxCompiledPass pass;
  std::string error;
  ASSERT_TRUE(Compile(source, "cast.fx", pass, error)) << error;
  // The weights must still come from a vertex attribute after the cast is rewritten into indexing.
  EXPECT_TRUE(Contains(pass.vertexGlsl, "ember_attr_BLENDWEIGHT0")) << pass.vertexGlsl;
}

// Compile arguments fill the uniform parameters in order, scale then invert, while the varying uv
// in between is skipped.
TEST(FxCompilerFeatures, CompileArgumentsBindToUniformParameters) {
  std::string body =
      std::string(kSimpleVS) +
      "float4 MainPS(uniform float scale, float2 uv : TEXCOORD0, uniform bool invert) : COLOR0\n"
      "{\n"
      "    float4 c = uv.xyxy * scale;\n"
      "    return invert ? 1 - c : c;\n"
      "}\n";
  FxCompiledPass pass;
  std::string error;
  ASSERT_TRUE(Compile(body + "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
                             "    PixelShader = compile ps_2_0 MainPS(2.0, true); } }\n",
                      "args.fx", pass, error))
      << error;
  // Both uniforms took constants: the pixel shader reads no parameter.
  EXPECT_EQ(pass.fragmentUniforms.glslName, "");
  EXPECT_TRUE(pass.fragmentUniforms.members.empty());
  EXPECT_TRUE(Contains(pass.vertexGlsl, "gl_Position = "));
  // The POSITION output is written to gl_Position and never declared as a varying.
  EXPECT_FALSE(Contains(pass.vertexGlsl, "ember_varying_POSITION"));
  if (HaveValidator()) {
    std::string output;
    EXPECT_EQ(RunValidator({{"fx_args.vert", pass.vertexGlsl}, {"fx_args.frag", pass.fragmentGlsl}},
                           output),
              0)
        << output;
  }

  EXPECT_FALSE(Compile(body + "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
                              "    PixelShader = compile ps_2_0 MainPS(2.0); } }\n",
                       "args.fx", pass, error));
  EXPECT_EQ(
      error,
      "args.fx(12,34): error: 'MainPS' has no overload with 1 uniform parameters for the compile "
      "arguments");
}

// Parameters named filter and output clash with GLSL reserved words. Their GLSL names get a
// leading underscore, while reflection still ties them to the original parameters.
TEST(FxCompilerFeatures, NamesThatAreGlslKeywordsAreReportedAsRenamed) {
  std::string source =
      std::string(kSimpleVS) +
      "float4 filter;\n"
      "sampler2D output;\n"
      "float4 MainPS(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(output, uv) * filter; }\n"
      "technique T { pass P { VertexShader = compile vs_2_0 MainVS();\n"
      "                       PixelShader = compile ps_2_0 MainPS(); } }\n";
  FxEffect effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(source, "keywords.fx", effect, error)) << error;
  FxCompiledPass pass;
  ASSERT_TRUE(CompilePass(effect, 0, 0, "keywords.fx", pass, error)) << error;
  ASSERT_EQ(pass.samplers.size(), 1u);
  EXPECT_EQ(pass.samplers[0].parameter, FindParameter(effect, "output"));
  EXPECT_EQ(pass.samplers[0].glslName, "_output");
  EXPECT_TRUE(Contains(pass.fragmentGlsl, std::string(kSampler) + "2D _output;"));
  ASSERT_EQ(pass.fragmentUniforms.members.size(), 1u);
  EXPECT_EQ(pass.fragmentUniforms.members[0].parameter, FindParameter(effect, "filter"));
  EXPECT_EQ(pass.fragmentUniforms.members[0].glslName, "_filter");
}

// Each matrix packing the effect can declare, with the layout the block
// reflection gives it.
const char* const kMatrixEffect =
    "float4x3 m43;\n"
    "row_major float4x4 rm;\n"
    "row_major float4x3 rm43;\n"
    "float4x4 bones[2];\n"
    "bool flag;\n"
    "float4 MainVS(float4 p : POSITION) : POSITION\n"
    "{\n"
    "    float4 q = mul(p, rm) + mul(p, bones[1]) + float4(mul(p, rm43), 0);\n"
    "    return float4(mul(p, m43), flag ? q.w : 1);\n"
    "}\n"
    "float4 MainPS() : COLOR0 { return 1; }\n"
    "technique T { pass P { VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 "
    "MainPS(); } }\n";

// Compiles kMatrixEffect afresh for each test. The vertex block must hold five members, in
// declaration order: m43, rm, rm43, bones and flag.
class FxCompilerMatrices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Compile(kMatrixEffect, "matrices.fx", pass_, error)) << error;
    ASSERT_EQ(pass_.vertexUniforms.members.size(), 5u);
  }
  // Index into the vertex block, valid from 0 to 4 after SetUp's assertion.
  const FxUniformMember& Member(size_t index) const { return pass_.vertexUniforms.members[index]; }

  FxCompiledPass pass_;
};

// Worked offsets: m43 takes 48 bytes at 0, and rm takes 64 at 48. rm43 takes 64 at 112 because its
// four rows of three each use a 16-byte register. bones takes two 64-byte elements, 128 bytes at
// 176. The bool flag is reflected as UInt at 304, and the block ends at 304 + 4 = 308.
TEST_F(FxCompilerMatrices, ReflectionGivesEachPackingItsLayout) {
  const FxUniformMember& m43 = Member(0);
  EXPECT_EQ(m43.glslName, "m43");
  EXPECT_TRUE(m43.isMatrix);
  EXPECT_EQ(m43.rows, 4u);
  EXPECT_EQ(m43.columns, 3u);
  EXPECT_TRUE(m43.spirvRowMajor);
  EXPECT_EQ(m43.matrixStride, 16u);
  EXPECT_EQ(m43.offset, 0u);
  EXPECT_EQ(m43.size, 48u);  // three registers, one per column of M

  const FxUniformMember& rm = Member(1);
  // row_major in HLSL gives a matrix that SPIR-V reflects as not row-major, the reverse of the
  // default column_major.
  EXPECT_FALSE(rm.spirvRowMajor);
  EXPECT_EQ(rm.offset, 48u);
  EXPECT_EQ(rm.size, 64u);

  const FxUniformMember& rm43 = Member(2);
  EXPECT_EQ(rm43.rows, 4u);
  EXPECT_EQ(rm43.columns, 3u);
  EXPECT_FALSE(rm43.spirvRowMajor);
  EXPECT_EQ(rm43.offset, 112u);
  EXPECT_EQ(rm43.size, 64u);  // four registers, one per row of M

  const FxUniformMember& bones = Member(3);
  EXPECT_EQ(bones.arrayCount, 2u);
  EXPECT_EQ(bones.arrayStride, 64u);
  EXPECT_EQ(bones.offset, 176u);
  EXPECT_EQ(bones.size, 128u);
  EXPECT_TRUE(bones.spirvRowMajor);

  const FxUniformMember& flag = Member(4);
  EXPECT_EQ(flag.scalar, FxScalarKind::UInt);
  EXPECT_FALSE(flag.isMatrix);
  EXPECT_EQ(flag.offset, 304u);
  EXPECT_EQ(pass_.vertexUniforms.size, 308u);
}

// StoreMatrix writes one matrix into a byte buffer at a member's offset, laid out for that
// member's packing, with an optional array element index. The buffer starts with every float at
// -1, so any float left at -1 was never written.
TEST_F(FxCompilerMatrices, StoreMatrixLaysD3DXMatricesOutByHand) {
  // M[r][c] = 4r + c + 1, as a D3DXMATRIX stores it.
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The block size of 308 bytes is 77 floats.
  std::vector<float> shadow(pass_.vertexUniforms.size / 4, -1.0f);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(shadow.data());
  // Members 0 to 2 are m43, rm and rm43.
  for (size_t i = 0; i < 3; ++i) StoreMatrix(Member(i), m, bytes);
  // bones[1] starts at 176 + 64 = 240 bytes, which is float 60.
  StoreMatrix(Member(3), m, bytes, 1);
  StoreMatrix(Member(3), m, bytes, 2);  // past the array: ignored
  StoreMatrix(Member(4), m, bytes);     // no matrix: ignored
  // The -1 marker, named _ so that untouched floats stand out in the expected table.
  const float _ = -1.0f;
  const std::vector<float> expected = {
      // m43, column_major: M's columns one after the other, three of them.
      1,
      5,
      9,
      13,
      2,
      6,
      10,
      14,
      3,
      7,
      11,
      15,
      // rm, row_major: M's rows one after the other.
      1,
      2,
      3,
      4,
      5,
      6,
      7,
      8,
      9,
      10,
      11,
      12,
      13,
      14,
      15,
      16,
      // rm43, row_major float4x3: four rows of three, a register each.
      1,
      2,
      3,
      _,
      5,
      6,
      7,
      _,
      9,
      10,
      11,
      _,
      13,
      14,
      15,
      _,
      // bones[0], untouched.
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      _,
      // bones[1], column_major.
      1,
      5,
      9,
      13,
      2,
      6,
      10,
      14,
      3,
      7,
      11,
      15,
      4,
      8,
      12,
      16,
      // flag.
      _,
  };
  // The whole buffer is compared at once, so a write outside any expected range shows up as well.
  EXPECT_EQ(shadow, expected);
}

}  // namespace
}  // namespace ember
