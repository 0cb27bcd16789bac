// What the D3DX texture and surface loaders share: reading a picture file, D3DX's size,
// filter and format rules, and the report of a file that cannot be used.
#pragma once

#include "runtime/d3dx9/d3dx9tex.h"
#include "runtime/d3dx9/picture_rules.h"
#include "runtime/image/image.h"

namespace ember::d3dx {

// Reads and decodes a picture named by a Windows path. A file that cannot be read or decoded
// answers D3DXERR_INVALIDDATA and says why on the debug output.
HRESULT LoadPicture(const char* windowsPath, Image& image);

// What both texture loaders do first: check the filters, read the file, apply the colour key
// and convert to the texture format (the file's when D3DFMT_UNKNOWN, which format then names).
HRESULT PreparePicture(const char* windowsPath, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                       D3DFORMAT& format, Image& image, D3DXIMAGE_INFO& info);

// The mip levels for a request: 0 and D3DX_DEFAULT mean the full chain.
UINT MipLevelsFor(UINT requested, UINT width, UINT height, UINT depth);

// A DXT file as a texture of its own format, when the driver takes it and the request allows:
// the file's format or none named, and no colour key. The file's levels go as they are where
// the texture has the file's size; the levels it lacks (or all, at another size) are built as
// D3DX builds them: decoded, scaled and halved, encoded again. Null otherwise, and the caller
// decodes.
IDirect3DTexture9* TextureFromBlocks(IDirect3DDevice9* device, const Image& image,
                                     D3DFORMAT requested, D3DCOLOR colorKey, UINT width,
                                     UINT height, UINT mipLevels, DWORD usage, D3DPOOL pool);

// Writes a picture (A8R8G8B8 for an S3TC `format`, which it is encoded to) as a whole level of
// the texture, of a cube's `face`.
bool WriteLevelPicture(IDirect3DBaseTexture9* texture, D3DFORMAT format, UINT face, UINT level,
                       const Image& picture);

// Writes the picture into level 0 of a texture of `format` (of a cube's `face`) and each halved
// picture into the next level.
bool FillTextureLevels(IDirect3DBaseTexture9* texture, D3DFORMAT format, Image& image,
                       UINT face = 0);

// Writes "D3DX: <what>: <detail>" to the debug output.
void ReportFailure(const char* what, const char* detail);

}  // namespace ember::d3dx
