/*
 * Draws the demo's flame in OpenGL from the parsed effect and scene data. Create builds the
 * program from the compiled pass's GLSL and uploads the flame mesh. It then makes the noise volume
 * and flame picture textures and sets their sampler states. It fills up to two uniform blocks with
 * the effect's defaults, overlaid by the scene load's constants, and reads the pass's render
 * states. Draw relies on all of that: it writes ticks and the two matrices into the blocks' shadow
 * copies, uploads them, binds the textures in sampler order, sets the render states and draws the
 * indexed triangles.
 */
#include "bench/reference/flame_pass.h"

#include <cstring>

#include "bench/reference/gl_program.h"
#include "runtime/fx/states.h"

namespace ember::reference {

namespace {

// The values LoadFlameScene sets once (scene/flame_scene.cpp).
struct SceneConstant {
  // Matched exactly against the effect's parameter names.
  const char* name;
  // How many leading entries of values are meaningful; CreateBlock writes no more than the
  // member's columns.
  uint32_t count;
  float values[4];
};

// These override the effect's own initial values for the same names when CreateBlock fills a
// block.
const SceneConstant kSceneConstants[] = {
    {"noiseFreq", 1, {0.3f}},
    {"noiseStrength", 1, {0.5f}},
    {"timeScale", 1, {0.5f}},
    {"noiseScale", 3, {0.5f, 0.5f, 0.5f}},
    {"noiseAnim", 3, {0.4f, -1.9f, 0.8f}},
    {"flameColor", 4, {0.4f, 0.3f, 0.3f, 1.0f}},
    {"flameScale", 3, {0.25f, -0.18f, 0.22f}},
    {"flameTrans", 3, {0.0f, -0.1f, 0.0f}},
};

// Linear search that returns the first entry with this name, or null. On null, CreateBlock falls
// back to the parameter's initial value.
const SceneConstant* FindSceneConstant(const std::string& name) {
  for (const SceneConstant& constant : kSceneConstants)
    if (name == constant.name) return &constant;
  return nullptr;
}

// The textures LoadFlameScene hands to the effect, by the effect's parameter name.
const char* const kNoiseTextureName = "noiseTexture";
// CreateTextures compares each sampler's texture parameter name with these two; any other name
// fails the whole Create.
const char* const kFlameTextureName = "flameTexture";

// Both mirror modes become GL_MIRRORED_REPEAT. WRAP and any value not listed become GL_REPEAT.
GLint WrapMode(uint32_t address) {
  switch (address) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

// Anisotropic filtering counts as linear; point, none and anything else count as nearest.
bool Linear(uint32_t filter) { return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC; }

// Example: minFilter LINEAR with mipFilter POINT gives GL_LINEAR_MIPMAP_NEAREST. Any mip filter
// other than NONE or POINT is treated as linear between levels.
GLint MinFilter(uint32_t minFilter, uint32_t mipFilter) {
  const bool linear = Linear(minFilter);
  if (mipFilter == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
  if (mipFilter == D3DTEXF_POINT)
    return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// A keyed A8R8G8B8 picture or volume as a texture with its full mip chain. A flat picture
// makes a volume one slice deep, as the volume loader takes it.
GLuint CreateTexture(GLenum target, const Image& image) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(target, texture);
  // Each texel is four bytes, so every row already meets a 4-byte alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Only the 3D path reads image.depth.
  if (target == GL_TEXTURE_3D)
    glTexImage3D(target, 0, GL_RGBA8, GLsizei(image.width), GLsizei(image.height),
                 GLsizei(image.depth), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 image.pixels.data());
  else
    glTexImage2D(target, 0, GL_RGBA8, GLsizei(image.width), GLsizei(image.height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
  // The mip chain is needed because MinFilter can choose a mipmapped filter, which reads more than
  // level 0.
  glGenerateMipmap(target);
  glBindTexture(target, 0);
  return texture;
}

// The sampler_state block over Direct3D's defaults (wrap, point, no mip filter).
bool ApplySamplerStates(GLenum target, GLuint texture, const FxParameter& sampler,
                        std::string& error) {
  // Direct3D's defaults, used for any state the block leaves out.
  uint32_t address[3] = {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP};
  uint32_t magFilter = D3DTEXF_POINT, minFilter = D3DTEXF_POINT, mipFilter = D3DTEXF_NONE;
  for (const FxState& state : sampler.samplerStates) {
    switch (state.type) {
      case D3DSAMP_ADDRESSU:
      case D3DSAMP_ADDRESSV:
      case D3DSAMP_ADDRESSW:
        // ADDRESSU, ADDRESSV and ADDRESSW are consecutive values, so this picks index 0, 1 or 2.
        address[state.type - D3DSAMP_ADDRESSU] = state.value;
        break;
      case D3DSAMP_MAGFILTER:
        magFilter = state.value;
        break;
      case D3DSAMP_MINFILTER:
        minFilter = state.value;
        break;
      case D3DSAMP_MIPFILTER:
        mipFilter = state.value;
        break;
      // Any sampler state not handled here fails Create rather than drawing with a different
      // filter.
      default:
        error = "the sampler state " + state.name + " of " + sampler.name + " is not mirrored here";
        return false;
    }
  }
  glBindTexture(target, texture);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, WrapMode(address[0]));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, WrapMode(address[1]));
  // The R wrap is set on 2D textures too; there it has no effect.
  glTexParameteri(target, GL_TEXTURE_WRAP_R, WrapMode(address[2]));
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, Linear(magFilter) ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, MinFilter(minFilter, mipFilter));
  glBindTexture(target, 0);
  return true;
}

// D3DBLEND_ONE and every factor not listed map to GL_ONE.
GLenum BlendFactor(uint32_t factor) {
  switch (factor) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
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
    case D3DBLEND_ONE:
    default:
      return GL_ONE;
  }
}

// D3DBLENDOP_ADD and unknown operations map to additive blending.
GLenum BlendEquation(uint32_t operation) {
  switch (operation) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// D3DCMP_ALWAYS and unknown functions map to GL_ALWAYS.
GLenum CompareFunction(uint32_t function) {
  switch (function) {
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
    default:
      return GL_ALWAYS;
  }
}

}  // namespace

// A zero handle means that object was never made, so a Create that failed partway is still cleaned
// up here.
FlamePass::~FlamePass() {
  for (UniformBlock& block : blocks_)
    if (block.buffer) glDeleteBuffers(1, &block.buffer);
  if (noiseTexture_) glDeleteTextures(1, &noiseTexture_);
  if (flameTexture_) glDeleteTextures(1, &flameTexture_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (program_) glDeleteProgram(program_);
}

// The program comes first because CreateBlock queries program_ for its blocks. The vertex block
// uses binding 0 and the fragment block binding 1. Render states come from the first technique's
// first pass only.
bool FlamePass::Create(const SceneData& scene, std::string& error) {
  if (!CreateProgram(scene.flamePass, error)) return false;
  CreateMesh(scene.flameMesh);
  if (!CreateTextures(scene, error)) return false;
  if (!CreateBlock(scene.flameEffect, scene.flamePass.vertexUniforms, 0, blocks_[0]) ||
      !CreateBlock(scene.flameEffect, scene.flamePass.fragmentUniforms, 1, blocks_[1])) {
    error = "a uniform block of the flame shader is larger than the driver allows";
    return false;
  }
  return ReadRenderStates(scene.flameEffect.techniques[0].passes[0], error);
}

bool FlamePass::CreateProgram(const FxCompiledPass& pass, std::string& error) {
  // Only positions are built here: every other input must be one the shader does not read.
  const FxVertexInput* position = nullptr;
  for (const FxVertexInput& input : pass.vertexInputs)
    if (input.usage == D3DDECLUSAGE_POSITION && input.usageIndex == 0) position = &input;
  if (!position) {
    error = "the flame shader reads no POSITION";
    return false;
  }
  // Position goes to attribute 0, the one CreateMesh feeds.
  const AttributeLocation attributes[] = {{0, position->glslName.c_str()}};
  program_ = BuildProgram(pass.vertexGlsl.c_str(), pass.fragmentGlsl.c_str(), attributes, 1, error);
  if (!program_) return false;
  for (const FxVertexInput& input : pass.vertexInputs) {
    // This check runs after linking because glGetAttribLocation returns -1 for an input the linked
    // program does not use; such inputs are allowed.
    if (&input == position || glGetAttribLocation(program_, input.glslName.c_str()) < 0) continue;
    error = "the flame shader reads " + input.semantic + ", which this reference does not build";
    return false;
  }

  // GLSL 330 has no binding qualifier: sampler i reads unit i.
  glUseProgram(program_);
  // Samplers are set to units in the same order that CreateTextures fills units_ and Draw binds
  // them.
  for (size_t i = 0; i < pass.samplers.size(); ++i) {
    const GLint location = glGetUniformLocation(program_, pass.samplers[i].glslName.c_str());
    if (location >= 0) glUniform1i(location, GLint(i));
  }
  glUseProgram(0);
  return true;
}

void FlamePass::CreateMesh(const FlameMesh& mesh) {
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.positions.size() * sizeof(float)),
               mesh.positions.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

  // 16-bit indices where the vertices fit them, as the mesh load chooses.
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  indexCount_ = GLsizei(mesh.indices.size());
  // Example: a mesh of 1200 vertices gets GL_UNSIGNED_SHORT indices, half the size of 32-bit ones.
  if (mesh.VertexCount() <= 0xFFFF) {
    // Each 32-bit index is narrowed here; the vertex-count check keeps every index within 16 bits.
    std::vector<uint16_t> shortIndices(mesh.indices.begin(), mesh.indices.end());
    indexType_ = GL_UNSIGNED_SHORT;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shortIndices.size() * sizeof(uint16_t)),
                 shortIndices.data(), GL_STATIC_DRAW);
  } else {
    indexType_ = GL_UNSIGNED_INT;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
  }
  // The vertex array is unbound before the array buffer. The element buffer binding stays recorded
  // in the vertex array, and attribute 0 has already captured vertexBuffer_.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool FlamePass::CreateTextures(const SceneData& scene, std::string& error) {
  // Both textures are made whether or not a sampler reads them.
  noiseTexture_ = CreateTexture(GL_TEXTURE_3D, scene.noiseVolume);
  flameTexture_ = CreateTexture(GL_TEXTURE_2D, scene.flameImage);
  const FxCompiledPass& pass = scene.flamePass;
  // Checked before the loop writes units_, which holds kMaxUnits entries.
  if (pass.samplers.size() > size_t(kMaxUnits)) {
    error = "the flame shader has more samplers than this reference binds";
    return false;
  }
  for (const FxSamplerBinding& binding : pass.samplers) {
    const FxParameter& sampler = scene.flameEffect.parameters[size_t(binding.parameter)];
    // A sampler with no texture parameter gets an empty name and falls into the error branch
    // below.
    const std::string& textureName =
        sampler.samplerTextureIndex >= 0
            ? scene.flameEffect.parameters[size_t(sampler.samplerTextureIndex)].name
            : std::string();
    // unitCount_ is advanced before the name is checked; on failure Create returns false anyway.
    UnitTexture& unit = units_[unitCount_++];
    if (textureName == kNoiseTextureName) {
      unit = {GL_TEXTURE_3D, noiseTexture_};
    } else if (textureName == kFlameTextureName) {
      unit = {GL_TEXTURE_2D, flameTexture_};
    } else {
      error = "the flame shader's sampler " + sampler.name + " reads no texture the demo sets";
      return false;
    }
    if (!ApplySamplerStates(unit.target, unit.texture, sampler, error)) return false;
  }
  return true;
}

