/*
 * Init checks the arguments and lays out each level's size and pitches, then creates GL storage
 * for the whole chain in the GPU pools. Lock hands out a pointer into a per-slot memory copy made
 * by MakeCopy, and Unlock sends the locked box, or the whole level, through Upload. WriteLevel
 * fills a level either straight into GL or through its copy. Slots index the per-face, per-level
 * state, and a slot's copy, once made, is kept and updated by every later write.
 */
#include "runtime/d3d9/texture_core.h"

#include <cstring>
#include <new>

#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/gl_texture_format.h"
#include "runtime/d3d9/resource.h"

namespace ember::d3d9 {

namespace {

// Halving stops at 1, so each axis ends on its own: 8x2 goes to 4x1, then 2x1, then 1x1.
UINT Half(UINT side) { return side > 1 ? side / 2 : 1; }
// Rounds up to whole 4x4 blocks: a side of 5 spans 2.
UINT BlocksAcross(UINT side) { return (side + 3) / 4; }

// A lock of an S3TC level covers whole blocks: its edges on block edges or the level's edge.
bool OnBlocks(const TextureBox& box, const TextureLevel& level) {
  return box.left % 4 == 0 && box.top % 4 == 0 &&
         (box.right % 4 == 0 || box.right == level.width) &&
         (box.bottom % 4 == 0 || box.bottom == level.height);
}

bool BoxInside(const TextureBox& box, const TextureLevel& level) {
  return box.left < box.right && box.top < box.bottom && box.front < box.back &&
         box.right <= level.width && box.bottom <= level.height && box.back <= level.depth;
}

}  // namespace

// Counts the halvings of the largest side: 256x64x1 gives 256, 128, ..., 1, which is 9 levels, and
// a side of 16384 gives kMaxLevels.
UINT TextureCore::FullChainLength(UINT width, UINT height, UINT depth) {
  UINT largest = width > height ? width : height;
  if (depth > largest) largest = depth;
  UINT levels = 1;
  while (largest > 1) {
    largest /= 2;
    ++levels;
  }
  return levels;
}

HRESULT TextureCore::Init(bool volume, UINT width, UINT height, UINT depth, UINT levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  gl_ = TextureFormatFor(format);
  if (!gl_ || (volume && gl_->blockBytes)) return D3DERR_INVALIDCALL;
  if (width == 0 || height == 0 || depth == 0 || width > kMaxSide || height > kMaxSide ||
      depth > kMaxSide || (!volume && depth != 1))
    return D3DERR_INVALIDCALL;
  // Among the usage bits only D3DUSAGE_DYNAMIC is accepted, and not in the managed pool.
  if (pool > D3DPOOL_SCRATCH || (usage & ~DWORD(D3DUSAGE_DYNAMIC)) ||
      ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
    return D3DERR_INVALIDCALL;
  const UINT full = FullChainLength(width, height, depth);
  if (levels > full) return D3DERR_INVALIDCALL;
  levelCount_ = levels == 0 ? full : levels;
  format_ = format;
  pool_ = pool;
  usage_ = usage;
  // InitCube sets faces_ before calling here, and that is how a cube gets its target.
  target_ = volume ? GL_TEXTURE_3D : faces_ == kCubeFaces ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;

  uint64_t total = 0;
  UINT w = width, h = height, d = depth;
  for (UINT i = 0; i < levelCount_; ++i) {
    TextureLevel& level = levels_[i];
    level.width = w;
    level.height = h;
    level.depth = d;
    // A 10x6 block level is 3 blocks across and 2 block rows, so its rowPitch is 3 * blockBytes.
    if (gl_->blockBytes) {
      level.rowPitch = size_t(BlocksAcross(w)) * gl_->blockBytes;
      level.rows = BlocksAcross(h);
    } else {
      // A 256-wide level of a 4-byte format has a rowPitch of 1024 and 256 rows.
      level.rowPitch = size_t(w) * gl_->bytesPerPixel;
      level.rows = h;
    }
    level.slicePitch = level.rowPitch * level.rows;
    // Summed in 64 bits so that the largest sizes cannot wrap before the kMaxBytes test.
    total += uint64_t(level.slicePitch) * d;
    w = Half(w);
    h = Half(h);
    d = Half(d);
  }
  total *= faces_;
  if (total > kMaxBytes) return D3DERR_OUTOFVIDEOMEMORY;

  // Direct3D locks the managed and memory pools, and dynamic textures in the default pool.
  lockable_ = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
  // Only the default and managed pools get a GL texture; the others keep name_ at 0 and live in
  // the copies.
  if (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) CreateGLTexture();
  return D3D_OK;
}

HRESULT TextureCore::InitCube(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  faces_ = kCubeFaces;
  const HRESULT status = Init(false, edge, edge, 1, levels, usage, format, pool);
  if (FAILED(status)) faces_ = 1;
  return status;
}

GLenum TextureCore::ImageTarget(UINT face) const {
  // GL's cube face targets are consecutive, in the same +X, -X, +Y, -Y, +Z, -Z order as Direct3D's
  // faces.
  return faces_ == kCubeFaces ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target_;
}

TextureCore::~TextureCore() { BackendOf(device_).DeleteTexture(name_); }

void TextureCore::CreateGLTexture() {
  GLBackend& gl = BackendOf(device_);
  name_ = gl.CreateTexture(target_);
  // Storage only: the loaders' pixels or a lock's copy fill it. Made for the whole chain at
  // once, the driver allocates it once, rather than a first level alone and then all again.
  const TextureLevel& top = levels_[0];
  const bool made = gl.TextureStorage(target_, name_, int(levelCount_), GLenum(gl_->internalFormat),
                                      int(top.width), int(top.height), int(top.depth));
  // Runs only when the storage call failed: each face and level then gets its own image with no
  // pixels.
  for (UINT face = 0; face < faces_ && !made; ++face) {
    const GLenum target = ImageTarget(face);
    for (UINT i = 0; i < levelCount_; ++i) {
      const TextureLevel& level = levels_[i];
      if (gl_->blockBytes)
        gl.CompressedTextureImage(target, name_, int(i), GLenum(gl_->internalFormat),
                                  int(level.width), int(level.height), level.slicePitch, nullptr);
      else
        gl.TextureImage(target, name_, int(i), gl_->internalFormat, int(level.width),
                        int(level.height), int(level.depth), gl_->format, gl_->type, nullptr);
    }
  }
  gl.TextureLevels(target_, name_, int(levelCount_ - 1), gl_->swizzle);
}

HRESULT TextureCore::Lock(UINT level, const TextureBox* box, DWORD flags, uint8_t** bits,
                          size_t* rowPitch, size_t* slicePitch, UINT face) {
  // Also refused for the pools and usages that Init marked unlockable.
  if (level >= levelCount_ || face >= faces_ || !bits || !Lockable()) return D3DERR_INVALIDCALL;
  const size_t slot = Slot(face, level);
  // A second lock of a slot before its unlock is refused.
  if (locked_[slot]) return D3DERR_INVALIDCALL;
  const TextureLevel& info = levels_[level];
  TextureBox whole{0, 0, 0, info.width, info.height, info.depth};
  if (box && (!BoxInside(*box, info) || (gl_->blockBytes && !OnBlocks(*box, info))))
    return D3DERR_INVALIDCALL;
  // The copy is made only at the slot's first lock and kept afterwards, so later locks skip the
  // read-back.
  if (!copies_[slot] && !MakeCopy(face, level, flags)) return E_OUTOFMEMORY;
  const TextureBox& locked = box ? *box : whole;
  lockedBox_[slot] = locked;
  lockFlags_[slot] = flags;
  locked_[slot] = true;
  *bits = copies_[slot].get() + OffsetOf(level, locked);
  if (rowPitch) *rowPitch = info.rowPitch;
  if (slicePitch) *slicePitch = info.slicePitch;
  return D3D_OK;
}

HRESULT TextureCore::Unlock(UINT level, UINT face) {
  if (level >= levelCount_ || face >= faces_) return D3DERR_INVALIDCALL;
  const size_t slot = Slot(face, level);
  if (!locked_[slot]) return D3DERR_INVALIDCALL;
  locked_[slot] = false;
  // A read-only lock changes nothing: there is no upload, and the level does not count as written.
  if (lockFlags_[slot] & D3DLOCK_READONLY) return D3D_OK;
  // A level the driver holds nothing of yet goes up whole, so that the two agree outside the box.
  const bool firstWrite = !written_[slot];
  written_[slot] = true;
  // Memory pools stop here, because their copy is the level.
  if (!name_) return D3D_OK;
  const TextureLevel& info = levels_[level];
  // The driver takes blocks only as a tightly packed region: the whole level, then.
  const TextureBox whole{0, 0, 0, info.width, info.height, info.depth};
  // For example, the first unlock of a box from 16 to 32 uploads the whole level; a later unlock
  // of the same box uploads only that box.
  const TextureBox& box = gl_->blockBytes || firstWrite ? whole : lockedBox_[slot];
  Upload(face, level, box, copies_[slot].get() + OffsetOf(level, box), info.rowPitch,
         info.slicePitch);
  return D3D_OK;
}

// Counts only slots whose copy exists, so a level loaded straight into GL adds nothing.
size_t TextureCore::MemoryBytes() const {
  size_t bytes = 0;
  for (UINT face = 0; face < faces_; ++face)
    for (UINT i = 0; i < levelCount_; ++i)
      if (copies_[Slot(face, i)]) bytes += LevelBytes(levels_[i]);
  return bytes;
}

bool TextureCore::MakeCopy(UINT face, UINT level, DWORD flags) {
  const size_t slot = Slot(face, level);
  const size_t bytes = LevelBytes(levels_[level]);
  if (!written_[slot]) {
    copies_[slot].reset(new (std::nothrow) uint8_t[bytes]());  // what a new texture holds
    return copies_[slot] != nullptr;
  }
  copies_[slot].reset(new (std::nothrow) uint8_t[bytes]);
  if (!copies_[slot]) return false;
  // A written level of a memory pool has its copy already: this one is the driver's.
  if (flags & D3DLOCK_DISCARD) return true;
  GLBackend& gl = BackendOf(device_);
  const TextureLevel& info = levels_[level];
  if (gl_->blockBytes)
    gl.ReadCompressedTexture(ImageTarget(face), name_, int(level), bytes, copies_[slot].get());
  else
    gl.ReadTexture(ImageTarget(face), name_, int(level), int(info.width), int(info.height),
                   int(info.depth), gl_->format, gl_->type, copies_[slot].get());
  return true;
}

size_t TextureCore::OffsetOf(UINT level, const TextureBox& box) const {
  const TextureLevel& info = levels_[level];
  // Block formats count in blocks, so a box.left of 8 is 2 blocks, or 2 * blockBytes bytes in.
  const size_t across = gl_->blockBytes ? size_t(box.left / 4) * gl_->blockBytes
                                        : size_t(box.left) * gl_->bytesPerPixel;
  const size_t down = gl_->blockBytes ? box.top / 4 : box.top;
  // For example, top 2 and left 3 in a 4-byte level with a rowPitch of 1024 and front 0 give 2 *
  // 1024 + 12 = 2060.
  return box.front * info.slicePitch + down * info.rowPitch + across;
}

HRESULT TextureCore::WriteLevel(UINT level, const uint8_t* pixels, size_t rowPitch,
                                size_t slicePitch, UINT face) {
  const size_t slot = Slot(face, level);
  const TextureLevel& info = levels_[level];
  const TextureBox whole{0, 0, 0, info.width, info.height, info.depth};
  // The driver takes blocks only tightly packed; a copy, once made, follows the level. Where
  // the driver cannot give blocks back (gl_profile.h), the copy is kept from the start.
  const bool blocksReadBack = kGLProfile.getTexImage;
  // Goes straight to GL when the level has no copy to keep current and the pixels are in a form GL
  // takes; a block level also needs the driver able to give its blocks back for later locks.
  if (name_ && !copies_[slot] &&
      (!gl_->blockBytes || (rowPitch == info.rowPitch && blocksReadBack))) {
    Upload(face, level, whole, pixels, rowPitch, slicePitch);
    written_[slot] = true;
    return D3D_OK;
  }
  // An existing copy is reused, so that a later lock sees these pixels and not older ones.
  if (!copies_[slot]) copies_[slot].reset(new (std::nothrow) uint8_t[LevelBytes(info)]);
  if (!copies_[slot]) return E_OUTOFMEMORY;
  written_[slot] = true;
  uint8_t* out = copies_[slot].get();
  // Copies info.rows rows of info.rowPitch bytes per slice, repacking from the caller's pitches;
  // each source row must hold at least info.rowPitch bytes.
  for (UINT z = 0; z < info.depth; ++z)
    for (UINT y = 0; y < info.rows; ++y)
      std::memcpy(out + z * info.slicePitch + y * info.rowPitch,
                  pixels + z * slicePitch + y * rowPitch, info.rowPitch);
  if (name_) Upload(face, level, whole, out, info.rowPitch, info.slicePitch);
  return D3D_OK;
}

void TextureCore::Upload(UINT face, UINT level, const TextureBox& box, const uint8_t* first,
                         size_t rowPitch, size_t slicePitch) {
  GLBackend& gl = BackendOf(device_);
  const GLenum target = ImageTarget(face);
  if (gl_->blockBytes) {  // a whole level, tightly packed
    // The box's right and bottom serve as the image size; the callers pass the whole level here.
    gl.CompressedTextureSubImage(target, name_, int(level), int(box.right), int(box.bottom),
                                 GLenum(gl_->internalFormat), levels_[level].slicePitch, first);
    return;
  }
  // The row length in pixels and the rows per slice come from the pitches: 1024-byte rows at 4
  // bytes a pixel are 256 pixels, and a 262144-byte slice is 256 rows.
  gl.TextureSubImage(target, name_, int(level), int(box.left), int(box.top), int(box.front),
                     int(box.right - box.left), int(box.bottom - box.top),
                     int(box.back - box.front), gl_->format, gl_->type,
                     int(rowPitch / gl_->bytesPerPixel), int(slicePitch / rowPitch), first);
}

}  // namespace ember::d3d9
