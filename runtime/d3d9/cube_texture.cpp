/*
 * Creates and serves cube textures. A TextureCore holds the six faces and their levels, and one
 * TextureSurface per face and level is made at creation and deleted with the texture.
 * GetCubeMapSurface hands out those surfaces with a reference added. Locking and unlocking check
 * the face and then forward to the core with the face number.
 */
#include "runtime/d3d9/cube_texture.h"

#include <memory>

namespace ember::d3d9 {

CubeTexture* CubeTexture::Create(Device* device, UINT edge, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, HRESULT& status) {
  // Deleted, not released, until it holds its first reference.
  std::unique_ptr<CubeTexture, void (*)(CubeTexture*)> texture(new CubeTexture(device),
                                                               [](CubeTexture* t) { delete t; });
  // InitCube both validates the arguments and sets the level count. On failure the unique_ptr
  // deletes the object.
  status = texture->core_.InitCube(edge, levels, usage, format, pool);
  if (FAILED(status)) return nullptr;
  // Only LevelCount entries per face are filled, and the rest stay null.
  for (UINT face = 0; face < TextureCore::kCubeFaces; ++face)
    for (UINT level = 0; level < texture->core_.LevelCount(); ++level)
      texture->surfaces_[face][level] =
          new TextureSurface(device, texture.get(), texture->core_, level, face);
  texture->TakeFirstReference();
  // From here on the reference count governs the object's life.
  return texture.release();
}

CubeTexture::~CubeTexture() {
  // Deleting a null entry does nothing, so unfilled slots are harmless.
  for (auto& face : surfaces_)
    for (TextureSurface* level : face) delete level;
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= core_.LevelCount()) return D3DERR_INVALIDCALL;
  *desc = LevelDesc(core_, level);
  return D3D_OK;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                       IDirect3DSurface9** cubeMapSurface) {
  if (!cubeMapSurface) return D3DERR_INVALIDCALL;
  *cubeMapSurface = nullptr;
  // The face enum is compared against the six faces before it is used as an index.
  if (face >= TextureCore::kCubeFaces || level >= core_.LevelCount()) return D3DERR_INVALIDCALL;
  // The caller gets its own reference, while the texture keeps its own.
  surfaces_[face][level]->AddRef();
  *cubeMapSurface = surfaces_[face][level];
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect,
                              const RECT* rect, DWORD flags) {
  if (face >= TextureCore::kCubeFaces) return D3DERR_INVALIDCALL;
  return LockLevel(core_, level, lockedRect, rect, flags, face);
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  if (face >= TextureCore::kCubeFaces) return D3DERR_INVALIDCALL;
  return core_.Unlock(level, face);
}

}  // namespace ember::d3d9
