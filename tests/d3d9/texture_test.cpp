// Textures and memory surfaces: creation rules, level descriptions, locks, and how the
// device's stages hold textures.
#include <cstring>

#include "runtime/d3d9/ember_device9.h"
#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/texture_object.h"
#include "tests/support/device_test.h"

namespace ember::test {
namespace {

using TextureTest = DeviceTest;

// With zero levels the chain halves the longer side, rounding down, until it reaches 1, so 300
// gives nine levels; the shorter side stops at 1 instead of reaching 0.
TEST_F(TextureTest, ZeroLevelsGivesTheFullChainWithHalvedSides) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(
      device_->CreateTexture(300, 200, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
      D3D_OK);
  // 300, 150, 75, 37, 18, 9, 4, 2, 1 across.
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
  // Level 3 is 300 halved three times with rounding down, 37, and 200 halved three times, 25.
  EXPECT_EQ(desc.Width, 37u);
  EXPECT_EQ(desc.Height, 25u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
  ASSERT_EQ(texture->GetLevelDesc(8, &desc), D3D_OK);
  // At level 8 the height would be 200 >> 8 = 0, but it is held at 1.
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  // Levels are numbered 0 to 8, so 9, the level count, is out of range.
  EXPECT_EQ(texture->GetLevelDesc(9, &desc), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureTest, S3tcTexturesHoldRowsOfBlocks) {
  IDirect3DTexture9* texture = nullptr;
  const HRESULT created =
      device_->CreateTexture(10, 6, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture, nullptr);
  // Whether a DXT5 texture can be created depends on the driver's extension, so the expected
  // result is chosen at run time.
  if (!d3d9::GLBackend::HasExtension("GL_EXT_texture_compression_s3tc")) {
    EXPECT_EQ(created, D3DERR_INVALIDCALL);  // a driver without S3TC: the loaders decode
    return;
  }
  ASSERT_EQ(created, D3D_OK);
  // 10x6 takes 3x2 blocks of 16 bytes; 5x3 takes 2x1; 2x1 and 1x1 one each.
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The pitch is one row of 4x4 blocks: 10 texels take ceil(10 / 4) = 3 blocks of 16 bytes, so 48.
  EXPECT_EQ(locked.Pitch, 48);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
  // Level 1 is 5x3, which takes ceil(5 / 4) = 2 blocks across: 2 * 16 = 32.
  EXPECT_EQ(locked.Pitch, 32);
  ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
  // A box on block edges, or running to the level's edge, starts at its block.
  uint8_t* whole = nullptr;
  // The level's start is taken from a read-only lock, and later locks are compared with it, so the
  // level must stay at one address between locks.
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  whole = static_cast<uint8_t*>(locked.pBits);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  const RECT edge{8, 4, 10, 6};
  ASSERT_EQ(texture->LockRect(0, &locked, &edge, 0), D3D_OK);
  // Texel (8, 4) is block column 2 of block row 1, so the lock starts 1 * 48 + 2 * 16 = 80 bytes
  // in. Its right and bottom sides, 10 and 6, are not multiples of 4, but they are the level's
  // edges, so the box is accepted.
  EXPECT_EQ(static_cast<uint8_t*>(locked.pBits), whole + 48 + 2 * 16);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  const RECT split{0, 0, 6, 4};
  // A right side of 6 splits a block and is not the level's edge, so the lock is refused.
  EXPECT_EQ(texture->LockRect(0, &locked, &split, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->Release(), 0u);
  // Volumes have no S3TC form here.
  IDirect3DVolumeTexture9* volume = nullptr;
  // DXT1 is refused for volumes whether or not the driver has S3TC.
  EXPECT_EQ(
      device_->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &volume, nullptr),
      D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, RefusedArgumentsLeaveNoTexture) {
  // The out pointer starts as a non-null value so that the check below shows a refused call writes
  // null to it.
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(this);
  auto create = [&](UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    return device_->CreateTexture(w, h, levels, usage, format, pool, &texture, nullptr);
  };
  // 300x200 has a chain of nine levels, so asking for ten is refused.
  EXPECT_EQ(create(300, 200, 10, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  // A zero side is refused, as is this format, and the usage and pool pairs on the next two calls.
  EXPECT_EQ(create(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3DERR_INVALIDCALL);
  EXPECT_EQ(create(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED), D3DERR_INVALIDCALL);
  EXPECT_EQ(create(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(create(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3DERR_INVALIDCALL);
  // A width of 100000 is over the largest size the device accepts.
  EXPECT_EQ(create(100000, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  HANDLE shared = nullptr;
  // A non-null shared-handle pointer is refused even though every other argument is valid.
  EXPECT_EQ(
      device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, &shared),
      D3DERR_INVALIDCALL);
  // A null out pointer is refused.
  EXPECT_EQ(
      device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
      D3DERR_INVALIDCALL);
}

TEST_F(TextureTest, LockHandsOutTheLevelWithItsPitchInLockablePools) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(10, 6, 2, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  D3DLOCKED_RECT whole{}, part{};
  // Level 1 of a 10x6 L8 texture is 5x3 at one byte per texel, so its pitch is 5.
  ASSERT_EQ(texture->LockRect(1, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(whole.Pitch, 5);
  // A level already locked cannot be locked again until it is unlocked, and unlocking an unlocked
  // level fails.
  EXPECT_EQ(texture->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
  EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);

  const RECT rect{2, 1, 4, 3};
  ASSERT_EQ(texture->LockRect(1, &part, &rect, 0), D3D_OK);
  // The rectangle starts at column 2 of row 1: 1 * 5 + 2 = 7 bytes past the start of the level.
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 1 * 5 + 2);
  ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
  // A right side of 6 is beyond level 1's width of 5.
  const RECT outside{3, 0, 6, 2};
  EXPECT_EQ(texture->LockRect(1, &part, &outside, 0), D3DERR_INVALIDCALL);
  // With two levels asked for, only levels 0 and 1 exist.
  EXPECT_EQ(texture->LockRect(2, &part, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->Release(), 0u);

  // In the default pool only dynamic textures lock.
  IDirect3DTexture9* dynamic = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &dynamic, nullptr),
            D3D_OK);
  // A default-pool texture without dynamic usage can be created but not locked.
  EXPECT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(dynamic->LockRect(0, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(dynamic->UnlockRect(0), D3D_OK);
  dynamic->Release();
  texture->Release();
}

TEST_F(TextureTest, LevelsGetAMemoryCopyAtTheirFirstLockOnly) {
  // A level never written locks as zeros; writing part of it puts the whole level up.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  // The internal core is reached through a dynamic_cast of the interface; it counts the bytes held
  // in memory copies.
  const d3d9::TextureCore& core = dynamic_cast<d3d9::TextureBinding*>(texture)->Core();
  EXPECT_EQ(core.MemoryBytes(), 0u);
  const RECT one{1, 2, 2, 3};
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, &one, 0), D3D_OK);
  // Only the level locked gets a copy: 4 * 4 texels at 4 bytes is 64, and level 1's 16 bytes are
  // not allocated.
  EXPECT_EQ(core.MemoryBytes(), 64u);  // level 0 only
  const uint32_t texel = 0xFFABCDEFu;
  // The pointer is already at texel (1, 2), the rectangle's corner, so this writes that texel
  // alone.
  std::memcpy(locked.pBits, &texel, 4);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  uint32_t driver[16];
  Internal().GL().ReadTexture(GL_TEXTURE_2D, core.Name(), 0, 4, 4, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                              driver);
  // Index 2 * 4 + 1 is row 2, column 1, the texel written; every other texel reads back 0, so the
  // whole level went up on unlock.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(driver[i], i == 2 * 4 + 1 ? texel : 0u) << i;
  // Level 1 was never locked or written, so a read-only lock reads zeros.
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[i], 0u);
  ASSERT_EQ(texture->UnlockRect(1), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);

  // A volume's level written whole goes to the driver alone, and a lock reads it back.
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(
      device_->CreateVolumeTexture(4, 2, 3, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volume, nullptr),
      D3D_OK);
  // 24 = 4 * 2 * 3 texels at one byte each, each value distinct.
  uint8_t texels[24];
  for (int i = 0; i < 24; ++i) texels[i] = uint8_t(7 + 10 * i);
  // The source rows are 4 bytes apart and its slices 8, the same as the level's own pitches.
  ASSERT_EQ(d3d9::EmberDevice(device_)->WriteTextureLevel(volume, 0, 0, texels, 4, 8), D3D_OK);
  const d3d9::TextureCore& volumeCore = dynamic_cast<d3d9::TextureBinding*>(volume)->Core();
  // Writing a whole level goes straight to the driver, so no memory copy is made.
  EXPECT_EQ(volumeCore.MemoryBytes(), 0u);
  D3DLOCKED_BOX box{};
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  ASSERT_EQ(box.RowPitch, 4);
  ASSERT_EQ(box.SlicePitch, 8);
  EXPECT_EQ(std::memcmp(box.pBits, texels, sizeof texels), 0);
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
  // The read-only lock read the level back into a copy of all 24 bytes, which stays held after
  // unlock.
  EXPECT_EQ(volumeCore.MemoryBytes(), sizeof texels);
  EXPECT_EQ(volume->Release(), 0u);

  // In the memory pools the copy is the texture: a write keeps it.
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_L8, D3DPOOL_SYSTEMMEM, &texture, nullptr),
            D3D_OK);
  // The source pitch is 4 but the level is 2 wide, so row 0 takes texels[0] and texels[1], and row
  // 1 takes texels[4] and texels[5].
  ASSERT_EQ(d3d9::EmberDevice(device_)->WriteTextureLevel(texture, 0, 0, texels, 4, 0), D3D_OK);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  ASSERT_EQ(locked.Pitch, 2);
  const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
  EXPECT_EQ(bits[0], texels[0]);
  EXPECT_EQ(bits[1], texels[1]);
  EXPECT_EQ(bits[2], texels[4]);
  EXPECT_EQ(bits[3], texels[5]);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureTest, LevelSurfacesShareTheTexturesReferencesAndPixels) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(
      device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr),
      D3D_OK);
  IDirect3DSurface9* level = nullptr;
  // Getting a level's surface adds a reference to the texture: this AddRef returns 3, the test's,
  // the surface's and its own.
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 3u);
  EXPECT_EQ(texture->Release(), 2u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);

  D3DLOCKED_RECT locked{};
  ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
  // Writes the second texel of level 1 through the surface; locking the texture's level 1 then
  // sees it, so both share one set of pixels.
  static_cast<uint32_t*>(locked.pBits)[1] = 0x12345678u;
  ASSERT_EQ(level->UnlockRect(), D3D_OK);
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[1], 0x12345678u);
  ASSERT_EQ(texture->UnlockRect(1), D3D_OK);

  // Releasing the surface leaves the texture's own reference, 1.
  EXPECT_EQ(level->Release(), 1u);
  // A 4x4 full chain has levels 0 to 2, so level 4 is refused and the out pointer is set to null.
  EXPECT_EQ(texture->GetSurfaceLevel(4, &level), D3DERR_INVALIDCALL);
  EXPECT_EQ(level, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureTest, CubeFacesLockAndDescribeEachLevelApart) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3D_OK);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(cube->GetLevelCount(), 4u);  // 8, 4, 2, 1
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(cube->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(cube->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);

  // Every face and level locks on its own, at once, and keeps what was written to it.
  D3DLOCKED_RECT locked[6][4] = {};
  for (UINT face = 0; face < 6; ++face)
    for (UINT level = 0; level < 4; ++level) {
      ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), level, &locked[face][level], nullptr, 0),
                D3D_OK);
      // Each level is 8 >> level texels wide at 4 bytes per texel, so the pitches are 32, 16, 8
      // and 4.
      EXPECT_EQ(locked[face][level].Pitch, INT_PTR(4 * (8 >> level)));
      // The face goes in the top byte and the level in the low byte, so each face and level holds
      // its own value.
      static_cast<uint32_t*>(locked[face][level].pBits)[0] = 0x01000000u * face + level;
    }
  EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &locked[0][0], nullptr, 0),
            D3DERR_INVALIDCALL);  // already locked
  for (UINT face = 0; face < 6; ++face)
    for (UINT level = 0; level < 4; ++level)
      ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), level), D3D_OK);
  // After all were unlocked, a second unlock of face 0, level 0 fails.
  EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0), D3DERR_INVALIDCALL);

  // A face's surface is that face's level, and counts on the cube.
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Z, 1, &surface), D3D_OK);
  ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  D3DLOCKED_RECT fromSurface{};
  ASSERT_EQ(surface->LockRect(&fromSurface, nullptr, D3DLOCK_READONLY), D3D_OK);
  // POSITIVE_Z is face 4, so level 1 holds 0x01000000 * 4 + 1.
  EXPECT_EQ(static_cast<uint32_t*>(fromSurface.pBits)[0], 0x04000001u);
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  // The face surface holds a reference on the cube: AddRef gives 3.
  EXPECT_EQ(cube->AddRef(), 3u);
  EXPECT_EQ(cube->Release(), 2u);
  EXPECT_EQ(surface->Release(), 1u);
  // Faces run from 0 to 5, so 6 is refused both here and by LockRect.
  EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(6), 0, &surface), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(6), 0, &fromSurface, nullptr, 0), D3DERR_INVALIDCALL);

  // A stage takes it like any texture.
  EXPECT_EQ(device_->SetTexture(0, cube), D3D_OK);
  EXPECT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  // The stage was cleared first, and the surface was released, so the cube's last release reaches
  // 0.
  EXPECT_EQ(cube->Release(), 0u);

  // Faces are square, their levels no more than the chain.
  EXPECT_EQ(device_->CreateCubeTexture(0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(cube, nullptr);
  EXPECT_EQ(device_->CreateCubeTexture(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3DERR_INVALIDCALL);
  D3DCAPS9 caps{};
  device_->GetDeviceCaps(&caps);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
}

TEST_F(TextureTest, TexturesKeepTheirDeviceAlive) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  // The test's reference and the texture's.
  EXPECT_EQ(device_->AddRef(), 3u);
  EXPECT_EQ(device_->Release(), 2u);
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  owner->Release();
  EXPECT_EQ(texture->Release(), 0u);
  // After the texture is gone, only the fixture's reference and this call's remain.
  EXPECT_EQ(device_->AddRef(), 2u);
  EXPECT_EQ(device_->Release(), 1u);
}

TEST_F(TextureTest, StagesHoldTexturesWithoutCountingAsReferences) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->SetTexture(3, texture), D3D_OK);
  // AddRef returns 2, so SetTexture added no reference.
  EXPECT_EQ(texture->AddRef(), 2u);
  texture->Release();

  IDirect3DBaseTexture9* bound = nullptr;
  // GetTexture adds a reference, which the Release below hands back.
  ASSERT_EQ(device_->GetTexture(3, &bound), D3D_OK);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(texture));
  EXPECT_EQ(bound->Release(), 1u);
  // Released by the program while bound: the stage still has it.
  EXPECT_EQ(texture->Release(), 0u);
  ASSERT_EQ(device_->GetTexture(3, &bound), D3D_OK);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetLevelCount(), 1u);
  // Releases the reference GetTexture added; stage 0 was never set, so it reports null.
  bound->Release();
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  // Left bound on purpose: the device must still reach zero references at the end.
}

