// What OpenGL ES 3.0 and WebGL 2 lack against GL 3.3 core, in the one place the backend
// consults: a browser build flips these and changes the backend and the host only.
//
// - glGetTexImage and glGetCompressedTexImage: ES reads textures back only through a
//   framebuffer and glReadPixels, and compressed ones not at all (ReadTexture,
//   ReadCompressedTexture). A lock of a loaded texture reads its level back so: there, the
//   texture core would keep the loaders' levels in memory instead.
// - glPolygonMode: ES fills solid only, so D3DRS_FILLMODE's point and wireframe modes need
//   other primitives there; without it the backend fills solid (GLBackend::PolygonMode).
// - Border clamping (GL_CLAMP_TO_BORDER, GL_TEXTURE_BORDER_COLOR) is ES 3.2 or an extension:
//   D3DTADDRESS_BORDER clamps to the edge there, and the border colour is not set.
// - GL_TEXTURE_LOD_BIAS on samplers: ES has none (the shader's bias argument is the way).
// - glDrawElementsBaseVertex is ES 3.2: ES 3.0 draws with base vertex 0 only.
// - BGRA: ES takes pixels in RGBA order (GL_BGRA only through EXT_texture_format_BGRA8888),
//   and no GL_BGRA vertex attribute size for D3DCOLOR's bytes.
// - glDepthRange and glClearDepth take floats there (glDepthRangef, glClearDepthf).
// - KHR_debug: WebGL has no debug callback; errors are polled (gl_errors.h).
//
// EMBER_GL_ES builds the ES profile; what takes the other way there is built with it, so that
// the ES build runs natively on a GLES 3 context before it runs in a browser.
#pragma once

namespace ember::d3d9 {

struct GLProfile {
  bool getTexImage;
  bool polygonMode;
  bool borderClamp;
  bool samplerLodBias;
  bool baseVertexDraws;
  bool bgraPixels;
  bool debugCallback;
  // WebGL 2 has no texture swizzles: BGRA and luminance layouts are turned into RGBA bytes
  // (gl_es_pixels.h).
  bool textureSwizzle;
  // WebGL fixes a buffer's kind at its first binding: index buffers are made and filled through
  // the element target.
  bool untypedBuffers;
};

// The profile this build runs on.
#if EMBER_GL_ES
constexpr GLProfile kGLProfile = {false, false, false, false, false, false, false, false, false};
#else
constexpr GLProfile kGLProfile = {true, true, true, true, true, true, true, true, true};
#endif

// The first line of every GLSL the runtime hands the driver, with ES's default precisions.
#if EMBER_GL_ES
#define EMBER_GLSL_VERSION                                          \
  "#version 300 es\nprecision highp float;\nprecision highp int;\n" \
  "precision highp sampler3D;\nprecision highp samplerCube;\n"
#else
#define EMBER_GLSL_VERSION "#version 330 core\n"
#endif

}  // namespace ember::d3d9
