/*
 * Device-free rules for checking, sizing and converting decoded pictures before they become
 * texture levels. PictureInfo describes the file; ValidFilter, TextureSide and CappedSide check
 * requests and settle sizes. KeyAndConvert, TakeFace and FitPicture rewrite the image in place,
 * and ForEachLevel drives the mip chain by halving the picture between calls to its callback.
 */
#include "runtime/d3dx9/picture_rules.h"

#include <utility>
#include <vector>

namespace ember::d3dx {

D3DXIMAGE_INFO PictureInfo(const Image& image) {
  // A DXT file is described as it is, though its pixels are decoded too.
  const bool blocks = image.blockFormat != 0;
  // A cube keeps its faces in depth (see TakeFace), so it reports 1; isVolume is tested before
  // isCube, so a picture flagged as both reports a volume texture.
  return D3DXIMAGE_INFO{image.width,
                        image.height,
                        image.isCube ? 1 : image.depth,
                        blocks ? UINT(image.blockLevels.size()) : 1,
                        D3DFORMAT(blocks ? image.blockFormat : image.format),
                        image.isVolume ? D3DRTYPE_VOLUMETEXTURE
                        : image.isCube ? D3DRTYPE_CUBETEXTURE
                                       : D3DRTYPE_TEXTURE,
                        D3DXIMAGE_FILEFORMAT(image.fileFormat)};
}

bool IsBlockFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool ValidFilter(DWORD filter) {
  if (filter == D3DX_DEFAULT) return true;
  // The low byte is the filter kind, NONE through BOX; above it only the modifier bits and bits 26
  // to 30 may be set.
  const DWORD kind = filter & 0xFF;
  const DWORD modifiers =
      D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER | D3DX_FILTER_DITHER_DIFFUSION | D3DX_FILTER_SRGB;
  // The top bits may carry D3DX_SKIP_DDS_MIP_LEVELS.
  const DWORD skipMips = 0x1Fu << 26;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX &&
         (filter & ~(0xFFu | modifiers | skipMips)) == 0;
}

UINT TextureSide(UINT requested, UINT fileSide) {
  if (requested == D3DX_DEFAULT_NONPOW2) return fileSide;
  if (requested != 0 && requested != D3DX_DEFAULT) return requested;
  UINT side = 1;
  while (side < fileSide && side < (1u << 30)) side <<= 1;
  return side;
}

UINT CappedSide(UINT side, DWORD limit) { return limit != 0 && side > limit ? UINT(limit) : side; }

const char* KeyAndConvert(Image& image, D3DCOLOR colorKey, D3DFORMAT& format) {
  constexpr const char* kTooLarge = "the picture is too large to convert within the memory limit";
  // The key is matched against the file's own pixels, before any scaling.
  if (!ApplyColorKey(image, colorKey)) return kTooLarge;
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) format = D3DFORMAT(image.format);
  // S3TC formats are encoded from A8R8G8B8 pictures, level by level.
  const bool blocks = IsBlockFormat(format);
  // A format with no known bytes per pixel is one the converter cannot produce.
  if (!blocks && ImageBytesPerPixel(uint32_t(format)) == 0)
    return "no conversion to the requested texture format";
  return ConvertImage(image, blocks ? kFmtA8R8G8B8 : uint32_t(format)) ? nullptr : kTooLarge;
}

bool TakeFace(Image& image, uint32_t face) {
  if (!image.isCube) return true;
  // Faces are stored one after another, each of width*height*bpp bytes: 64x64 A8R8G8B8 faces take
  // 16384 bytes each, so face 2 starts at 32768.
  const size_t bytes = size_t(image.width) * image.height * ImageBytesPerPixel(image.format);
  // An out-of-range face or too few pixels answers false and leaves the image as it was.
  if (face >= image.depth || image.pixels.size() < bytes * image.depth) return false;
  std::vector<uint8_t> pixels(image.pixels.begin() + face * bytes,
                              image.pixels.begin() + (face + 1) * bytes);
  image.pixels = std::move(pixels);
  image.depth = 1;
  image.isCube = false;
  return true;
}

bool FitPicture(Image& image, UINT width, UINT height, UINT depth) {
  if (image.width == width && image.height == height && image.depth == depth) return true;
  // The image is passed as both source and destination of the resize.
  return ResizeImage(image, width, height, depth, image);
}

bool ForEachLevel(Image& image, UINT levels,
                  const std::function<void(UINT level, const Image& picture)>& write) {
  // Level 0 is the picture unchanged; a failed halving stops at once, so `write` is not called for
  // the remaining levels.
  for (UINT level = 0; level < levels; ++level) {
    if (level > 0) {
      Image smaller;
      if (!HalveImage(image, smaller)) return false;
      image = std::move(smaller);
    }
    write(level, image);
  }
  return true;
}

}  // namespace ember::d3dx
