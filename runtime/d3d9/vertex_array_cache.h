// GL vertex array objects for the vertex inputs of draws: one per distinct combination of a
// vertex declaration, the stream sources it reads and the index buffer, built on first use and
// kept in a small fixed cache, so a frame that repeats its draws builds and allocates nothing.
#pragma once

#include <cstdint>

#include "runtime/d3d9/d3d9.h"
#include "runtime/d3d9/gl.h"
#include "runtime/d3d9/vertex_declaration.h"

namespace ember::d3d9 {

class GLBackend;
class IndexBuffer;
class VertexBuffer;

struct StreamSource {
  VertexBuffer* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
};

class VertexArrayCache {
 public:
  static constexpr int kEntries = 16;

  // Binds the vertex array for these inputs, building it when the cache has none; its
  // attributes start `baseVertex` vertices into their streams.
  void Bind(GLBackend& gl, const VertexDeclaration& declaration, const StreamSource* streams,
            const IndexBuffer* indices, int baseVertex = 0);
  // Deletes the vertex arrays built over the object with this serial, which is going away.
  void Forget(GLBackend& gl, uint32_t serial);
  void Destroy(GLBackend& gl);

  // How many vertex arrays have been built: tests check that repeated draws build none.
  unsigned long Builds() const { return builds_; }

 private:
  // Serials of the objects, with each read stream's offset and stride; unread streams stay 0.
  struct Key {
    uint32_t declaration;
    uint32_t indices;
    int32_t baseVertex;
    uint32_t streams[kStreamCount][3];
  };
  struct Entry {
    Key key;
    GLuint vao;
  };

  static Key MakeKey(const VertexDeclaration& declaration, const StreamSource* streams,
                     const IndexBuffer* indices, int baseVertex);
  static bool Uses(const Key& key, uint32_t serial);
  void Delete(GLBackend& gl, Entry& entry);
  static GLuint Build(GLBackend& gl, const VertexDeclaration& declaration,
                      const StreamSource* streams, const IndexBuffer* indices, int baseVertex);

  Entry entries_[kEntries] = {};
  int next_ = 0;  // the entry a new vertex array replaces when all are taken
  unsigned long builds_ = 0;
};

}  // namespace ember::d3d9
