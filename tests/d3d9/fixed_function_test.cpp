// Draws without a program run Direct3D 9's fixed-function pipeline: pretransformed vertices
// land on exact pixels, the texture stages combine their arguments, lights and the material
// light a quad, and the alpha test cuts where Direct3D's does; each against values worked out
// by hand.
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/device_test.h"

namespace ember::test {
namespace {

constexpr D3DCOLOR kBackground = 0xFF102030u;

// Each channel within `tolerance` steps of the expected one.
void ExpectNearRgb(uint32_t got, uint32_t expected, int tolerance, const std::string& what) {
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), tolerance)
        << what << ", channel at bit " << shift << ": got " << std::hex << got;
}

// 0xRRGGBB of channels clamped to 0..255.
uint32_t Pack(int r, int g, int b) {
  auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

class FixedFunctionTest : public DeviceTest {
 protected:
  void TearDown() override {
    if (device_) {
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetVertexDeclaration(nullptr);
      device_->SetTexture(0, nullptr);
    }
    for (IDirect3DVertexDeclaration9* d : declarations_) d->Release();
    DeviceTest::TearDown();
  }

  // Clears, draws `floats` as a triangle strip of `stride`-byte vertices laid out by
  // `elements`, and reads the frame back.
  std::vector<uint32_t> DrawStrip(const D3DVERTEXELEMENT9* elements,
                                  const std::vector<float>& floats, UINT stride) {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    if (!declaration) return {};
    declarations_.push_back(declaration);
    const UINT bytes = UINT(floats.size() * sizeof(float));
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    if (!buffer) return {};
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, floats.data(), bytes);
    buffer->Unlock();
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    EXPECT_EQ(device_->SetStreamSource(0, buffer, 0, stride), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, bytes / stride - 2), D3D_OK);
    device_->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
    return ReadBackBuffer();
  }

  // A screen rectangle of XYZRHW vertices with a diffuse colour, as a strip.
  std::vector<uint32_t> DrawScreenRect(float x0, float y0, float x1, float y1, D3DCOLOR color) {
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    float c;
    std::memcpy(&c, &color, sizeof c);
    return DrawStrip(elements, {x0, y0, 0.5f, 1, c, 0, 0, x1, y0, 0.5f, 1, c, 1, 0,
                                x0, y1, 0.5f, 1, c, 0, 1, x1, y1, 0.5f, 1, c, 1, 1},
                     28);
  }

  // A quad over the middle half of the frame at z = 0.5, facing the viewer, with normals.
  std::vector<uint32_t> DrawLitQuad() {
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        D3DDECL_END()};
    return DrawStrip(elements, {-0.5f, 0.5f,  0.5f, 0, 0, -1, 0.5f, 0.5f,  0.5f, 0, 0, -1,
                                -0.5f, -0.5f, 0.5f, 0, 0, -1, 0.5f, -0.5f, 0.5f, 0, 0, -1},
                     24);
  }

  std::vector<IDirect3DVertexDeclaration9*> declarations_;
};

// Direct3D 9 puts pixel centres on whole numbers: a rectangle from 10 to 30 across and 20 to
// 40 down covers columns 10 to 29 and rows 20 to 39, with the diffuse colour as it is.
TEST_F(FixedFunctionTest, APretransformedRectangleCoversExactlyItsPixels) {
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const std::vector<uint32_t> pixels = DrawScreenRect(10, 20, 30, 40, 0xFF4080C0u);
  ASSERT_FALSE(pixels.empty());
  const uint32_t inside = 0x4080C0u, outside = kBackground & 0xFFFFFFu;
  for (int y : {20, 30, 39})
    for (int x : {10, 20, 29}) EXPECT_EQ(DeviceTest::Rgb(pixels, x, y), inside) << x << "," << y;
  for (const auto& [x, y] : {std::pair<int, int>{9, 30}, {30, 30}, {20, 19}, {20, 40}})
    EXPECT_EQ(DeviceTest::Rgb(pixels, x, y), outside) << x << "," << y;
}

