/*
 * Connects Direct3D's texture and surface calls to a texture core. Texture::Create initializes the
 * core and builds one TextureSurface per level, with the texture as each one's container. The
 * texture's per-level calls and each surface's own calls reach the same core through LevelDesc and
 * LockLevel.
 */
#include "runtime/d3d9/texture.h"

#include <memory>

namespace ember::d3d9 {

D3DSURFACE_DESC LevelDesc(const TextureCore& core, UINT level) {
  const TextureLevel& info = core.Level(level);
  return D3DSURFACE_DESC{core.Format(), D3DRTYPE_SURFACE,    core.Usage(),
                         core.Pool(),   D3DMULTISAMPLE_NONE, 0,
                         info.width,    info.height};
}

HRESULT LockLevel(TextureCore& core, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                  DWORD flags, UINT face) {
  if (!lockedRect) return D3DERR_INVALIDCALL;
  TextureBox box{};
  if (rect) {
    // Negative edges are refused here because the UINT cast would make them huge; an empty or
    // reversed rect is left to the core's box check.
    if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
      return D3DERR_INVALIDCALL;
    // A RECT is one slice deep: front 0, back 1.
    box =
        TextureBox{UINT(rect->left), UINT(rect->top), 0, UINT(rect->right), UINT(rect->bottom), 1};
  }
  uint8_t* bits = nullptr;
  size_t pitch = 0;
  HRESULT status = core.Lock(level, rect ? &box : nullptr, flags, &bits, &pitch, nullptr, face);
  if (FAILED(status)) return status;
  lockedRect->Pitch = INT_PTR(pitch);
  lockedRect->pBits = bits;
  return D3D_OK;
}

Texture* Texture::Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool, HRESULT& status) {
  // Deleted, not released, until it holds its first reference: on a failed Init, or a failed
  // allocation unwinding from here.
  std::unique_ptr<Texture, void (*)(Texture*)> texture(new Texture(device),
                                                       [](Texture* t) { delete t; });
  status = texture->core_.Init(false, width, height, 1, levels, usage, format, pool);
  if (FAILED(status)) return nullptr;
  // Only the core's level count is filled; the remaining entries stay null, and the destructor's
  // delete accepts null.
  for (UINT i = 0; i < texture->core_.LevelCount(); ++i)
    texture->levels_[i] = new TextureSurface(device, texture.get(), texture->core_, i);
  // From here the object is reference counted, so the unique_ptr hands it over instead of deleting
  // it.
  texture->TakeFirstReference();
  return texture.release();
}

Texture::~Texture() {
  for (TextureSurface* level : levels_) delete level;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= core_.LevelCount()) return D3DERR_INVALIDCALL;
  *desc = LevelDesc(core_, level);
  return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) {
  if (!surfaceLevel) return D3DERR_INVALIDCALL;
  *surfaceLevel = nullptr;
  if (level >= core_.LevelCount()) return D3DERR_INVALIDCALL;
  levels_[level]->AddRef();
  *surfaceLevel = levels_[level];
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  return LockLevel(core_, level, lockedRect, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) { return core_.Unlock(level); }

TextureSurface::TextureSurface(Device* device, IDirect3DBaseTexture9* texture, TextureCore& core,
                               UINT level, UINT face)
    : Resource(device, texture), core_(core), level_(level), face_(face) {}

HRESULT TextureSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = LevelDesc(core_, level_);
  return D3D_OK;
}

HRESULT TextureSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  return LockLevel(core_, level_, lockedRect, rect, flags, face_);
}

HRESULT TextureSurface::UnlockRect() { return core_.Unlock(level_, face_); }

}  // namespace ember::d3d9
