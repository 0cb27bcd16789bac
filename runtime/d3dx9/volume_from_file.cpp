// D3DXCreateVolumeTextureFromFileExA: a volume file (DDS) into a new volume texture, scaled to
// the texture's size, with a box-filtered mip chain.
#include "runtime/com/out_of_memory.h"
#include "runtime/com/owned.h"
#include "runtime/d3dx9/picture.h"

using ember::Image;

HRESULT WINAPI D3DXCreateVolumeTextureFromFileExA(
    IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height, UINT depth, UINT mipLevels,
    DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*, IDirect3DVolumeTexture9** texture) {
  return ember::OutOfMemoryAsStatus([&]() -> HRESULT {
    // Bad arguments return before *texture is touched. After that, it stays null on every failure
    // and is set only on success.
    if (!device || !srcFile || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    Image image;
    D3DXIMAGE_INFO info{};
    HRESULT status =
        ember::d3dx::PreparePicture(srcFile, filter, mipFilter, colorKey, format, image, info);
    if (FAILED(status)) return status;
    // A cube map is rejected here, whereas the 2D loader takes a cube map's first face.
    if (image.isCube) {
      ember::d3dx::ReportFailure(srcFile, "a cube map file, not a volume");
      return D3DXERR_INVALIDDATA;
    }

    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    using ember::d3dx::CappedSide;
    using ember::d3dx::TextureSide;
    // Each side is the requested size or the picture's size, capped by MaxVolumeExtent, the one
    // device limit that applies to all three axes.
    const UINT w = CappedSide(TextureSide(width, image.width), caps.MaxVolumeExtent);
    const UINT h = CappedSide(TextureSide(height, image.height), caps.MaxVolumeExtent);
    const UINT d = CappedSide(TextureSide(depth, image.depth), caps.MaxVolumeExtent);
    // The image is scaled to its final size before the texture exists, so FillTextureLevels
    // receives a picture already the size of level 0.
    if (!ember::d3dx::FitPicture(image, w, h, d)) {
      ember::d3dx::ReportFailure(srcFile, "the volume cannot be scaled to the texture size");
      return D3DERR_INVALIDCALL;
    }

    ember::Owned<IDirect3DVolumeTexture9> created;
    // The mip count takes all three sides into account.
    status = device->CreateVolumeTexture(w, h, d, ember::d3dx::MipLevelsFor(mipLevels, w, h, d),
                                         usage, format, pool, created.Receive(), nullptr);
    if (FAILED(status)) return status;
    if (!ember::d3dx::FillTextureLevels(created.Get(), format, image)) return D3DERR_INVALIDCALL;
    // srcInfo is written only once the whole load has succeeded.
    if (srcInfo) *srcInfo = info;
    *texture = created.Hand();
    return D3D_OK;
  });
}