bool FlamePass::CreateBlock(const FxEffect& effect, const FxUniformBlock& layout, GLuint binding,
                            UniformBlock& block) {
  // With no block of this kind, block keeps buffer 0 and Draw skips it.
  if (layout.glslName.empty()) return true;
  const GLuint index = glGetUniformBlockIndex(program_, layout.glslName.c_str());
  // The driver drops a block that nothing reads.
  if (index == GL_INVALID_INDEX) return true;
  // The buffer takes the larger of the driver's and the layout's sizes, so writes at layout
  // offsets stay inside it. Example: driver 96, layout 80 gives 96 bytes.
  GLint driverSize = 0, maxSize = 0;
  glGetActiveUniformBlockiv(program_, index, GL_UNIFORM_BLOCK_DATA_SIZE, &driverSize);
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maxSize);
  const size_t size = size_t(driverSize) > layout.size ? size_t(driverSize) : layout.size;
  // Returning false here makes Create report a block larger than the driver allows.
  if (size > size_t(maxSize)) return false;
  glUniformBlockBinding(program_, index, binding);
  block.layout = layout;
  block.binding = binding;
  block.shadow.assign(size, 0);

  // The effect's own initial values, as the effect starts with them, then the scene load's.
  for (const FxUniformMember& member : block.layout.members) {
    // Members with no parameter, or lying past the buffer's end, are left at zero.
    if (member.parameter < 0 || member.offset + member.size > size) continue;
    const FxParameter& parameter = effect.parameters[size_t(member.parameter)];
    if (parameter.name == "ticks") block.ticks = &member;
    if (parameter.name == "wvp") block.wvp = &member;
    if (parameter.name == "world") block.world = &member;
    // Only plain float scalars and vectors get start values; Draw fills ticks and the matrices
    // each frame.
    if (member.scalar != FxScalarKind::Float || member.isMatrix || member.arrayCount > 0) continue;
    const float* values = nullptr;
    size_t count = 0;
    if (const SceneConstant* constant = FindSceneConstant(parameter.name)) {
      values = constant->values;
      count = constant->count;
    } else if (!parameter.initialValue.empty()) {
      values = parameter.initialValue.data();
      count = parameter.initialValue.size();
    }
    // Example: flameColor's four values written into a three-column member copy only three floats.
    if (count > member.columns) count = member.columns;
    if (values) std::memcpy(block.shadow.data() + member.offset, values, count * sizeof(float));
  }

  glGenBuffers(1, &block.buffer);
  glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
  // Dynamic use, because Draw uploads the whole shadow copy every frame.
  glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(size), block.shadow.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  return true;
}

