// Clears, and draws: the dirty render states, the program's textures and the vertex inputs go to
// GL, then one GL draw call. The program is the caller's (see Device::SetProgram).
#include "runtime/d3d9/buffer.h"
#include "runtime/d3d9/device.h"
#include "runtime/d3d9/render_state_flush.h"
#include "runtime/d3d9/shader_program.h"
#include "runtime/d3d9/vertex_declaration.h"

namespace ember::d3d9 {

namespace {

// The GL mode and the vertex (or index) count of a primitive list; false for an unknown type.
bool PrimitiveShape(D3DPRIMITIVETYPE type, UINT primitives, GLenum& mode, UINT& vertices) {
  // Vertex counts follow each type's list, strip or fan rule. For example, 4 primitives need 12
  // vertices as a triangle list, 6 as a strip or fan, 8 as a line list and 5 as a line strip. Both
  // callers reject counts above caps_.MaxPrimitiveCount before calling this.
  switch (type) {
    case D3DPT_POINTLIST:
      mode = GL_POINTS;
      vertices = primitives;
      return true;
    case D3DPT_LINELIST:
      mode = GL_LINES;
      vertices = primitives * 2;
      return true;
    case D3DPT_LINESTRIP:
      mode = GL_LINE_STRIP;
      vertices = primitives + 1;
      return true;
    case D3DPT_TRIANGLELIST:
      mode = GL_TRIANGLES;
      vertices = primitives * 3;
      return true;
    case D3DPT_TRIANGLESTRIP:
      mode = GL_TRIANGLE_STRIP;
      vertices = primitives + 2;
      return true;
    case D3DPT_TRIANGLEFAN:
      mode = GL_TRIANGLE_FAN;
      vertices = primitives + 2;
      return true;
    default:
      return false;
  }
}

}  // namespace

// The start is signed because DrawIndexedPrimitive passes base vertex plus minimum index, and that
// sum can be negative. Streams whose bit is clear in the declaration's StreamMask may be unbound;
// each stream it reads needs a buffer long enough for the last vertex's elements.
HRESULT Device::CheckDrawInputs(int64_t firstVertex, UINT vertexCount) const {
  if (!declaration_ || vertexCount == 0 || firstVertex < 0) return D3DERR_INVALIDCALL;
  for (UINT s = 0; s < kStreamCount; ++s) {
    if (!(declaration_->StreamMask() & (1u << s))) continue;
    const StreamSource& stream = streams_[s];
    if (!stream.buffer) return D3DERR_INVALIDCALL;
    // The sum is taken in 64 bits so that a large vertex index times the stride cannot wrap.
    // Example: offset 0, stride 32, first vertex 10 and 5 vertices give last 14 and end 448 plus
    // StreamExtent; with an extent of 24 that is 472, which a 480-byte buffer passes.
    const uint64_t last = uint64_t(firstVertex) + vertexCount - 1;
    const uint64_t end = stream.offset + last * stream.stride + declaration_->StreamExtent(s);
    if (end > stream.buffer->Length()) return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Render states are flushed and the back buffer is bound before a program is chosen; the vertex
// arrays are bound last. A false return means no program could be found or linked for the current
// key, and both draw calls then return D3DERR_INVALIDCALL without drawing.
bool Device::PrepareDraw(int baseVertex) {
  FlushRenderStates(states_, gl_, int(present_.BackBufferWidth), int(present_.BackBufferHeight));
  BindBackBuffer();
  if (program_ && program_->Generated() != kGenerateBoth) {
    // A pass that programs one stage, with the other generated for the states now.
    FixedFunctionKey key;
    MakeFixedKey(program_->Generated(), program_->Varyings(), key);
    const FixedFunctionPrograms::Program* linked = program_->Linked(key);
    if (!linked) return false;
    // Textures go to the program's own sampler stages plus each fixed stage whose key names a
    // texture target. For example, a mask of 0b0001 with stage 1 textured applies 0b0011.
    unsigned stages = programSamplers_;
    for (int i = 0; i < key.stageCount; ++i)
      if (key.stages[i].textureTarget) stages |= 1u << i;
    ApplyTextures(stages);
    gl_.UseProgram(linked->name);
    FixedFunctionPrograms::SetUniforms(gl_, *linked, states_, fixed_, viewport_);
  } else if (program_) {
    ApplyTextures(programSamplers_);
    gl_.UseProgram(program_->Name());
    gl_.VertexColourOrder(declaration_->ColourLocations());
    program_->ApplyAlphaTest(states_.Render(D3DRS_ALPHATESTENABLE), states_.Render(D3DRS_ALPHAFUNC),
                             states_.Render(D3DRS_ALPHAREF));
  } else {
    // With no program, the whole pipeline comes from the fixed-function cache for the key the
    // current states make, and only stages with a texture target get textures.
    FixedFunctionKey key;
    MakeFixedKey(kGenerateBoth, nullptr, key);
    const FixedFunctionPrograms::Program* fixed = fixedPrograms_.Find(gl_, key);
    if (!fixed) return false;
    unsigned stages = 0;
    for (int i = 0; i < key.stageCount; ++i)
      if (key.stages[i].textureTarget) stages |= 1u << i;
    ApplyTextures(stages);
    gl_.UseProgram(fixed->name);
    gl_.VertexColourOrder(declaration_->ColourLocations());
    FixedFunctionPrograms::SetUniforms(gl_, *fixed, states_, fixed_, viewport_);
  }
  // The vertex arrays start at baseVertex, which DrawIndexedPrimitive sets when GL cannot add a
  // base vertex itself.
  vertexArrays_.Bind(gl_, *declaration_, streams_, indices_, baseVertex);
  return true;
}

// Checks run cheapest first (count, then type, then stream bounds), so a rejected call changes no
// GL state. Example: a triangle strip of 2 primitives at startVertex 4 draws vertices 4 to 7.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex,
                              UINT primitiveCount) {
  GLenum mode = 0;
  UINT vertices = 0;
  if (primitiveCount == 0 || primitiveCount > caps_.MaxPrimitiveCount ||
      !PrimitiveShape(primitiveType, primitiveCount, mode, vertices))
    return D3DERR_INVALIDCALL;
  const HRESULT status = CheckDrawInputs(startVertex, vertices);
  if (FAILED(status)) return status;
  if (!PrepareDraw()) return D3DERR_INVALIDCALL;
  gl_.DrawArrays(mode, int(startVertex), int(vertices));
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex,
                                     UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                     UINT primCount) {
  GLenum mode = 0;
  UINT count = 0;
  // Direct3D documents point lists as not drawable with indices.
  if (primitiveType == D3DPT_POINTLIST || primCount == 0 || primCount > caps_.MaxPrimitiveCount ||
      !PrimitiveShape(primitiveType, primCount, mode, count) || !indices_)
    return D3DERR_INVALIDCALL;
  // The index range must fit the index buffer. Example: a triangle list of 4 primitives needs 12
  // indices; with 16-bit indices and startIndex 6, that is (6+12)*2 = 36 bytes.
  if ((uint64_t(startIndex) + count) * indices_->IndexSize() > indices_->Length())
    return D3DERR_INVALIDCALL;
  // The indices must stay within the range the caller names, relative to the base vertex.
  const HRESULT status = CheckDrawInputs(int64_t(baseVertexIndex) + minVertexIndex, numVertices);
  if (FAILED(status)) return status;
  // Without base vertex draws (gl_profile.h) the vertex arrays start at the base vertex, which
  // a buffer offset cannot put before the stream's start.
  const int arraysBase = kGLProfile.baseVertexDraws ? 0 : baseVertexIndex;
  // A negative base cannot become a buffer offset before the stream's start, so it is refused
  // rather than drawn wrongly.
  if (arraysBase < 0 || !PrepareDraw(arraysBase)) return D3DERR_INVALIDCALL;
  // The index offset is given in bytes: startIndex times the index size.
  gl_.DrawElements(mode, int(count), indices_->IndexType(),
                   size_t(startIndex) * indices_->IndexSize(), int(baseVertexIndex));
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  // Flags must name at least one buffer and nothing else, and a positive count needs a rectangle
  // array.
  if (flags == 0 || (flags & ~known) || (count > 0 && !rects)) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !backBuffer_.depthStencil)
    return D3DERR_INVALIDCALL;

  BindBackBuffer();
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    // Clears obey the write masks, so each cleared buffer's mask is opened first; the dirty marks
    // below let the next draw restore the program's masks.
    gl_.ColorMask(0xF);
    // D3DCOLOR packs ARGB. Example: 0x80FF0000 gives red 1.0, green 0, blue 0 and alpha 128/255,
    // about 0.502.
    gl_.ClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                   float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    gl_.DepthMask(true);
    // Depth is clamped to [0,1], so a z of 1.5 clears to 1.0.
    gl_.ClearDepth(z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z));
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    gl_.StencilMask(0xFF);
    // Only the low 8 bits are used, matching the 0xFF stencil mask.
    gl_.ClearStencil(int(stencil & 0xFF));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // Clearing changed the masks and scissor behind the mirror, so these groups are flushed again at
  // the next draw.
  states_.MarkDirty(kGroupBlend | kGroupDepth | kGroupStencil | kGroupRaster);

