// The GL entry points the runtime draws with: OpenGL 3.3 core through the system's GL dispatch
// library, or OpenGL ES 3.0 (EMBER_GL_ES: libGLESv2 natively, WebGL 2 in a browser).
#pragma once

#if EMBER_GL_ES
#include <GLES3/gl3.h>

// Names of GL 3.3 that ES lacks. The backend uses them only where gl_profile.h says the profile
// has the feature, or as the runtime's own tokens (pixel layouts, filters) that it translates
// before they reach GL; their values are the registry's.
#define GL_BGRA 0x80E1
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#define GL_UNSIGNED_SHORT_1_5_5_5_REV 0x8366
#define GL_UNSIGNED_SHORT_4_4_4_4_REV 0x8365
#define GL_UNSIGNED_SHORT_5_6_5_REV 0x8364
#define GL_CLAMP_TO_BORDER 0x812D
#define GL_TEXTURE_BORDER_COLOR 0x1004
#define GL_TEXTURE_LOD_BIAS 0x8501
#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_MIRROR_CLAMP_TO_EDGE 0x8743
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#define GL_R16 0x822A
#define GL_RG16 0x822C
#define GL_RGBA16 0x805B
#define GL_DEBUG_OUTPUT 0x92E0
#define GL_DEBUG_OUTPUT_SYNCHRONOUS 0x8242
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

// ES's luminance layouts, which name Direct3D's L8 and A8L8 bytes in gl_es_pixels.h; the core
// profile never hands them to GL.
#define GL_LUMINANCE 0x1909
#define GL_LUMINANCE_ALPHA 0x190A
#endif
