// ID3DXFont: the face found by name, its glyphs in one atlas texture, DrawTextA's quads drawn
// through the device's screen quads.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/com/out_of_memory.h"
#include "runtime/d3d9/ember_device9.h"
#include "runtime/d3dx9/d3dx9font.h"
#include "runtime/glyphs/atlas.h"
#include "runtime/glyphs/font_finder.h"
#include "runtime/glyphs/text_layout.h"

namespace ember::d3dx {

namespace {

// Each font owns its glyph atlas, the atlas texture and fixed scratch arrays of kMaxQuads quads
// and four times as many vertices, which DrawTextA reuses on every call.
class Font : public d3d9::DeviceObject<ID3DXFont> {
 public:
  Font(IDirect3DDevice9* device, d3d9::IEmberDevice9* runtime)
      : DeviceObject(device), runtime_(runtime) {
    TakeFirstReference();
  }
  ~Font() override {
    // The texture is null when Init failed before CreateTexture, so it is released only when it
    // exists.
    if (atlasTexture_) atlasTexture_->Release();
  }

  // Finding the face, rasterising the atlas at the requested height and weight, readying the
  // device's screen-quad path and uploading must run in this order. The atlas build runs only if
  // the file was found, so error holds the message of whichever step failed.
  HRESULT Init(INT height, UINT weight, BOOL italic, LPCSTR faceName) {
    std::string path, family, error;
    int faceIndex = 0;
    if (!FindFontFile(faceName, int(weight), italic != FALSE, path, faceIndex, family, error) ||
        !BuildGlyphAtlas(path, faceIndex, height, int(weight), atlas_, error)) {
      Report(error);
      return D3DERR_NOTAVAILABLE;
    }
    // This failure returns without a debug message, unlike a failed lookup or atlas build.
    if (!runtime_->PrepareScreenQuads()) return D3DERR_NOTAVAILABLE;
    return UploadAtlas();
  }

  INT DrawTextA(ID3DXSprite*, LPCSTR text, INT count, LPRECT rect, DWORD format,
                D3DCOLOR color) override {
    // Without text or a rectangle, nothing is laid out and the returned height is 0.
    if (!text || !rect) return 0;
    // Left and top alignment without clipping is what is laid out; other formats draw the
    // same way.
    int quadCount = 0;
    // Layout starts at the rectangle's top-left corner and writes at most kMaxQuads quads.
    // quadCount can exceed that, which is why it is clamped below.
    int height =
        LayoutText(atlas_, text, count, rect->left, rect->top, quads_, kMaxQuads, &quadCount);
    // DT_CALCRECT only measures: nothing is drawn and the rectangle is not written.
    if (format & DT_CALCRECT) return height;
    // For example, 600 laid-out glyphs draw only the first 512.
    int drawn = quadCount < kMaxQuads ? quadCount : kMaxQuads;
    Draw(drawn, color);
    return height;
  }

  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  static constexpr int kMaxQuads = 512;

  void Report(const std::string& error) {
    std::string line = "D3DXCreateFont: " + error + "\n";
    OutputDebugStringA(line.c_str());
  }

  // The texture is one level in the managed pool, so the empty OnLostDevice and OnResetDevice have
  // nothing to recreate.
  HRESULT UploadAtlas() {
    // White glyphs with the coverage as alpha, so the vertex colour tints them.
    HRESULT hr =
        ParentDevice()->CreateTexture(UINT(atlas_.width), UINT(atlas_.height), 1, 0,
                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlasTexture_, nullptr);
    if (FAILED(hr)) return hr;
    D3DLOCKED_RECT locked{};
    hr = atlasTexture_->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    // Rows advance by the locked Pitch, which can exceed width times 4, while the coverage rows
    // are packed at width bytes. A coverage of 0x80 becomes 0x80FFFFFF.
    for (int y = 0; y < atlas_.height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                                  size_t(y) * size_t(locked.Pitch));
      const uint8_t* coverage = atlas_.coverage.data() + size_t(y) * size_t(atlas_.width);
      for (int x = 0; x < atlas_.width; ++x) row[x] = (uint32_t(coverage[x]) << 24) | 0x00FFFFFFu;
    }
    return atlasTexture_->UnlockRect(0);
  }

