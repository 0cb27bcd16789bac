// Files nested far deeper than any real one, through the public loaders: each recursive reader
// stops at its limit with a message naming the line, and the process goes on.
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/d3dx9/d3dx9mesh.h"
#include "tests/d3dx9/effect_test_util.h"

namespace ember::test {
namespace {

// Deep enough to have run off the stack's end before the limits (about 6 KB of brackets).
constexpr int kDeep = 3000;

// Concatenates `text` `count` times, so a count of 0 or less gives an empty string; Repeat("!", 2
// * kDeep) is 6000 characters.
std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Text that opens `count` times, then `middle`, then closes as many times.
std::string Nest(const std::string& open, const std::string& middle, const std::string& close,
                 int count = kDeep) {
  // With a count of 3, Nest("(", "1", ")") is "(((1)))"; at the default kDeep each side is 3000
  // copies.
  return Repeat(open, count) + middle + Repeat(close, count);
}

// One reader's case: `what` labels the trace, `before` goes between the fixed head and the deep
// line, and `message` is the text the error output must contain.
struct NestedEffect {
  const char* what;
  std::string before;  // whole lines before the deep one
  std::string deep;    // one line
  const char* message;
};

// Adds nothing of its own; the cases use EffectTest's WriteEffect, Load and TempPath.
class NestedEffectTest : public EffectTest {};

TEST_F(NestedEffectTest, EachReaderStopsAtItsLimitWithTheLine) {
  // A chain where M1 expands to M0, M2 to M1, and so on up to M3000, so one use of M3000 takes
  // 3000 expansions in a row before it reaches M0, which is never defined.
  std::string macros;
  for (int i = 1; i <= kDeep; ++i)
    macros += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
  const std::string deepest = "M" + std::to_string(kDeep);
  // Each case grows one construct to kDeep or more levels: brackets, unary operators, the else
  // branch of `?:`, macro expansion, or initializer braces. Each is expected to fail with that
  // reader's own message.
  const std::vector<NestedEffect> cases = {
      {"#if brackets", "", "#if " + Nest("(", "1", ")"), "#if expression nested too deeply"},
      {"#if operators", "", "#if " + Repeat("!", 2 * kDeep) + "1",
       "#if expression nested too deeply"},
      {"#if conditionals", "", "#if " + Repeat("1 ? 1 : ", kDeep) + "1",
       "#if expression nested too deeply"},
      {"#if macros", macros, "#if " + deepest, "macro expansion too deep"},
      {"macros in code", macros, "float m = " + deepest + ";", "macro expansion too deep"},
      {"initializer braces", "", "float4 v = " + Nest("{", "1", "}") + ";",
       "initializer nested too deeply"},
      {"initializer brackets", "", "float v = " + Nest("(", "1", ")") + ";",
       "expression nested too deeply"},
      {"initializer calls", "", "float v = " + Nest("sin(", "1", ")") + ";",
       "expression nested too deeply"},
      {"array size", "", "float a[" + Nest("(", "1", ")") + "];", "expression nested too deeply"},
      {"annotation braces", "", "float v < float a = " + Nest("{", "1", "}") + "; > = 1;",
       "initializer nested too deeply"},
      {"annotation operators", "", "float v < float a = " + Repeat("-", 2 * kDeep) + "1; > = 1;",
       "expression nested too deeply"},
      {"state value", "", "technique t { pass p { AlphaRef = " + Nest("(", "1", ")") + "; } }",
       "expression nested too deeply"},
  };
  for (const NestedEffect& c : cases) {
    SCOPED_TRACE(c.what);
    // The head always ends in a newline, so the deep line starts a line of its own.
    const std::string head = "// made to be hostile\nfloat4 before = 1;\n" + c.before;
    // A `#if` line gets a closing `#endif` after it, so the conditional in the file is closed.
    const bool conditional = c.deep.compare(0, 3, "#if") == 0;
    const std::string path =
        WriteEffect("nested.fx", head + c.deep + (conditional ? "\n#endif\n" : "\n"));
    const size_t line = 1 + size_t(std::count(head.begin(), head.end(), '\n'));
    HRESULT status = S_OK;
    std::string errors;
    ID3DXEffect* effect = Load(path, &status, &errors);
    EXPECT_EQ(effect, nullptr);
    // Load should fail, but if it does hand back an effect, it is still released.
    if (effect) effect->Release();
    EXPECT_TRUE(FAILED(status));
    // Messages start with "path(line," and the column is left open, so only the line is checked.
    const std::string where = path + "(" + std::to_string(line) + ",";
    EXPECT_NE(errors.find(where), std::string::npos) << errors.substr(0, 300);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors.substr(0, 300);
  }
}

TEST_F(NestedEffectTest, AFileIncludingItselfStopsAtTheIncludeLine) {
  const std::string path = TempPath("self.fx");
  // The name after the last '/' is what the `#include` line names.
  const std::string name = path.substr(path.rfind('/') + 1);
  WriteEffect("self.fx", "// again\n#include \"" + name + "\"\n");
  HRESULT status = S_OK;
  std::string errors;
  EXPECT_EQ(Load(path, &status, &errors), nullptr);
  EXPECT_TRUE(FAILED(status));
  EXPECT_NE(errors.find("(2,1): error: #include nested too deeply"), std::string::npos) << errors;
}

// Brackets in a shader's own code stop before the shader compiler, whose reader would run off
// its stack's end.
TEST_F(NestedEffectTest, BracketsInAShaderStopBeforeTheCompiler) {
  const std::string vertex = "float4 VS(float4 p : POSITION) : POSITION { return p; }\n";
  const std::string technique =
      "technique t { pass p { VertexShader = compile vs_2_0 VS();\n"
      "                       PixelShader = compile ps_2_0 PS(); } }\n";
  const struct {
    const char* what;
    std::string code;
  } cases[] = {
      {"a function", "float4 PS() : COLOR0 { return " + Nest("(", "1", ")") + "; }\n"},
      {"a static",
       "static float s[1] = " + Nest("{", "1", "}") + ";\nfloat4 PS() : COLOR0 { return s[0]; }\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file name is written again for each case.
    const std::string path = WriteEffect("deep_shader.fx", vertex + c.code + technique);
    HRESULT status = S_OK;
    std::string errors;
    EXPECT_EQ(Load(path, &status, &errors), nullptr);
    EXPECT_TRUE(FAILED(status));
    EXPECT_NE(errors.find(path + "(2,"), std::string::npos) << errors.substr(0, 300);
    EXPECT_NE(errors.find("brackets nested too deeply"), std::string::npos)
        << errors.substr(0, 300);
  }
}

class NestedXFileTest : public DeviceTest {
 protected:
  void SetUp() override {
    // Debug output capture starts before the device's own SetUp runs.
    CaptureDebugOutput();
    DeviceTest::SetUp();
  }
  void TearDown() override {
    // Removes every file that LoadX wrote.
    for (const std::string& path : files_) std::remove(path.c_str());
    DeviceTest::TearDown();
  }

  // Loads `bytes` as an X file; the status, with the debug output's message in `message`.
  HRESULT LoadX(const std::string& bytes, std::string& message) {
    const std::string path = TempPath("nested.x");
    EXPECT_TRUE(WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    files_.push_back(path);
    // Only the text that this load adds to the debug output becomes `message`.
    const size_t before = DebugText().size();
    ID3DXMesh* mesh = nullptr;
    const HRESULT status = D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, device_, nullptr,
                                              nullptr, nullptr, nullptr, &mesh);
    if (mesh) mesh->Release();
    message = DebugText().substr(before);
    return status;
  }

  std::vector<std::string> files_;
};

TEST_F(NestedXFileTest, TextObjectsStopAtTheLimitWithTheLine) {
  // One object a line from line 2: the 129th opens on line 130.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"frames", Nest("Frame F {\n", "", "}\n")},
      {"unknown objects", Nest("Thing {\n", "", "}\n")},
      {"a template's braces", "template T {\n" + Nest("{\n", "", "}\n") + "}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message;
    EXPECT_EQ(LoadX("xof 0303txt 0032\n" + c.body, message), D3DXERR_INVALIDDATA);
    EXPECT_NE(message.find("line 130: objects nested more than 128 deep"), std::string::npos)
        << message;
  }
}

TEST_F(NestedXFileTest, BinaryFramesStopAtTheLimit) {
  // Writes a 16-bit value low byte first, so word(10) is the bytes 0A 00.
  auto word = [](uint16_t value) { return std::string{char(value & 0xFF), char(value >> 8)}; };
  // Writes a 32-bit value as two words, low word first, so dword(5) is the bytes 05 00 00 00.
  auto dword = [&](uint32_t value) { return word(uint16_t(value)) + word(uint16_t(value >> 16)); };
  // A name token whose 4-byte length (5) covers "Frame", followed by the opening brace. Nest
  // repeats this kDeep times and closes each with word(11).
  const std::string frame = word(1) + dword(5) + "Frame" + word(10);  // Frame {
  std::string message;
  // The binary header has no newline, and the message is matched without a line number.
  EXPECT_EQ(LoadX("xof 0303bin 0032" + Nest(frame, "", word(11)), message), D3DXERR_INVALIDDATA);
  EXPECT_NE(message.find("objects nested more than 128 deep"), std::string::npos) << message;
}

}  // namespace
}  // namespace ember::test