// Stage 0 over a one-texel texture T = (204, 102, 51, 128), the diffuse colour
// D = (128, 255, 64, 255) and the texture factor F = (64, 128, 255, 64), by Direct3D's
// formulas for each operation.
TEST_F(FixedFunctionTest, TextureStageOperationsCombineTheirArguments) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0x80CC6633u});
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x404080FFu);
  const int t[4] = {204, 102, 51, 128}, d[4] = {128, 255, 64, 255}, f[4] = {64, 128, 255, 64};
  auto blend = [&](const int* a, const int* b, int alpha) {
    return Pack((a[0] * alpha + b[0] * (255 - alpha)) / 255,
                (a[1] * alpha + b[1] * (255 - alpha)) / 255,
                (a[2] * alpha + b[2] * (255 - alpha)) / 255);
  };
  // 4 * ((t - 0.5) . (d - 0.5)) in every channel.
  float dot = 0.0f;
  for (int k = 0; k < 3; ++k) dot += (t[k] / 255.0f - 0.5f) * (d[k] / 255.0f - 0.5f);
  const int dot3 = int(std::lround(std::fmin(std::fmax(4.0f * dot, 0.0f), 1.0f) * 255.0f));
  struct Case {
    DWORD op, arg1, arg2;
    uint32_t expected;
  };
  const Case cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, Pack(t[0], t[1], t[2])},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, Pack(d[0], d[1], d[2])},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       Pack(t[0] * d[0] / 255, t[1] * d[1] / 255, t[2] * d[2] / 255)},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       Pack(2 * t[0] * d[0] / 255, 2 * t[1] * d[1] / 255, 2 * t[2] * d[2] / 255)},
      {D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       Pack(4 * t[0] * d[0] / 255, 4 * t[1] * d[1] / 255, 4 * t[2] * d[2] / 255)},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, Pack(t[0] + f[0], t[1] + f[1], t[2] + f[2])},
      {D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       Pack(t[0] + d[0] - 128, t[1] + d[1] - 128, t[2] + d[2] - 128)},
      {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, Pack(t[0] - d[0], t[1] - d[1], t[2] - d[2])},
      {D3DTOP_BLENDTEXTUREALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR, blend(d, f, t[3])},
      {D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, blend(t, d, f[3])},
      {D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, blend(t, f, d[3])},
      {D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, blend(t, f, d[3])},
      {D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, Pack(dot3, dot3, dot3)},
      {D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
       Pack(255 - f[0], 255 - f[1], 255 - f[2])},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE,
       Pack(t[3], t[3], t[3])},
  };
  for (const Case& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    const std::vector<uint32_t> pixels = DrawScreenRect(0, 0, 64, 64, 0xFF80FF40u);
    ASSERT_FALSE(pixels.empty());
    ExpectNearRgb(DeviceTest::Rgb(pixels, 32, 32), c.expected, 2,
                  "operation " + std::to_string(c.op) + " of " + std::to_string(c.arg1) + ", " +
                      std::to_string(c.arg2));
  }
  // A second stage takes the first one's result as its current colour; DISABLE ends the chain.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  std::vector<uint32_t> pixels = DrawScreenRect(0, 0, 64, 64, 0xFF80FF40u);
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(DeviceTest::Rgb(pixels, 32, 32),
                Pack(t[0] * f[0] / 255, t[1] * f[1] / 255, t[2] * f[2] / 255), 2, "two stages");
  // Stage 0 keeps the texel in TEMP; stage 1 puts the factor in current; stage 2 multiplies.
  device_->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEMP);
  device_->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
  pixels = DrawScreenRect(0, 0, 64, 64, 0xFF80FF40u);
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(DeviceTest::Rgb(pixels, 32, 32),
                Pack(t[0] * f[0] / 255, t[1] * f[1] / 255, t[2] * f[2] / 255), 2, "through TEMP");
  device_->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
  device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  pixels = DrawScreenRect(0, 0, 64, 64, 0xFF80FF40u);
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(DeviceTest::Rgb(pixels, 32, 32), Pack(t[0], t[1], t[2]), 2, "stage 1 disabled");

  // The stage's alpha, the texture's 128, against the alpha test's reference.
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  for (DWORD ref : {127u, 128u, 129u}) {
    device_->SetRenderState(D3DRS_ALPHAREF, ref);
    pixels = DrawScreenRect(0, 0, 64, 64, 0xFF80FF40u);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(DeviceTest::Rgb(pixels, 32, 32),
              ref <= 128 ? Pack(t[0], t[1], t[2]) : (kBackground & 0xFFFFFFu))
        << "reference " << ref;
  }
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

