// D3DXCreateTextureFromFileA and ...ExA: D3DX's size, level, format and colour key rules, and
// files that cannot be used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/texture_object.h"
#include "runtime/d3dx9/d3dx9tex.h"
#include "tests/image/image_test_util.h"
#include "tests/support/device_test.h"

namespace ember::test {
namespace {

// Every file that a test writes goes through Write into `written_`, so TearDown removes it.
class TextureFileTest : public DeviceTest {
 protected:
  void TearDown() override {
    for (const std::string& path : written_) std::remove(path.c_str());
    DeviceTest::TearDown();
  }

  // An RGB PNG of one colour.
  std::string SolidPng(const std::string& name, uint32_t w, uint32_t h, uint32_t rgb) {
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    std::vector<uint8_t> rows;
    for (uint32_t i = 0; i < w * h; ++i) {
      rows.push_back(uint8_t(rgb >> 16));
      rows.push_back(uint8_t(rgb >> 8));
      rows.push_back(uint8_t(rgb));
    }
    return Write(name, EncodePng(spec, rows));
  }

  // Writes `bytes` to a temporary path and records the path so TearDown removes it.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    written_.push_back(path);
    return path;
  }

  // Fixes usage 0, the managed pool, default filters and no palette. Only size, levels, format,
  // key and the out-parameters vary between tests.
  HRESULT LoadEx(const std::string& path, UINT w, UINT h, UINT levels, D3DFORMAT format,
                 D3DCOLOR key, D3DXIMAGE_INFO* info, IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileExA(device_, path.c_str(), w, h, levels, 0, format,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, key, info,
                                        nullptr, texture);
  }

  std::vector<std::string> written_;
};

// 300 rounds up to 512 and 200 to 256. A full chain halves the larger side down to 1: 512, 256,
// ..., 1 is 10 levels.
TEST_F(TextureFileTest, DefaultSizeRoundsUpToPowersOfTwoWithAFullChain) {
  const std::string path = SolidPng("300x200.png", 300, 200, 0x336699);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), D3D_OK);
  // 512, 256, ..., 1 across.
  EXPECT_EQ(texture->GetLevelCount(), 10u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Height, 256u);
  // An RGB PNG has no alpha, so the texture takes the X8R8G8B8 format.
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  // Level 8 is 512 >> 8 = 2 wide and 256 >> 8 = 1 high.
  ASSERT_EQ(texture->GetLevelDesc(8, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 1u);
  // A picture of one colour stays that colour through scaling and halving.
  EXPECT_EQ(PixelOf(texture, 0, 0, 0), 0xFF336699u);
  // Texel (511, 255) is the last one of level 0.
  EXPECT_EQ(PixelOf(texture, 0, 511, 255), 0xFF336699u);
  // Level 9 is the single 1x1 texel at the end of the chain.
  EXPECT_EQ(PixelOf(texture, 9, 0, 0), 0xFF336699u);
  texture->Release();
}

// The texture here is 512x256 with 10 levels, but `info` reports the file's own 300x200 and its
// single level.
TEST_F(TextureFileTest, InfoDescribesTheFileNotTheTexture) {
  const std::string path = SolidPng("info.png", 300, 200, 0x102030);
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(
      LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0, &info, &texture),
      D3D_OK);
  EXPECT_EQ(info.Width, 300u);
  EXPECT_EQ(info.Height, 200u);
  EXPECT_EQ(info.Depth, 1u);
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  texture->Release();
}

// D3DX_DEFAULT_NONPOW2 keeps the file's size exactly.
TEST_F(TextureFileTest, ExplicitAndNonPowerOfTwoSizes) {
  const std::string path = SolidPng("sizes.png", 300, 200, 0x808080);
  IDirect3DTexture9* texture = nullptr;
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(LoadEx(path, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, D3DFMT_UNKNOWN, 0, nullptr,
                   &texture),
            D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 300u);
  EXPECT_EQ(desc.Height, 200u);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  texture->Release();
  // An explicit width of 64 is taken as it stands. A height of 0 falls back to the default, so 200
  // rounds up to 256.
  ASSERT_EQ(LoadEx(path, 64, 0, 3, D3DFMT_UNKNOWN, 0, nullptr, &texture), D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 256u);
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  texture->Release();
}

