/*
 * Maps an effect's state names and value names onto Direct3D 9 state numbers and values, and
 * decides which states the device applies at which values. Each row is an FxStateInfo: a name
 * matched without regard to case, a state number, a value kind and an optional value-name table,
 * plus a target and vector width for pass states. The Find functions scan one table linearly and
 * return the first matching row, or null. A caller then resolves the value and asks a Honoured
 * function about it. ParseDeclUsage splits a semantic into a declaration usage and index using its
 * own prefix table.
 */
#include "runtime/fx/states.h"

#include <cctype>
#include <iterator>

namespace ember {
namespace {

// Expands to a value-name table and its element count, which fill an FxStateInfo's names and
// nameCount together. The macro is undefined again after the last table that uses it.
#define EMBER_FX_NAMES(table) table, std::size(table)

const FxEnumName kFillNames[] = {
    {"Point", D3DFILL_POINT}, {"Wireframe", D3DFILL_WIREFRAME}, {"Solid", D3DFILL_SOLID}};

// Phong parses here, and RenderStateHonoured accepts it together with Gouraud. Flat parses too but
// is reported as not honoured.
const FxEnumName kShadeNames[] = {
    {"Flat", D3DSHADE_FLAT}, {"Gouraud", D3DSHADE_GOURAUD}, {"Phong", D3DSHADE_PHONG}};

const FxEnumName kCullNames[] = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};

// Shared by SrcBlend, DestBlend, SrcBlendAlpha and DestBlendAlpha.
const FxEnumName kBlendNames[] = {
    {"Zero", D3DBLEND_ZERO},
    {"One", D3DBLEND_ONE},
    {"SrcColor", D3DBLEND_SRCCOLOR},
    {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
    {"SrcAlpha", D3DBLEND_SRCALPHA},
    {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {"DestAlpha", D3DBLEND_DESTALPHA},
    {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
    {"DestColor", D3DBLEND_DESTCOLOR},
    {"InvDestColor", D3DBLEND_INVDESTCOLOR},
    {"SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {"BothSrcAlpha", D3DBLEND_BOTHSRCALPHA},
    {"BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA},
    {"BlendFactor", D3DBLEND_BLENDFACTOR},
    {"InvBlendFactor", D3DBLEND_INVBLENDFACTOR},
};

const FxEnumName kBlendOpNames[] = {
    {"Add", D3DBLENDOP_ADD},
    {"Subtract", D3DBLENDOP_SUBTRACT},
    {"RevSubtract", D3DBLENDOP_REVSUBTRACT},
    {"Min", D3DBLENDOP_MIN},
    {"Max", D3DBLENDOP_MAX},
};

// Shared by ZFunc, AlphaFunc, StencilFunc and CCW_StencilFunc.
const FxEnumName kCmpNames[] = {
    {"Never", D3DCMP_NEVER},
    {"Less", D3DCMP_LESS},
    {"Equal", D3DCMP_EQUAL},
    {"LessEqual", D3DCMP_LESSEQUAL},
    {"Greater", D3DCMP_GREATER},
    {"NotEqual", D3DCMP_NOTEQUAL},
    {"GreaterEqual", D3DCMP_GREATEREQUAL},
    {"Always", D3DCMP_ALWAYS},
};

// Shared by the three front-face stencil operations and their CCW_ counterparts.
const FxEnumName kStencilOpNames[] = {
    {"Keep", D3DSTENCILOP_KEEP},       {"Zero", D3DSTENCILOP_ZERO},
    {"Replace", D3DSTENCILOP_REPLACE}, {"IncrSat", D3DSTENCILOP_INCRSAT},
    {"DecrSat", D3DSTENCILOP_DECRSAT}, {"Invert", D3DSTENCILOP_INVERT},
    {"Incr", D3DSTENCILOP_INCR},       {"Decr", D3DSTENCILOP_DECR},
};

// Each name is one channel bit, for the Flags states ColorWriteEnable to ColorWriteEnable3.
const FxEnumName kColorWriteNames[] = {
    {"Red", D3DCOLORWRITEENABLE_RED},
    {"Green", D3DCOLORWRITEENABLE_GREEN},
    {"Blue", D3DCOLORWRITEENABLE_BLUE},
    {"Alpha", D3DCOLORWRITEENABLE_ALPHA},
};

// Used alike by MagFilter, MinFilter and MipFilter. The table does not limit which filter takes
// which name.
const FxEnumName kFilterNames[] = {
    {"None", D3DTEXF_NONE},
    {"Point", D3DTEXF_POINT},
    {"Linear", D3DTEXF_LINEAR},
    {"Anisotropic", D3DTEXF_ANISOTROPIC},
    {"PyramidalQuad", D3DTEXF_PYRAMIDALQUAD},
    {"GaussianQuad", D3DTEXF_GAUSSIANQUAD},
};

const FxEnumName kAddressNames[] = {
    {"Wrap", D3DTADDRESS_WRAP},
    {"Mirror", D3DTADDRESS_MIRROR},
    {"Clamp", D3DTADDRESS_CLAMP},
    {"Border", D3DTADDRESS_BORDER},
    {"MirrorOnce", D3DTADDRESS_MIRRORONCE},
};

// Shared by the four MaterialSource states.
const FxEnumName kMaterialSourceNames[] = {
    {"Material", D3DMCS_MATERIAL}, {"Color1", D3DMCS_COLOR1}, {"Color2", D3DMCS_COLOR2}};

// Shared by FogTableMode and FogVertexMode.
const FxEnumName kFogModeNames[] = {
    {"None", D3DFOG_NONE}, {"Exp", D3DFOG_EXP}, {"Exp2", D3DFOG_EXP2}, {"Linear", D3DFOG_LINEAR}};

// Rows give five fields, so target stays Render and floats stays 0. Rows whose kind has no value
// names pass nullptr and 0, and FindStateValueName finds nothing for them.
const FxStateInfo kRenderStates[] = {
    {"ZEnable", D3DRS_ZENABLE, FxValueKind::Bool, nullptr, 0},
    {"FillMode", D3DRS_FILLMODE, FxValueKind::Enum, EMBER_FX_NAMES(kFillNames)},
    {"ShadeMode", D3DRS_SHADEMODE, FxValueKind::Enum, EMBER_FX_NAMES(kShadeNames)},
    {"ZWriteEnable", D3DRS_ZWRITEENABLE, FxValueKind::Bool, nullptr, 0},
    {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, FxValueKind::Bool, nullptr, 0},
    {"LastPixel", D3DRS_LASTPIXEL, FxValueKind::Bool, nullptr, 0},
    {"SrcBlend", D3DRS_SRCBLEND, FxValueKind::Enum, EMBER_FX_NAMES(kBlendNames)},
    {"DestBlend", D3DRS_DESTBLEND, FxValueKind::Enum, EMBER_FX_NAMES(kBlendNames)},
    {"CullMode", D3DRS_CULLMODE, FxValueKind::Enum, EMBER_FX_NAMES(kCullNames)},
    {"ZFunc", D3DRS_ZFUNC, FxValueKind::Enum, EMBER_FX_NAMES(kCmpNames)},
    {"AlphaRef", D3DRS_ALPHAREF, FxValueKind::Int, nullptr, 0},
    {"AlphaFunc", D3DRS_ALPHAFUNC, FxValueKind::Enum, EMBER_FX_NAMES(kCmpNames)},
    {"DitherEnable", D3DRS_DITHERENABLE, FxValueKind::Bool, nullptr, 0},
    {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, FxValueKind::Bool, nullptr, 0},
    {"StencilEnable", D3DRS_STENCILENABLE, FxValueKind::Bool, nullptr, 0},
    {"StencilFail", D3DRS_STENCILFAIL, FxValueKind::Enum, EMBER_FX_NAMES(kStencilOpNames)},
    {"StencilZFail", D3DRS_STENCILZFAIL, FxValueKind::Enum, EMBER_FX_NAMES(kStencilOpNames)},
    {"StencilPass", D3DRS_STENCILPASS, FxValueKind::Enum, EMBER_FX_NAMES(kStencilOpNames)},
    {"StencilFunc", D3DRS_STENCILFUNC, FxValueKind::Enum, EMBER_FX_NAMES(kCmpNames)},
    {"StencilRef", D3DRS_STENCILREF, FxValueKind::Int, nullptr, 0},
    {"StencilMask", D3DRS_STENCILMASK, FxValueKind::Int, nullptr, 0},
    {"StencilWriteMask", D3DRS_STENCILWRITEMASK, FxValueKind::Int, nullptr, 0},
    {"TextureFactor", D3DRS_TEXTUREFACTOR, FxValueKind::Int, nullptr, 0},
    {"ColorWriteEnable", D3DRS_COLORWRITEENABLE, FxValueKind::Flags,
     EMBER_FX_NAMES(kColorWriteNames)},
    {"BlendOp", D3DRS_BLENDOP, FxValueKind::Enum, EMBER_FX_NAMES(kBlendOpNames)},
    {"ScissorTestEnable", D3DRS_SCISSORTESTENABLE, FxValueKind::Bool, nullptr, 0},
    {"SlopeScaleDepthBias", D3DRS_SLOPESCALEDEPTHBIAS, FxValueKind::Float, nullptr, 0},
    {"AntialiasedLineEnable", D3DRS_ANTIALIASEDLINEENABLE, FxValueKind::Bool, nullptr, 0},
    {"TwoSidedStencilMode", D3DRS_TWOSIDEDSTENCILMODE, FxValueKind::Bool, nullptr, 0},
    {"CCW_StencilFail", D3DRS_CCW_STENCILFAIL, FxValueKind::Enum, EMBER_FX_NAMES(kStencilOpNames)},
    {"CCW_StencilZFail", D3DRS_CCW_STENCILZFAIL, FxValueKind::Enum,
     EMBER_FX_NAMES(kStencilOpNames)},
    {"CCW_StencilPass", D3DRS_CCW_STENCILPASS, FxValueKind::Enum, EMBER_FX_NAMES(kStencilOpNames)},
    {"CCW_StencilFunc", D3DRS_CCW_STENCILFUNC, FxValueKind::Enum, EMBER_FX_NAMES(kCmpNames)},
    {"ColorWriteEnable1", D3DRS_COLORWRITEENABLE1, FxValueKind::Flags,
     EMBER_FX_NAMES(kColorWriteNames)},
    {"ColorWriteEnable2", D3DRS_COLORWRITEENABLE2, FxValueKind::Flags,
     EMBER_FX_NAMES(kColorWriteNames)},
    {"ColorWriteEnable3", D3DRS_COLORWRITEENABLE3, FxValueKind::Flags,
     EMBER_FX_NAMES(kColorWriteNames)},
    {"BlendFactor", D3DRS_BLENDFACTOR, FxValueKind::Int, nullptr, 0},
    {"SRGBWriteEnable", D3DRS_SRGBWRITEENABLE, FxValueKind::Bool, nullptr, 0},
    {"DepthBias", D3DRS_DEPTHBIAS, FxValueKind::Float, nullptr, 0},
    {"SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE, FxValueKind::Bool, nullptr, 0},
    {"SrcBlendAlpha", D3DRS_SRCBLENDALPHA, FxValueKind::Enum, EMBER_FX_NAMES(kBlendNames)},
    {"DestBlendAlpha", D3DRS_DESTBLENDALPHA, FxValueKind::Enum, EMBER_FX_NAMES(kBlendNames)},
    {"BlendOpAlpha", D3DRS_BLENDOPALPHA, FxValueKind::Enum, EMBER_FX_NAMES(kBlendOpNames)},
    // The fixed-function pipeline's.
    {"Lighting", D3DRS_LIGHTING, FxValueKind::Bool, nullptr, 0},
    {"Ambient", D3DRS_AMBIENT, FxValueKind::Int, nullptr, 0},
    {"SpecularEnable", D3DRS_SPECULARENABLE, FxValueKind::Bool, nullptr, 0},
    {"ColorVertex", D3DRS_COLORVERTEX, FxValueKind::Bool, nullptr, 0},
    {"LocalViewer", D3DRS_LOCALVIEWER, FxValueKind::Bool, nullptr, 0},
    {"NormalizeNormals", D3DRS_NORMALIZENORMALS, FxValueKind::Bool, nullptr, 0},
    {"DiffuseMaterialSource", D3DRS_DIFFUSEMATERIALSOURCE, FxValueKind::Enum,
     EMBER_FX_NAMES(kMaterialSourceNames)},
    {"SpecularMaterialSource", D3DRS_SPECULARMATERIALSOURCE, FxValueKind::Enum,
     EMBER_FX_NAMES(kMaterialSourceNames)},
    {"AmbientMaterialSource", D3DRS_AMBIENTMATERIALSOURCE, FxValueKind::Enum,
     EMBER_FX_NAMES(kMaterialSourceNames)},
    {"EmissiveMaterialSource", D3DRS_EMISSIVEMATERIALSOURCE, FxValueKind::Enum,
     EMBER_FX_NAMES(kMaterialSourceNames)},
    {"FogEnable", D3DRS_FOGENABLE, FxValueKind::Bool, nullptr, 0},
    {"FogColor", D3DRS_FOGCOLOR, FxValueKind::Int, nullptr, 0},
    {"FogTableMode", D3DRS_FOGTABLEMODE, FxValueKind::Enum, EMBER_FX_NAMES(kFogModeNames)},
    {"FogVertexMode", D3DRS_FOGVERTEXMODE, FxValueKind::Enum, EMBER_FX_NAMES(kFogModeNames)},
    {"FogStart", D3DRS_FOGSTART, FxValueKind::Float, nullptr, 0},
    {"FogEnd", D3DRS_FOGEND, FxValueKind::Float, nullptr, 0},
    {"FogDensity", D3DRS_FOGDENSITY, FxValueKind::Float, nullptr, 0},
    {"RangeFogEnable", D3DRS_RANGEFOGENABLE, FxValueKind::Bool, nullptr, 0},
};

// These rows keep the default Render target. FindIndexedPassState hands out copies aimed at
// FxStateTarget::Sampler for pass states such as MinFilter[0].
const FxStateInfo kSamplerStates[] = {
    {"AddressU", D3DSAMP_ADDRESSU, FxValueKind::Enum, EMBER_FX_NAMES(kAddressNames)},
    {"AddressV", D3DSAMP_ADDRESSV, FxValueKind::Enum, EMBER_FX_NAMES(kAddressNames)},
    {"AddressW", D3DSAMP_ADDRESSW, FxValueKind::Enum, EMBER_FX_NAMES(kAddressNames)},
    {"BorderColor", D3DSAMP_BORDERCOLOR, FxValueKind::Int, nullptr, 0},
    {"MagFilter", D3DSAMP_MAGFILTER, FxValueKind::Enum, EMBER_FX_NAMES(kFilterNames)},
    {"MinFilter", D3DSAMP_MINFILTER, FxValueKind::Enum, EMBER_FX_NAMES(kFilterNames)},
    {"MipFilter", D3DSAMP_MIPFILTER, FxValueKind::Enum, EMBER_FX_NAMES(kFilterNames)},
    {"MipMapLodBias", D3DSAMP_MIPMAPLODBIAS, FxValueKind::Float, nullptr, 0},
    {"MaxMipLevel", D3DSAMP_MAXMIPLEVEL, FxValueKind::Int, nullptr, 0},
    {"MaxAnisotropy", D3DSAMP_MAXANISOTROPY, FxValueKind::Int, nullptr, 0},
    {"SRGBTexture", D3DSAMP_SRGBTEXTURE, FxValueKind::Bool, nullptr, 0},
};

// Names for ColorOp and AlphaOp. FixedStateHonoured refuses BumpEnvMap, BumpEnvMapLuminance and
// PreModulate.
const FxEnumName kTextureOpNames[] = {
    {"Disable", D3DTOP_DISABLE},
    {"SelectArg1", D3DTOP_SELECTARG1},
    {"SelectArg2", D3DTOP_SELECTARG2},
    {"Modulate", D3DTOP_MODULATE},
    {"Modulate2x", D3DTOP_MODULATE2X},
    {"Modulate4x", D3DTOP_MODULATE4X},
    {"Add", D3DTOP_ADD},
    {"AddSigned", D3DTOP_ADDSIGNED},
    {"AddSigned2x", D3DTOP_ADDSIGNED2X},
    {"Subtract", D3DTOP_SUBTRACT},
    {"AddSmooth", D3DTOP_ADDSMOOTH},
    {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
    {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
    {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA},
    {"BlendTextureAlphaPM", D3DTOP_BLENDTEXTUREALPHAPM},
    {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA},
    {"PreModulate", D3DTOP_PREMODULATE},
    {"ModulateAlpha_AddColor", D3DTOP_MODULATEALPHA_ADDCOLOR},
    {"ModulateColor_AddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA},
    {"ModulateInvAlpha_AddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
    {"ModulateInvColor_AddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
    {"BumpEnvMap", D3DTOP_BUMPENVMAP},
    {"BumpEnvMapLuminance", D3DTOP_BUMPENVMAPLUMINANCE},
    {"DotProduct3", D3DTOP_DOTPRODUCT3},
    {"MultiplyAdd", D3DTOP_MULTIPLYADD},
    {"Lerp", D3DTOP_LERP},
};

// Argument names for the Flags-kind argument states, ResultArg among them. Complement and
// AlphaReplicate sit in the same table as the sources.
const FxEnumName kTextureArgNames[] = {
    {"Diffuse", D3DTA_DIFFUSE},
    {"Current", D3DTA_CURRENT},
    {"Texture", D3DTA_TEXTURE},
    {"TFactor", D3DTA_TFACTOR},
    {"Specular", D3DTA_SPECULAR},
    {"Temp", D3DTA_TEMP},
    {"Constant", D3DTA_CONSTANT},
    {"Complement", D3DTA_COMPLEMENT},
    {"AlphaReplicate", D3DTA_ALPHAREPLICATE},
};

// Generation modes for TexCoordIndex. FixedStateHonoured reads the mode from the value's upper 16
// bits and refuses SphereMap.
const FxEnumName kTexCoordIndexNames[] = {
    {"PassThru", D3DTSS_TCI_PASSTHRU},
    {"CameraSpaceNormal", D3DTSS_TCI_CAMERASPACENORMAL},
    {"CameraSpacePosition", D3DTSS_TCI_CAMERASPACEPOSITION},
    {"CameraSpaceReflectionVector", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
    {"SphereMap", D3DTSS_TCI_SPHEREMAP},
};

// Projected is a flag beside the Count values. FixedStateHonoured strips it and accepts what
// remains up to Count4.
const FxEnumName kTransformFlagNames[] = {
    {"Disable", D3DTTFF_DISABLE}, {"Count1", D3DTTFF_COUNT1}, {"Count2", D3DTTFF_COUNT2},
    {"Count3", D3DTTFF_COUNT3},   {"Count4", D3DTTFF_COUNT4}, {"Projected", D3DTTFF_PROJECTED},
};

// Values for LightType, which is a field of the light rather than a device state number.
const FxEnumName kLightTypeNames[] = {
    {"Point", D3DLIGHT_POINT}, {"Spot", D3DLIGHT_SPOT}, {"Directional", D3DLIGHT_DIRECTIONAL}};

// Short names for the targets that fill the sixth field of the indexed and fixed rows below. In
// those rows, Texture and LightEnable carry type 0 because their call takes only the index. Light
// and Material rows carry an FxLightField or FxMaterialField, and Transform rows carry the base
// transform that the index is added to. Vector rows end with their float count: 4 for colours, 3
// for position and direction.
constexpr FxStateTarget kStage = FxStateTarget::TextureStage;
constexpr FxStateTarget kLight = FxStateTarget::Light;
constexpr FxStateTarget kMaterial = FxStateTarget::Material;
constexpr FxStateTarget kTransform = FxStateTarget::Transform;

// Written with an index: `ColorOp[0]`, `LightEnable[2]`, `WorldTransform[0]`.
const FxStateInfo kIndexedStates[] = {
    {"ColorOp", D3DTSS_COLOROP, FxValueKind::Enum, EMBER_FX_NAMES(kTextureOpNames), kStage},
    {"ColorArg0", D3DTSS_COLORARG0, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"ColorArg1", D3DTSS_COLORARG1, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"ColorArg2", D3DTSS_COLORARG2, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"AlphaOp", D3DTSS_ALPHAOP, FxValueKind::Enum, EMBER_FX_NAMES(kTextureOpNames), kStage},
    {"AlphaArg0", D3DTSS_ALPHAARG0, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"AlphaArg1", D3DTSS_ALPHAARG1, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"AlphaArg2", D3DTSS_ALPHAARG2, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"ResultArg", D3DTSS_RESULTARG, FxValueKind::Flags, EMBER_FX_NAMES(kTextureArgNames), kStage},
    {"TexCoordIndex", D3DTSS_TEXCOORDINDEX, FxValueKind::Flags, EMBER_FX_NAMES(kTexCoordIndexNames),
     kStage},
    {"TextureTransformFlags", D3DTSS_TEXTURETRANSFORMFLAGS, FxValueKind::Flags,
     EMBER_FX_NAMES(kTransformFlagNames), kStage},
    {"BumpEnvMat00", D3DTSS_BUMPENVMAT00, FxValueKind::Float, nullptr, 0, kStage},
    {"BumpEnvMat01", D3DTSS_BUMPENVMAT01, FxValueKind::Float, nullptr, 0, kStage},
    {"BumpEnvMat10", D3DTSS_BUMPENVMAT10, FxValueKind::Float, nullptr, 0, kStage},
    {"BumpEnvMat11", D3DTSS_BUMPENVMAT11, FxValueKind::Float, nullptr, 0, kStage},
    {"BumpEnvLScale", D3DTSS_BUMPENVLSCALE, FxValueKind::Float, nullptr, 0, kStage},
    {"BumpEnvLOffset", D3DTSS_BUMPENVLOFFSET, FxValueKind::Float, nullptr, 0, kStage},
    {"Texture", 0, FxValueKind::Texture, nullptr, 0, FxStateTarget::Texture},
    {"LightEnable", 0, FxValueKind::Bool, nullptr, 0, FxStateTarget::LightEnable},
    {"LightType", kLightType, FxValueKind::Enum, EMBER_FX_NAMES(kLightTypeNames), kLight},
    {"LightDiffuse", kLightDiffuse, FxValueKind::Vector, nullptr, 0, kLight, 4},
    {"LightSpecular", kLightSpecular, FxValueKind::Vector, nullptr, 0, kLight, 4},
    {"LightAmbient", kLightAmbient, FxValueKind::Vector, nullptr, 0, kLight, 4},
    {"LightPosition", kLightPosition, FxValueKind::Vector, nullptr, 0, kLight, 3},
    {"LightDirection", kLightDirection, FxValueKind::Vector, nullptr, 0, kLight, 3},
    {"LightRange", kLightRange, FxValueKind::Float, nullptr, 0, kLight},
    {"LightFalloff", kLightFalloff, FxValueKind::Float, nullptr, 0, kLight},
    {"LightAttenuation0", kLightAttenuation0, FxValueKind::Float, nullptr, 0, kLight},
    {"LightAttenuation1", kLightAttenuation1, FxValueKind::Float, nullptr, 0, kLight},
    {"LightAttenuation2", kLightAttenuation2, FxValueKind::Float, nullptr, 0, kLight},
    {"LightTheta", kLightTheta, FxValueKind::Float, nullptr, 0, kLight},
    {"LightPhi", kLightPhi, FxValueKind::Float, nullptr, 0, kLight},
    {"WorldTransform", D3DTS_WORLD, FxValueKind::Matrix, nullptr, 0, kTransform},
    {"TextureTransform", D3DTS_TEXTURE0, FxValueKind::Matrix, nullptr, 0, kTransform},
};

// The fixed-function pipeline's, written without an index.
const FxStateInfo kFixedStates[] = {
    {"ViewTransform", D3DTS_VIEW, FxValueKind::Matrix, nullptr, 0, kTransform},
    {"ProjectionTransform", D3DTS_PROJECTION, FxValueKind::Matrix, nullptr, 0, kTransform},
    {"MaterialDiffuse", kMaterialDiffuse, FxValueKind::Vector, nullptr, 0, kMaterial, 4},
    {"MaterialAmbient", kMaterialAmbient, FxValueKind::Vector, nullptr, 0, kMaterial, 4},
    {"MaterialSpecular", kMaterialSpecular, FxValueKind::Vector, nullptr, 0, kMaterial, 4},
    {"MaterialEmissive", kMaterialEmissive, FxValueKind::Vector, nullptr, 0, kMaterial, 4},
    {"MaterialPower", kMaterialPower, FxValueKind::Float, nullptr, 0, kMaterial},
};

#undef EMBER_FX_NAMES

// A semantic prefix and its D3DDECLUSAGE value, for ParseDeclUsage.
struct UsageName {
  const char* name;
  uint32_t usage;
};

// Longest names first where one is a prefix of another (POSITIONT, POSITION).
const UsageName kUsageNames[] = {
    {"POSITIONT", D3DDECLUSAGE_POSITIONT},
    {"POSITION", D3DDECLUSAGE_POSITION},
    {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
    {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES},
    {"NORMAL", D3DDECLUSAGE_NORMAL},
    {"PSIZE", D3DDECLUSAGE_PSIZE},
    {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
    {"TANGENT", D3DDECLUSAGE_TANGENT},
    {"BINORMAL", D3DDECLUSAGE_BINORMAL},
    {"TESSFACTOR", D3DDECLUSAGE_TESSFACTOR},
    {"COLOR", D3DDECLUSAGE_COLOR},
    {"FOG", D3DDECLUSAGE_FOG},
    {"DEPTH", D3DDECLUSAGE_DEPTH},
    {"SAMPLE", D3DDECLUSAGE_SAMPLE},
};

// Takes the array by reference so the range loop knows N. Returns the first row whose name matches
// without regard to case, or null.
template <size_t N>
const FxStateInfo* FindIn(const FxStateInfo (&table)[N], std::string_view name) {
  for (const FxStateInfo& info : table) {
    if (EqualsNoCase(info.name, name)) return &info;
  }
  return nullptr;
}

// False when text is shorter than prefix; otherwise compares the first prefix.size() characters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Different sizes give false at once. Otherwise compares byte by byte after std::tolower, so only
// single-byte letters are folded.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
    // values, which it does not accept.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Lists only the render states that are applied at some values and not others.
bool RenderStateHonoured(uint32_t type, uint32_t value, bool fromParameter) {
  switch (type) {
    // Phong shading is Gouraud in Direct3D 9; flat shading needs flat varyings, which the
    // translated shaders do not declare.
    case D3DRS_SHADEMODE:
      // A value from a parameter is unknown here, so the result is false. Otherwise Gouraud and
      // Phong pass and Flat does not.
      return !fromParameter && (value == D3DSHADE_GOURAUD || value == D3DSHADE_PHONG);
    // GL's lines leave out their last pixel (the diamond-exit rule).
    case D3DRS_LASTPIXEL:
      // Only 0, that is off, matches GL's behaviour.
      return !fromParameter && value == 0;
    // The back buffer holds linear colour, and GL core has no smoothed lines of any width.
    // Fog takes the depth along z, not the distance.
    case D3DRS_SRGBWRITEENABLE:
    case D3DRS_ANTIALIASEDLINEENABLE:
    case D3DRS_RANGEFOGENABLE:
      // All three are honoured only when off: SRGBWriteEnable = TRUE gives false.
      return !fromParameter && value == 0;
#if EMBER_GL_ES
    // OpenGL ES fills solid only.
    case D3DRS_FILLMODE:
      // Compiled only when EMBER_GL_ES is set; elsewhere FillMode takes the default.
      return !fromParameter && value == D3DFILL_SOLID;
#endif
    // Every other state number, known or not, counts as honoured.
    default:
      return true;
  }
}

// Only SRGBTexture is checked. Every other sampler state is honoured at any value, even one from a
// parameter.
bool SamplerStateHonoured(uint32_t type, uint32_t value, bool fromParameter) {
  // Textures are stored as linear colour; reading them as sRGB needs another format.
  if (type == D3DSAMP_SRGBTEXTURE) return !fromParameter && value == 0;
  return true;
}

const FxStateInfo* FindRenderState(std::string_view name) { return FindIn(kRenderStates, name); }

// Rows found here keep target Render, unlike the copies that FindIndexedPassState returns.
const FxStateInfo* FindSamplerState(std::string_view name) { return FindIn(kSamplerStates, name); }

// Searches the retargeted sampler rows first, then the indexed table. The two tables share no
// names, so the order does not change the result.
const FxStateInfo* FindIndexedPassState(std::string_view name) {
  // Built on the first call as a function-local static, which C++ initializes once even under
  // several threads. The pointer then stays valid for the rest of the program.
  static const FxStateInfo* const kSamplers = [] {
    // A pass's sampler states name their stage: the sampler table's entries, aimed there.
    static FxStateInfo table[std::size(kSamplerStates)];
    for (size_t i = 0; i < std::size(kSamplerStates); ++i) {
      table[i] = kSamplerStates[i];
      // Only the target changes, so FixedStateHonoured applies the sampler index limit and the
      // sampler value check.
      table[i].target = FxStateTarget::Sampler;
    }
    return table;
  }();
  for (size_t i = 0; i < std::size(kSamplerStates); ++i)
    if (EqualsNoCase(kSamplers[i].name, name)) return &kSamplers[i];
  return FindIn(kIndexedStates, name);
}

// Finds the unindexed fixed-function states: the view and projection transforms and the material
// fields.
const FxStateInfo* FindFixedPassState(std::string_view name) { return FindIn(kFixedStates, name); }

// Checks the index against the range each target allows, then checks the value for states that are
// honoured only at some values. Render and Material rows reach the default and pass.
bool FixedStateHonoured(const FxStateInfo& info, uint32_t index, uint32_t value,
                        bool fromParameter) {
  switch (info.target) {
    case FxStateTarget::Sampler:
      // Sixteen samplers and sixteen textures are allowed, against eight lights and eight texture
      // stages.
      return index < 16 && SamplerStateHonoured(info.type, value, fromParameter);
    case FxStateTarget::Texture:
      return index < 16;
    case FxStateTarget::LightEnable:
    case FxStateTarget::Light:
      return index < 8;
    // WorldTransform accepts only [0]. TextureTransform[i] passes for i from 0 to 7, since type
    // plus index is D3DTS_TEXTURE0 + i.
    case FxStateTarget::Transform:
      // Vertex blending's other world matrices have no pipeline here.
      return info.type == D3DTS_WORLD ? index == 0 : index < 8;
    case FxStateTarget::TextureStage:
      // Texture stages leave the switch and go on to the index limit and the per-type checks
      // below.
      break;
    default:
      return true;
  }
  // Eight texture stages, 0 to 7.
  if (index >= 8) return false;
  switch (info.type) {
    // Bump mapping and premodulation pass the colour on; a stage writes the current colour or
    // the temporary register.
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
      // Any value from a parameter also gives false, as it is unknown at this point.
      return !fromParameter && value != D3DTOP_BUMPENVMAP && value != D3DTOP_BUMPENVMAPLUMINANCE &&
             value != D3DTOP_PREMODULATE;
    case D3DTSS_RESULTARG:
      // ResultArg must equal Current or Temp exactly, so a name such as Complement OR-ed into it
      // fails the comparison.
      return !fromParameter && (value == D3DTA_CURRENT || value == D3DTA_TEMP);
    case D3DTSS_TEXCOORDINDEX:
      // The mask keeps the upper 16 bits, where the generation mode sits; the lower bits hold the
      // coordinate set and do not matter. SphereMap | 1 fails, CameraSpaceNormal | 1 passes.
      return !fromParameter && (value & 0xFFFF0000u) != D3DTSS_TCI_SPHEREMAP;
    case D3DTSS_TEXTURETRANSFORMFLAGS:
      // Projected is stripped and the rest must be Disable or Count1 to Count4. Count3 | Projected
      // passes; a bare integer 5 fails.
      return !fromParameter && (value & ~DWORD(D3DTTFF_PROJECTED)) <= D3DTTFF_COUNT4;
    default:
      // The argument states and BumpEnv values pass at any value, even one from a parameter.
      return true;
  }
}

// Matches one whole name without regard to case. No entry holds a '|', so a joined list must be
// split before it reaches here. A row with nameCount 0 always gives false, and value is left
// untouched.
bool FindStateValueName(const FxStateInfo& state, std::string_view name, uint32_t& value) {
  for (size_t i = 0; i < state.nameCount; ++i) {
    if (EqualsNoCase(state.names[i].name, name)) {
      value = state.names[i].value;
      return true;
    }
  }
  return false;
}

// Takes the first row whose name begins the semantic, ignoring case, and reads up to two decimal
// digits after it as the index. "texcoord12" gives TEXCOORD and 12, "COLOR" gives COLOR and 0, and
// "TEXCOORD123" and "NORMALX" give false.
bool ParseDeclUsage(std::string_view semantic, uint32_t& usage, uint32_t& usageIndex) {
  for (const UsageName& entry : kUsageNames) {
    std::string_view name = entry.name;
    if (!StartsWithNoCase(semantic, name)) continue;
    std::string_view digits = semantic.substr(name.size());
    // A matching prefix with a bad tail returns false instead of trying later rows. This is why
    // POSITIONT must come before POSITION: otherwise "POSITIONT" would match POSITION, leave the
    // tail "T" and fail.
    if (digits.size() > 2) return false;
    uint32_t index = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      // With at most two digits, index stays within 0 to 99.
      index = index * 10 + static_cast<uint32_t>(c - '0');
    }
    // The outputs are written only on success; on false they keep what the caller passed.
    usage = entry.usage;
    usageIndex = index;
    return true;
  }
  // Reached when no row is a prefix of the semantic, as with "BITANGENT".
  return false;
}

}  // namespace ember
