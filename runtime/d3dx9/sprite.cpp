// ID3DXSprite over the device's screen quads. Draw transforms a quad's corners on the CPU into a
// batch of fixed size; a change of texture, a full batch, Flush and End draw the batch.
#include "runtime/com/out_of_memory.h"
#include "runtime/d3d9/ember_device9.h"
#include "runtime/d3dx9/d3dx9sprite.h"
#include "runtime/d3dx9/picture.h"

namespace ember::d3dx {

namespace {

// The stage 0 sampler states a sprite sets: D3DX filters sprites linearly and clamps them.
struct SamplerSetting {
  D3DSAMPLERSTATETYPE type;
  DWORD value;
};
// Begin applies these in order, and SaveState and RestoreState walk the same array, with
// savedSampler_ indexed alongside it.
constexpr SamplerSetting kSpriteSampler[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                             {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                                             {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                             {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                             {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
                                             {D3DSAMP_MAXMIPLEVEL, 0},
                                             {D3DSAMP_MIPMAPLODBIAS, 0}};
constexpr int kSamplerStateCount = sizeof kSpriteSampler / sizeof kSpriteSampler[0];

// What this runtime draws: screen-space sprites in the order given.
constexpr DWORD kSupportedFlags = D3DXSPRITE_DONOTSAVESTATE | D3DXSPRITE_ALPHABLEND |
                                  D3DXSPRITE_SORT_TEXTURE | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE;
// Flags that are known but not supported make Begin answer E_NOTIMPL rather than
// D3DERR_INVALIDCALL.
constexpr DWORD kKnownFlags = 0x1FF;

constexpr int kMaxQuads = d3d9::IEmberDevice9::kMaxScreenQuads;

class Sprite : public d3d9::DeviceObject<ID3DXSprite> {
 public:
  Sprite(IDirect3DDevice9* device, d3d9::IEmberDevice9* runtime)
      : DeviceObject(device), runtime_(runtime) {
    TakeFirstReference();
    // An identity transform places quads exactly at their positions.
    D3DXMatrixIdentity(&transform_);
  }
  ~Sprite() override {
    // A sprite destroyed between Begin and End still puts back the state Begin saved.
    if (begun_) RestoreState();
  }

  HRESULT GetTransform(D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    *transform = transform_;
    return D3D_OK;
  }

  HRESULT SetTransform(const D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    transform_ = *transform;
    return D3D_OK;
  }

  HRESULT Begin(DWORD flags) override {
    if (begun_ || (flags & ~kKnownFlags)) return D3DERR_INVALIDCALL;
    if (flags & ~kSupportedFlags) return E_NOTIMPL;
    // Stored before SaveState, which reads D3DXSPRITE_DONOTSAVESTATE from flags_.
    flags_ = flags;
    SaveState();
    for (int i = 0; i < kSamplerStateCount; ++i)
      ParentDevice()->SetSamplerState(0, kSpriteSampler[i].type, kSpriteSampler[i].value);
    begun_ = true;
    return D3D_OK;
  }

  HRESULT Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* center,
               const D3DXVECTOR3* position, D3DCOLOR color) override {
    D3DSURFACE_DESC desc{};
    // Level 0's size gives the default source rectangle and the divisors of the texture
    // coordinates.
    if (!begun_ || !texture || FAILED(texture->GetLevelDesc(0, &desc))) return D3DERR_INVALIDCALL;
    // A texture change draws the queued quads with the old texture before binding the new one.
    if (texture != texture_) {
      DrawBatch();
      if (FAILED(ParentDevice()->SetTexture(0, texture))) return D3DERR_INVALIDCALL;
      texture_ = texture;
    }
    if (quads_ == kMaxQuads) DrawBatch();

    // Example: srcRect {16,0,48,32} on a 64x64 texture gives a 32x32 quad with u from 0.25 to 0.75
    // and v from 0 to 0.5.
    const RECT r = srcRect ? *srcRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    const D3DXVECTOR3 c = center ? *center : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 p = position ? *position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    const float texW = float(desc.Width), texH = float(desc.Height);
    d3d9::ScreenVertex* v = batch_ + quads_ * 4;
    for (int corner = 0; corner < 4; ++corner) {
      // Corner bits give 0 (0,0), 1 (w,0), 2 (0,h) and 3 (w,h).
      const float cx = (corner & 1) ? w : 0.0f, cy = (corner & 2) ? h : 0.0f;
      // The center is subtracted before the position is added, so it is the pivot the transform
      // then acts about.
      Place(v[corner], cx - c.x + p.x, cy - c.y + p.y, p.z - c.z);
      v[corner].u = (float(r.left) + cx) / texW;
      v[corner].v = (float(r.top) + cy) / texH;
      v[corner].color = color;
    }
    ++quads_;
    return D3D_OK;
  }

  HRESULT Flush() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    // Draws the queued quads but keeps the texture and sampler state, unlike End.
    DrawBatch();
    return D3D_OK;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    DrawBatch();
    RestoreState();
    begun_ = false;
    return D3D_OK;
  }

  // Nothing of a sprite lives in memory a lost device would take away.
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  // Row vector times the sprite transform.
  void Place(d3d9::ScreenVertex& out, float x, float y, float z) const {
    const D3DXMATRIX& m = transform_;
    float tx = x * m._11 + y * m._21 + z * m._31 + m._41;
    float ty = x * m._12 + y * m._22 + z * m._32 + m._42;
    float tz = x * m._13 + y * m._23 + z * m._33 + m._43;
    const float tw = x * m._14 + y * m._24 + z * m._34 + m._44;
    // Division by tw is skipped at 1, where it changes nothing, and at 0, where it would give
    // infinities.
    if (tw != 0.0f && tw != 1.0f) {
      tx /= tw;
      ty /= tw;
      tz /= tw;
    }
    out.x = tx;
    out.y = ty;
    out.z = tz;
  }

  void DrawBatch() {
    // Passes quads_ as it stands, zero included, then empties the batch.
    runtime_->DrawScreenQuads(batch_, quads_, (flags_ & D3DXSPRITE_ALPHABLEND) != 0);
    quads_ = 0;
  }

  void SaveState() {
    if (flags_ & D3DXSPRITE_DONOTSAVESTATE) return;
    // GetTexture hands out a reference, kept in savedTexture_ until RestoreState gives it back.
    ParentDevice()->GetTexture(0, &savedTexture_);
    for (int i = 0; i < kSamplerStateCount; ++i)
      ParentDevice()->GetSamplerState(0, kSpriteSampler[i].type, &savedSampler_[i]);
  }

  void RestoreState() {
    // Clearing the batch texture even with D3DXSPRITE_DONOTSAVESTATE makes the first Draw after
    // the next Begin bind its texture again.
    texture_ = nullptr;
    quads_ = 0;
    if (flags_ & D3DXSPRITE_DONOTSAVESTATE) return;
    ParentDevice()->SetTexture(0, savedTexture_);
    if (savedTexture_) savedTexture_->Release();
    savedTexture_ = nullptr;
    for (int i = 0; i < kSamplerStateCount; ++i)
      ParentDevice()->SetSamplerState(0, kSpriteSampler[i].type, savedSampler_[i]);
  }

  d3d9::IEmberDevice9* runtime_;
  D3DXMATRIX transform_;
  DWORD flags_ = 0;
  bool begun_ = false;
  IDirect3DTexture9* texture_ = nullptr;  // the batch's; stage 0 holds it meanwhile
  int quads_ = 0;
  // Four corners per quad; Draw flushes before a quad would go past kMaxQuads.
  d3d9::ScreenVertex batch_[kMaxQuads * 4];
  IDirect3DBaseTexture9* savedTexture_ = nullptr;
  DWORD savedSampler_[kSamplerStateCount] = {};
};

}  // namespace

}  // namespace ember::d3dx

HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  return ember::OutOfMemoryAsStatus([&]() -> HRESULT {
    // *sprite is cleared only once both pointers are known to be non-null.
    if (!device || !sprite) return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    ember::d3d9::IEmberDevice9* runtime = ember::d3d9::EmberDevice(device);
    if (!runtime) return D3DERR_INVALIDCALL;
    // Preparing the screen quads before the sprite exists means a failure leaves *sprite null.
    if (!runtime->PrepareScreenQuads()) return E_FAIL;
    auto* created = new ember::d3dx::Sprite(device, runtime);
    *sprite = created;
    return D3D_OK;
  });
}