// The key 0xFF000000 matches only opaque pure black: the near-black (1, 0, 0) texel stays opaque.
// A matched texel becomes 0 in every channel, alpha and colour alike.
TEST_F(TextureFileTest, ColourKeyTurnsOpaqueBlackTransparent) {
  PngSpec spec;
  spec.width = 4;
  spec.height = 2;
  // Top row black, white, black, near-black; bottom row white.
  const std::vector<uint8_t> rows = {0,   0,   0,   255, 255, 255, 0,   0,   0,   1,   0,   0,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const std::string path = Write("key.png", EncodePng(spec, rows));
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(
      D3DXCreateTextureFromFileExA(device_, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                   0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                   0xFF000000, nullptr, nullptr, &texture),
      D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  // The key needs an alpha channel, so the RGB picture goes to A8R8G8B8 instead of X8R8G8B8.
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(PixelOf(texture, 0, 0, 0), 0x00000000u);
  EXPECT_EQ(PixelOf(texture, 0, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelOf(texture, 0, 2, 0), 0x00000000u);
  EXPECT_EQ(PixelOf(texture, 0, 3, 0), 0xFF010000u);
  EXPECT_EQ(PixelOf(texture, 0, 0, 1), 0xFFFFFFFFu);
  texture->Release();
}

TEST_F(TextureFileTest, FormatFollowsTheFileOrTheRequest) {
  // A one-channel 8x8 JPEG, every sample 0x40.
  std::vector<uint8_t> grey(8 * 8, 0x40);
  const std::string jpeg = Write("grey.jpg", EncodeJpeg(8, 8, 1, grey));
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(LoadEx(jpeg, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, 0, &info, &texture),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  // A single-channel JPEG is described as L8, and the texture keeps that format.
  EXPECT_EQ(info.Format, D3DFMT_L8);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_L8);
  texture->Release();

  const std::string png = SolidPng("request.png", 8, 8, 0x204060);
  ASSERT_EQ(LoadEx(png, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, 0, nullptr, &texture),
            D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(PixelOf(texture, 0, 3, 3), 0xFF204060u);
  texture->Release();
  // R5G6B5 is refused here with D3DERR_INVALIDCALL, and the out-pointer is cleared.
  EXPECT_EQ(LoadEx(png, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_R5G6B5, 0, nullptr, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
}

// Level `level` of the texture as the driver samples it: drawn at its own size with point
// filtering into the back buffer's corner and read back. The way for compressed levels where
// the driver gives none back (gl_profile.h).
std::vector<uint8_t> SampledLevel(d3d9::Device& device, IDirect3DTexture9* texture, UINT level,
                                  UINT width, UINT height) {
  // Point filtering stops neighbouring texels from blending. MAXMIPLEVEL makes `level` the largest
  // level that can be sampled.
  device.SetTexture(0, texture);
  for (D3DSAMPLERSTATETYPE filter : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
    device.SetSamplerState(0, filter, D3DTEXF_POINT);
  device.SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, level);
  const float w = float(width), h = float(height);
  // A width x height screen quad with texture coordinates 0 to 1, so each pixel of the corner
  // takes one texel.
  const d3d9::ScreenVertex corners[4] = {{0, 0, 0, 0, 0, 0xFFFFFFFFu},
                                         {w, 0, 0, 1, 0, 0xFFFFFFFFu},
                                         {0, h, 0, 0, 1, 0xFFFFFFFFu},
                                         {w, h, 0, 1, 1, 0xFFFFFFFFu}};
  device.PrepareScreenQuads();
  device.DrawScreenQuads(corners, 1, false);
  // Puts MAXMIPLEVEL and the texture binding back, so later draws see the defaults.
  device.SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
  device.SetTexture(0, nullptr);
  std::vector<uint8_t> texels(size_t(width) * height * 4);
  IDirect3DSurface9* back = nullptr;
  // Without a back buffer the result is empty, and callers that check the size then fail.
  if (device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK) return {};
  D3DLOCKED_RECT locked{};
  if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    // Copies row by row, because the lock's Pitch can be wider than width * 4.
    for (UINT y = 0; y < height; ++y)
      std::memcpy(&texels[size_t(y) * width * 4],
                  static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                  size_t(width) * 4);
    back->UnlockRect();
  }
  back->Release();
  return texels;
}

// Level `level` of the texture as the driver holds it, B, G, R, A bytes a texel.
std::vector<uint8_t> DriverLevel(d3d9::Device& device, IDirect3DTexture9* texture, UINT level) {
  // Compressed levels on a profile without getTexImage take the drawing path. Every other level is
  // read straight from the GL texture as BGRA bytes.
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(level, &desc);
  const bool compressed =
      desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3 || desc.Format == D3DFMT_DXT5;
  if (compressed && !d3d9::kGLProfile.getTexImage)
    return SampledLevel(device, texture, level, desc.Width, desc.Height);
  std::vector<uint8_t> texels(size_t(desc.Width) * desc.Height * 4);
  auto* binding = dynamic_cast<d3d9::TextureBinding*>(texture);
  // Textures that are not this runtime's TextureBinding give an empty vector.
  if (!binding) return {};
  device.GL().ReadTexture(GL_TEXTURE_2D, binding->Core().Name(), int(level), int(desc.Width),
                          int(desc.Height), 1, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// Each DXT1 block is 8 bytes: two equal 5:6:5 endpoints and indices of 0, so the whole block is
// that one colour. Level 0 (8x8) takes 4 blocks. The 4x4, 2x2 and 1x1 levels take one block each.
TEST_F(TextureFileTest, DxtFilesGoUpAsTheirOwnBlocksWhereTheDriverTakesThem) {
  // An 8x8 DXT1 file of four levels, each of one colour: red, green, blue, yellow.
  const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
  const uint32_t argb[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  std::vector<uint8_t> data;
  for (int level = 0; level < 4; ++level)
    for (int block = 0; block < (level == 0 ? 4 : 1); ++block) {
      test::Put16(data, colours[level]);
      test::Put16(data, colours[level]);
      test::Put32(data, 0);
    }
  // The mip count and its flag make the file declare all four levels.
  test::DdsSpec spec = test::FourCCSpec(8, 8, "DXT1", data);
  spec.mipCount = 4;
  spec.flags |= test::kDdsdMipCount;
  const std::string path = Write("blocks.dds", test::BuildDds(spec));

  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(
      LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0, &info, &texture),
      D3D_OK);
  // `info` reports the file's DXT1 format whether or not the driver keeps the blocks.
  EXPECT_EQ(info.Format, D3DFMT_DXT1);  // the file, as D3DX describes it
  EXPECT_EQ(info.MipLevels, 4u);
  ASSERT_EQ(texture->GetLevelCount(), 4u);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  // With S3TC the texture is the file's blocks, levels and all; without, the decoded picture
  // and a chain halved from it, all red.
  const bool s3tc = d3d9::GLBackend::HasExtension("GL_EXT_texture_compression_s3tc");
  EXPECT_EQ(desc.Format, s3tc ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8);
  for (UINT level = 0; level < 4; ++level) {
    const std::vector<uint8_t> texels = DriverLevel(Internal(), texture, level);
    ASSERT_GE(texels.size(), 4u);
    uint32_t first = 0;
    // Four BGRA bytes read as a little-endian uint32 give the ARGB value, so red reads as
    // 0xFFFF0000.
    std::memcpy(&first, texels.data(), 4);
    // Without S3TC the chain is halved from the red level 0, so every level is red.
    EXPECT_EQ(first, s3tc ? argb[level] : argb[0]) << "level " << level;
  }
  if (s3tc) {
    // A lock hands out rows of blocks, and covers whole blocks only.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Level 0 is 8 texels wide, which is two 4x4 blocks of 8 bytes each. The first 32 bytes are
    // its two rows of blocks, the file's four level 0 blocks.
    EXPECT_EQ(locked.Pitch, 16);  // two blocks of 8 bytes
    EXPECT_EQ(std::memcmp(locked.pBits, data.data(), 32), 0);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // x = 2 falls inside a block rather than on a block edge, so the lock is refused.
    const RECT inside{2, 0, 6, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &inside, 0), D3DERR_INVALIDCALL);
  }
  EXPECT_EQ(texture->Release(), 0u);

  // Asking for another format, size or a colour key decodes, as before.
  ASSERT_EQ(LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8, 0, nullptr, &texture),
            D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(texture->Release(), 0u);
  // Another size keeps the file's format, its blocks encoded again from the scaled picture.
  ASSERT_EQ(LoadEx(path, 16, 16, 1, D3DFMT_UNKNOWN, 0, nullptr, &texture), D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, s3tc ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Width, 16u);
  const std::vector<uint8_t> scaled = DriverLevel(Internal(), texture, 0);
  ASSERT_EQ(scaled.size(), 16u * 16u * 4u);
  uint32_t corner = 0;
  std::memcpy(&corner, scaled.data(), 4);
  EXPECT_EQ(corner, argb[0]);
  EXPECT_EQ(texture->Release(), 0u);
}

// A single-level DXT1 or DXT5 file keeps its format, and D3DX's chain below it is built:
// decoded, halved, encoded. Each built level, decoded, lies near the halved picture.
TEST_F(TextureFileTest, ShortDxtFilesKeepTheirFormatWithTheMissingLevelsBuilt) {
  // Without S3TC the texture would be decoded, and the format checks below would not hold.
  if (!d3d9::GLBackend::HasExtension("GL_EXT_texture_compression_s3tc"))
    GTEST_SKIP() << "the driver takes no S3TC";
  // 8x8: four blocks of greys 0, 85, 170 and 255 (colours on one line, as one block of the
  // 4x4 level holds them), and in DXT5 alphas 255, 170, 85 and 0.
  const uint16_t greys[4] = {0x0000, 0x52AA, 0xAD55, 0xFFFF};
  const uint8_t alphas[4] = {255, 170, 85, 0};
  for (const char* code : {"DXT1", "DXT5"}) {
    SCOPED_TRACE(code);
    // DXT1 and DXT5 differ in their fourth character.
    const bool dxt5 = code[3] == '5';
    std::vector<uint8_t> data;
    for (int block = 0; block < 4; ++block) {
      // A DXT5 alpha block is two equal alpha endpoints and six bytes of zero indices, so the
      // whole 4x4 block takes that alpha.
      if (dxt5) {
        data.push_back(alphas[block]);
        data.push_back(alphas[block]);
        for (int i = 0; i < 6; ++i) data.push_back(0);
      }
      test::Put16(data, greys[block]);
      test::Put16(data, greys[block]);
      test::Put32(data, 0);
    }
    const std::string path =
        Write(std::string(code) + ".dds", test::BuildDds(test::FourCCSpec(8, 8, code, data)));
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // The short form builds the full chain for 8x8: 8, 4, 2, 1.
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(texture->Release(), 0u);
    ASSERT_EQ(
        LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0, &info, &texture),
        D3D_OK);
    // The file holds one level; the other three are built.
    EXPECT_EQ(info.MipLevels, 1u);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    for (UINT level = 0; level < 4; ++level) {
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(level, &desc);
      EXPECT_EQ(desc.Format, dxt5 ? D3DFMT_DXT5 : D3DFMT_DXT1) << "level " << level;
    }
    // The halved pictures, from the file's own decoded level.
    Image picture;
    std::string error;
    // The file is decoded on its own and halved step by step, giving the expected picture for each
    // level. Each level read from the driver is compared with it byte by byte.
    ASSERT_TRUE(LoadImageFile(path.c_str(), picture, error)) << error;
    for (UINT level = 0; level < 4; ++level) {
      if (level > 0) {
        Image smaller;
        ASSERT_TRUE(HalveImage(picture, smaller));
        picture = std::move(smaller);
      }
      const std::vector<uint8_t> texels = DriverLevel(Internal(), texture, level);
      ASSERT_EQ(texels.size(), picture.pixels.size());
      int worst = 0;
      for (size_t i = 0; i < texels.size(); ++i)
        worst = std::max(worst, std::abs(int(texels[i]) - int(picture.pixels[i])));
      // 5:6:5 endpoints and the blocks' palettes: a few steps a channel.
      EXPECT_LE(worst, 8) << "level " << level;
    }
    EXPECT_EQ(texture->Release(), 0u);
  }
}

// An S3TC format named in the call encodes any picture into it, every level.
TEST_F(TextureFileTest, NamedDxtFormatsEncodeAnyPicture) {
  // The 8x8 PNG gives four levels in each named format.
  const bool s3tc = d3d9::GLBackend::HasExtension("GL_EXT_texture_compression_s3tc");
  const std::string path = SolidPng("solid.png", 8, 8, 0x3366CC);
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, format, 0, nullptr, &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    for (UINT level = 0; level < 4; ++level) {
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(level, &desc);
      // Without S3TC in the driver, the format D3DX would pick instead.
      EXPECT_EQ(desc.Format, s3tc ? format : D3DFMT_A8R8G8B8);
      const std::vector<uint8_t> texels = DriverLevel(Internal(), texture, level);
      ASSERT_EQ(texels.size(), size_t(desc.Width) * desc.Height * 4);
      // The bytes come in B, G, R, A order, so texels[i] is blue, expected near 0xCC. A difference
      // of up to 4 covers the 5:6:5 round trip.
      for (size_t i = 0; i < texels.size(); i += 4) {
        // 0x3366CC in 5:6:5 comes back as 0x3165CE.
        EXPECT_NEAR(texels[i], 0xCC, 4);
        EXPECT_NEAR(texels[i + 1], 0x66, 4);
        EXPECT_NEAR(texels[i + 2], 0x33, 4);
        EXPECT_EQ(texels[i + 3], 0xFF);
      }
    }
    EXPECT_EQ(texture->Release(), 0u);
  }
}

TEST_F(TextureFileTest, CubeMapFilesFillEveryFaceAndBuildEachFacesChain) {
  // A 2x2 A8R8G8B8 cube of one level: face f's texel i is 0xFF0000 * ... distinct per face.
  test::DdsSpec spec;
  // The spec is a one-level 2x2 A8R8G8B8 cube with the same dimensions for all six faces.
  spec.width = spec.height = 2;
  spec.pfFlags = test::kDdpfRgb | test::kDdpfAlphaPixels;
  spec.a = 0xFF000000u;
  spec.caps2 = test::kCaps2Cubemap;
  // Face f's texel i has red 40f and green 60i, so no two texels of the cube are alike. Face 5's
  // texel 3, for example, is 0xFFC8B400.
  auto texel = [](UINT face, UINT i) { return 0xFF000000u | (face * 40u) << 16 | (i * 60u) << 8; };
  std::vector<uint32_t> argb;
  for (UINT face = 0; face < 6; ++face)
    for (UINT i = 0; i < 4; ++i) argb.push_back(texel(face, i));
  spec.data = test::BgraBytes(argb);
  const std::string path = Write("cube.dds", test::BuildDds(spec));

  IDirect3DCubeTexture9* cube = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateCubeTextureFromFileExA(device_, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, &info, nullptr, &cube),
            D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Depth, 1u);
  // An edge of 2 with a default chain gives 2x2 and then 1x1.
  ASSERT_EQ(cube->GetLevelCount(), 2u);
  D3DSURFACE_DESC desc{};
  cube->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY),
              D3D_OK);
    for (UINT i = 0; i < 4; ++i) {
      // Texel i sits on row i / 2 (stepping by Pitch) and in column i % 2.
      const auto* row = static_cast<const uint8_t*>(locked.pBits) + (i / 2) * locked.Pitch;
      EXPECT_EQ(reinterpret_cast<const uint32_t*>(row)[i % 2], texel(face, i)) << face << " " << i;
    }
    cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    // The 1x1 level is the face's average: green (0 + 60 + 120 + 180) / 4.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 1, &locked, nullptr, D3DLOCK_READONLY),
              D3D_OK);
    // Red is the same across a face, so it stays 40f; green averages to 90.
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits),
              0xFF000000u | (face * 40u) << 16 | 90u << 8);
    cube->UnlockRect(D3DCUBEMAP_FACES(face), 1);
  }
  EXPECT_EQ(cube->Release(), 0u);

  // Faces encoded to a named S3TC format.
  ASSERT_EQ(D3DXCreateCubeTextureFromFileExA(device_, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_DXT1, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
            D3D_OK);
  cube->GetLevelDesc(1, &desc);
  // Level 1 is checked, which is a built level and not one read from the file.
  EXPECT_EQ(desc.Format, d3d9::GLBackend::HasExtension("GL_EXT_texture_compression_s3tc")
                             ? D3DFMT_DXT1
                             : D3DFMT_A8R8G8B8);
  EXPECT_EQ(cube->Release(), 0u);

  // The short form, and an explicit edge: every face scaled to it.
  ASSERT_EQ(D3DXCreateCubeTextureFromFileA(device_, path.c_str(), &cube), D3D_OK);
  EXPECT_EQ(cube->Release(), 0u);
  // 8 is the cube's edge and 1 its level count, so every face is scaled from 2 to 8.
  ASSERT_EQ(D3DXCreateCubeTextureFromFileExA(device_, path.c_str(), 8, 1, 0, D3DFMT_UNKNOWN,
                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             nullptr, nullptr, &cube),
            D3D_OK);
  cube->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(cube->Release(), 0u);

  // A 2D picture is no cube map; a 2D texture from a cube map file is its first face.
  EXPECT_EQ(
      D3DXCreateCubeTextureFromFileA(device_, SolidPng("flat.png", 2, 2, 0x123456).c_str(), &cube),
      D3DXERR_INVALIDDATA);
  EXPECT_EQ(cube, nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, 0, nullptr, &texture),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The 2D texture is face 0: its texel (1, 0) is face 0's texel 1.
  EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[1], texel(0, 1));
  texture->UnlockRect(0);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureFileTest, LoadedTexturesAreHeldByTheDriverAloneUntilLocked) {
  // 8x4 texels, each of its own colour; the size needs no scaling, so level 0 is the file.
  PngSpec spec;
  spec.width = 8;
  spec.height = 4;
  std::vector<uint8_t> rows;
  // Red grows by 0x1F per column and green and blue by 0x3F and 0x07 per row, with no carry
  // between bytes. rgb(7, 3) is 0xE9DD45, and rgb(1, 0) is 0x2F2030.
  auto rgb = [](int x, int y) { return uint32_t(0x102030 + x * 0x1F0000 + y * 0x003F07); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      for (int shift : {16, 8, 0}) rows.push_back(uint8_t(rgb(x, y) >> shift));
  const std::string path = Write("held.png", EncodePng(spec, rows));
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), D3D_OK);
  // 8x4 halves to 4x2, then 2x1, then 1x1.
  ASSERT_EQ(texture->GetLevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
  const d3d9::TextureCore& core = dynamic_cast<d3d9::TextureBinding*>(texture)->Core();
  // Right after loading, no level copy is held in memory.
  EXPECT_EQ(core.MemoryBytes(), 0u);

  // A lock reads each level back as the driver holds it, and keeps that copy.
  size_t levelBytes = 0;
  for (UINT level = 0; level < 4; ++level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const std::vector<uint8_t> driver = DriverLevel(Internal(), texture, level);
    // The copy's rows are packed, width * 4 bytes each.
    ASSERT_EQ(locked.Pitch, INT(desc.Width * 4));
    ASSERT_EQ(driver.size(), size_t(desc.Width) * desc.Height * 4);
    EXPECT_EQ(std::memcmp(locked.pBits, driver.data(), driver.size()), 0) << "level " << level;
    ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    levelBytes += driver.size();
    // Each locked level adds its size to the held bytes: 128, then 160, 168 and 172.
    EXPECT_EQ(core.MemoryBytes(), levelBytes);
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelOf(texture, 0, x, y), 0xFF000000u | rgb(x, y));

  // Writing part of a level through its copy leaves the rest of the picture as it was.
  const RECT part{1, 1, 3, 2};
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), D3D_OK);
  const uint32_t written[2] = {0xFF123456u, 0xFF654321u};
  std::memcpy(locked.pBits, written, sizeof written);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  const std::vector<uint8_t> driver = DriverLevel(Internal(), texture, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t texel = 0;
      std::memcpy(&texel, driver.data() + (y * 8 + x) * 4, 4);
      // Only the two texels inside the rectangle change; each other texel keeps its rgb(x, y).
      const bool inside = y == 1 && (x == 1 || x == 2);
      EXPECT_EQ(texel, inside ? written[x - 1] : 0xFF000000u | rgb(x, y)) << x << "," << y;
    }
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureFileTest, WindowsPathsAreAccepted) {
  const std::string path = SolidPng("slashes.png", 4, 4, 0x010203);
  std::string windowsPath = path;
  // Every '/' becomes '\\'. The load is still expected to find the file.
  for (char& c : windowsPath)
    if (c == '/') c = '\\';
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, windowsPath.c_str(), &texture), D3D_OK);
  texture->Release();
}

