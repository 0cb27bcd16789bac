/*
 * Volume textures sit as a thin layer over a texture core. Create initialises the core and hands
 * out the first reference. Level queries and box locks translate between Direct3D's structures and
 * the core's. A lock returns the core's row and slice pitches with a pointer to the level's bytes,
 * and UnlockBox passes the level straight to the core.
 */
#include "runtime/d3d9/volume_texture.h"

#include <memory>

namespace ember::d3d9 {

VolumeTexture* VolumeTexture::Create(Device* device, UINT width, UINT height, UINT depth,
                                     UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     HRESULT& status) {
  // Deleted, not released, until it holds its first reference.
  std::unique_ptr<VolumeTexture, void (*)(VolumeTexture*)> texture(
      new VolumeTexture(device), [](VolumeTexture* t) { delete t; });
  status = texture->core_.Init(true, width, height, depth, levels, usage, format, pool);
  // On failure the unique_ptr's deleter frees the half-built texture, so no reference is ever
  // taken on it.
  if (FAILED(status)) return nullptr;
  texture->TakeFirstReference();
  return texture.release();
}

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
  // Levels past the core's count are refused before Level is read.
  if (!desc || level >= core_.LevelCount()) return D3DERR_INVALIDCALL;
  const TextureLevel& info = core_.Level(level);
  *desc = D3DVOLUME_DESC{core_.Format(), D3DRTYPE_VOLUME, core_.Usage(), core_.Pool(),
                         info.width,     info.height,     info.depth};
  return D3D_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box,
                               DWORD flags) {
  if (!lockedVolume) return D3DERR_INVALIDCALL;
  TextureBox region{};
  // Without a box, a null region goes to the core, so the whole level is locked.
  if (box) region = TextureBox{box->Left, box->Top, box->Front, box->Right, box->Bottom, box->Back};
  uint8_t* bits = nullptr;
  size_t rowPitch = 0, slicePitch = 0;
  HRESULT status = core_.Lock(level, box ? &region : nullptr, flags, &bits, &rowPitch, &slicePitch);
  if (FAILED(status)) return status;
  lockedVolume->RowPitch = INT_PTR(rowPitch);
  lockedVolume->SlicePitch = INT_PTR(slicePitch);
  lockedVolume->pBits = bits;
  return D3D_OK;
}

HRESULT VolumeTexture::UnlockBox(UINT level) { return core_.Unlock(level); }

}  // namespace ember::d3d9
