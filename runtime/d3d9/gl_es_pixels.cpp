/*
 * Converts pixels between Direct3D's byte layouts and the RGBA8 bytes textures hold on profiles
 * without swizzles, one pixel per step. DirectXPixelBytes gives the stride on the Direct3D side.
 */
#include "runtime/d3d9/gl_es_pixels.h"

namespace ember::d3d9 {

int DirectXPixelBytes(GLenum layout) {
  switch (layout) {
    case GL_BGRA:
    case kPixelFormatBGRX:
      return 4;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_LUMINANCE:
    case GL_ALPHA:
      return 1;
    default:
      return 0;
  }
}

// Any layout not named is read as A8, one byte per pixel; DirectXPixelBytes returns 0 for such
// layouts. Example: X8R8G8B8 bytes 10, 20, 30, 99 become RGBA 30, 20, 10, 255, so the unused byte
// is dropped.
void ToRgba(GLenum layout, const uint8_t* in, size_t count, uint8_t* rgba) {
  for (size_t i = 0; i < count; ++i, rgba += 4) {
    switch (layout) {
      case GL_BGRA:
      case kPixelFormatBGRX:
        rgba[0] = in[2];
        rgba[1] = in[1];
        rgba[2] = in[0];
        rgba[3] = layout == GL_BGRA ? in[3] : 255;
        in += 4;
        break;
      case GL_LUMINANCE_ALPHA:
        rgba[0] = rgba[1] = rgba[2] = in[0];
        rgba[3] = in[1];
        in += 2;
        break;
      case GL_LUMINANCE:
        rgba[0] = rgba[1] = rgba[2] = in[0];
        rgba[3] = 255;
        in += 1;
        break;
      default:  // GL_ALPHA
        rgba[0] = rgba[1] = rgba[2] = 0;
        rgba[3] = in[0];
        in += 1;
        break;
    }
  }
}

// The way back loses channels where Direct3D keeps fewer: L8 keeps only red as luminance, A8L8
// keeps red and alpha, and A8 keeps only alpha.
void FromRgba(GLenum layout, const uint8_t* rgba, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i, rgba += 4) {
    switch (layout) {
      case GL_BGRA:
      case kPixelFormatBGRX:
        out[0] = rgba[2];
        out[1] = rgba[1];
        out[2] = rgba[0];
        out[3] = rgba[3];
        out += 4;
        break;
      case GL_LUMINANCE_ALPHA:
        out[0] = rgba[0];
        out[1] = rgba[3];
        out += 2;
        break;
      case GL_LUMINANCE:
        *out++ = rgba[0];
        break;
      default:  // GL_ALPHA
        *out++ = rgba[3];
        break;
    }
  }
}

}  // namespace ember::d3d9