TEST_F(TextureFileTest, UnusableFilesFailCleanly) {
  // A non-null starting value, so the test can see that a failed call clears the out-pointer.
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(this);
  const std::string garbage = Write("garbage.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i'});
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, garbage.c_str(), &texture), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture, nullptr);

  const std::string good = SolidPng("whole.png", 16, 16, 0xFFFFFF);
  std::FILE* file = std::fopen(good.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes(4096);
  // Reads at most 4096 bytes and keeps as many as were read. The file is then cut to half that
  // length.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  bytes.resize(bytes.size() / 2);
  const std::string truncated = Write("truncated.png", bytes);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, truncated.c_str(), &texture), D3DXERR_INVALIDDATA);

  // A missing file gives D3DXERR_INVALIDDATA, the same as a bad one, and not D3DERR_INVALIDCALL.
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, TempPath("missing.png").c_str(), &texture),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, good.c_str(), &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, nullptr, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, good.c_str(), nullptr), D3DERR_INVALIDCALL);
  // 7 is passed as the filter, and the call is refused with D3DERR_INVALIDCALL.
  EXPECT_EQ(
      D3DXCreateTextureFromFileExA(device_, good.c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                   D3DPOOL_MANAGED, 7, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
}

// The flame picture's case: an 8193 by 4097 picture rounds up to 16384 by 8192, whose 512 MiB
// beside the keyed picture pass the load's memory limit. The load fails at once, with a message,
// instead of taking gigabytes and seconds.
TEST_F(TextureFileTest, APictureTooLargeToScaleWithinTheMemoryLimitFails) {
  // 8193 rounds up to 16384 and 4097 to 8192, so the default size is 16384x8192. The key
  // 0xFF000000 is passed as well.
  const std::vector<uint8_t> grey(size_t{8193} * 4097, 0x40);
  const std::string path = Write("huge.jpg", EncodeJpeg(8193, 4097, 1, grey));
  IDirect3DTexture9* texture = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadEx(path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0xFF000000,
                   nullptr, &texture),
            D3DERR_INVALIDCALL);
  // The message must match exactly, path included, with nothing else written to stderr.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "D3DX: " + path + ": the picture cannot be scaled to the texture size\n");
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
}  // namespace ember::test
