// Puts the mirrored render states a draw depends on into GL, one dirty group at a time and
// through the GL cache, so an unchanged state costs nothing.
//
// Applied: blending (enable, factors, operations, the separate alpha factors, the blend
// factor colour), the colour write mask, depth (enable, write, function, bias), culling, fill
// mode, dithering, the stencil test (two-sided too) and the scissor test (over the whole
// render target: the device has no SetScissorRect). The alpha test is the fragment shader's
// (ShaderProgram::ApplyAlphaTest): GL core has none.
#pragma once

#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/state_mirror.h"

namespace ember::d3d9 {

void FlushRenderStates(StateMirror& states, GLBackend& gl, int targetWidth, int targetHeight);

// GL's blend factor for a Direct3D one on the source or the destination side (the two
// D3DBLEND_BOTH* values stand for a different factor on each side).
GLenum BlendFactor(DWORD d3dBlend, bool source);
GLenum BlendOperation(DWORD d3dBlendOp);
GLenum CompareFunction(DWORD d3dCmp);
GLenum StencilOperation(DWORD d3dStencilOp);

}  // namespace ember::d3d9
