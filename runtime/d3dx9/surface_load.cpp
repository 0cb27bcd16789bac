// D3DXLoadSurfaceFromFileA: a picture file, or a rectangle of it, into a rectangle of a
// lockable surface, scaled when the two sizes differ.
#include <cstring>

#include "runtime/com/out_of_memory.h"
#include "runtime/d3dx9/picture.h"

namespace {

using ember::Image;

// True only for a non-empty rectangle lying wholly inside a width by height area, right and bottom
// exclusive. {0,0,4,4} passes on a 4x4 area, but {0,0,5,4} and {2,0,2,4} do not.
bool RectInside(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         r.right <= LONG(width) && r.bottom <= LONG(height);
}

// The part of the picture the rectangle covers.
bool Crop(Image& image, const RECT& r) {
  // Callers check the rectangle with RectInside first, so a rectangle as large as the picture can
  // only start at 0,0. The picture is then kept as it is.
  const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
  if (w == image.width && h == image.height) return true;
  const size_t bpp = ember::ImageBytesPerPixel(image.format);
  if (bpp == 0) return false;
  std::vector<uint8_t> out(size_t(w) * h * bpp);
  // Copies row by row. For {2,1,5,3} on an 8-pixel-wide picture at 4 bytes a pixel, row 0 reads 12
  // bytes starting at byte (1*8+2)*4 = 40.
  for (UINT y = 0; y < h; ++y)
    std::memcpy(out.data() + size_t(y) * w * bpp,
                image.pixels.data() + (size_t(r.top + y) * image.width + UINT(r.left)) * bpp,
                size_t(w) * bpp);
  image.pixels = std::move(out);
  image.width = w;
  image.height = h;
  return true;
}

}  // namespace

HRESULT WINAPI D3DXLoadSurfaceFromFileA(IDirect3DSurface9* destSurface, const PALETTEENTRY*,
                                        const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
  return ember::OutOfMemoryAsStatus([&]() -> HRESULT {
    if (!destSurface || !srcFile || !ember::d3dx::ValidFilter(filter)) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (FAILED(destSurface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
    // With no destination rectangle, the target is the whole surface.
    const RECT target = destRect ? *destRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    if (!RectInside(target, desc.Width, desc.Height)) return D3DERR_INVALIDCALL;

    Image image;
    HRESULT status = ember::d3dx::LoadPicture(srcFile, image);
    if (FAILED(status)) return status;
    if (image.isVolume) {
      ember::d3dx::ReportFailure(srcFile, "a volume texture file, not a 2D picture");
      return D3DXERR_INVALIDDATA;
    }
    // A cube map gives its first face.
    if (!ember::d3dx::TakeFace(image, 0)) return D3DERR_INVALIDCALL;
    // Taken after the face is chosen but before cropping, so srcInfo describes the file's picture
    // rather than the source rectangle.
    const D3DXIMAGE_INFO info = ember::d3dx::PictureInfo(image);
    const RECT source = srcRect ? *srcRect : RECT{0, 0, LONG(image.width), LONG(image.height)};
    if (!RectInside(source, image.width, image.height) || !Crop(image, source))
      return D3DERR_INVALIDCALL;

    const UINT w = UINT(target.right - target.left), h = UINT(target.bottom - target.top);
    // The color key is applied before conversion to the surface format, and scaling to the target
    // size comes last.
    if (!ember::ApplyColorKey(image, colorKey) || !ember::ConvertImage(image, desc.Format) ||
        !ember::d3dx::FitPicture(image, w, h))
      return D3DERR_INVALIDCALL;

    D3DLOCKED_RECT locked{};
    if (FAILED(destSurface->LockRect(&locked, &target, 0))) return D3DERR_INVALIDCALL;
    const size_t rowBytes = size_t(w) * ember::ImageBytesPerPixel(image.format);
    // Source rows are rowBytes long, but destination rows lie locked.Pitch apart, so each row is
    // copied on its own.
    for (UINT y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                  image.pixels.data() + y * rowBytes, rowBytes);
    destSurface->UnlockRect();
    if (srcInfo) *srcInfo = info;
    return D3D_OK;
  });
}
