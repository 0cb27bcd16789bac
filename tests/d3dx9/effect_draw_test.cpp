// Effects drawn on the real driver and read back: matrices land where D3DX's arithmetic puts
// them, and textures set on the effect reach the samplers that name them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "runtime/d3d9/gl_profile.h"
#include "tests/d3dx9/effect_test_util.h"

namespace ember::test {
namespace {

constexpr D3DCOLOR kBackground = 0xFF204060u;
constexpr uint32_t kTint = 0xFF00FFu;  // the effects' magenta, without alpha

// `packing` is "" or "row_major "; `states` are the pass's.
std::string MatrixEffect(const char* packing, const char* states = "CullMode = None;") {
  return std::string(packing) +
         "float4x4 wvp;\n"
         "float4 tint = {1, 0, 1, 1};\n"
         "float4 MainVS(float3 position : POSITION) : POSITION\n"
         "{\n"
         "    return mul(float4(position, 1), wvp);\n"
         "}\n"
         "float4 MainPS() : COLOR0 { return tint; }\n"
         "technique T { pass P { " +
         states +
         "\n"
         "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n";
}

// MatrixEffect's pass in assembly, as the SDK's older samples write it.
std::string AsmMatrixEffect() {
  return "float4x4 wvp;\n"
         "float4 tint = {1, 0, 1, 1};\n"
         "technique T { pass P { CullMode = None;\n"
         "    VertexShaderConstant4[0] = <wvp>;\n"
         "    VertexShaderConstant1[4] = <tint>;\n"
         "    VertexShader = asm {\n"
         "        vs_1_1\n"
         "        dcl_position v0\n"
         "        m4x4 oPos, v0, c0  // the row vector times wvp\n"
         "        mov oD0, c4        ; the diffuse colour\n"
         "    };\n"
         "    PixelShader = asm { ps_1_1 mov r0, v0 }; } }\n";
}

// Two triangles over a square of half-side `half` around (cx, cy) in the z = 0 plane.
std::vector<float> Square(float cx, float cy, float half) {
  const float x0 = cx - half, x1 = cx + half, y0 = cy - half, y1 = cy + half;
  return {x0, y0, 0, x1, y0, 0, x0, y1, 0, x0, y1, 0, x1, y0, 0, x1, y1, 0};
}

struct ScreenBox {
  float left, top, right, bottom;
};

// Where D3DX's arithmetic puts the square on the back buffer: each corner times wvp, divided
// by w, then Direct3D's viewport mapping (y down).
ScreenBox Project(float cx, float cy, float half, const D3DXMATRIX& wvp, int width, int height) {
  ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
  for (int corner = 0; corner < 4; ++corner) {
    const D3DXVECTOR3 p(cx + ((corner & 1) ? half : -half), cy + ((corner & 2) ? half : -half), 0);
    D3DXVECTOR3 ndc;
    D3DXVec3TransformCoord(&ndc, &p, &wvp);
    const float x = (ndc.x + 1.0f) * 0.5f * float(width);
    const float y = (1.0f - ndc.y) * 0.5f * float(height);
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
  }
  return box;
}

// Each channel within one step of what was worked out by hand.
void ExpectNearRgb(uint32_t got, uint32_t expected, const std::string& what) {
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1)
        << what << " channel at " << shift;
}

class EffectDrawTest : public EffectTest {
 protected:
  // Clears to `background`, draws `xyz` through pass 0 of `effect` and reads the frame back;
  // `insidePass` runs between BeginPass and the draw.
  std::vector<uint32_t> DrawPass(ID3DXEffect* effect, const std::vector<float>& xyz,
                                 D3DCOLOR background = kBackground,
                                 const std::function<void()>& insidePass = nullptr) {
    Clear(background);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    if (insidePass) insidePass();
    DrawPositions(effect, xyz);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
    return ReadBackBuffer();
  }

  // Draws a square over the frame's middle through pass 0 and checks the colour there.
  void ExpectCentreNear(ID3DXEffect* effect, uint32_t expected, const std::string& what) {
    const std::vector<uint32_t> pixels = DrawPass(effect, Square(0, 0, 0.5f));
    ASSERT_FALSE(pixels.empty());
    ExpectNearRgb(Rgb(pixels, width_ / 2, height_ / 2), expected, what);
  }

  // Clears to the background, draws the triangles in `floats` (vertices of `stride` bytes laid
  // out by `elements`) through pass 0 of `effect` and reads the frame back.
  std::vector<uint32_t> DrawDeclared(ID3DXEffect* effect, const D3DVERTEXELEMENT9* elements,
                                     const std::vector<float>& floats, UINT stride) {
    const UINT bytes = UINT(floats.size() * sizeof(float));
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    std::vector<uint32_t> pixels;
    void* data = nullptr;
    if (declaration && buffer && buffer->Lock(0, 0, &data, 0) == D3D_OK) {
      std::memcpy(data, floats.data(), bytes);
      buffer->Unlock();
      Clear(kBackground);
      EXPECT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
      EXPECT_EQ(device_->SetStreamSource(0, buffer, 0, stride), D3D_OK);
      UINT passes = 0;
      EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
      EXPECT_EQ(effect->BeginPass(0), D3D_OK);
      EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, bytes / stride / 3), D3D_OK);
      EXPECT_EQ(effect->EndPass(), D3D_OK);
      EXPECT_EQ(effect->End(), D3D_OK);
      pixels = ReadBackBuffer();
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetVertexDeclaration(nullptr);
    }
    if (buffer) buffer->Release();
    if (declaration) declaration->Release();
    return pixels;
  }

  // Draws the square through `effect` with `wvp` and checks the tint covers the projected box:
  // its middle and two pixels inside each edge, and nothing two pixels outside.
  void ExpectSquareWhereProjected(ID3DXEffect* effect, const D3DXMATRIX& wvp, float cx, float cy,
                                  float half) {
    const ScreenBox box = Project(cx, cy, half, wvp, width_, height_);
    ASSERT_GT(box.right - box.left, 10.0f);
    ASSERT_GT(box.bottom - box.top, 10.0f);
    ASSERT_GT(box.left, 3.0f);
    ASSERT_LT(box.bottom, float(height_ - 3));
    Clear(kBackground);
    ASSERT_EQ(effect->SetMatrix("wvp", &wvp), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DrawPositions(effect, Square(cx, cy, half));
    ASSERT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->End(), D3D_OK);

    const std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_FALSE(pixels.empty());
    const int midX = int((box.left + box.right) / 2), midY = int((box.top + box.bottom) / 2);
    const int left = int(box.left), right = int(box.right), top = int(box.top),
              bottom = int(box.bottom);
    const uint32_t background = kBackground & 0xFFFFFFu;
    EXPECT_EQ(Rgb(pixels, midX, midY), kTint);
    EXPECT_EQ(Rgb(pixels, left + 2, midY), kTint) << "left edge near " << box.left;
    EXPECT_EQ(Rgb(pixels, right - 2, midY), kTint) << "right edge near " << box.right;
    EXPECT_EQ(Rgb(pixels, midX, top + 2), kTint) << "top edge near " << box.top;
    EXPECT_EQ(Rgb(pixels, midX, bottom - 2), kTint) << "bottom edge near " << box.bottom;
    EXPECT_EQ(Rgb(pixels, left - 2, midY), background);
    EXPECT_EQ(Rgb(pixels, right + 2, midY), background);
    EXPECT_EQ(Rgb(pixels, midX, top - 2), background);
    EXPECT_EQ(Rgb(pixels, midX, bottom + 2), background);
  }
};

