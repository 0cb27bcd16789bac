/*
 * Holds Direct3D 9's default render and sampler states and identity transforms, and maps each
 * render state to the dirty group that its change must reflush. SetRender and SetSampler store a
 * value only when it differs from the one held. A change marks the state's group or the sampler
 * slot's bit, so the next draw reapplies just those. SamplerSlot and TransformSlot turn Direct3D's
 * sparse sampler and transform numbers into dense array indices.
 */
#include "runtime/d3d9/state_mirror.h"

#include <cstring>

namespace ember::d3d9 {

namespace {

// Any state not listed, such as fog or lighting, falls into kGroupOther, so changing it reflushes
// only what the draw does for that group.
unsigned GroupOf(DWORD state) {
  switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_COLORWRITEENABLE:
      return kGroupBlend;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
      return kGroupDepth;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
    case D3DRS_SCISSORTESTENABLE:
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS:
      return kGroupRaster;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
      return kGroupAlphaTest;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
      return kGroupStencil;
    default:
      return kGroupOther;
  }
}

void Identity(D3DMATRIX& m) {
  // Zeroing every byte gives 0.0f in each float, so only the diagonal needs setting.
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
}

// Float states are held as their bit patterns, the way a DWORD render state carries them. 1.0f is
// stored as its IEEE bits, not as the integer 1.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

}  // namespace

StateMirror::StateMirror(bool autoDepthStencil) {
  // Every state not set below defaults to 0.
  std::memset(render_, 0, sizeof render_);
  // Defaults as Direct3D 9 documents them.
  render_[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  render_[D3DRS_FILLMODE] = D3DFILL_SOLID;
  render_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  render_[D3DRS_ZWRITEENABLE] = TRUE;
  render_[D3DRS_LASTPIXEL] = TRUE;
  render_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  render_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  render_[D3DRS_CULLMODE] = D3DCULL_CCW;
  render_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  render_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  render_[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  render_[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  render_[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  render_[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  render_[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  render_[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  render_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  render_[D3DRS_FOGEND] = FloatBits(1.0f);
  render_[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  render_[D3DRS_CLIPPING] = TRUE;
  render_[D3DRS_LIGHTING] = TRUE;
  render_[D3DRS_COLORVERTEX] = TRUE;
  render_[D3DRS_LOCALVIEWER] = TRUE;
  render_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  render_[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  render_[D3DRS_POINTSIZE] = FloatBits(1.0f);
  render_[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  render_[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  render_[D3DRS_COLORWRITEENABLE] = 0x0000000F;
  render_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  render_[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  render_[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  render_[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  render_[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  render_[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  render_[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  render_[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  render_[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (DWORD s = 0; s < kSamplerCount; ++s) {
    DWORD* st = sampler_[s];
    std::memset(st, 0, sizeof(DWORD) * kSamplerStateCount);
    st[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    st[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    st[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    st[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    st[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    st[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    st[D3DSAMP_MAXANISOTROPY] = 1;
  }
  // There are eleven transforms, in TransformSlot order: view, projection, world, then texture 0
  // to 7.
  for (D3DMATRIX& m : transforms) Identity(m);
}

int StateMirror::SamplerSlot(DWORD sampler) {
  // Pixel samplers 0 to 15 keep their numbers; the displacement map sampler and the four vertex
  // samplers follow as 16 to 19. For example, D3DVERTEXTEXTURESAMPLER0 becomes 16 + 1 = 17.
  if (sampler < 16) return int(sampler);
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
    return 16 + int(sampler - D3DDMAPSAMPLER);
  return -1;
}

// Only the transforms the mirror holds get a slot; D3DTS_WORLD1 and higher, like any other value,
// give -1.
int StateMirror::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  if (state == D3DTS_VIEW) return 0;
  if (state == D3DTS_PROJECTION) return 1;
  if (state == D3DTS_WORLD) return 2;
  if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return 3 + int(state - D3DTS_TEXTURE0);
  return -1;
}

bool StateMirror::SetRender(DWORD state, DWORD value) {
  // There is no bounds check here: state must be below kRenderStateCount, as ValidRenderState
  // checks.
  if (render_[state] == value) return false;
  render_[state] = value;
  dirty_ |= GroupOf(state);
  return true;
}

bool StateMirror::SetSampler(int slot, DWORD type, DWORD value) {
  if (sampler_[slot][type] == value) return false;
  sampler_[slot][type] = value;
  // Each slot has one bit; slot must be 0 to 19 so the shift stays inside the mask.
  samplerDirty_ |= 1u << slot;
  return true;
}

}  // namespace ember::d3d9