  // Direct3D clears the viewport, or the given rectangles within it. Rows are Direct3D's
  // top-down rows (see gl_conventions.h).
  const LONG vx0 = LONG(viewport_.X), vy0 = LONG(viewport_.Y);
  const LONG vx1 = vx0 + LONG(viewport_.Width), vy1 = vy0 + LONG(viewport_.Height);
  if (count == 0) {
    // With no rectangles, the scissor limits the clear to the viewport.
    gl_.Scissor(true, vx0, vy0, vx1 - vx0, vy1 - vy0);
    gl_.Clear(mask);
    return D3D_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    // Each rectangle is cut to the viewport, and empty results are skipped. Example: viewport 0,0
    // 640x480 and rectangle (600,400)-(700,500) give a 40x80 scissor at 600,400.
    LONG x0 = rects[i].x1 > vx0 ? rects[i].x1 : vx0;
    LONG y0 = rects[i].y1 > vy0 ? rects[i].y1 : vy0;
    LONG x1 = rects[i].x2 < vx1 ? rects[i].x2 : vx1;
    LONG y1 = rects[i].y2 < vy1 ? rects[i].y2 : vy1;
    if (x0 >= x1 || y0 >= y1) continue;
    gl_.Scissor(true, x0, y0, x1 - x0, y1 - y0);
    gl_.Clear(mask);
  }
  return D3D_OK;
}

}  // namespace ember::d3d9