TEST_F(EffectDrawTest, ScaledAndTranslatedSquareLandsWhereD3DXPutsIt) {
  ID3DXEffect* effect = Load(WriteEffect("matrix.fx", MatrixEffect("")));
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX scale, move, wvp;
  D3DXMatrixScaling(&scale, 0.5f, 0.25f, 1.0f);
  D3DXMatrixTranslation(&move, 0.25f, -0.5f, 0.5f);
  D3DXMatrixMultiply(&wvp, &scale, &move);
  // By hand: x from 0.15 to 0.35 and y from -0.55 to -0.45 in clip space, so pixels 588.8 to
  // 691.2 across and 556.8 to 595.2 down.
  const ScreenBox box = Project(0, 0, 0.2f, wvp, width_, height_);
  EXPECT_NEAR(box.left, 588.8f, 1e-3f);
  EXPECT_NEAR(box.right, 691.2f, 1e-3f);
  EXPECT_NEAR(box.top, 556.8f, 1e-3f);
  EXPECT_NEAR(box.bottom, 595.2f, 1e-3f);
  ExpectSquareWhereProjected(effect, wvp, 0, 0, 0.2f);
  EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(EffectDrawTest, PerspectiveTimesViewLandsWhereD3DXPutsItInEitherPacking) {
  D3DXMATRIX world, view, projection, worldView, wvp;
  D3DXMatrixTranslation(&world, 2.0f, 1.0f, 0.0f);
  D3DXMatrixTranslation(&view, 0.0f, 0.0f, 10.0f);  // the eye 10 units before the origin
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 100.0f);
  D3DXMatrixMultiply(&worldView, &world, &view);
  D3DXMatrixMultiply(&wvp, &worldView, &projection);
  // The assembly shader reads wvp through the registers a pass state loads it into.
  for (const std::string& text :
       {MatrixEffect(""), MatrixEffect("row_major "), AsmMatrixEffect()}) {
    SCOPED_TRACE(text);
    ID3DXEffect* effect = Load(WriteEffect("perspective.fx", text));
    ASSERT_NE(effect, nullptr);
    ExpectSquareWhereProjected(effect, wvp, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(effect->Release(), 0u);
  }
}

// A pixel colour that reads matrix elements through swizzles, in both notations.
std::string SwizzleEffect(const char* packing) {
  return std::string(packing) +
         "float4x4 wvp;\n"
         "float4x4 colours;\n"
         "struct VOut { float4 position : POSITION; float3 colour : TEXCOORD0; };\n"
         "VOut MainVS(float3 position : POSITION)\n"
         "{\n"
         "    VOut o;\n"
         "    o.position = mul(float4(position, 1), wvp);\n"
         "    o.colour = colours._m01_m12_m23;  // rows 0 to 2, columns 1 to 3\n"
         "    return o;\n"
         "}\n"
         "float4 MainPS(float3 colour : TEXCOORD0) : COLOR0\n"
         "{\n"
         "    return float4(colour.r, colours._32, colours._m30 + colour.b, 1);\n"
         "}\n"
         "technique T { pass P { CullMode = None;\n"
         "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n";
}

TEST_F(EffectDrawTest, MatrixSwizzlesReadTheElementsDirect3DReads) {
  // Every element distinct: row r, column c holds (4r + c) / 16.
  D3DXMATRIX colours;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) colours.m[r][c] = float(4 * r + c) / 16.0f;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // red: _m01 = 1/16; green: _32 (one-based: row 2, column 1) = 9/16;
  // blue: _m30 + _m23 = 12/16 + 11/16, clamped to 1.
  const uint32_t expected =
      uint32_t(255.0f / 16 + 0.5f) << 16 | uint32_t(255.0f * 9 / 16 + 0.5f) << 8 | 0xFF;
  for (const char* packing : {"", "row_major "}) {
    SCOPED_TRACE(packing);
    ID3DXEffect* effect = Load(WriteEffect("swizzle.fx", SwizzleEffect(packing)));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->SetMatrix("wvp", &identity), D3D_OK);
    ASSERT_EQ(effect->SetMatrix("colours", &colours), D3D_OK);
    ExpectCentreNear(effect, expected, "");
    EXPECT_EQ(effect->Release(), 0u);
  }
}

