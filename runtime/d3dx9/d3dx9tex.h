// D3DX texture and surface files: loading pictures into textures and surfaces, saving
// surfaces. Constants carry D3DX's documented values.
#pragma once

#include "runtime/d3d9/d3d9.h"

// These sentinels sit at the top of the UINT range, (UINT)-1, -2 and -3, so no real size or count
// collides with them. In D3DX, DEFAULT takes a dimension from the file rounded up to a power of
// two, NONPOW2 takes it unrounded, and FROM_FILE takes it as stored.
#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)
// The same -3 cast to a format, so a format argument can ask for the file's own format.
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

// The low bits hold one filter kind as a number from 1 to 5, not as separate bits. LINEAR is 3,
// which equals NONE | POINT, so a filter must be compared by value after masking rather than
// tested bit by bit.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
// The mirror flags are single bits from bit 16 up, and MIRROR is 7 << 16, setting U, V and W at
// once.
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
// Dithering uses bits 19 and 20 and sRGB uses bits 21 and 22. SRGB is 3 << 21, meaning both input
// and output.
#define D3DX_FILTER_DITHER (1 << 19)
#define D3DX_FILTER_DITHER_DIFFUSION (2 << 19)
#define D3DX_FILTER_SRGB_IN (1 << 21)
#define D3DX_FILTER_SRGB_OUT (2 << 21)
#define D3DX_FILTER_SRGB (3 << 21)

#ifndef D3DXERR_INVALIDDATA
// The guard lets this header and the mesh header, which defines the same value, be included
// together.
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59L)
#endif

// D3DX's numbering of file formats. FORCE_DWORD only keeps the values' range at 32 bits.
enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
};

// What a loader reports about the source file: its size in three dimensions, its stored level
// count and format, the kind of resource it holds and its file format.
struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// GDI's palette entry, which the surface calls take (and palettized formats would use).
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                          IDirect3DTexture9** texture);
// The Ex forms take every size, level, format, pool, filter and colour-key choice, while the plain
// forms pass defaults for each, as the cube loader's plain form does.
HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

HRESULT WINAPI D3DXCreateVolumeTextureFromFileExA(
    IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height, UINT depth, UINT mipLevels,
    DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette, IDirect3DVolumeTexture9** texture);

HRESULT WINAPI D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                              IDirect3DCubeTexture9** cubeTexture);
HRESULT WINAPI D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT size,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                PALETTEENTRY* palette,
                                                IDirect3DCubeTexture9** cubeTexture);

HRESULT WINAPI D3DXLoadSurfaceFromFileA(IDirect3DSurface9* destSurface,
                                        const PALETTEENTRY* destPalette, const RECT* destRect,
                                        LPCSTR srcFile, const RECT* srcRect, DWORD filter,
                                        D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                      IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                                      const RECT* srcRect);
