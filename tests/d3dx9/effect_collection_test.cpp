// Effects in the styles Direct3D 9 content ships (tests/data/fx/collection), counted by class:
// techniques ValidateTechnique passes, and of those, the ones whose every pass state the
// device honours (no "not honoured" line names them). Every class must load whole; the
// fixed-function classes must honour every state they set.
#include <filesystem>
#include <iostream>
#include <set>

#include "tests/d3dx9/effect_test_util.h"

namespace ember::test {
namespace {

enum Class { kProgrammable, kPixelOnly, kNullVertexShader, kVertexOnly, kFixed, kFog, kClasses };
const char* const kClassNames[] = {"vs+ps",   "ps only",        "VertexShader = null",
                                   "vs only", "fixed-function", "fixed-function fog"};

struct Entry {
  const char* file;
  Class cls;
  std::vector<const char*> techniques;
};

const Entry kCollection[] = {
    {"programmable_diffuse.fx", kProgrammable, {"Textured", "Untextured"}},
    {"programmable_asm.fx", kProgrammable, {"AsmModulate"}},
    {"pixel_sprite.fx", kPixelOnly, {"Grayscale", "Pulse"}},
    {"pixel_postprocess.fx", kPixelOnly, {"Bloom", "Sepia"}},
    {"pixel_asm.fx", kPixelOnly, {"ModulateDiffuse"}},
    {"nullvs_screen.fx", kNullVertexShader, {"Copy", "Downsample"}},
    {"nullvs_particles.fx", kNullVertexShader, {"Additive", "AlphaBlended"}},
    {"vertex_wave.fx", kVertexOnly, {"Water", "WaterVs11"}},
    {"vertex_skinned.fx", kVertexOnly, {"Skinned"}},
    {"fixed_multitexture.fx", kFixed, {"LightMapped", "Detailed", "Decal"}},
    {"fixed_lit.fx", kFixed, {"PointLit", "Spot", "SunAndVertexColours"}},
    {"fixed_environment.fx", kFixed, {"Chrome", "ProjectedSpot"}},
    {"fixed_sprites.fx", kFixed, {"Sprite", "CutOut", "FactorFade"}},
    {"fog_terrain.fx", kFog, {"LinearVertexFog", "ExpTableFog", "Exp2TableFog"}},
};

class EffectCollectionTest : public EffectTest {};

TEST_F(EffectCollectionTest, EveryClassOfTheCollectionValidates) {
  const std::string folder = std::string(EMBER_SOURCE_DIR) + "/tests/data/fx/collection";
  std::set<std::string> listed, present;
  for (const Entry& entry : kCollection) listed.insert(entry.file);
  for (const auto& file : std::filesystem::directory_iterator(folder))
    present.insert(file.path().filename().string());
  EXPECT_EQ(listed, present) << "every file of the collection is counted";

  int total[kClasses] = {}, valid[kClasses] = {}, honoured[kClasses] = {};
  for (const Entry& entry : kCollection) {
    std::string debug, errors;
    win32::SetDebugOutputSink(
        [](const char* text, void* to) { *static_cast<std::string*>(to) += text; }, &debug);
    ID3DXEffect* effect = Load(folder + "/" + entry.file, nullptr, &errors);
    win32::SetDebugOutputSink(nullptr, nullptr);
    for (const char* name : entry.techniques) {
      ++total[entry.cls];
      const D3DXHANDLE technique = effect ? effect->GetTechniqueByName(name) : nullptr;
      const bool ok = technique && effect->ValidateTechnique(technique) == D3D_OK;
      EXPECT_TRUE(ok) << entry.file << ", technique " << name << ": " << errors << debug;
      if (!ok) continue;
      ++valid[entry.cls];
      const std::string mine = std::string("technique '") + name + "', pass";
      bool skipped = false;
      for (size_t at = debug.find(mine); at != std::string::npos; at = debug.find(mine, at + 1))
        skipped = skipped || debug.find("is not honoured", at) < debug.find('\n', at);
      if (!skipped) ++honoured[entry.cls];
      EXPECT_TRUE(!skipped || (entry.cls != kFixed && entry.cls != kFog))
          << entry.file << ", technique " << name << ": " << debug;
    }
    if (effect) {
      EXPECT_EQ(effect->Release(), 0u);
    }
  }
  std::cout << "class: techniques, valid, every state honoured\n";
  for (int c = 0; c < kClasses; ++c)
    std::cout << kClassNames[c] << ": " << total[c] << ", " << valid[c] << ", " << honoured[c]
              << "\n";
}

}  // namespace
}  // namespace ember::test