TEST_F(EffectDrawTest, VposCountsPixelsFromTheTopLeftAndVfaceTellsTheSide) {
  ID3DXEffect* effect = Load(WriteEffect(
      "vpos.fx",
      "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
      "float4 MainPS(float2 pixel : VPOS, float face : VFACE) : COLOR0\n"
      "{ return float4(pixel / 255, face > 0 ? 1 : 0, 1); }\n"
      "technique T { pass P { CullMode = None;\n"
      "  VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n"));
  ASSERT_NE(effect, nullptr);
  // Square's triangles run counter-clockwise on screen: Direct3D's back faces. Swapping two
  // corners of each makes them clockwise, its front faces.
  const std::vector<float> back = Square(0, 0, 1);
  std::vector<float> front = back;
  for (size_t triangle = 0; triangle < front.size(); triangle += 9)
    std::swap_ranges(front.begin() + long(triangle), front.begin() + long(triangle) + 3,
                     front.begin() + long(triangle) + 3);
  for (bool facing : {true, false}) {
    const std::vector<uint32_t> pixels = DrawPass(effect, facing ? front : back);
    ASSERT_FALSE(pixels.empty());
    // Pixel (x, y) sees VPOS (x, y): whole numbers, y down, as in Direct3D 9.
    for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {10, 20}, {200, 3}, {7, 150}})
      EXPECT_EQ(Rgb(pixels, x, y), uint32_t(x) << 16 | uint32_t(y) << 8 | (facing ? 0xFFu : 0u))
          << x << "," << y << (facing ? " front" : " back");
  }
  EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(EffectDrawTest, EachElementOfASamplerArrayReadsItsOwnTexture) {
  // Two 2x1 textures: the first red then green, the second blue then white. The array's first
  // element samples with Point, the second with Linear, so halfway between the texels only the
  // second blends.
  ID3DXEffect* effect = Load(WriteEffect(
      "sampler_array.fx",
      "texture first;\n"
      "texture second;\n"
      "sampler2D maps[2] = {\n"
      "  sampler_state { Texture = <first>; MinFilter = Point; MagFilter = Point; },\n"
      "  sampler_state { Texture = <second>; MinFilter = Linear; MagFilter = Linear;\n"
      "                  AddressU = Clamp; } };\n"
      "float2 coord;\n"
      "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
      "float4 MainPS() : COLOR0\n"
      "{ return float4(tex2D(maps[0], coord).rg, tex2D(maps[1], coord).r, 1); }\n"
      "technique T { pass P { CullMode = None;\n"
      "  VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n"));
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* first = MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
  IDirect3DTexture9* second = MakeTexture(2, 1, {0xFF0000FFu, 0xFFFFFFFFu});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(effect->SetTexture("first", first), D3D_OK);
  ASSERT_EQ(effect->SetTexture("second", second), D3D_OK);
  auto sample = [&](float u) {
    const float coord[2] = {u, 0.5f};
    EXPECT_EQ(effect->SetValue("coord", coord, sizeof coord), D3D_OK);
    const std::vector<uint32_t> pixels = DrawPass(effect, Square(0, 0, 1), 0);
    return pixels.empty() ? 0xDEADBEEFu : Rgb(pixels, 10, 10);
  };
  // Red and green from the first, blue from the second's red.
  EXPECT_EQ(sample(0.25f), 0xFF0000u);
  EXPECT_EQ(sample(0.75f), 0x00FFFFu);
  // Past the middle the first still gives one texel; the second blends 60% of its white.
  const uint32_t between = sample(0.55f);
  EXPECT_EQ(between >> 8, 0x00FF00u >> 8) << std::hex << between;
  EXPECT_NEAR(int(between & 0xFF), 153, 2) << std::hex << between;
  EXPECT_EQ(effect->Release(), 0u);
  for (DWORD stage : {0u, 1u}) device_->SetTexture(stage, nullptr);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(EffectDrawTest, AParameterPicksThePassShaderFromAShaderArray) {
  ID3DXEffect* effect = Load(WriteEffect(
      "picked.fx",
      "int which = 0;\n"
      "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
      "float4 Tint(uniform float4 colour) : COLOR0 { return colour; }\n"
      "PixelShader tints[2] = { compile ps_3_0 Tint(float4(1, 0, 0, 1)),\n"
      "                         compile ps_3_0 Tint(float4(0, 1, 0, 1)) };\n"
      "technique T { pass P { CullMode = None; VertexShader = compile vs_3_0 MainVS();\n"
      "  PixelShader = (tints[which]); } }\n"));
  ASSERT_NE(effect, nullptr);
  auto draw = [&](bool commitInside, int inside) {
    const std::vector<uint32_t> pixels = DrawPass(effect, Square(0, 0, 1), kBackground, [&]() {
      if (!commitInside) return;
      EXPECT_EQ(effect->SetInt("which", inside), D3D_OK);
      EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    });
    return pixels.empty() ? 0xDEADBEEFu : Rgb(pixels, 20, 20);
  };
  EXPECT_EQ(draw(false, 0), 0xFF0000u);
  ASSERT_EQ(effect->SetInt("which", 1), D3D_OK);
  EXPECT_EQ(draw(false, 0), 0x00FF00u);
  // Changed inside the pass, the pick takes effect at CommitChanges; past the end, the last.
  EXPECT_EQ(draw(true, 0), 0xFF0000u);
  EXPECT_EQ(draw(true, 7), 0x00FF00u);
  EXPECT_EQ(effect->Release(), 0u);
}

// Assembly passes as the SDK samples write them, each drawn over the whole target with a 2x1
// texture (red, green) read at its green texel and colour = (0.25, 0.5, 0.75, 1).
TEST_F(EffectDrawTest, AssemblyPassesDrawWhatTheirInstructionsCompute) {
  struct Case {
    const char* name;
    const char* pass;
    uint32_t expected;
  };
  const Case cases[] = {
      {"vs_1_1 diffuse colour, ps_1_1",
       "VertexShaderConstant1[0] = <colour>;\n"
       "VertexShader = asm { vs_1_1 dcl_position v0 mov oPos, v0 mov oD0, c0 };\n"
       "PixelShader = asm { ps_1_1 mov r0, v0 };",
       0x4080BFu},
      {"ps_1_1 textured, doubled",
       "VertexShaderConstant1[0] = <colour>;\n"
       "VertexShaderConstant[1] = {0.75, 0.5, 0, 1};\n"
       "Sampler[0] = (imageSampler);\n"
       "VertexShader = asm { vs.1.1\n dcl_position v0\n mov oPos, v0\n mov oD0, c0\n"
       "                     mov oT0, c1 };\n"
       "PixelShader = asm { ps.1.1\n tex t0\n mul_x2 r0, t0, v0\n +mov r0.a, t0.a };",
       0x00FF00u},
      {"ps_2_0 texld and mad",
       "PixelShaderConstantF[0] = <colour>;\n"
       "Sampler[0] = <imageSampler>;\n"
       "VertexShader = asm { vs_2_0\n dcl_position v0\n def c1, 0.75, 0.5, 0, 1\n"
       "                     mov oPos, v0\n mov oT0.xy, c1 };\n"
       "PixelShader = asm { ps_2_0\n dcl t0.xy\n dcl_2d s0\n def c1, 0.5, 0.25, 0, 0\n"
       "                    texld r0, t0, s0\n mad r0, r0, c0, c1\n mov oC0, r0 };",
       0x80BF00u},
      {"ps_2_0 cmp, swizzle and negation",
       "PixelShaderConstant1[0] = <colour>;\n"
       "VertexShader = asm { vs_2_0 dcl_position v0 mov oPos, v0 };\n"
       "PixelShader = asm { ps_2_0\n def c1, 1, -0.5, 0, 1\n"
       "                    cmp r0, -c1, c0, c1.w\n mov oC0, r0.xyzw };",
       0xFF80BFu},
      {"vs_3_0 rep and relative address, ps_3_0 abs",
       "VertexShader = asm { vs_3_0\n dcl_position v0\n dcl_position o0\n dcl_texcoord0 o1\n"
       "  defi i0, 3, 0, 1, 0\n def c2, 0.1, 0.2, 0.05, 0\n def c4, 1, 0, 0, 0\n"
       "  def c5, 1, 0, 0, 1\n def c6, 0, 0, 1, 1\n"
       "  mov o0, v0\n mov r0, c3\n rep i0\n   add r0, r0, c2\n endrep\n"
       "  mova a0.x, c4.x\n add r0, r0, c[a0.x + 5]\n mov o1, -r0 };\n"
       "PixelShader = asm { ps_3_0\n dcl_texcoord0 v0\n mov_sat oC0, v0_abs.zyxw };",
       0xFF994Du},
      {"ps_3_0 if on a bool register",
       "PixelShaderConstant1[0] = <colour>;\n"
       "PixelShaderConstantB[0] = <flag>;\n"
       "VertexShader = asm { vs_3_0 dcl_position v0 dcl_position o0 mov o0, v0 };\n"
       "PixelShader = asm { ps_3_0\n def c1, 1, 0, 0, 1\n if b0\n mov r0, c0\n else\n"
       "                    mov r0, c1\n endif\n mov oC0, r0 };",
       0x4080BFu},
      // rcp 0.25, rsq 0.5, pow 0.5; dp3 with (4, 0.25, 0.5) is 1.375, frc 0.375; then
      // 0.375 * colour + 0.625 * r0.
      {"ps_2_0 scalar functions and lrp",
       "PixelShaderConstant1[0] = <colour>;\n"
       "VertexShader = asm { vs_2_0 dcl_position v0 mov oPos, v0 };\n"
       "PixelShader = asm { ps_2_0\n def c1, 4, 0.25, 0.5, 2\n rcp r0.x, c1.x\n"
       "  rsq r0.y, c1.x\n pow r0.z, c1.y, c1.z\n mov r0.w, c1.w\n dp3 r1, r0, c1\n"
       "  frc r1, r1\n lrp r2, r1.x, c0, r0\n mov oC0, r2 };",
       0x408097u},
      // nrm (3, 0, 4) is (0.6, 0, 0.8); its cross with y is (-0.8, 0, 0.6), max with 0 keeps z;
      // the loop adds c1 and c2, so only z reaches 4 and sge keeps z; cos 0 halved is y.
      {"vs_2_0 nrm, crs, loop over aL, sge, sincos",
       "VertexShader = asm { vs_2_0\n dcl_position v0\n def c1, 3, 0, 4, 0\n"
       "  def c2, 0, 1, 0, 0.5\n defi i0, 2, 1, 1, 0\n mov oPos, v0\n nrm r0, c1\n"
       "  crs r1.xyz, r0, c2\n max r1.xyz, r1, c2.x\n mov r2, c2.x\n loop aL, i0\n"
       "    add r2, r2, c[aL]\n endloop\n sge r3, r2, c1.z\n mul r1.z, r1.z, r3.z\n"
       "  mov r1.x, c2.w\n sincos r4.xy, c2.x, c3, c4\n mul r1.y, r4.x, c2.w\n"
       "  mov oD0, r1 };\n"
       "PixelShader = asm { ps_2_0 dcl v0 mov oC0, v0 };",
       0x808099u},
      // The green texel where c2 is above one half, colour elsewhere; red from the coordinates.
      {"ps_1_4 texcrd, texld, phase, cnd",
       "PixelShaderConstant1[0] = <colour>;\n"
       "VertexShaderConstant[1] = {0.75, 0.5, 0, 1};\n"
       "Sampler[0] = (imageSampler);\n"
       "VertexShader = asm { vs_1_1 dcl_position v0 mov oPos, v0 mov oT0, c1 };\n"
       "PixelShader = asm { ps_1_4\n def c2, 1, 0, 1, 0\n texcrd r1.rgb, t0\n texld r0, t0\n"
       "  phase\n cnd r0, c2, r0, c0\n add r0.r, r0, r1 };",
       0xBF8000u},
      {"ps_2_0 texkill leaves the background",
       "PixelShaderConstant1[0] = <colour>;\n"
       "VertexShader = asm { vs_2_0 dcl_position v0 mov oPos, v0 };\n"
       "PixelShader = asm { ps_2_0\n def c1, 1, -1, 1, 1\n mov r0, c1\n texkill r0\n"
       "  mov oC0, c0 };",
       0x000000u},
  };
  IDirect3DTexture9* image = MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
  ASSERT_NE(image, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    ID3DXEffect* effect = Load(
        WriteEffect("asm.fx", std::string("float4 colour = {0.25, 0.5, 0.75, 1};\n"
                                          "bool flag = true;\n"
                                          "texture image;\n"
                                          "sampler2D imageSampler = sampler_state {\n"
                                          "  Texture = <image>; MinFilter = Point; MagFilter = "
                                          "Point; };\n"
                                          "technique T { pass P { CullMode = None;\n") +
                                  c.pass + " } }\n"),
        nullptr, &errors);
    ASSERT_NE(effect, nullptr) << errors;
    ASSERT_EQ(effect->SetTexture("image", image), D3D_OK);
    const std::vector<uint32_t> pixels = DrawPass(effect, Square(0, 0, 1), 0);
    ASSERT_FALSE(pixels.empty());
    const uint32_t got = Rgb(pixels, 20, 20);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(got >> shift & 0xFF), int(c.expected >> shift & 0xFF), 1) << std::hex << got;
    EXPECT_EQ(effect->Release(), 0u);
  }
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(image->Release(), 0u);
}

