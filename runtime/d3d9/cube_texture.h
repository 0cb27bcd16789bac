// IDirect3DCubeTexture9: six square faces over one texture core, with a surface object per face
// and level.
#pragma once

#include "runtime/d3d9/texture.h"
#include "runtime/d3d9/texture_object.h"

namespace ember::d3d9 {

class CubeTexture : public TextureObject<IDirect3DCubeTexture9> {
 public:
  // Null and the status CreateCubeTexture answers when the arguments are refused.
  static CubeTexture* Create(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool, HRESULT& status);

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                            IDirect3DSurface9** cubeMapSurface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                   DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

 private:
  explicit CubeTexture(Device* device) : TextureObject(device) {}
  ~CubeTexture() override;

  TextureSurface* surfaces_[TextureCore::kCubeFaces][TextureCore::kMaxLevels] = {};
};

}  // namespace ember::d3d9