// The quad's middle pixel under each light with the identity transforms: the normal faces the
// viewer, the quad lies at z = 0.5, the material's diffuse is (0.8, 0.6, 0.4). Direct3D lights
// the vertices and interpolates: a light at the eye reaches each corner, (+-0.5, +-0.5, 0.5),
// at a distance of sqrt(0.75) and with N.L = 0.5 / sqrt(0.75), the middle pixel too.
TEST_F(FixedFunctionTest, LightsAndTheMaterialLightAQuadByDirect3DsFormulas) {
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DMATERIAL9 material{};
  material.Diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
  material.Ambient = {1.0f, 0.5f, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
  D3DMATERIAL9 back{};
  ASSERT_EQ(device_->GetMaterial(&back), D3D_OK);
  EXPECT_EQ(back.Diffuse.g, 0.6f);
  auto lightOf = [](D3DLIGHTTYPE type) {
    D3DLIGHT9 light{};
    light.Type = type;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    light.Theta = 0.5f;
    light.Phi = 1.0f;
    light.Falloff = 1.0f;
    return light;
  };
  const float s60 = std::sqrt(3.0f) / 2.0f;
  const float cornerNL = 0.5f / std::sqrt(0.75f);
  struct Case {
    const char* what;
    D3DLIGHT9 light;
    float brightness;  // of the diffuse material, worked out below
  };
  Case cases[] = {
      {"directional, head on: N.L = 1", lightOf(D3DLIGHT_DIRECTIONAL), 1.0f},
      {"directional at 60 degrees: N.L = 0.5", lightOf(D3DLIGHT_DIRECTIONAL), 0.5f},
      {"point at the eye, attenuation 1 / 2", lightOf(D3DLIGHT_POINT), 0.5f * cornerNL},
      {"point out of range", lightOf(D3DLIGHT_POINT), 0.0f},
      // The corners lie cos(angle) = cornerNL off the axis: inside a cone of 2 radians (cos 1
      // = 0.54), outside a cone of 1 (cos 0.5 = 0.88).
      {"spot along its axis, corners inside the cone", lightOf(D3DLIGHT_SPOT), cornerNL},
      {"spot along its axis, corners outside the cone", lightOf(D3DLIGHT_SPOT), 0.0f},
      {"spot pointing away", lightOf(D3DLIGHT_SPOT), 0.0f},
  };
  cases[1].light.Direction = {0.0f, -s60, 0.5f};
  cases[2].light.Attenuation0 = 2.0f;
  cases[3].light.Range = 0.25f;
  cases[4].light.Theta = 2.0f;
  cases[4].light.Phi = 2.5f;
  cases[6].light.Direction = {0.0f, 1.0f, 0.0f};
  for (const Case& c : cases) {
    ASSERT_EQ(device_->SetLight(0, &c.light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    const std::vector<uint32_t> pixels = DrawLitQuad();
    ASSERT_FALSE(pixels.empty());
    const float b = c.brightness * 255.0f;
    ExpectNearRgb(DeviceTest::Rgb(pixels, width_ / 2, height_ / 2),
                  Pack(int(0.8f * b + 0.5f), int(0.6f * b + 0.5f), int(0.4f * b + 0.5f)), 2,
                  c.what);
  }
  // The ambient light times the material's ambient: (64, 32, 0) with the light off.
  device_->LightEnable(0, FALSE);
  device_->SetRenderState(D3DRS_AMBIENT, 0x00404040u);
  std::vector<uint32_t> pixels = DrawLitQuad();
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(DeviceTest::Rgb(pixels, width_ / 2, height_ / 2), Pack(64, 32, 0), 2, "ambient");
  // LIGHTING off: the vertices have no colour, so white.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  pixels = DrawLitQuad();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(DeviceTest::Rgb(pixels, width_ / 2, height_ / 2), 0xFFFFFFu);
}

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// The quad's colour C = (200, 100, 0) fogged toward F = (0, 0, 255) by Direct3D's factor f of
// its depth: C * f + F * (1 - f). With the identity transforms the quad lies at view depth 0.5,
// which vertex fog reads, and at z / w = 0.5, which table fog reads; under a perspective
// projection (w = view depth) at depth 2, table fog reads 2. Pretransformed vertices without a
// mode bring their factor in the specular alpha.
TEST_F(FixedFunctionTest, FogMixesTheFogColourByTheDepthAsDirect3DDoes) {
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x000000FFu);
  const D3DCOLOR color = 0xFFC86400u;
  float c;
  std::memcpy(&c, &color, sizeof c);
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  auto quad = [&](float z) {
    return std::vector<float>{-0.5f, 0.5f,  z, c, 0.5f, 0.5f,  z, c,
                              -0.5f, -0.5f, z, c, 0.5f, -0.5f, z, c};
  };
  D3DMATRIX perspective{};
  perspective._11 = perspective._22 = 1.0f;
  perspective._33 = 10.0f / 9.0f;  // near 1, far 10
  perspective._34 = 1.0f;
  perspective._43 = -10.0f / 9.0f;
  const float e = std::exp(1.0f);
  struct Case {
    const char* what;
    DWORD vertexMode, tableMode;
    float start, end, density, z;
    bool perspective;
    float factor;
  };
  const Case cases[] = {
      {"linear per vertex, 0 to 1", D3DFOG_LINEAR, D3DFOG_NONE, 0, 1, 1, 0.5f, false, 0.5f},
      {"exp per vertex, density 2", D3DFOG_EXP, D3DFOG_NONE, 0, 1, 2, 0.5f, false, 1 / e},
      {"exp2 per pixel, density 1", D3DFOG_NONE, D3DFOG_EXP2, 0, 1, 1, 0.5f, false,
       std::exp(-0.25f)},
      {"linear per pixel over w, 1 to 5", D3DFOG_NONE, D3DFOG_LINEAR, 1, 5, 1, 2.0f, true, 0.75f},
      {"the table wins over the vertex mode", D3DFOG_EXP, D3DFOG_LINEAR, 0, 2, 1, 0.5f, false,
       0.75f},
  };
  for (const Case& k : cases) {
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, k.vertexMode);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, k.tableMode);
    device_->SetRenderState(D3DRS_FOGSTART, Bits(k.start));
    device_->SetRenderState(D3DRS_FOGEND, Bits(k.end));
    device_->SetRenderState(D3DRS_FOGDENSITY, Bits(k.density));
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    device_->SetTransform(D3DTS_PROJECTION, k.perspective ? &perspective : &identity);
    const std::vector<uint32_t> pixels = DrawStrip(elements, quad(k.z), 16);
    ASSERT_FALSE(pixels.empty());
    const float f = k.factor;
    ExpectNearRgb(
        DeviceTest::Rgb(pixels, width_ / 2, height_ / 2),
        Pack(int(std::lround(200 * f)), int(std::lround(100 * f)), int(std::lround(255 * (1 - f)))),
        2, k.what);
  }
  // XYZRHW vertices with neither mode: the specular alpha, 64, is the factor.
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  const D3DVERTEXELEMENT9 screen[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 20, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
      D3DDECL_END()};
  const D3DCOLOR specular = 0x40000000u;
  float sc;
  std::memcpy(&sc, &specular, sizeof sc);
  const std::vector<uint32_t> pixels = DrawStrip(
      screen,
      {0, 0, 0.5f, 1, c, sc, 64, 0, 0.5f, 1, c, sc, 0, 64, 0.5f, 1, c, sc, 64, 64, 0.5f, 1, c, sc},
      24);
  ASSERT_FALSE(pixels.empty());
  const float f = 64.0f / 255.0f;
  ExpectNearRgb(
      DeviceTest::Rgb(pixels, 32, 32),
      Pack(int(std::lround(200 * f)), int(std::lround(100 * f)), int(std::lround(255 * (1 - f)))),
      2, "specular alpha");
}