// An instruction this runtime cannot assemble makes its technique invalid, with the instruction
// and its line in the message, and the others still run.
TEST_F(EffectDrawTest, AnUnknownAssemblyInstructionRefusesOnlyItsTechnique) {
  const std::string bad =
      "technique Bad { pass P {\n"
      "  VertexShader = asm { vs_1_1 dcl_position v0 mov oPos, v0 };\n"
      "  PixelShader = asm {\n"
      "    ps_1_1\n"
      "    texbem t1, t0\n"
      "    mov r0, t1\n"
      "  }; } }\n";
  std::string errors;
  EXPECT_EQ(Load(WriteEffect("bad.fx", bad), nullptr, &errors), nullptr);
  EXPECT_NE(errors.find("bad.fx(5,5): error: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("'texbem'"), std::string::npos) << errors;

  ID3DXEffect* effect = Load(
      WriteEffect(
          "mixed.fx",
          bad +
              std::string(
                  "technique Good { pass P { CullMode = None;\n"
                  "  VertexShader = asm { vs_1_1 dcl_position v0 def c0, 0, 1, 0, 1 mov oPos, v0\n"
                  "                       mov oD0, c0 };\n"
                  "  PixelShader = asm { ps_1_1 mov r0, v0 }; } }\n")),
      nullptr, &errors);
  ASSERT_NE(effect, nullptr) << errors;
  EXPECT_EQ(effect->ValidateTechnique("Bad"), E_FAIL);
  EXPECT_EQ(effect->ValidateTechnique("Good"), D3D_OK);
  ASSERT_EQ(effect->SetTechnique("Good"), D3D_OK);
  const std::vector<uint32_t> pixels = DrawPass(effect, Square(0, 0, 1));
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(Rgb(pixels, 20, 20), 0x00FF00u);
  EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(EffectDrawTest, DepthFromZeroToOneMeetsTheClearedDepth) {
  ID3DXEffect* effect = Load(WriteEffect("depth.fx", MatrixEffect("")));
  ASSERT_NE(effect, nullptr);
  // z = 0.5 after the transform.
  D3DXMATRIX wvp;
  D3DXMatrixTranslation(&wvp, 0.0f, 0.0f, 0.5f);
  ASSERT_EQ(effect->SetMatrix("wvp", &wvp), D3D_OK);
  for (float cleared : {0.55f, 0.45f}) {
    ASSERT_EQ(
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, cleared, 0),
        D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DrawPositions(effect, Square(0, 0, 0.5f), true);
    ASSERT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->End(), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Rgb(pixels, width_ / 2, height_ / 2),
              cleared > 0.5f ? kTint : (kBackground & 0xFFFFFFu))
        << "depth cleared to " << cleared;
  }
  EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(EffectDrawTest, ThePassStatesReachTheDevicesOwnDraws) {
  ID3DXEffect* effect = Load(WriteEffect(
      "additive.fx", MatrixEffect("",
                                  "AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; "
                                  "CullMode = None; ZEnable = false;")));
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const float tint[4] = {64 / 255.0f, 32 / 255.0f, 16 / 255.0f, 1.0f};
  ASSERT_EQ(effect->SetMatrix("wvp", &identity), D3D_OK);
  ASSERT_EQ(effect->SetValue("tint", tint, sizeof tint), D3D_OK);

  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const std::vector<uint32_t> pixels =
      DrawDeclared(effect, elements, Square(0, 0, 0.5f), 3 * sizeof(float));

  // One plus one: the background and the tint add up inside the square.
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(Rgb(pixels, width_ / 2, height_ / 2), 0x606070u);
  EXPECT_EQ(Rgb(pixels, 10, 10), kBackground & 0xFFFFFFu);
  EXPECT_EQ(effect->Release(), 0u);
}

// The alpha test, the stencil test (one- and two-sided) and the fill mode, set by a pass over
// a pixel shader of its own, change the pixels as Direct3D 9's do. The shader's alpha runs from
// 0 at the frame's left edge to 1 at its right: column x has (x + 0.5) / width, which Direct3D
// compares as round(alpha * 255) with the reference.
TEST_F(EffectDrawTest, AlphaStencilAndFillStatesOfAPassChangeThePixelsAsDirect3DDoes) {
  struct Probe {
    int x, y;  // in eighths of the frame
    bool drawn;
  };
  struct Case {
    const char* states;
    // Columns whose rounded alpha compares true with `ref` by `compare` are drawn; none: the
    // probes decide.
    int ref;
    bool (*compare)(int alpha, int ref);
    std::vector<Probe> probes;
  };
  auto greaterEqual = [](int a, int r) { return a >= r; };
  auto less = [](int a, int r) { return a < r; };
  auto equal = [](int a, int r) { return a == r; };
  const Case cases[] = {
      {"AlphaTestEnable = true; AlphaFunc = GreaterEqual; AlphaRef = 128;", 128, greaterEqual, {}},
      {"AlphaTestEnable = true; AlphaFunc = Less; AlphaRef = 64;", 64, less, {}},
      {"AlphaTestEnable = true; AlphaFunc = Equal; AlphaRef = 200;", 200, equal, {}},
      // Off, the function does nothing.
      {"AlphaTestEnable = false; AlphaFunc = Never;", 0, nullptr, {{4, 4, true}, {3, 3, true}}},
      // The stencil was cleared to 0.
      {"StencilEnable = true; StencilFunc = Equal; StencilRef = 0;", 0, nullptr, {{4, 4, true}}},
      {"StencilEnable = true; StencilFunc = Equal; StencilRef = 1;", 0, nullptr, {{4, 4, false}}},
      {"StencilEnable = true; StencilFunc = Equal; StencilRef = 1; StencilMask = 2;",
       0,
       nullptr,
       {{4, 4, true}}},
      // The square's triangles run counter-clockwise on screen: one-sided, the regular function
      // holds for them; two-sided, the CCW_ one.
      {"StencilEnable = true; StencilFunc = Never; CCW_StencilFunc = Always;",
       0,
       nullptr,
       {{4, 4, false}}},
      {"StencilEnable = true; TwoSidedStencilMode = true; StencilFunc = Never;"
       " CCW_StencilFunc = Always;",
       0,
       nullptr,
       {{4, 4, true}}},
      {"StencilEnable = true; TwoSidedStencilMode = true; StencilFunc = Always;"
       " CCW_StencilFunc = Never;",
       0,
       nullptr,
       {{4, 4, false}}},
      // A square over the middle half: wireframe leaves its inside, away from the diagonal.
      // OpenGL ES fills solid only, and the effect says the state is skipped.
      {"FillMode = Wireframe;",
       0,
       nullptr,
       {{3, 5, !d3d9::kGLProfile.polygonMode}, {5, 3, !d3d9::kGLProfile.polygonMode}}},
      {"FillMode = Solid;", 0, nullptr, {{3, 5, true}, {5, 3, true}}},
  };
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const uint32_t background = kBackground & 0xFFFFFFu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    ID3DXEffect* effect = Load(WriteEffect(
        "tests.fx",
        std::string("struct VOut { float4 p : POSITION; float u : TEXCOORD0; };\n"
                    "VOut MainVS(float3 p : POSITION)\n"
                    "{ VOut o; o.p = float4(p, 1); o.u = p.x * 0.5 + 0.5; return o; }\n"
                    "float4 MainPS(float u : TEXCOORD0) : COLOR0 { return float4(1, 0, 1, u); }\n"
                    "technique T { pass P { CullMode = None; ") +
            c.states +
            "\n  VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); "
            "} }\n"));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
    const float half = c.compare ? 1.0f : 0.5f;
    const std::vector<uint32_t> pixels =
        DrawDeclared(effect, elements, Square(0, 0, half), 3 * sizeof(float));
    ASSERT_FALSE(pixels.empty());
    if (c.compare) {
      int checked = 0;
      for (int x = 0; x < width_; ++x) {
        const float exact = (float(x) + 0.5f) / float(width_) * 255.0f;
        // Columns within a hair of a rounding step could go either way.
        if (std::abs(exact - std::floor(exact) - 0.5f) < 0.05f) continue;
        const bool drawn = c.compare(int(std::floor(exact + 0.5f)), c.ref);
        EXPECT_EQ(Rgb(pixels, x, height_ / 2), drawn ? kTint : background) << "column " << x;
        ++checked;
      }
      EXPECT_GT(checked, width_ / 2);
    }
    for (const Probe& probe : c.probes)
      EXPECT_EQ(Rgb(pixels, probe.x * width_ / 8, probe.y * height_ / 8),
                probe.drawn ? kTint : background)
          << "at " << probe.x << "/8, " << probe.y << "/8";
    EXPECT_EQ(effect->Release(), 0u);
  }
}

// A pass without shaders draws with the device's fixed-function pipeline and the states it
// sets: without lighting the uncoloured vertices are white; with it, and no light on, the
// default black material gives black. End puts the device's lighting back.
TEST_F(EffectDrawTest, APassWithoutShadersDrawsWithTheFixedFunctionPipeline) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  for (bool lighting : {false, true}) {
    ID3DXEffect* effect = Load(
        WriteEffect("fixed.fx", std::string("technique T { pass P { CullMode = None; Lighting = ") +
                                    (lighting ? "true" : "false") + "; } }\n"));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->ValidateTechnique(effect->GetCurrentTechnique()), D3D_OK);
    const std::vector<uint32_t> pixels =
        DrawDeclared(effect, elements, Square(0, 0, 0.5f), 3 * sizeof(float));
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Rgb(pixels, width_ / 2, height_ / 2), lighting ? 0u : 0xFFFFFFu);
    EXPECT_EQ(Rgb(pixels, 10, 10), kBackground & 0xFFFFFFu);
    DWORD restored = FALSE;
    device_->GetRenderState(D3DRS_LIGHTING, &restored);
    EXPECT_EQ(restored, DWORD(TRUE));
    EXPECT_EQ(effect->Release(), 0u);
  }
}