// Only the states the pass lists change states_. Any other state type fails Create.
bool FlamePass::ReadRenderStates(const FxPass& pass, std::string& error) {
  // The device's state when the demo draws: Direct3D's defaults with the z buffer on (the
  // device has a depth-stencil) and culling off (video/display_device.cpp).
  for (const FxState& state : pass.states) {
    switch (state.type) {
      case D3DRS_ALPHABLENDENABLE:
        states_.blend = state.value != 0;
        break;
      case D3DRS_SRCBLEND:
        states_.sourceFactor = BlendFactor(state.value);
        break;
      case D3DRS_DESTBLEND:
        states_.destinationFactor = BlendFactor(state.value);
        break;
      case D3DRS_BLENDOP:
        states_.blendEquation = BlendEquation(state.value);
        break;
      case D3DRS_ZENABLE:
        states_.depthTest = state.value != 0;
        break;
      case D3DRS_ZWRITEENABLE:
        states_.depthWrite = state.value != 0;
        break;
      case D3DRS_ZFUNC:
        states_.depthFunction = CompareFunction(state.value);
        break;
      case D3DRS_CULLMODE:
        // The shader's y flip turns Direct3D's clockwise faces into GL's counter-clockwise ones.
        states_.culledFace = state.value == D3DCULL_CCW  ? GL_BACK
                             : state.value == D3DCULL_CW ? GL_FRONT
                                                         : 0;
        break;
      default:
        error = "the pass's render state " + state.name + " is not mirrored here";
        return false;
    }
  }
  return true;
}

