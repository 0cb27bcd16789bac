/*
 * Fills the D3DCAPS9 reported for a device. It starts from all zeros, takes texture sizes and
 * texture unit counts from the GL limits, and sets the remaining fields to fixed values that
 * describe a shader model 3.0 device with hardware transform.
 */
#include "runtime/d3d9/caps.h"

#include <cstring>

#include "runtime/d3d9/gl_backend.h"

namespace ember::d3d9 {

void FillCaps(D3DDEVTYPE type, D3DCAPS9& caps) {
  // Zeroing first makes every field not set below report no support or a zero limit.
  std::memset(&caps, 0, sizeof caps);
  const GLLimits limits = GLBackend::Limits();
  const int maxTexture = limits.textureSide, max3D = limits.volumeSide,
            maxUnits = limits.textureUnits;

  caps.DeviceType = type;
  caps.AdapterOrdinal = 0;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_CAPS;
  // Any GL 3.3 core context transforms and lights in hardware terms: vertex shaders run on it.
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                 D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                 D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                     D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP |
                     D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  // Square textures may reach the GL maximum side.
  caps.MaxTextureWidth = caps.MaxTextureHeight = DWORD(maxTexture);
  caps.MaxVolumeExtent = DWORD(max3D);
  caps.MaxTextureRepeat = 8192;
  // The aspect ratio equals the maximum side, so any shape within that side is allowed.
  caps.MaxTextureAspectRatio = DWORD(maxTexture);
  caps.MaxAnisotropy = 16;
  caps.MaxVertexW = 1e10f;
  // glStencilOpSeparate is core since GL 2.0.
  caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE |
                     D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT |
                     D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_TWOSIDED;
  caps.MaxTextureBlendStages = 8;
  // Capped at the eight blend stages: 32 GL units report 8, and 4 units report 4.
  caps.MaxSimultaneousTextures = maxUnits < 8 ? DWORD(maxUnits) : 8;
  caps.MaxPointSize = 64.0f;
  // 0xFFFFFF is 16777215, both for primitives per draw and for the highest index.
  caps.MaxPrimitiveCount = 0xFFFFFF;
  caps.MaxVertexIndex = 0xFFFFFF;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 508;
  caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
  caps.MaxVertexShaderConst = 256;
  caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  caps.PixelShader1xMaxValue = 65504.0f;
  caps.NumberOfAdaptersInGroup = 1;
  caps.NumSimultaneousRTs = 4;
  // The aggregates follow the struct fields: caps bits, dynamic flow-control depth, temporaries,
  // static flow-control depth, and for pixel shaders also instruction slots.
  caps.VS20Caps = D3DVSHADERCAPS2_0{1, 24, 32, 4};
  caps.PS20Caps = D3DPSHADERCAPS2_0{0x1F, 24, 32, 4, 512};
  caps.MaxVShaderInstructionsExecuted = 65535;
  caps.MaxPShaderInstructionsExecuted = 65535;
  caps.MaxVertexShader30InstructionSlots = 32768;
  caps.MaxPixelShader30InstructionSlots = 32768;
}

}  // namespace ember::d3d9
