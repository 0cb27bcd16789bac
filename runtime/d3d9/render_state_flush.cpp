/*
 * Turns the state mirror's Direct3D render states into calls on the GL backend. FlushRenderStates
 * reads the dirty group mask, runs the flusher of each dirty group, then clears exactly those five
 * groups. The public mapping functions turn Direct3D enumerations into GL tokens, with a fallback
 * for values they do not know. Most flushers write every state of their group, so a group is sent
 * whole even when only one of its states changed.
 */
#include "runtime/d3d9/render_state_flush.h"

#include <cstring>

#include "runtime/d3d9/gl_conventions.h"

namespace ember::d3d9 {

namespace {

void FlushBlend(const StateMirror& states, GLBackend& gl) {
  gl.Blend(states.Render(D3DRS_ALPHABLENDENABLE) != FALSE);
  const DWORD src = states.Render(D3DRS_SRCBLEND), dst = states.Render(D3DRS_DESTBLEND);
  const DWORD op = states.Render(D3DRS_BLENDOP);
  const bool separate = states.Render(D3DRS_SEPARATEALPHABLENDENABLE) != FALSE;
  // With separate alpha blending off, the alpha factors and operation repeat the colour ones, so
  // the separate-blend calls cover both cases.
  const DWORD srcAlpha = separate ? states.Render(D3DRS_SRCBLENDALPHA) : src;
  const DWORD dstAlpha = separate ? states.Render(D3DRS_DESTBLENDALPHA) : dst;
  const DWORD opAlpha = separate ? states.Render(D3DRS_BLENDOPALPHA) : op;
  gl.BlendFunc(BlendFactor(src, true), BlendFactor(dst, false), BlendFactor(srcAlpha, true),
               BlendFactor(dstAlpha, false));
  gl.BlendEquation(BlendOperation(op), BlendOperation(opAlpha));
  // Direct3D's bits are red, green, blue, alpha from bit 0, as the cache takes them.
  gl.ColorMask(unsigned(states.Render(D3DRS_COLORWRITEENABLE) & 0xF));
}

void FlushBlendFactor(const StateMirror& states, GLBackend& gl) {
  const DWORD c = states.Render(D3DRS_BLENDFACTOR);
  // D3DCOLOR packs A, R, G, B from the top byte down, and each byte is scaled to 0..1. Example:
  // 0x80FF4000 gives red 1.0, green about 0.251, blue 0 and alpha about 0.502.
  gl.BlendColor(float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                float(c & 0xFF) / 255.0f, float(c >> 24) / 255.0f);
}

void FlushDepth(const StateMirror& states, GLBackend& gl) {
  // GL writes no depth while its test is off, as Direct3D with the z buffer disabled.
  gl.DepthTest(states.Render(D3DRS_ZENABLE) != D3DZB_FALSE);
  gl.DepthMask(states.Render(D3DRS_ZWRITEENABLE) != FALSE);
  gl.DepthFunc(CompareFunction(states.Render(D3DRS_ZFUNC)));
}

// Float render states hold the float's bit pattern in the DWORD. memcpy reads the bits back
// without a numeric conversion.
float FloatState(const StateMirror& states, DWORD state) {
  const DWORD bits = states.Render(state);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

GLenum PolygonMode(DWORD d3dFill) {
  if (d3dFill == D3DFILL_POINT) return GL_POINT;
  if (d3dFill == D3DFILL_WIREFRAME) return GL_LINE;
  // D3DFILL_SOLID and any unknown value fill.
  return GL_FILL;
}

// The depth buffer has 24 bits: GL's bias unit is 2^-24 of the depth range, Direct3D's bias is
// a fraction of that range.
constexpr float kDepthUnitsPerRange = 16777216.0f;

void FlushRaster(const StateMirror& states, GLBackend& gl, int width, int height) {
  gl.Cull(CulledFace(states.Render(D3DRS_CULLMODE)));
  gl.PolygonMode(PolygonMode(states.Render(D3DRS_FILLMODE)));
  // Example: a D3DRS_DEPTHBIAS of 0.00001 becomes about 167.8 GL units. The slope-scaled bias
  // passes through unchanged as the factor.
  gl.PolygonOffset(FloatState(states, D3DRS_SLOPESCALEDEPTHBIAS),
                   FloatState(states, D3DRS_DEPTHBIAS) * kDepthUnitsPerRange);
  // The rectangle is always the full target size the caller passes.
  if (states.Render(D3DRS_SCISSORTESTENABLE) != FALSE)
    gl.Scissor(true, 0, 0, width, height);
  else
    gl.Scissor(false);
}

// Direct3D's regular stencil states hold for clockwise triangles, which GL sees as its front
// faces (gl_conventions.h); in two-sided mode the CCW_ states hold for the others.
void FlushStencil(const StateMirror& states, GLBackend& gl) {
  const bool enabled = states.Render(D3DRS_STENCILENABLE) != FALSE;
  gl.StencilTest(enabled);
  // With the test off, the other stencil states are not sent, and GL keeps whatever was set
  // before.
  if (!enabled) return;
  // The reference and both masks are cut to their low 8 bits.
  const int ref = int(states.Render(D3DRS_STENCILREF) & 0xFF);
  const unsigned mask = states.Render(D3DRS_STENCILMASK) & 0xFF;
  gl.StencilMask(states.Render(D3DRS_STENCILWRITEMASK) & 0xFF);
  const bool twoSided = states.Render(D3DRS_TWOSIDEDSTENCILMODE) != FALSE;
  const DWORD kFront[4] = {D3DRS_STENCILFUNC, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL,
                           D3DRS_STENCILPASS};
  const DWORD kBack[4] = {D3DRS_CCW_STENCILFUNC, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL,
                          D3DRS_CCW_STENCILPASS};
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    // Without two-sided mode both faces take the regular states. With it, GL's back faces, which
    // are Direct3D's counter-clockwise ones, take the CCW_ states.
    const DWORD* s = face == GL_BACK && twoSided ? kBack : kFront;
    gl.StencilFunc(face, CompareFunction(states.Render(s[0])), ref, mask);
    gl.StencilOp(face, StencilOperation(states.Render(s[1])), StencilOperation(states.Render(s[2])),
                 StencilOperation(states.Render(s[3])));
  }
}

void FlushOther(const StateMirror& states, GLBackend& gl) {
  FlushBlendFactor(states, gl);
  gl.Dither(states.Render(D3DRS_DITHERENABLE) != FALSE);
}

}  // namespace

// INCRSAT and DECRSAT clamp like GL_INCR and GL_DECR, while INCR and DECR wrap like the _WRAP
// forms. D3DSTENCILOP_KEEP and unknown values keep.
GLenum StencilOperation(DWORD d3dStencilOp) {
  switch (d3dStencilOp) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

GLenum BlendFactor(DWORD d3dBlend, bool source) {
  switch (d3dBlend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BOTHSRCALPHA:
      // From one value, BOTHSRCALPHA gives SRC_ALPHA on the source side and ONE_MINUS_SRC_ALPHA on
      // the destination side; BOTHINVSRCALPHA gives the reverse.
      return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA:
      return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    case D3DBLEND_BLENDFACTOR:
      return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      // An unknown factor: Direct3D's defaults, ONE for the source and ZERO for the destination.
      return source ? GL_ONE : GL_ZERO;
  }
}

GLenum BlendOperation(DWORD d3dBlendOp) {
  switch (d3dBlendOp) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    // D3DBLENDOP_ADD and unknown values add.
    default:
      return GL_FUNC_ADD;
  }
}

GLenum CompareFunction(DWORD d3dCmp) {
  switch (d3dCmp) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    // D3DCMP_ALWAYS and unknown values always pass.
    default:
      return GL_ALWAYS;
  }
}

void FlushRenderStates(StateMirror& states, GLBackend& gl, int targetWidth, int targetHeight) {
  const unsigned dirty = states.DirtyGroups();
  if (dirty & kGroupBlend) FlushBlend(states, gl);
  // The blend factor colour is one of the "other" states; the cache drops a repeat.
  if (dirty & kGroupOther) FlushOther(states, gl);
  if (dirty & kGroupDepth) FlushDepth(states, gl);
  if (dirty & kGroupRaster) FlushRaster(states, gl, targetWidth, targetHeight);
  if (dirty & kGroupStencil) FlushStencil(states, gl);
  // Only the five groups handled here are cleared, and any other dirty bits are left set.
  states.ClearDirty(kGroupBlend | kGroupOther | kGroupDepth | kGroupRaster | kGroupStencil);
}

}  // namespace ember::d3d9