// D3DTS_TEXTURE0 moves stage 0's coordinates. A 2D set is extended to (u, v, 1, 0), so the
// translation sits in the third row: u + 0.5 puts the right texel on the rectangle's left half
// and, wrapping, the left texel on its right half. Projected, (u, v, 2) divides to u / 2, so
// the whole rectangle reads the left texel.
TEST_F(FixedFunctionTest, TextureTransformsMoveAndProjectTheCoordinates) {
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFF102030u, 0xFFC0B0A0u});
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const uint32_t left = 0x102030u, right = 0xC0B0A0u;
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  m._31 = 0.5f;
  device_->SetTransform(D3DTS_TEXTURE0, &m);
  struct Case {
    const char* what;
    DWORD flags;
    float scale;  // the matrix's _33
    uint32_t leftHalf, rightHalf;
  };
  const Case cases[] = {
      {"no transform", D3DTTFF_DISABLE, 1, left, right},
      {"u + 0.5", D3DTTFF_COUNT2, 1, right, left},
      {"u / 2", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 2, left, left},
  };
  for (const Case& k : cases) {
    m._31 = k.scale == 1 ? 0.5f : 0.0f;
    m._33 = k.scale;
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, k.flags);
    const std::vector<uint32_t> pixels = DrawScreenRect(0, 0, 64, 64, 0xFFFFFFFFu);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(DeviceTest::Rgb(pixels, 8, 32), k.leftHalf) << k.what;
    EXPECT_EQ(DeviceTest::Rgb(pixels, 56, 32), k.rightHalf) << k.what;
  }
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(FixedFunctionTest, StatesAreKeptAndBadArgumentsRefused) {
  DWORD value = 0;
  EXPECT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(device_->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
  EXPECT_EQ(device_->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  D3DLIGHT9 light{};
  EXPECT_EQ(device_->GetLight(0, &light), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetLight(0, &light), D3DERR_INVALIDCALL);  // no type
  EXPECT_EQ(device_->SetLight(0, nullptr), D3DERR_INVALIDCALL);
  // Enabling a light never set gives Direct3D's white directional light along +z.
  ASSERT_EQ(device_->LightEnable(2, TRUE), D3D_OK);
  ASSERT_EQ(device_->GetLight(2, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.z, 1.0f);
  BOOL enabled = FALSE;
  ASSERT_EQ(device_->GetLightEnable(2, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(device_->SetMaterial(nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace ember::test
