/*
 * Caches GL vertex arrays under a key of everything that shapes them: the declaration, each used
 * stream's buffer, offset and stride, the index buffer and the base vertex, with objects named by
 * their serials. Bind reuses a matching entry; otherwise it fills a free slot, or evicts entries
 * in turn, and builds a new array. Forget and Destroy delete the arrays of the entries that name a
 * serial, or of all entries.
 */
#include "runtime/d3d9/vertex_array_cache.h"

#include <cstring>

#include "runtime/d3d9/buffer.h"
#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/vertex_declaration.h"
#include "runtime/d3d9/vertex_input_locations.h"

namespace ember::d3d9 {

namespace {

struct AttributeFormat {
  GLint size;
  GLenum type;
  GLboolean normalized;
};

// Gives GL's component count, component type and normalization for a declaration type; the N types
// and D3DCOLOR are normalized.
AttributeFormat FormatOf(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2:
      return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3:
      return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4:
      return {4, GL_FLOAT, GL_FALSE};
    // A D3DCOLOR is 0xAARRGGBB, bytes B, G, R, A in memory: GL_BGRA hands the shader (r, g, b, a).
    // Without it, the shader orders the bytes (gl_vertex_colour_order.h).
    case D3DDECLTYPE_D3DCOLOR:
      return {kGLProfile.bgraPixels ? GLint(GL_BGRA) : 4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4:
      return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N:
      return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2:
      return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4:
      return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT2N:
      return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N:
      return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N:
      return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N:
      return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2:
      return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4:
    default:  // declarations hold no other type
      return {4, GL_HALF_FLOAT, GL_FALSE};
  }
}

}  // namespace

VertexArrayCache::Key VertexArrayCache::MakeKey(const VertexDeclaration& declaration,
                                                const StreamSource* streams,
                                                const IndexBuffer* indices, int baseVertex) {
  Key key;
  // The whole key is zeroed, padding included, because Bind compares keys with memcmp; streams the
  // declaration does not use stay 0.
  std::memset(&key, 0, sizeof key);
  key.declaration = declaration.Serial();
  key.baseVertex = baseVertex;
  key.indices = indices ? indices->Serial() : 0;
  for (UINT s = 0; s < kStreamCount; ++s) {
    if (!(declaration.StreamMask() & (1u << s))) continue;
    // The buffer is dereferenced, so each stream in the declaration's mask must have one set.
    key.streams[s][0] = streams[s].buffer->Serial();
    key.streams[s][1] = streams[s].offset;
    key.streams[s][2] = streams[s].stride;
  }
  return key;
}

bool VertexArrayCache::Uses(const Key& key, uint32_t serial) {
  // Any match counts: a serial that names the declaration, the index buffer or the buffer of a
  // stream.
  if (key.declaration == serial || key.indices == serial) return true;
  for (const auto& stream : key.streams)
    if (stream[0] == serial) return true;
  return false;
}

void VertexArrayCache::Bind(GLBackend& gl, const VertexDeclaration& declaration,
                            const StreamSource* streams, const IndexBuffer* indices,
                            int baseVertex) {
  const Key key = MakeKey(declaration, streams, indices, baseVertex);
  for (Entry& entry : entries_) {
    if (entry.vao && std::memcmp(&entry.key, &key, sizeof key) == 0) {
      gl.BindVertexArray(entry.vao);
      return;
    }
  }
  Entry* slot = nullptr;
  // When nothing matches, a free slot is preferred to an eviction.
  for (Entry& entry : entries_)
    if (!entry.vao) {
      slot = &entry;
      break;
    }
  if (!slot) {
    // When every slot is full, entries are evicted in turn, with next_ cycling 0, 1, ... kEntries
    // - 1, 0.
    slot = &entries_[next_];
    next_ = (next_ + 1) % kEntries;
    Delete(gl, *slot);
  }
  slot->key = key;
  slot->vao = Build(gl, declaration, streams, indices, baseVertex);
  gl.BindVertexArray(slot->vao);
  ++builds_;
}

GLuint VertexArrayCache::Build(GLBackend& gl, const VertexDeclaration& declaration,
                               const StreamSource* streams, const IndexBuffer* indices,
                               int baseVertex) {
  GLVertexAttribute attributes[MAXD3DDECLLENGTH];
  int count = 0;
  for (UINT i = 0; i < declaration.ElementCount(); ++i) {
    const D3DVERTEXELEMENT9& element = declaration.Element(i);
    // Usages no shader input is bound to (fog, depth, a third colour...) are not fed.
    const int location = VertexInputLocation(element.Usage, element.UsageIndex);
    if (location < 0) continue;
    const StreamSource& stream = streams[element.Stream];
    // The attribute's start includes the base vertex: a stream offset of 0, an element offset of
    // 12, a baseVertex of 100 and a stride of 32 give 0 + 12 + 3200 = 3212, which is why
    // baseVertex is part of the key.
    const AttributeFormat format = FormatOf(element.Type);
    // Direct3D reads the same vertex for every index of a stream of stride 0, where GL would
    // take 0 as "tightly packed". An attribute that advances per instance does what Direct3D
    // does in a draw of one instance.
    attributes[count++] = GLVertexAttribute{
        GLuint(location),
        stream.buffer->GLName(),
        format.size,
        format.type,
        format.normalized == GL_TRUE,
        GLsizei(stream.stride),
        size_t(stream.offset) + element.Offset + size_t(baseVertex) * stream.stride,
        stream.stride == 0};
  }
  // Only the elements with a location are included; the index buffer, if there is one, goes into
  // the array as well.
  return gl.CreateVertexArray(attributes, count, indices ? indices->GLName() : 0);
}

void VertexArrayCache::Delete(GLBackend& gl, Entry& entry) {
  if (!entry.vao) return;
  gl.DeleteVertexArray(entry.vao);
}

// Deletes the GL array of each entry whose key names the serial.
void VertexArrayCache::Forget(GLBackend& gl, uint32_t serial) {
  for (Entry& entry : entries_)
    if (entry.vao && Uses(entry.key, serial)) Delete(gl, entry);
}

void VertexArrayCache::Destroy(GLBackend& gl) {
  // Deletes every entry's array; Delete skips entries that have none.
  for (Entry& entry : entries_) Delete(gl, entry);
}

}  // namespace ember::d3d9
