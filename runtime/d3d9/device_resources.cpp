// Creating textures, memory surfaces and queries.
#include "runtime/com/out_of_memory.h"
#include "runtime/d3d9/cube_texture.h"
#include "runtime/d3d9/device.h"
#include "runtime/d3d9/event_query.h"
#include "runtime/d3d9/surface.h"
#include "runtime/d3d9/texture.h"
#include "runtime/d3d9/volume_texture.h"

namespace ember::d3d9 {

void Device::CreateTextureState() { textures_.Create(gl_); }

void Device::DestroyTextureState() {
  // upload_ holds the GPU copy that UpdateSurface keeps, so it goes with the texture state.
  textures_.Destroy(gl_);
  upload_.Destroy(gl_);
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) {
  // The output is cleared before the other checks, so every failure after the null test leaves the
  // caller a null pointer.
  return OutOfMemoryAsStatus([&]() -> HRESULT {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Shared resources belong to Direct3D 9Ex.
    if (sharedHandle) return D3DERR_INVALIDCALL;
    // Only the size is checked here; levels, usage, format and pool are left to Texture::Create,
    // which reports its own failure through status.
    if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
    HRESULT status = D3D_OK;
    Texture* created = Texture::Create(this, width, height, levels, usage, format, pool, status);
    if (!created) return status;
    *texture = created;
    return D3D_OK;
  });
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DVolumeTexture9** texture, HANDLE* sharedHandle) {
  return OutOfMemoryAsStatus([&]() -> HRESULT {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (sharedHandle) return D3DERR_INVALIDCALL;
    // A volume texture has one limit for all three dimensions.
    const UINT extent = caps_.MaxVolumeExtent;
    if (width > extent || height > extent || depth > extent) return D3DERR_INVALIDCALL;
    HRESULT status = D3D_OK;
    VolumeTexture* created =
        VolumeTexture::Create(this, width, height, depth, levels, usage, format, pool, status);
    if (!created) return status;
    *texture = created;
    return D3D_OK;
  });
}

HRESULT Device::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture,
                                  HANDLE* sharedHandle) {
  return OutOfMemoryAsStatus([&]() -> HRESULT {
    if (!cubeTexture) return D3DERR_INVALIDCALL;
    *cubeTexture = nullptr;
    // A cube's edge is held to the 2D width limit.
    if (sharedHandle || edgeLength > caps_.MaxTextureWidth) return D3DERR_INVALIDCALL;
    HRESULT status = D3D_OK;
    CubeTexture* created =
        CubeTexture::Create(this, edgeLength, levels, usage, format, pool, status);
    if (!created) return status;
    *cubeTexture = created;
    return D3D_OK;
  });
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* sharedHandle) {
  return OutOfMemoryAsStatus([&]() -> HRESULT {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Plain surfaces live in memory here; the managed pool never holds them.
    if (sharedHandle || (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH))
      return D3DERR_INVALIDCALL;
    // Memory surface creation gives no status, so any failure is reported as D3DERR_INVALIDCALL.
    Surface* created = Surface::CreateMemory(this, width, height, format, pool);
    if (!created) return D3DERR_INVALIDCALL;
    *surface = created;
    return D3D_OK;
  });
}

HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
  return OutOfMemoryAsStatus([&]() -> HRESULT {
    // Only event queries exist; any other type is reported as not available, whether or not query
    // is null.
    if (type != D3DQUERYTYPE_EVENT) return D3DERR_NOTAVAILABLE;
    // A null output with a supported type is Direct3D's way of asking whether the type is
    // available: nothing is created and the answer is D3D_OK.
    if (!query) return D3D_OK;
    *query = EventQuery::Create(this);
    return D3D_OK;
  });
}

}  // namespace ember::d3d9