void FlamePass::Draw(float ticks, const Matrix& wvp, const Matrix& world) {
  for (UniformBlock& block : blocks_) {
    if (!block.buffer) continue;
    uint8_t* shadow = block.shadow.data();
    // Example: ticks = 2.5 is copied as one float at the member's offset; the matrices go through
    // StoreMatrix with the member's layout.
    if (block.ticks) std::memcpy(shadow + block.ticks->offset, &ticks, sizeof ticks);
    if (block.wvp) StoreMatrix(*block.wvp, wvp.m, shadow);
    if (block.world) StoreMatrix(*block.world, world.m, shadow);
    glBindBuffer(GL_UNIFORM_BUFFER, block.buffer);
    // The whole shadow copy is uploaded, constants included, because it is one contiguous buffer.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(block.shadow.size()), shadow);
    // Binds to the index that CreateBlock linked the program's block to.
    glBindBufferBase(GL_UNIFORM_BUFFER, block.binding, block.buffer);
  }
  glUseProgram(program_);
  // Unit i gets units_[i], matching the sampler uniform set to i in CreateProgram.
  for (int i = 0; i < unitCount_; ++i) {
    glActiveTexture(GLenum(GL_TEXTURE0 + i));
    glBindTexture(units_[i].target, units_[i].texture);
  }
  // Every state is set on each draw, so the result does not depend on the GL state left by earlier
  // drawing.
  ApplyRenderStates();
  glBindVertexArray(vertexArray_);
  glDrawElements(GL_TRIANGLES, indexCount_, indexType_, nullptr);
}

void FlamePass::ApplyRenderStates() const {
  if (states_.blend) {
    glEnable(GL_BLEND);
    glBlendFunc(states_.sourceFactor, states_.destinationFactor);
    glBlendEquation(states_.blendEquation);
  } else {
    glDisable(GL_BLEND);
  }
  if (states_.depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(states_.depthFunction);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // The depth mask is set even when the depth test is off.
  glDepthMask(states_.depthWrite ? GL_TRUE : GL_FALSE);
  if (states_.culledFace) {
    glEnable(GL_CULL_FACE);
    glCullFace(states_.culledFace);
  } else {
    glDisable(GL_CULL_FACE);
  }
}

}  // namespace ember::reference