// Passes that program one stage run the other on the fixed-function pipeline, linked by
// semantic. A sprite pass (no vertex shader) over XYZRHW vertices covers exactly the pixels of
// its rectangle, columns 10 to 29 and rows 20 to 39, and multiplies the texel it reads at
// TEXCOORD0 (a float2) by the diffuse colour and the tint: 0x8040C0 * 0xFFFF80 * (0.5, 1, 1) on
// the left texel, 0x20E0FF * 0xFFFF80 * (0.5, 1, 1) on the right. A vertex-shader-only pass
// gets the default stage 0, which modulates its COLOR0 by the white of no texture, and the
// pipeline's fog.
TEST_F(EffectDrawTest, PassesThatProgramOneStageRunTheOtherOnTheFixedFunctionPipeline) {
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFF8040C0u, 0xFF20E0FFu});
  ASSERT_NE(texture, nullptr);
  const char* const kEffect =
      "texture tex;\n"
      "sampler S = sampler_state { Texture = <tex>; MinFilter = Point; MagFilter = Point; };\n"
      "float4 tint = {0.5, 1, 1, 1};\n"
      "float4 color = {0.25, 0.5, 1, 1};\n"
      "float4 SpritePS(float2 uv : TEXCOORD0, float4 diffuse : COLOR0) : COLOR0\n"
      "{ return tex2D(S, uv) * diffuse * tint; }\n"
      "void MainVS(float3 p : POSITION, out float4 position : POSITION,\n"
      "            out float4 diffuse : COLOR0) { position = float4(p, 1); diffuse = color; }\n"
      "technique Sprite { pass P { CullMode = None; VertexShader = null;\n"
      "    PixelShader = compile ps_2_0 SpritePS(); } }\n"
      "technique VertexOnly { pass P { CullMode = None; PixelShader = NULL;\n"
      "    VertexShader = compile vs_2_0 MainVS(); } }\n"
      "technique Model3 { pass P { PixelShader = compile ps_3_0 SpritePS(); } }\n"
      "void FogVS(float3 p : POSITION, out float4 position : POSITION, out float4 diffuse : "
      "COLOR0,\n"
      "           out float fog : FOG) { position = float4(p.xy, 0.5, 1); diffuse = color; fog = "
      "0.25; }\n"
      "technique VertexFog { pass P { CullMode = None; ZEnable = false; FogEnable = true; FogColor "
      "= 0xFFFF0000;\n"
      "    VertexShader = compile vs_2_0 FogVS(); } }\n"
      "technique TableFog { pass P { CullMode = None; ZEnable = false; FogEnable = true; FogColor "
      "= 0xFFFF0000;\n"
      "    FogTableMode = Linear; FogStart = 0; FogEnd = 1;\n"
      "    VertexShader = compile vs_2_0 FogVS(); } }\n";
  std::string errors;
  ID3DXEffect* effect = Load(WriteEffect("one_stage.fx", kEffect), nullptr, &errors);
  ASSERT_NE(effect, nullptr) << errors;
  ASSERT_EQ(effect->SetTexture("tex", texture), D3D_OK);
  D3DXHANDLE next = nullptr;
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechniqueByName("Sprite"));
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("VertexOnly")), D3D_OK);
  // Direct3D 9 runs shader model 3 with model 3 only.
  EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("Model3")), E_FAIL);

  const D3DVERTEXELEMENT9 screen[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  const D3DCOLOR diffuse = 0xFFFFFF80u;
  float c;
  std::memcpy(&c, &diffuse, sizeof c);
  auto corner = [&](float x, float y, float u) {
    return std::vector<float>{x, y, 0.5f, 1, c, u, 0};
  };
  std::vector<float> quad;
  for (const auto& v : {corner(10, 20, 0), corner(30, 20, 1), corner(10, 40, 0), corner(10, 40, 0),
                        corner(30, 20, 1), corner(30, 40, 1)})
    quad.insert(quad.end(), v.begin(), v.end());
  std::vector<uint32_t> pixels = DrawDeclared(effect, screen, quad, 28);
  ASSERT_FALSE(pixels.empty());
  const uint32_t left = 0x404060u, right = 0x10E080u, background = kBackground & 0xFFFFFFu;
  for (int y : {20, 30, 39}) {
    ExpectNearRgb(Rgb(pixels, 10, y), left, "left texel at row " + std::to_string(y));
    ExpectNearRgb(Rgb(pixels, 29, y), right, "right texel at row " + std::to_string(y));
  }
  for (const auto& [x, y] : {std::pair<int, int>{9, 30}, {30, 30}, {20, 19}, {20, 40}})
    EXPECT_EQ(Rgb(pixels, x, y), background) << x << "," << y;

  ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("VertexOnly")), D3D_OK);
  const D3DVERTEXELEMENT9 positions[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  pixels = DrawDeclared(effect, positions, Square(0, 0, 0.5f), 3 * sizeof(float));
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(Rgb(pixels, width_ / 2, height_ / 2), 0x4080FFu, "vertex shader's COLOR0");
  EXPECT_EQ(Rgb(pixels, 10, 10), background);
  // Fog toward red: by the factor the shader writes to FOG, 0.25, or by the table's linear
  // factor at the depth of 0.5 it writes, 0.5.
  ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("VertexFog")), D3D_OK);
  pixels = DrawDeclared(effect, positions, Square(0, 0, 0.5f), 3 * sizeof(float));
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(Rgb(pixels, width_ / 2, height_ / 2), 0xCF2040u, "the shader's fog factor");
  ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("TableFog")), D3D_OK);
  pixels = DrawDeclared(effect, positions, Square(0, 0, 0.5f), 3 * sizeof(float));
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(Rgb(pixels, width_ / 2, height_ / 2), 0xA04080u, "table fog at depth 0.5");
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(texture->Release(), 0u);
}

