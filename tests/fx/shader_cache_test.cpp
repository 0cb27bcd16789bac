// The disk cache of compiled stages: a second compile of a pass starts no compiler, an entry
// that cannot be trusted is compiled again and replaced, a changed source misses, and the
// entry format refuses every damaged form of a real entry. Each test has a cache folder of
// its own under the one CTest gives (XDG_CACHE_HOME in the build folder).
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/fx/isolated_compile.h"
#include "runtime/fx/parser.h"
#include "runtime/fx/pass_compiler.h"
#include "runtime/fx/shader_cache.h"
#include "runtime/fx/shader_cache_entry.h"
#include "runtime/fx/stage_result_codec.h"

namespace ember {
namespace {

const char* const kEffect = R"(
float4x4 wvp;
float4 tint = {1, 0.5, 0.25, 1};
struct VsOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VsOut Vs(float4 pos : POSITION, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(pos, wvp);
  o.uv = uv;
  return o;
}
float4 Ps(float2 uv : TEXCOORD0) : COLOR { return tint * uv.x; }
technique T { pass P { VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The entries in the folder, by path.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> paths;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* item = readdir(dir)) {
      const std::string name = item->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fxs") == 0)
        paths.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  return paths;
}

class ShaderCache : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("XDG_CACHE_HOME");
    ASSERT_TRUE(base && base[0] == '/') << "CTest gives every test a cache folder";
    oldCache_ = base;
    std::string folder = std::string(base) + "/shader_cache_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(&folder[0]));
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    folder_ = ShaderCacheFolder();
    ASSERT_EQ(folder_, folder + "/emberlab/shaders");
  }
  void TearDown() override {
    setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
    if (!oldHome_.empty()) setenv("HOME", oldHome_.c_str(), 1);
  }

  // Compiles pass 0 of technique 0; how many compilers it started.
  uint64_t Compile(const std::string& source, FxCompiledPass& pass) {
    FxEffect effect;
    std::string error;
    EXPECT_TRUE(ParseEffect(source, "cached.fx", effect, error)) << error;
    const uint64_t before = IsolatedCompilesStarted();
    EXPECT_TRUE(CompilePass(effect, 0, 0, "cached.fx", pass, error)) << error;
    return IsolatedCompilesStarted() - before;
  }