  void Draw(int quadCount, D3DCOLOR color) {
    if (quadCount == 0) return;
    // Texel positions become UVs. In a 256-wide atlas, atlasX 64 gives u0 = 0.25.
    const float invW = 1.0f / float(atlas_.width), invH = 1.0f / float(atlas_.height);
    for (int i = 0; i < quadCount; ++i) {
      const GlyphQuad& q = quads_[i];
      float u0 = float(q.atlasX) * invW, v0 = float(q.atlasY) * invH;
      // The glyph's atlas rectangle has the same size as its screen rectangle, so the UV span
      // comes from x1 - x0 and y1 - y0.
      float u1 = float(q.atlasX + (q.x1 - q.x0)) * invW;
      float v1 = float(q.atlasY + (q.y1 - q.y0)) * invH;
      d3d9::ScreenVertex* v = vertices_ + i * 4;
      // Corners go top-left, top-right, bottom-left, bottom-right.
      v[0] = d3d9::ScreenVertex{float(q.x0), float(q.y0), 0.0f, u0, v0, color};
      v[1] = d3d9::ScreenVertex{float(q.x1), float(q.y0), 0.0f, u1, v0, color};
      v[2] = d3d9::ScreenVertex{float(q.x0), float(q.y1), 0.0f, u0, v1, color};
      v[3] = d3d9::ScreenVertex{float(q.x1), float(q.y1), 0.0f, u1, v1, color};
    }
    IDirect3DDevice9& device = *ParentDevice();
    IDirect3DBaseTexture9* saved = nullptr;
    // GetTexture adds a reference to the saved texture. It is restored after drawing and that
    // reference is dropped.
    device.GetTexture(0, &saved);
    device.SetTexture(0, atlasTexture_);
    constexpr int kBatch = d3d9::IEmberDevice9::kMaxScreenQuads;
    // Quads go out in batches of at most kMaxScreenQuads. With a batch of 128, 300 quads are sent
    // as 128, 128 and 44.
    for (int first = 0; first < quadCount; first += kBatch) {
      const int n = quadCount - first < kBatch ? quadCount - first : kBatch;
      runtime_->DrawScreenQuads(vertices_ + first * 4, n, true);
    }
    device.SetTexture(0, saved);
    if (saved) saved->Release();
  }

  d3d9::IEmberDevice9* runtime_;
  GlyphAtlas atlas_;
  IDirect3DTexture9* atlasTexture_ = nullptr;
  GlyphQuad quads_[kMaxQuads];
  d3d9::ScreenVertex vertices_[kMaxQuads * 4];
};

}  // namespace

}  // namespace ember::d3dx

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT, UINT weight, UINT,
                               BOOL italic, DWORD, DWORD, DWORD, DWORD, LPCSTR faceName,
                               ID3DXFont** font) {
  return ember::OutOfMemoryAsStatus([&]() -> HRESULT {
    // If device or font is null the call fails at once. After this point, any failure leaves *font
    // null.
    if (!device || !font) return D3DERR_INVALIDCALL;
    *font = nullptr;
    // Only devices of this runtime give a non-null result; other devices are rejected.
    ember::d3d9::IEmberDevice9* runtime = ember::d3d9::EmberDevice(device);
    if (!runtime) return D3DERR_INVALIDCALL;
    auto* created = new ember::d3dx::Font(device, runtime);
    HRESULT hr = created->Init(height, weight, italic, faceName);
    if (FAILED(hr)) {
      // Release drops the reference the object started with, which frees it.
      created->Release();
      return hr;
    }
    *font = created;
    return D3D_OK;
  });
}