// A pass without shaders sets the fixed-function pipeline's states itself, as D3DX does: a
// light, the material, a world matrix, stage 0's texture and two texture stages. The quad
// (-0.5 to 0.5, scaled by half) faces the light head on, so stage 0 gives the texel
// (128, 64, 192) times the light's (0.5, 1, 1) = (64, 64, 192), and stage 1 adds the texture
// factor's (32, 0, 0). What the pipeline cannot honour is named; End puts the device back.
TEST_F(EffectDrawTest, FixedFunctionStatesOfAPassReachTheDevice) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFF8040C0u});
  ASSERT_NE(texture, nullptr);
  const char* const kEffect =
      "texture tex;\n"
      "float4 lightColor = {0.5, 1, 1, 1};\n"
      "float4x4 world = {0.5, 0, 0, 0,  0, 0.5, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};\n"
      "technique T { pass P {\n"
      "    CullMode = None; Lighting = true;\n"
      "    LightEnable[0] = true; LightType[0] = Directional; LightDiffuse[0] = <lightColor>;\n"
      "    LightDirection[0] = float3(0, 0, 1);\n"
      "    MaterialDiffuse = {1, 1, 1, 1}; MaterialAmbient = {0, 0, 0, 0};\n"
      "    WorldTransform[0] = <world>; Texture[0] = <tex>;\n"
      "    ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;\n"
      "    ColorOp[1] = Add; ColorArg1[1] = Current; ColorArg2[1] = TFactor;\n"
      "    TextureFactor = 0x00200000; ColorOp[2] = BumpEnvMap;\n"
      "} }\n";
  std::string debug;
  win32::SetDebugOutputSink(
      [](const char* text, void* to) { *static_cast<std::string*>(to) += text; }, &debug);
  std::string errors;
  ID3DXEffect* effect = Load(WriteEffect("stages.fx", kEffect), nullptr, &errors);
  win32::SetDebugOutputSink(nullptr, nullptr);
  ASSERT_NE(effect, nullptr) << errors;
  EXPECT_NE(debug.find("technique 'T', pass 'P': the pass state 'ColorOp[2]' is not honoured"),
            std::string::npos)
      << debug;
  ASSERT_EQ(effect->SetTexture("tex", texture), D3D_OK);
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  const std::vector<float> xyz = Square(0, 0, 0.5f);
  std::vector<float> vertices;
  for (size_t i = 0; i < xyz.size(); i += 3)
    vertices.insert(vertices.end(), {xyz[i], xyz[i + 1], 0.5f, 0, 0, -1, 0, 0});
  const std::vector<uint32_t> pixels = DrawDeclared(effect, elements, vertices, 32);
  ASSERT_FALSE(pixels.empty());
  ExpectNearRgb(Rgb(pixels, width_ / 2, height_ / 2), 0x6040C0u, "lit, textured, factor added");
  // Scaled by the world matrix to the middle quarter.
  EXPECT_EQ(Rgb(pixels, width_ * 5 / 16, height_ / 2), kBackground & 0xFFFFFFu);

  DWORD op = 0;
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
  BOOL enabled = TRUE;
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), D3D_OK);
  EXPECT_FALSE(enabled);
  D3DMATRIX world{};
  device_->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._11, 1.0f);
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_EQ(texture->Release(), 0u);
}

