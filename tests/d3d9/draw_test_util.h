// What the draw tests share: a device test with a tiny GL program of its own made current
// through Device::UseProgram, as an effect pass does, and coloured vertices for it.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/d3d9/gl.h"
#include "runtime/d3d9/gl_profile.h"
#include "tests/support/device_test.h"

namespace ember::test {

// Clip-space position (Direct3D's: y up, z from 0 to 1) and a D3DCOLOR.
struct ColoredVertex {
  float x, y, z;
  uint32_t color;
};

const D3DVERTEXELEMENT9 kColoredElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END()};

// Passes the position through with the fix-ups gl_conventions.h asks of vertex shaders
// (negated y, z as 2z - w) and paints the vertex colour. The inputs are bound to the
// locations of POSITION0 (0) and COLOR0 (12) before linking.
inline ember::d3d9::IEmberProgram* MakeColorProgram(ember::d3d9::IEmberDevice9& device) {
  ember::FxCompiledPass pass;
  pass.vertexGlsl = EMBER_GLSL_VERSION R"(
in vec3 position;
in vec4 color;
out vec4 tint;
void main() {
  gl_Position = vec4(position.x, -position.y, 2.0 * position.z - 1.0, 1.0);
  tint = color;
}
)";
  pass.fragmentGlsl = EMBER_GLSL_VERSION R"(
in vec4 tint;
out vec4 fragColor;
void main() { fragColor = tint; }
)";
  pass.vertexInputs = {{"position", "POSITION", D3DDECLUSAGE_POSITION, 0},
                       {"color", "COLOR", D3DDECLUSAGE_COLOR, 0}};
  std::string error;
  ember::d3d9::IEmberProgram* program = device.CreateProgram(pass, error);
  EXPECT_NE(program, nullptr) << error;
  return program;
}

class DrawTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    program_ = MakeColorProgram(Internal());
    Internal().SetProgram(program_, 0);
    ASSERT_EQ(device_->CreateVertexDeclaration(kColoredElements, &declaration_), D3D_OK);
  }

  void TearDown() override {
    Internal().SetProgram(nullptr, 0);
    if (declaration_) declaration_->Release();
    if (program_) program_->Release();
    DeviceTest::TearDown();
  }

  // A managed vertex buffer holding the vertices.
  IDirect3DVertexBuffer9* MakeVertices(const std::vector<ColoredVertex>& vertices) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT bytes = UINT(vertices.size() * sizeof(ColoredVertex));
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    if (!buffer) return nullptr;
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), bytes);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return buffer;
  }

  IDirect3DIndexBuffer9* MakeIndices(const std::vector<uint16_t>& indices) {
    IDirect3DIndexBuffer9* buffer = nullptr;
    const UINT bytes = UINT(indices.size() * 2);
    EXPECT_EQ(
        device_->CreateIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr),
        D3D_OK);
    if (!buffer) return nullptr;
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices.data(), bytes);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return buffer;
  }

  // Binds the declaration and the vertices as stream 0.
  void Bind(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices = nullptr) {
    ASSERT_EQ(device_->SetVertexDeclaration(declaration_), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vertices, 0, sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(device_->SetIndices(indices), D3D_OK);
  }

  // The back buffer pixel under a clip-space point.
  static int PixelX(float x, int width) { return int((x + 1.0f) * 0.5f * float(width)); }
  static int PixelY(float y, int height) { return int((1.0f - y) * 0.5f * float(height)); }

  ember::d3d9::IEmberProgram* program_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

}  // namespace ember::test
