// D3DXCreateCubeTextureFromFileA and its Ex form: a cube map file (DDS) into a new cube texture,
// each face scaled to the texture's edge, with a box-filtered mip chain per face.
#include "runtime/com/out_of_memory.h"
#include "runtime/com/owned.h"
#include "runtime/d3dx9/picture.h"

using ember::Image;

HRESULT WINAPI D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                              IDirect3DCubeTexture9** cubeTexture) {
  // Passes D3DX_DEFAULT for size, levels and both filters, with no colour key, D3DFMT_UNKNOWN and
  // the managed pool, and asks for no image info or palette.
  return D3DXCreateCubeTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                          D3DX_DEFAULT, 0, nullptr, nullptr, cubeTexture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT size,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                PALETTEENTRY*,
                                                IDirect3DCubeTexture9** cubeTexture) {
  return ember::OutOfMemoryAsStatus([&]() -> HRESULT {
    if (!device || !srcFile || !cubeTexture) return D3DERR_INVALIDCALL;
    *cubeTexture = nullptr;
    Image image;
    D3DXIMAGE_INFO info{};
    HRESULT status =
        ember::d3dx::PreparePicture(srcFile, filter, mipFilter, colorKey, format, image, info);
    if (FAILED(status)) return status;
    // A flat picture is refused, since the six faces are taken from this one image below.
    if (!image.isCube) {
      ember::d3dx::ReportFailure(srcFile, "not a cube map file");
      return D3DXERR_INVALIDDATA;
    }
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    // A cube's faces are square, so one edge serves both sides. It comes from the requested size
    // and the image width, then is capped at the device's maximum texture width.
    const UINT edge =
        ember::d3dx::CappedSide(ember::d3dx::TextureSide(size, image.width), caps.MaxTextureWidth);
    ember::Owned<IDirect3DCubeTexture9> created;
    // Edge is given twice and depth 1 because each face is a square 2D image.
    const UINT levels = ember::d3dx::MipLevelsFor(mipLevels, edge, edge, 1);
    status =
        device->CreateCubeTexture(edge, levels, usage, format, pool, created.Receive(), nullptr);
    // As D3DX picks a format the device has: A8R8G8B8 for S3TC on a driver without it.
    if (FAILED(status) && ember::d3dx::IsBlockFormat(format)) {
      // The retry keeps the same edge and levels. The changed format is also what
      // FillTextureLevels gets below.
      format = D3DFMT_A8R8G8B8;
      status =
          device->CreateCubeTexture(edge, levels, usage, format, pool, created.Receive(), nullptr);
    }
    if (FAILED(status)) return status;
    for (UINT face = 0; face < 6; ++face) {
      // Each face works on its own copy, because TakeFace and FitPicture change the image they are
      // given and the next face needs the whole file again.
      Image picture = image;
      if (!ember::d3dx::TakeFace(picture, face) || !ember::d3dx::FitPicture(picture, edge, edge)) {
        ember::d3dx::ReportFailure(srcFile, "a face cannot be scaled to the texture size");
        return D3DERR_INVALIDCALL;
      }
      // Created keeps ownership during filling, so a failure here returns without handing out the
      // texture.
      if (!ember::d3dx::FillTextureLevels(created.Get(), format, picture, face))
        return D3DERR_INVALIDCALL;
    }
    // SrcInfo is written only once every face has been filled.
    if (srcInfo) *srcInfo = info;
    *cubeTexture = created.Hand();
    return D3D_OK;
  });
}
