/*
 * Builds a D3DX mesh from a vertex declaration object, one vertex buffer, one index buffer and a
 * per-face attribute vector kept on the CPU. Index and attribute locks go through the mesh and
 * record whether anything was written. The final index unlock, or an attribute unlock after a
 * writing lock, marks the attribute table stale. Table() rebuilds the table lazily by scanning
 * runs of equal attribute ids and the vertex span their faces index. DrawSubset binds the
 * declaration, stream and indices once, then issues one indexed draw per matching range. Vertex
 * buffer locks never touch the table.
 */
#include "runtime/d3dx9/mesh.h"

#include <cstring>
#include <new>

#include "runtime/d3d9/d3d9.h"

namespace ember::d3dx {

namespace {

// The buffers' pools and usages from the D3DXMESH options of one buffer.
D3DPOOL PoolOf(DWORD options, DWORD systemMem, DWORD managed) {
  // When both flags are set, system memory wins. With neither flag, the buffer goes in the default
  // pool.
  if (options & systemMem) return D3DPOOL_SYSTEMMEM;
  if (options & managed) return D3DPOOL_MANAGED;
  return D3DPOOL_DEFAULT;
}

// The caller passes the VB_ or IB_ variants of the three buffer-specific flags. DONOTCLIP, POINTS,
// RTPATCHES and NPATCHES apply to both buffers.
DWORD UsageOf(DWORD options, DWORD writeOnly, DWORD dynamic, DWORD software) {
  DWORD usage = 0;
  if (options & writeOnly) usage |= D3DUSAGE_WRITEONLY;
  if (options & dynamic) usage |= D3DUSAGE_DYNAMIC;
  if (options & software) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  if (options & D3DXMESH_DONOTCLIP) usage |= D3DUSAGE_DONOTCLIP;
  if (options & D3DXMESH_POINTS) usage |= D3DUSAGE_POINTS;
  if (options & D3DXMESH_RTPATCHES) usage |= D3DUSAGE_RTPATCHES;
  if (options & D3DXMESH_NPATCHES) usage |= D3DUSAGE_NPATCHES;
  return usage;
}

}  // namespace

HRESULT Mesh::Create(IDirect3DDevice9* device, DWORD numFaces, DWORD numVertices, DWORD options,
                     const D3DVERTEXELEMENT9* declaration, Mesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // Zero faces or zero vertices are rejected.
  if (!device || !declaration || numFaces == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
  const bool indices32 = (options & D3DXMESH_32BIT) != 0;
  // 16-bit indices reach vertex 65535, so 65536 or more vertices need D3DXMESH_32BIT.
  if (!indices32 && numVertices > 0xFFFF) return D3DERR_INVALIDCALL;
  // A mesh is one stream.
  UINT count = 0;
  // The scan stops at the end marker (stream 0xFF with an UNUSED type) or after MAXD3DDECLLENGTH
  // elements. Any element on a stream other than 0 fails the call.
  while (count < MAXD3DDECLLENGTH &&
         !(declaration[count].Stream == 0xFF && declaration[count].Type == D3DDECLTYPE_UNUSED)) {
    if (declaration[count].Stream != 0) return D3DERR_INVALIDCALL;
    ++count;
  }
  // A stride of 0 means stream 0 has no sized element.
  const UINT stride = D3DXGetDeclVertexSize(declaration, 0);
  if (stride == 0) return D3DERR_INVALIDCALL;
  // The sizes are computed in 64 bits so they can be checked against the 32-bit limit. For
  // example, 2^20 vertices at a stride of 8192 is 2^33 bytes, which gives E_OUTOFMEMORY.
  const uint64_t vertexBytes = uint64_t(numVertices) * stride;
  const uint64_t indexBytes = uint64_t(numFaces) * 3 * (indices32 ? 4 : 2);
  if (vertexBytes > 0xFFFFFFFFu || indexBytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;

  // Meshes draw on this runtime's devices only, as the rest of D3DX.
  if (!d3d9::EmberDevice(device)) return D3DERR_INVALIDCALL;
  // From here on, a failure releases the partly built mesh, and the destructor frees whichever
  // device objects were created.
  Mesh* created = new Mesh(device);
  created->numFaces_ = numFaces;
  created->numVertices_ = numVertices;
  created->options_ = options;
  created->stride_ = stride;
  HRESULT status = device->CreateVertexDeclaration(declaration, &created->declaration_);
  if (SUCCEEDED(status)) {
    // elements_ is filled from the device's declaration object. GetDeclaration, the FVF and
    // cloning all use this copy.
    created->declaration_->GetDeclaration(created->elements_, &count);
    created->fvf_ = d3d9::FvfFromDeclaration(created->elements_);
    status = device->CreateVertexBuffer(UINT(vertexBytes),
                                        UsageOf(options, D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC,
                                                D3DXMESH_VB_SOFTWAREPROCESSING),
                                        created->fvf_,
                                        PoolOf(options, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED),
                                        &created->vertices_, nullptr);
  }
  if (SUCCEEDED(status))
    status = device->CreateIndexBuffer(UINT(indexBytes),
                                       UsageOf(options, D3DXMESH_IB_WRITEONLY, D3DXMESH_IB_DYNAMIC,
                                               D3DXMESH_IB_SOFTWAREPROCESSING),
                                       indices32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                       PoolOf(options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED),
                                       &created->indices_, nullptr);
  if (SUCCEEDED(status)) {
    try {
      // Every face starts with attribute 0, so the first table built is one range covering all
      // faces. A bad_alloc becomes E_OUTOFMEMORY and is released below.
      created->attributes_.assign(numFaces, 0);
    } catch (const std::bad_alloc&) {
      status = E_OUTOFMEMORY;
    }
  }
  if (FAILED(status)) {
    created->Release();
    return status;
  }
  *mesh = created;
  return D3D_OK;
}

Mesh::~Mesh() {
  // Objects are released in the reverse order of their creation.
  if (indices_) indices_->Release();
  if (vertices_) vertices_->Release();
  if (declaration_) declaration_->Release();
}

HRESULT Mesh::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
  if (!declaration) return D3DERR_INVALIDCALL;
  UINT count = 0;
  // The element count is discarded. The caller's array must hold MAX_FVF_DECL_SIZE entries.
  return declaration_->GetDeclaration(declaration, &count);
}

HRESULT Mesh::GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) {
  if (!vertexBuffer) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and must release it.
  vertices_->AddRef();
  *vertexBuffer = vertices_;
  return D3D_OK;
}

HRESULT Mesh::GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) {
  if (!indexBuffer) return D3DERR_INVALIDCALL;
  indices_->AddRef();
  *indexBuffer = indices_;
  return D3D_OK;
}