  std::string oldCache_, oldHome_, folder_;
};

// All of a compiled pass, in the cache's own encoding: two passes that encode alike are alike.
std::string Whole(const FxCompiledPass& pass) {
  FxStageResult vertex, fragment;
  vertex.glsl = pass.vertexGlsl;
  vertex.uniforms = pass.vertexUniforms;
  vertex.samplers = pass.samplers;
  vertex.inputs = pass.vertexInputs;
  fragment.glsl = pass.fragmentGlsl;
  fragment.uniforms = pass.fragmentUniforms;
  return EncodeStageResult(vertex) + EncodeStageResult(fragment);
}

TEST_F(ShaderCache, ASecondCompileStartsNoCompilerAndGivesTheSamePass) {
  FxCompiledPass first, second;
  EXPECT_EQ(Compile(kEffect, first), 2u);
  EXPECT_EQ(Entries(folder_).size(), 2u);
  EXPECT_EQ(Compile(kEffect, second), 0u);
  EXPECT_EQ(Whole(second), Whole(first));
  EXPECT_FALSE(first.vertexUniforms.members.empty());
  EXPECT_FALSE(first.vertexInputs.empty());
}

TEST_F(ShaderCache, AChangedSourceMisses) {
  FxCompiledPass pass;
  EXPECT_EQ(Compile(kEffect, pass), 2u);
  std::string changed = kEffect;
  changed.replace(changed.find("tint * uv.x"), 11, "tint * uv.y");
  // Both stages are compiled from the whole effect's text.
  EXPECT_EQ(Compile(changed, pass), 2u);
  EXPECT_EQ(Entries(folder_).size(), 4u);
  EXPECT_EQ(Compile(kEffect, pass), 0u);
}

TEST_F(ShaderCache, ADamagedEntryIsCompiledAgainAndReplaced) {
  FxCompiledPass original, pass;
  EXPECT_EQ(Compile(kEffect, original), 2u);
  const std::vector<std::string> entries = Entries(folder_);
  ASSERT_EQ(entries.size(), 2u);
  const std::string good = ReadAll(entries[0]);
  const std::string damages[] = {
      good.substr(0, good.size() / 2),                           // cut short
      good + "x",                                                // longer
      good.substr(0, good.size() - 5) + "\x01\x02\x03\x04\x05",  // last words changed
      std::string(good.size(), '\0'),                            // zeros
      "",                                                        // empty
  };
  for (const std::string& damaged : damages) {
    std::ofstream(entries[0], std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(Compile(kEffect, pass), 1u);
    EXPECT_EQ(ReadAll(entries[0]), good) << "the entry is written again";
    EXPECT_EQ(Whole(pass), Whole(original));
  }
  EXPECT_EQ(Compile(kEffect, pass), 0u);
}

TEST_F(ShaderCache, AFolderThatCannotBeWrittenOnlyCostsTheCompiles) {
  // A file where the folder should be: refused to everyone, root included.
  const std::string blocker = folder_.substr(0, folder_.find("/emberlab/"));
  std::ofstream(blocker + "/file") << "not a folder";
  setenv("XDG_CACHE_HOME", (blocker + "/file").c_str(), 1);
  FxCompiledPass first, second;
  EXPECT_EQ(Compile(kEffect, first), 2u);
  EXPECT_EQ(Compile(kEffect, second), 2u);
  EXPECT_EQ(second.fragmentGlsl, first.fragmentGlsl);
  EXPECT_FALSE(first.fragmentGlsl.empty());
}

TEST_F(ShaderCache, ARelativeXdgFolderIsIgnoredForTheHomeFolder) {
  const char* home = std::getenv("HOME");
  oldHome_ = home ? home : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(ShaderCacheFolder(), "/home/someone/.cache/emberlab/shaders");
  setenv("XDG_CACHE_HOME", "", 1);
  EXPECT_EQ(ShaderCacheFolder(), "/home/someone/.cache/emberlab/shaders");
  setenv("HOME", "relative", 1);
  EXPECT_EQ(ShaderCacheFolder(), "");
}

// Every shorter or longer form of a real entry, and every byte of it changed, is refused;
// the entry itself decodes to its SPIR-V and translation, for its own key only, and the
// translation to a stage for an effect with the parameters it names, and no shorter form of it.
TEST_F(ShaderCache, TheEntryFormatRefusesEveryDamagedForm) {
  FxCompiledPass pass;
  Compile(kEffect, pass);
  const std::vector<std::string> entries = Entries(folder_);
  ASSERT_FALSE(entries.empty());
  const std::string entry = ReadAll(entries[0]);
  // The key lies between the 32-byte header and the words; its length is in the header.
  const size_t keyBytes = uint8_t(entry[12]) | uint8_t(entry[13]) << 8 | uint8_t(entry[14]) << 16 |
                          size_t(uint8_t(entry[15])) << 24;
  ASSERT_LT(32 + keyBytes, entry.size());
  const std::string realKey = entry.substr(32, keyBytes);
  std::vector<uint32_t> spirv;
  std::string translation;
  ASSERT_TRUE(DecodeShaderCacheEntry(entry, realKey, spirv, translation));
  EXPECT_EQ(EncodeShaderCacheEntry(realKey, spirv, translation), entry);
  FxStageResult stage;
  const size_t parameters = 2;  // wvp and tint
  ASSERT_TRUE(DecodeStageResult(translation, parameters, stage));
  EXPECT_EQ(EncodeStageResult(stage), translation);
  EXPECT_FALSE(DecodeStageResult(translation, 1, stage)) << "a parameter the effect lacks";
  for (size_t length = 0; length < translation.size(); ++length)
    ASSERT_FALSE(DecodeStageResult(translation.substr(0, length), parameters, stage)) << length;
  ASSERT_FALSE(DecodeStageResult(translation + '\0', parameters, stage));

  EXPECT_FALSE(DecodeShaderCacheEntry(entry, realKey + " ", spirv, translation));
  EXPECT_TRUE(spirv.empty());
  for (size_t length = 0; length < entry.size(); ++length)
    ASSERT_FALSE(DecodeShaderCacheEntry(entry.substr(0, length), realKey, spirv, translation))
        << length;
  ASSERT_FALSE(DecodeShaderCacheEntry(entry + '\0', realKey, spirv, translation));
  for (size_t at = 0; at < entry.size(); ++at) {
    std::string damaged = entry;
    damaged[at] = char(damaged[at] ^ 0x10);
    ASSERT_FALSE(DecodeShaderCacheEntry(damaged, realKey, spirv, translation)) << "byte " << at;
  }
}

}  // namespace
}  // namespace ember
