// Effects in the styles Direct3D 9 content ships (tests/data/fx/collection), counted by class:
// techniques ValidateTechnique passes, and of those, the ones whose every pass state the
// device honours (no "not honoured" line names them). Every class must load whole, and every
// class that leaves a stage to the fixed-function pipeline must honour every state it sets
// (fog after a pixel shader is not applied yet).
#include <filesystem>
#include <iostream>
#include <set>

#include "tests/d3dx9/effect_test_util.h"
#include "tests/support/allocation_counter.h"

namespace ember::test {
namespace {

// kClasses is the count of classes and sizes the counter arrays below.
enum Class { kProgrammable, kPixelOnly, kNullVertexShader, kVertexOnly, kFixed, kFog, kClasses };
// Indexed by Class, so the names must stay in the enum's order.
const char* const kClassNames[] = {"vs+ps",   "ps only",        "VertexShader = null",
                                   "vs only", "fixed-function", "fixed-function fog"};

// One file of the collection, its class, and the techniques looked up in it by name.
struct Entry {
  const char* file;
  Class cls;
  std::vector<const char*> techniques;
};

// Must list exactly the files in the collection folder; the first test compares the two sets.
const Entry kCollection[] = {
    {"programmable_diffuse.fx", kProgrammable, {"Textured", "TexturedFog", "Untextured"}},
    {"programmable_asm.fx", kProgrammable, {"AsmModulate"}},
    {"pixel_sprite.fx", kPixelOnly, {"Grayscale", "Pulse"}},
    {"pixel_postprocess.fx", kPixelOnly, {"Bloom", "Sepia"}},
    {"pixel_asm.fx", kPixelOnly, {"ModulateDiffuse"}},
    {"nullvs_screen.fx", kNullVertexShader, {"Copy", "Downsample"}},
    {"nullvs_particles.fx", kNullVertexShader, {"Additive", "AlphaBlended"}},
    {"vertex_wave.fx", kVertexOnly, {"Water", "WaterVs11", "FoggedWater"}},
    {"vertex_skinned.fx", kVertexOnly, {"Skinned"}},
    {"fixed_multitexture.fx", kFixed, {"LightMapped", "Detailed", "Decal"}},
    {"fixed_lit.fx", kFixed, {"PointLit", "Spot", "SunAndVertexColours"}},
    {"fixed_environment.fx", kFixed, {"Chrome", "ProjectedSpot"}},
    {"fixed_sprites.fx", kFixed, {"Sprite", "CutOut", "FactorFade"}},
    {"fog_terrain.fx", kFog, {"LinearVertexFog", "ExpTableFog", "Exp2TableFog"}},
};

class EffectCollectionTest : public EffectTest {
 protected:
  // Path("") gives the folder itself, ending in a slash.
  std::string Path(const char* file) const {
    return std::string(EMBER_SOURCE_DIR) + "/tests/data/fx/collection/" + file;
  }
};

TEST_F(EffectCollectionTest, EveryClassOfTheCollectionValidates) {
  const std::string folder = Path("");
  std::set<std::string> listed, present;
  for (const Entry& entry : kCollection) listed.insert(entry.file);
  for (const auto& file : std::filesystem::directory_iterator(folder))
    present.insert(file.path().filename().string());
  EXPECT_EQ(listed, present) << "every file of the collection is counted";

  int total[kClasses] = {}, valid[kClasses] = {}, honoured[kClasses] = {};
  for (const Entry& entry : kCollection) {
    std::string debug, errors;
    // The sink is set only around Load, so the "not honoured" search below sees only lines printed
    // while the effect loaded.
    win32::SetDebugOutputSink(
        [](const char* text, void* to) { *static_cast<std::string*>(to) += text; }, &debug);
    ID3DXEffect* effect = Load(Path(entry.file), nullptr, &errors);
    win32::SetDebugOutputSink(nullptr, nullptr);
    for (const char* name : entry.techniques) {
      ++total[entry.cls];
      // A failed load leaves the technique null, so the technique is still counted, fails and
      // reports the load errors.
      const D3DXHANDLE technique = effect ? effect->GetTechniqueByName(name) : nullptr;
      const bool ok = technique && effect->ValidateTechnique(technique) == D3D_OK;
      EXPECT_TRUE(ok) << entry.file << ", technique " << name << ": " << errors << debug;
      if (!ok) continue;
      ++valid[entry.cls];
      // The closing quote keeps one technique's prefix from matching another whose name begins the
      // same way.
      const std::string mine = std::string("technique '") + name + "', pass";
      bool skipped = false;
      // A pass line counts as skipped when "is not honoured" comes before that line's newline, or
      // anywhere after it if it has none.
      for (size_t at = debug.find(mine); at != std::string::npos; at = debug.find(mine, at + 1))
        skipped = skipped || debug.find("is not honoured", at) < debug.find('\n', at);
      if (!skipped) ++honoured[entry.cls];
      // Only the programmable class may leave a pass state unhonoured.
      EXPECT_TRUE(!skipped || entry.cls == kProgrammable)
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

// Every technique draws, each pass's program linked with the states it sets, and once drawn,
// frames of them allocate nothing: the fixed-function stage a pass needs is found, not built.
TEST_F(EffectCollectionTest, EveryTechniqueDrawsAndItsFramesAllocateNothing) {
  // 36-byte vertices: position 12, normal 12, colour 4, texture coordinates 8.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(3 * 36, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  // The white D3DCOLOR's bits are copied into a float so it can sit in the float array at the
  // colour's offset.
  const float white = [] {
    const D3DCOLOR c = 0xFFFFFFFFu;
    float f;
    std::memcpy(&f, &c, sizeof f);
    return f;
  }();
  // Three vertices of 9 floats each, 36 bytes apiece.
  const float vertices[27] = {-0.5f, -0.5f, 0.5f, 0, 0, -1, white, 0,    1,
                              0,     0.5f,  0.5f, 0, 0, -1, white, 0.5f, 0,
                              0.5f,  -0.5f, 0.5f, 0, 0, -1, white, 1,    1};
  std::memcpy(data, vertices, sizeof vertices);
  buffer->Unlock();
  device_->SetVertexDeclaration(declaration);
  device_->SetStreamSource(0, buffer, 0, 36);

  std::vector<ID3DXEffect*> effects;
  std::vector<std::pair<ID3DXEffect*, D3DXHANDLE>> techniques;
  for (const Entry& entry : kCollection) {
    ID3DXEffect* effect = Load(Path(entry.file));
    ASSERT_NE(effect, nullptr) << entry.file;
    effects.push_back(effect);
    for (const char* name : entry.techniques)
      techniques.emplace_back(effect, effect->GetTechniqueByName(name));
  }
  int failedDraws = 0;
  auto frame = [&] {
    for (const auto& [effect, technique] : techniques) {
      effect->SetTechnique(technique);
      UINT passes = 0;
      // If Begin fails, passes stays 0 and nothing in that technique is drawn.
      if (FAILED(effect->Begin(&passes, 0))) ++failedDraws;
      for (UINT p = 0; p < passes; ++p) {
        effect->BeginPass(p);
        if (FAILED(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1))) ++failedDraws;
        effect->EndPass();
      }
      effect->End();
    }
  };
  // The first frame builds whatever the passes need, so the ten counted frames below must allocate
  // nothing.
  frame();
  EXPECT_EQ(failedDraws, 0);
  {
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(counter.Count(), 0u);
  }
  EXPECT_EQ(failedDraws, 0);
  // Unbinding the stream and declaration first lets the buffer and declaration reach 0 references.
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetVertexDeclaration(nullptr);
  for (ID3DXEffect* effect : effects) EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(declaration->Release(), 0u);
}

}  // namespace
}  // namespace ember::test