HRESULT Mesh::LockVertexBuffer(DWORD flags, LPVOID* data) {
  // Offset 0 and size 0 lock the whole buffer.
  return vertices_->Lock(0, 0, data, flags);
}

HRESULT Mesh::UnlockVertexBuffer() { return vertices_->Unlock(); }

HRESULT Mesh::LockIndexBuffer(DWORD flags, LPVOID* data) {
  // Successful locks are counted so nested locks pair up. Any lock without D3DLOCK_READONLY
  // records a write.
  const HRESULT status = indices_->Lock(0, 0, data, flags);
  if (SUCCEEDED(status)) {
    ++indexLocks_;
    if (!(flags & D3DLOCK_READONLY)) indexLockWrites_ = true;
  }
  return status;
}

HRESULT Mesh::UnlockIndexBuffer() {
  const HRESULT status = indices_->Unlock();
  // The table goes stale only when the outermost lock is released and some lock in the nest wrote.
  // For example, read-only lock, write lock, unlock, unlock marks it stale at the second unlock.
  // An unlock with no recorded lock leaves the counter at 0.
  if (SUCCEEDED(status) && indexLocks_ > 0 && --indexLocks_ == 0 && indexLockWrites_) {
    indexLockWrites_ = false;
    tableStale_ = true;
  }
  return status;
}

HRESULT Mesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
  // Only one attribute lock may be held at a time. The pointer goes straight into the CPU vector.
  if (!data || attributesLocked_) return D3DERR_INVALIDCALL;
  attributesLocked_ = true;
  attributeLockWrites_ = !(flags & D3DLOCK_READONLY);
  *data = attributes_.data();
  return D3D_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() {
  if (!attributesLocked_) return D3DERR_INVALIDCALL;
  attributesLocked_ = false;
  // A read-only lock leaves the table as it was.
  if (attributeLockWrites_) tableStale_ = true;
  return D3D_OK;
}

HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* attribTable, DWORD* attribTableSize) {
  if (!attribTableSize) return D3DERR_INVALIDCALL;
  const std::vector<D3DXATTRIBUTERANGE>& table = Table();
  *attribTableSize = DWORD(table.size());
  if (attribTable && !table.empty())
    std::memcpy(attribTable, table.data(), table.size() * sizeof table[0]);
  return D3D_OK;
}

const std::vector<D3DXATTRIBUTERANGE>& Mesh::Table() {
  if (tableStale_) RebuildTable();
  return table_;
}

void Mesh::RebuildTable() {
  void* data = nullptr;
  // If the lock fails, the old table and the stale flag are kept, so the next call tries again.
  if (FAILED(indices_->Lock(0, 0, &data, D3DLOCK_READONLY))) return;
  const bool wide = Indices32();
  // Index i is read at 4 or 2 bytes per entry, following the mesh's index format.
  auto index = [&](DWORD i) -> DWORD {
    if (wide) {
      uint32_t value;
      std::memcpy(&value, static_cast<const uint8_t*>(data) + size_t(i) * 4, 4);
      return value;
    }
    uint16_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + size_t(i) * 2, 2);
    return value;
  };
  table_.clear();
  DWORD face = 0;
  // Ranges follow runs of consecutive equal ids. Attributes 0,0,1,0 give three ranges: id 0 with
  // faces 0-1, id 1 with face 2, and id 0 with face 3.
  while (face < numFaces_) {
    const DWORD id = attributes_[face];
    // VertexStart starts at the maximum so the first index lowers it. Every run has at least one
    // face, so it is always lowered.
    D3DXATTRIBUTERANGE range{id, face, 0, 0xFFFFFFFFu, 0};
    DWORD lastVertex = 0;
    for (; face < numFaces_ && attributes_[face] == id; ++face) {
      ++range.FaceCount;
      for (DWORD corner = 0; corner < 3; ++corner) {
        const DWORD v = index(face * 3 + corner);
        if (v < range.VertexStart) range.VertexStart = v;
        if (v > lastVertex) lastVertex = v;
      }
    }
    // Faces that index vertices 4 through 9 give VertexStart 4 and VertexCount 6.
    range.VertexCount = lastVertex - range.VertexStart + 1;
    table_.push_back(range);
  }
  indices_->Unlock();
  tableStale_ = false;
}

// Every range with the id is drawn, since one id can have several runs. If no range matches,
// nothing is bound and the call returns D3D_OK. A range with FaceStart 10 draws from start index
// 30.
HRESULT Mesh::DrawSubset(DWORD attribId) {
  bool bound = false;
  for (const D3DXATTRIBUTERANGE& range : Table()) {
    // Ranges with zero faces can only come from a table installed with SetTable.
    if (range.AttribId != attribId || range.FaceCount == 0) continue;
    if (!bound) {
      HRESULT status = ParentDevice()->SetVertexDeclaration(declaration_);
      if (SUCCEEDED(status)) status = ParentDevice()->SetStreamSource(0, vertices_, 0, stride_);
      if (SUCCEEDED(status)) status = ParentDevice()->SetIndices(indices_);
      if (FAILED(status)) return status;
      bound = true;
    }
    const HRESULT status = ParentDevice()->DrawIndexedPrimitive(
        D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount, range.FaceStart * 3,
        range.FaceCount);
    if (FAILED(status)) return status;
  }
  return D3D_OK;
}

}  // namespace ember::d3dx

HRESULT WINAPI D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options,
                              const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                              ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  ember::d3dx::Mesh* created = nullptr;
  const HRESULT status =
      ember::d3dx::Mesh::Create(device, numFaces, numVertices, options, declaration, &created);
  *mesh = created;
  return status;
}

HRESULT WINAPI D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                                 IDirect3DDevice9* device, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
  // A vertex format with no declaration equivalent is rejected.
  if (!ember::d3d9::DeclarationFromFvf(fvf, elements)) return D3DERR_INVALIDCALL;
  return D3DXCreateMesh(numFaces, numVertices, options, elements, device, mesh);
}