// Pixel shaders in forms glslang alone refuses, each giving a colour worked out by hand the
// way Direct3D's compiler computes it.
TEST_F(EffectDrawTest, FormsGlslangRefusesComputeWhatDirect3DComputes) {
  const struct {
    const char* name;
    const char* shaders;
    uint32_t expected;
    const char* vertexShader = "MainVS";
  } cases[] = {
      // A preshader: (1, 0.5, 0) / 2 + 0.25.
      {"preshader.fx",
       "float3 Half(float3 c) { return c * 0.5; }\n"
       "static const float3 kColour = Half(float3(1, 0.5, 0)) + 0.25;\n"
       "static const float kAlpha = kColour.r + 0.25;\n"
       "float4 MainPS() : COLOR0 { return float4(kColour, kAlpha); }\n",
       0xBF8040},
      // The second row of a flat list.
      {"table.fx",
       "static const float4 kTable[2] = { 0, 0, 0, 1,\n"
       "                                  0.25, 0.5, 0.75, 1 };\n"
       "float4 MainPS() : COLOR0 { return kTable[1]; }\n",
       0x4080BF},
      // The components dealt out in order: rg = (0.25, 0.5), ba = (0.75, 1).
      {"split.fx",
       "float4 Source = { 0.25, 0.5, 0.75, 1 };\n"
       "float4 MainPS() : COLOR0 {\n"
       "    float2 rg, ba;\n"
       "    float4(rg, ba) = Source;\n"
       "    return float4(ba.x, rg.y, rg.x, 1);\n"
       "}\n",
       0xBF8040},
      // The shader halves its copy of the parameter's red and green, on each draw afresh.
      {"ambient.fx",
       "float4 Ambient : AMBIENT < string UIWidget = \"Color\"; > = { 0.5, 0.5, 0.5, 1 };\n"
       "float4 MainPS() : COLOR0 { Ambient.rg *= 0.5; return Ambient; }\n",
       0x404080},
      // A local static computed from a function of a parameter: 0.25 * 2 + 0.25.
      {"local.fx",
       "float Gain = 2;\n"
       "float Scaled(float v) { return v * Gain; }\n"
       "float4 MainPS() : COLOR0 {\n"
       "    static float level = Scaled(0.25) + 0.25;\n"
       "    return float4(level, level, 0, 1);\n"
       "}\n",
       0xBFBF00},
      // An output array on one semantic takes consecutive usage indices, as in blur passes.
      {"taps.fx",
       "struct Taps { float4 position : POSITION; float2 uv[3] : TEXCOORD1; };\n"
       "Taps TapsVS(float3 p : POSITION) {\n"
       "    Taps o; o.position = float4(p, 1);\n"
       "    o.uv[0] = float2(0.25, 0); o.uv[1] = float2(0.5, 0); o.uv[2] = float2(0.75, 1);\n"
       "    return o;\n"
       "}\n"
       "float4 MainPS(Taps taps) : COLOR0 {\n"
       "    return float4(taps.uv[2].x, taps.uv[1].x, taps.uv[0].x, taps.uv[2].y);\n"
       "}\n",
       0xBF8040, "TapsVS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    ID3DXEffect* effect = Load(
        WriteEffect(c.name,
                    std::string(c.shaders) +
                        "float4 MainVS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n"
                        "technique T { pass P { CullMode = None;\n"
                        "    VertexShader = compile vs_3_0 " +
                        c.vertexShader +
                        "();\n"
                        "    PixelShader = compile ps_3_0 MainPS(); } }\n"),
        nullptr, &errors);
    ASSERT_NE(effect, nullptr) << errors;
    for (int draw = 0; draw < 2; ++draw) {
      ExpectCentreNear(effect, c.expected, "draw " + std::to_string(draw));
    }
    EXPECT_EQ(effect->Release(), 0u);
  }
}

TEST_F(EffectDrawTest, AMatrixVertexInputTakesAColumnFromEachUsageIndex) {
  // As instancing samples write it: the vertex carries a D3DXMATRIX's rows in TEXCOORD1 to 4,
  // which fill the HLSL matrix's columns, so the shader transposes it back.
  ID3DXEffect* effect = Load(WriteEffect(
      "instanced.fx",
      "float4 tint = {1, 0, 1, 1};\n"
      "float4 MainVS(float3 position : POSITION, float4x4 instance : TEXCOORD1) : POSITION\n"
      "{ return mul(float4(position, 1), transpose(instance)); }\n"
      "float4 MainPS() : COLOR0 { return tint; }\n"
      "technique T { pass P { CullMode = None; ZEnable = false;\n"
      "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n"));
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX scale, move, world;
  D3DXMatrixScaling(&scale, 0.5f, 0.25f, 1.0f);
  D3DXMatrixTranslation(&move, 0.25f, -0.5f, 0.5f);
  D3DXMatrixMultiply(&world, &scale, &move);

  std::vector<D3DVERTEXELEMENT9> elements = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}};
  for (BYTE row = 0; row < 4; ++row)
    elements.push_back({0, WORD(12 + 16 * row), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT,
                        D3DDECLUSAGE_TEXCOORD, BYTE(1 + row)});
  elements.push_back(D3DDECL_END());
  const std::vector<float> square = Square(0, 0, 0.2f);
  std::vector<float> vertices;
  for (size_t v = 0; v < square.size(); v += 3) {
    vertices.insert(vertices.end(), square.begin() + long(v), square.begin() + long(v) + 3);
    vertices.insert(vertices.end(), &world.m[0][0], &world.m[0][0] + 16);
  }
  const std::vector<uint32_t> pixels =
      DrawDeclared(effect, elements.data(), vertices, 19 * sizeof(float));
  ASSERT_FALSE(pixels.empty());
  const ScreenBox box = Project(0, 0, 0.2f, world, width_, height_);
  const int midX = int((box.left + box.right) / 2), midY = int((box.top + box.bottom) / 2);
  EXPECT_EQ(Rgb(pixels, midX, midY), kTint);
  EXPECT_EQ(Rgb(pixels, int(box.left) + 2, midY), kTint);
  EXPECT_EQ(Rgb(pixels, int(box.right) - 2, midY), kTint);
  EXPECT_EQ(Rgb(pixels, int(box.left) - 2, midY), kBackground & 0xFFFFFFu);
  EXPECT_EQ(Rgb(pixels, midX, int(box.bottom) + 2), kBackground & 0xFFFFFFu);
  EXPECT_EQ(effect->Release(), 0u);
}

