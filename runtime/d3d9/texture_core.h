// What every texture kind shares: its levels (of each of a cube's six faces), and a GL texture
// object for the pools the GPU samples. A lock hands out a copy of the level in memory, made at
// the level's first lock (from what the driver holds, or zeros for a level never written) and
// kept for the next locks; the unlock uploads the locked region. A level written whole, as the
// loaders write, goes to the driver with no copy, so a loaded texture is held once. The memory
// pools, which the GPU never sees, hold their levels in the copies alone. S3TC textures are kept
// and uploaded as their 4x4 blocks: a lock covers whole blocks, and an unlock uploads the whole
// level.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/d3d9/d3d9types.h"
#include "runtime/d3d9/gl.h"

namespace ember::d3d9 {

class Device;
struct GLTextureFormat;

struct TextureBox {
  UINT left, top, front, right, bottom, back;
};

struct TextureLevel {
  UINT width, height, depth;
  UINT rows;  // of rowPitch bytes in a slice: the height, or the rows of 4x4 blocks
  size_t rowPitch, slicePitch;
};

class TextureCore {
 public:
  static constexpr UINT kMaxLevels = 15;  // a 16384 texel side has 15 levels
  static constexpr UINT kMaxSide = 16384;
  static constexpr uint64_t kMaxBytes = 512ull << 20;
  static constexpr UINT kCubeFaces = 6;

  // Levels in a full chain down to 1x1x1.
  static UINT FullChainLength(UINT width, UINT height, UINT depth);

  explicit TextureCore(Device* device) : device_(device) {}
  ~TextureCore();
  TextureCore(const TextureCore&) = delete;
  TextureCore& operator=(const TextureCore&) = delete;

  // levels 0 means the full chain. Returns the status the device's Create call answers.
  HRESULT Init(bool volume, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
               D3DFORMAT format, D3DPOOL pool);
  // Six square faces of `edge` texels, in Direct3D's face order (+X, -X, +Y, -Y, +Z, -Z).
  HRESULT InitCube(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  UINT LevelCount() const { return levelCount_; }
  UINT FaceCount() const { return faces_; }
  const TextureLevel& Level(UINT level) const { return levels_[level]; }
  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  GLenum Target() const { return target_; }
  // 0 for the system-memory and scratch pools, which the GPU never sees.
  GLuint Name() const { return name_; }
  bool Lockable() const { return lockable_; }
  // Bytes of the levels' memory copies now held: tests check that a loaded texture holds none.
  size_t MemoryBytes() const;

  // The box is within the level (null: all of it); bits point at its first texel. `face` is 0
  // but in cubes.
  HRESULT Lock(UINT level, const TextureBox* box, DWORD flags, uint8_t** bits, size_t* rowPitch,
               size_t* slicePitch, UINT face = 0);
  HRESULT Unlock(UINT level, UINT face = 0);
  // Replaces a whole level, in any pool: the loaders fill textures this way.
  HRESULT WriteLevel(UINT level, const uint8_t* pixels, size_t rowPitch, size_t slicePitch,
                     UINT face = 0);

 private:
  void CreateGLTexture();
  static size_t LevelBytes(const TextureLevel& level) { return level.slicePitch * level.depth; }
  // Locks, copies and writes are kept by face * kMaxLevels + level.
  static size_t Slot(UINT face, UINT level) { return size_t(face) * kMaxLevels + level; }
  // Makes a level's memory copy for a lock with these flags; false when memory ran out.
  bool MakeCopy(UINT face, UINT level, DWORD flags);
  // Where the box's first texel (or block) lies in the level's memory copy.
  size_t OffsetOf(UINT level, const TextureBox& box) const;
  // The GL target a face's images are given to.
  GLenum ImageTarget(UINT face) const;
  void Upload(UINT face, UINT level, const TextureBox& box, const uint8_t* first, size_t rowPitch,
              size_t slicePitch);

  Device* device_;
  const GLTextureFormat* gl_ = nullptr;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  D3DPOOL pool_ = D3DPOOL_MANAGED;
  DWORD usage_ = 0;
  GLenum target_ = GL_TEXTURE_2D;
  GLuint name_ = 0;
  UINT levelCount_ = 0;
  UINT faces_ = 1;
  TextureLevel levels_[kMaxLevels] = {};
  static constexpr size_t kSlots = kMaxLevels * kCubeFaces;
  TextureBox lockedBox_[kSlots] = {};
  DWORD lockFlags_[kSlots] = {};
  std::bitset<kSlots> locked_;
  // Levels holding the program's pixels, written whole or unlocked; the others lock as zeros.
  std::bitset<kSlots> written_;
  bool lockable_ = false;
  std::unique_ptr<uint8_t[]> copies_[kSlots];
};

}  // namespace ember::d3d9
