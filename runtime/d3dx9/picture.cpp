/*
 * Loads a picture named by a Windows path through the image decoder and turns it into Direct3D
 * texture levels. PreparePicture checks the filters, loads, describes and converts, in that order.
 * TextureFromBlocks uploads a DXT file's blocks directly and rebuilds only the levels the file
 * cannot supply. WriteLevelPicture and FillTextureLevels write decoded or re-encoded pictures
 * level by level through the runtime device's WriteTextureLevel. Failures become D3DX status codes
 * or null, and load failures are described on the debug output.
 */
#include "runtime/d3dx9/picture.h"
#include "runtime/com/owned.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/d3d9/ember_device9.h"
#include "runtime/win32/win32_internal.h"

namespace ember::d3dx {

namespace {

// Room for the converted host path; a path that does not fit is reported as too long.
constexpr size_t kMaxPath = 4096;

}  // namespace

void ReportFailure(const char* what, const char* detail) {
  char line[1024];
  // snprintf cuts a line beyond 1023 characters, so a long path or detail is truncated rather than
  // overrun.
  std::snprintf(line, sizeof line, "D3DX: %s: %s\n", what, detail);
  OutputDebugStringA(line);
}

HRESULT LoadPicture(const char* windowsPath, Image& image) {
  char path[kMaxPath];
  if (!win32::ToHostPath(windowsPath, path, sizeof path)) {
    ReportFailure(windowsPath, "path too long");
    return D3DXERR_INVALIDDATA;
  }
  std::string error;
  if (!LoadImageFile(path, image, error)) {
    ReportFailure(windowsPath, error.c_str());
    return D3DXERR_INVALIDDATA;
  }
  return D3D_OK;
}

HRESULT PreparePicture(const char* windowsPath, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                       D3DFORMAT& format, Image& image, D3DXIMAGE_INFO& info) {
  // Filters are checked before the file is touched, so a bad filter costs no load.
  if (!ValidFilter(filter) || !ValidFilter(mipFilter)) return D3DERR_INVALIDCALL;
  HRESULT status = LoadPicture(windowsPath, image);
  if (FAILED(status)) return status;
  // info describes the file as decoded, before the colour key and the conversion change the image.
  info = PictureInfo(image);
  // A non-null answer is the reason for failure; on success `format` names the converted format
  // even when it came in as unknown.
  if (const char* failure = KeyAndConvert(image, colorKey, format)) {
    ReportFailure(windowsPath, failure);
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

UINT MipLevelsFor(UINT requested, UINT width, UINT height, UINT depth) {
  UINT largest = width > height ? width : height;
  if (depth > largest) largest = depth;
  UINT full = 1;  // levels down to 1x1x1
  // full counts halvings of the largest side down to 1, plus one: a 256x64 picture gives 9 levels,
  // and so does 300, as the division floors.
  for (; largest > 1; largest /= 2) ++full;
  if (requested == 0 || requested == D3DX_DEFAULT) return full;
  // The decoders read a file's top level only.
  if (requested == D3DX_FROM_FILE) return 1;
  // Larger requests are clamped to the full chain.
  return requested < full ? requested : full;
}

IDirect3DTexture9* TextureFromBlocks(IDirect3DDevice9* device, const Image& image,
                                     D3DFORMAT requested, D3DCOLOR colorKey, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DPOOL pool) {
  const D3DFORMAT format = D3DFORMAT(image.blockFormat);
  // Only a file that carries blocks and is decoded to A8R8G8B8, with no colour key and a request
  // naming no format or the blocks' own, qualifies.
  if (!image.blockFormat || colorKey != 0 || image.format != kFmtA8R8G8B8 ||
      !(requested == D3DFMT_UNKNOWN || requested == D3DFMT_FROM_FILE || requested == format))
    return nullptr;
  // D3DX_FROM_FILE takes the file's own level count, which can be zero, and then the texture is
  // not made.
  const UINT levels = mipLevels == D3DX_FROM_FILE ? UINT(image.blockLevels.size())
                                                  : MipLevelsFor(mipLevels, width, height, 1);
  if (levels == 0) return nullptr;
  Owned<IDirect3DTexture9> texture;
  // The device refuses the format when the driver has no S3TC.
  if (FAILED(device->CreateTexture(width, height, levels, usage, format, pool, texture.Receive(),
                                   nullptr)))
    return nullptr;
  // Writing blocks needs the runtime device; any other device gives null.
  d3d9::IEmberDevice9* runtime = d3d9::EmberDevice(device);
  if (!runtime) return nullptr;
  // The file's own levels where the texture has the file's size; blocks come as the level holds
  // them, with its own pitches.
  const bool fileSize = width == image.width && height == image.height;
  // Example: a 4-level file into a 6-level texture of the file's size uploads levels 0 to 3 and
  // builds 4 and 5; at another size fromFile is 0 and every level is rebuilt.
  const UINT fromFile = fileSize ? std::min(levels, UINT(image.blockLevels.size())) : 0;
  for (UINT level = 0; level < fromFile; ++level)
    if (FAILED(runtime->WriteTextureLevel(texture.Get(), 0, level, image.blockLevels[level].data(),
                                          0, 0)))
      return nullptr;
  if (fromFile == levels) return texture.Hand();
  // The rest as D3DX builds them: the decoded picture, scaled and halved, encoded again.
  Image picture = image;
  if (!FitPicture(picture, width, height)) return nullptr;
  bool encoded = true;
  // Halving still runs through the file's levels so later levels come from the full picture; the
  // callback writes only from fromFile on, and after a failure && skips further writes.
  const bool halved = ForEachLevel(picture, levels, [&](UINT level, const Image& levelPicture) {
    if (level >= fromFile)
      encoded = encoded && WriteLevelPicture(texture.Get(), format, 0, level, levelPicture);
  });
  return halved && encoded ? texture.Hand() : nullptr;
}

bool WriteLevelPicture(IDirect3DBaseTexture9* texture, D3DFORMAT format, UINT face, UINT level,
                       const Image& picture) {
  IDirect3DDevice9* device = nullptr;
  // GetDevice hands out a reference, dropped as soon as the runtime pointer is taken.
  if (FAILED(texture->GetDevice(&device))) return false;
  d3d9::IEmberDevice9* runtime = d3d9::EmberDevice(device);
  device->Release();
  if (!runtime) return false;
  // Block formats are encoded into a fresh buffer; other formats go as tightly packed rows, 64
  // pixels of 4 bytes giving a 256-byte pitch.
  if (IsBlockFormat(format)) {
    std::vector<uint8_t> blocks;
    return EncodeImageBlocks(picture, uint32_t(format), blocks) &&
           SUCCEEDED(runtime->WriteTextureLevel(texture, face, level, blocks.data(), 0, 0));
  }
  const size_t rowPitch = size_t(picture.width) * ImageBytesPerPixel(picture.format);
  return SUCCEEDED(runtime->WriteTextureLevel(texture, face, level, picture.pixels.data(), rowPitch,
                                              rowPitch * picture.height));
}

bool FillTextureLevels(IDirect3DBaseTexture9* texture, D3DFORMAT format, Image& image, UINT face) {
  bool written = true;
  // The level count comes from the texture; `image` is halved in place and ends as the last level.
  const bool halved =
      ForEachLevel(image, texture->GetLevelCount(), [&](UINT level, const Image& picture) {
        written = written && WriteLevelPicture(texture, format, face, level, picture);
      });
  return halved && written;
}

}  // namespace ember::d3dx
