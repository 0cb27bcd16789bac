/*
 * Implements Direct3D surfaces of two kinds: a back buffer over a render target's GL texture, and
 * a plain CPU memory surface. Locking a back buffer reads the whole framebuffer into a CPU copy
 * and returns a pointer into that copy. Unlocking writes the copy back to the color texture unless
 * the lock was read-only. Every write-unlock takes a new generation from a process-wide counter,
 * so a generation recorded earlier no longer matches.
 */
#include "runtime/d3d9/surface.h"

#include <new>

#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/gl_conventions.h"

namespace ember::d3d9 {

namespace {
constexpr UINT kMaxSurfaceSide = 16384;

// The counter is shared by every surface in the process; its first value is 1.
uint32_t NextGeneration() {
  static uint32_t counter = 0;
  return ++counter;
}
}  // namespace

// This returns 0 for formats a surface cannot hold, which CreateMemory refuses.
UINT Surface::BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

Surface::Surface(Device* device, IUnknown* container, Kind kind)
    : Resource(device, container), kind_(kind), generation_(NextGeneration()) {}

Surface* Surface::CreateBackBuffer(Device* device, const RenderTarget& target, UINT width,
                                   UINT height, D3DFORMAT format, bool lockable) {
  Surface* s = new Surface(device, AsDirect3DDevice(device), Kind::BackBuffer);
  s->desc_ = D3DSURFACE_DESC{format,
                             D3DRTYPE_SURFACE,
                             D3DUSAGE_RENDERTARGET,
                             D3DPOOL_DEFAULT,
                             D3DMULTISAMPLE_NONE,
                             0,
                             width,
                             height};
  s->lockable_ = lockable;
  // Only a pointer is kept, so the render target must outlive the surface.
  s->target_ = &target;
  // The pitch is four bytes per pixel whatever the format, because locks read the framebuffer back
  // as BGRA.
  s->pitch_ = size_t(width) * 4;
  return s;
}

Surface* Surface::CreateMemory(Device* device, UINT width, UINT height, D3DFORMAT format,
                               D3DPOOL pool) {
  UINT bpp = BytesPerPixel(format);
  // The largest memory surface accepted is 16384 × 16384 pixels at 4 bytes each, 1 GiB.
  if (bpp == 0 || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return nullptr;
  Surface* s = new Surface(device, nullptr, Kind::Memory);
  s->desc_ =
      D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
  s->pitch_ = size_t(width) * bpp;
  // The trailing () zero-fills the memory, so a new surface reads as all zeros.
  s->memory_.reset(new uint8_t[s->pitch_ * height]());
  s->TakeFirstReference();
  return s;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  // Only one lock is allowed at a time, and a surface that is not lockable refuses every lock.
  if (!lockedRect || locked_ || !lockable_) return D3DERR_INVALIDCALL;
  LONG left = 0, top = 0;
  if (rect) {
    // Right and bottom are exclusive, so {0, 0, Width, Height} covers the whole surface and an
    // empty rect is refused.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        UINT(rect->right) > desc_.Width || UINT(rect->bottom) > desc_.Height)
      return D3DERR_INVALIDCALL;
    left = rect->left;
    top = rect->top;
  }
  // Even a sub-rect lock reads the whole picture, because the pointer handed out addresses the
  // full-size copy.
  if (kind_ == Kind::BackBuffer) {
    // Every lock reads the whole picture into it, so it needs no clearing.
    if (!memory_) memory_.reset(new (std::nothrow) uint8_t[pitch_ * desc_.Height]);
    if (!memory_) return E_OUTOFMEMORY;
    GLBackend& gl = BackendOf(OwnerDevice());
    gl.BindReadFramebuffer(target_->framebuffer);
    gl.ReadPixels(0, 0, int(desc_.Width), int(desc_.Height), kPixelFormatBGRA, kPixelTypeBGRA, 0,
                  memory_.get());
  }
  locked_ = true;
  lockFlags_ = flags;
  UINT bpp = BytesPerPixel(desc_.Format);
  lockedRect->Pitch = INT_PTR(pitch_);
  // The pointer is the rect's first pixel, using the full-surface pitch. For width 100 at 4 bytes,
  // left 10 and top 2 give an offset of 2·400 + 10·4 = 840.
  lockedRect->pBits = memory_.get() + size_t(top) * pitch_ + size_t(left) * bpp;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // A read-only lock leaves the generation and the GL texture as they were.
  if (lockFlags_ & D3DLOCK_READONLY) return D3D_OK;
  generation_ = NextGeneration();
  if (kind_ == Kind::BackBuffer) {
    // The whole copy is written back, not only the locked rect.
    BackendOf(OwnerDevice())
        .TextureSubImage(GL_TEXTURE_2D, target_->color, 0, 0, 0, 0, int(desc_.Width),
                         int(desc_.Height), 1, kPixelFormatBGRA, kPixelTypeBGRA, 0, 0,
                         memory_.get());
  }
  return D3D_OK;
}

}  // namespace ember::d3d9