TEST_F(TextureTest, StagesRefuseWhatTheyCannotSample) {
  IDirect3DTexture9* memory = nullptr;
  ASSERT_EQ(
      device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
      D3D_OK);
  // A system-memory texture cannot be set on a stage.
  EXPECT_EQ(device_->SetTexture(0, memory), D3DERR_INVALIDCALL);
  // Stages run from 0 to 15, so 16 is refused by both SetTexture and GetTexture.
  EXPECT_EQ(device_->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(15, nullptr), D3D_OK);
  IDirect3DBaseTexture9* bound = nullptr;
  EXPECT_EQ(device_->GetTexture(16, &bound), D3DERR_INVALIDCALL);
  // GetTexture refuses a null out pointer.
  EXPECT_EQ(device_->GetTexture(0, nullptr), D3DERR_INVALIDCALL);
  memory->Release();
}

TEST_F(TextureTest, OffscreenPlainSurfacesLiveInMemoryPoolsOnly) {
  IDirect3DSurface9* surface = nullptr;
  // Default and managed pools are refused; zero sizes and depth formats are refused in the memory
  // pools too.
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &surface,
                                                 nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &surface,
                                                 nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(0, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 &surface, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_D24S8, D3DPOOL_SYSTEMMEM, &surface,
                                                 nullptr),
            D3DERR_INVALIDCALL);
  // None of the refused calls wrote a surface.
  EXPECT_EQ(surface, nullptr);
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                 nullptr),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 32u);
  EXPECT_EQ(desc.Pool, D3DPOOL_SCRATCH);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(surface->Release(), 0u);
}

TEST_F(TextureTest, CursorPositionIsKept) {
  device_->SetCursorPosition(300, 200, 0);
  // The position is read back from the device's internal state.
  EXPECT_EQ(Internal().CursorPosition().x, 300);
  EXPECT_EQ(Internal().CursorPosition().y, 200);
}

}  // namespace
}  // namespace ember::test
