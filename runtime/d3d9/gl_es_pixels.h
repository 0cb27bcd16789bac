// Where the profile has neither BGRA pixels nor texture swizzles (WebGL 2, gl_profile.h), every
// uncompressed texture is RGBA8 and Direct3D's layouts are turned into RGBA bytes on the way up
// and back on the way down. The layouts, by the tokens gl_texture_format.h hands the backend:
// GL_BGRA (A8R8G8B8), kPixelFormatBGRX (X8R8G8B8: alpha reads 1), GL_LUMINANCE (L8),
// GL_ALPHA (A8) and GL_LUMINANCE_ALPHA (A8L8, bytes L then A).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/d3d9/gl.h"

namespace ember::d3d9 {

// The runtime's own token for X8R8G8B8's bytes; GL never sees it.
constexpr GLenum kPixelFormatBGRX = 0x80E0;

// Bytes a pixel of the layout takes in Direct3D's memory; 0 for a layout not turned.
int DirectXPixelBytes(GLenum layout);

// `count` pixels of the layout into RGBA bytes.
void ToRgba(GLenum layout, const uint8_t* in, size_t count, uint8_t* rgba);

// `count` RGBA pixels back into the layout.
void FromRgba(GLenum layout, const uint8_t* rgba, size_t count, uint8_t* out);

}  // namespace ember::d3d9