const char* const kTextureEffect =
    "texture3D volumeTexture;\n"
    "texture imageTexture;\n"
    "sampler3D volumeSampler = sampler_state {\n"
    "    Texture = <volumeTexture>; MinFilter = Point; MagFilter = Linear; MipFilter = None;\n"
    "    AddressU = Clamp; AddressV = Clamp; AddressW = Clamp; };\n"
    "sampler2D imageSampler = sampler_state {\n"
    "    Texture = <imageTexture>; MinFilter = Point; MagFilter = Point; MipFilter = None;\n"
    "    AddressU = Clamp; AddressV = Clamp; };\n"
    "float3 volumeCoord;\n"
    "float2 imageCoord;\n"
    "float4 MainVS(float3 position : POSITION) : POSITION { return float4(position, 1); }\n"
    "float4 MainPS() : COLOR0\n"
    "{\n"
    "    return float4(tex3D(volumeSampler, volumeCoord).r, tex2D(imageSampler, imageCoord).gb, "
    "1);\n"
    "}\n"
    "technique T { pass P { ZEnable = false;\n"
    "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n";

uint8_t VolumeTexel(int x, int y, int z) { return uint8_t(20 * (1 + x + 2 * y + 4 * z)); }
uint32_t ImageTexel(int x, int y) {
  const int i = x + 2 * y;
  return 0xFF000000u | uint32_t(40 + 50 * i) << 8 | uint32_t(200 - 40 * i);
}

TEST_F(EffectDrawTest, VolumeAndImageTexturesReachTheirSamplers) {
  ID3DXEffect* effect = Load(WriteEffect("textures.fx", kTextureEffect));
  ASSERT_NE(effect, nullptr);
  std::vector<uint8_t> volumeTexels;
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) volumeTexels.push_back(VolumeTexel(x, y, z));
  TestVolumeTexture* volume = TestVolumeTexture::Create(&Internal(), 2, 2, 2, volumeTexels);
  ASSERT_NE(volume, nullptr);
  IDirect3DTexture9* image =
      MakeTexture(2, 2, {ImageTexel(0, 0), ImageTexel(1, 0), ImageTexel(0, 1), ImageTexel(1, 1)});
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(effect->SetTexture("volumeTexture", volume), D3D_OK);
  ASSERT_EQ(effect->SetTexture("imageTexture", image), D3D_OK);

  const std::vector<float> screen = {-1, -1, 0, 1, -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
  auto sample = [&](const float volumeCoord[3], const float imageCoord[2]) {
    EXPECT_EQ(effect->SetValue("volumeCoord", volumeCoord, 12), D3D_OK);
    EXPECT_EQ(effect->SetValue("imageCoord", imageCoord, 8), D3D_OK);
    const std::vector<uint32_t> pixels = DrawPass(effect, screen, 0);
    return pixels.empty() ? 0xDEADBEEFu : Rgb(pixels, 100, 100);
  };
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        // Texel centres: the volume's (x, y, z), the image's (y, x).
        const float volumeCoord[3] = {0.25f + 0.5f * x, 0.25f + 0.5f * y, 0.25f + 0.5f * z};
        const float imageCoord[2] = {0.25f + 0.5f * y, 0.25f + 0.5f * x};
        const uint32_t expected =
            uint32_t(VolumeTexel(x, y, z)) << 16 | (ImageTexel(y, x) & 0xFFFFu);
        EXPECT_EQ(sample(volumeCoord, imageCoord), expected) << x << " " << y << " " << z;
      }
  // Past the edge the pass's Clamp holds, where the device's default would wrap around.
  const float volumeCoord[3] = {1.25f, 0.25f, 1.25f};
  const float imageCoord[2] = {1.25f, 0.25f};
  EXPECT_EQ(sample(volumeCoord, imageCoord),
            uint32_t(VolumeTexel(1, 0, 1)) << 16 | (ImageTexel(1, 0) & 0xFFFFu));

  EXPECT_EQ(effect->Release(), 0u);
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  EXPECT_EQ(image->Release(), 0u);
  EXPECT_EQ(volume->Release(), 0u);
}

const char* const kCubeEffect =
    "textureCUBE environment;\n"
    "samplerCUBE environmentSampler = sampler_state {\n"
    "    Texture = <environment>; MinFilter = Point; MagFilter = Point; MipFilter = None; };\n"
    "float3 direction;\n"
    "float4 MainVS(float3 position : POSITION) : POSITION { return float4(position, 1); }\n"
    "float4 MainPS() : COLOR0 { return texCUBE(environmentSampler, direction); }\n"
    "technique T { pass P { ZEnable = false;\n"
    "    VertexShader = compile vs_3_0 MainVS(); PixelShader = compile ps_3_0 MainPS(); } }\n";

// Texel (x, y) of a 2x2 face: each face and corner its own colour.
uint32_t CubeTexel(int face, int x, int y) {
  return 0xFF000000u | uint32_t(40 * face + 20) << 16 | uint32_t(x ? 200 : 60) << 8 |
         uint32_t(y ? 220 : 90);
}

TEST_F(EffectDrawTest, CubeLookupsFindTheFaceAndTexelDirect3DOrientsThere) {
  ID3DXEffect* effect = Load(WriteEffect("cube.fx", kCubeEffect));
  ASSERT_NE(effect, nullptr);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3D_OK);
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            CubeTexel(face, x, y);
    ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
  }
  ASSERT_EQ(effect->SetTexture("environment", cube), D3D_OK);

  // Direct3D's faces: the major axis picks the face; u = (sc / |ma| + 1) / 2 and
  // v = (tc / |ma| + 1) / 2 pick the texel, v = 0 on the face's top row.
  struct Axis {
    int major;   // 0, 1, 2 for x, y, z
    float sign;  // of the major axis
    int sc, tc;  // axes of sc and tc
    float scSign, tcSign;
  };
  const Axis faces[6] = {{0, 1, 2, 1, -1, -1}, {0, -1, 2, 1, 1, -1}, {1, 1, 0, 2, 1, 1},
                         {1, -1, 0, 2, 1, -1}, {2, 1, 0, 1, 1, -1},  {2, -1, 0, 1, -1, -1}};
  const std::vector<float> screen = {-1, -1, 0, 1, -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
  for (int face = 0; face < 6; ++face)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const Axis& a = faces[face];
        float direction[3] = {0, 0, 0};
        direction[a.major] = a.sign;
        // sc = scSign * direction[sc] = -0.5 or +0.5 for column 0 or 1; tc likewise for rows.
        direction[a.sc] = a.scSign * (x ? 0.5f : -0.5f);
        direction[a.tc] = a.tcSign * (y ? 0.5f : -0.5f);
        ASSERT_EQ(effect->SetValue("direction", direction, sizeof direction), D3D_OK);
        const std::vector<uint32_t> pixels = DrawPass(effect, screen, 0);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(Rgb(pixels, 100, 100), CubeTexel(face, x, y) & 0xFFFFFFu)
            << "face " << face << " texel " << x << "," << y;
      }

  EXPECT_EQ(effect->Release(), 0u);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(cube->Release(), 0u);
}

}  // namespace
}  // namespace ember::test
