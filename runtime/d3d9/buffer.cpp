/*
 * Implements vertex and index buffers over BufferStorage, which holds a zero-filled CPU copy and a
 * GL buffer created from it. Lock returns a pointer into the CPU copy and, unless the lock is
 * read-only, widens one dirty byte range. The Unlock that closes the last open lock uploads only
 * that range. Both Create functions run CheckBufferArguments before allocating anything. The
 * destructors make the device forget the buffer before its GL buffer is deleted.
 */
#include "runtime/d3d9/buffer.h"

#include <cstring>
#include <new>

#include "runtime/d3d9/d3d9.h"

namespace ember::d3d9 {

bool BufferStorage::Create(GLBackend& gl, UINT length, DWORD usage, bool indices) {
  // nothrow makes a failed allocation return false, which Create reports as E_OUTOFMEMORY.
  bytes_.reset(new (std::nothrow) uint8_t[length]);
  if (!bytes_) return false;
  std::memset(bytes_.get(), 0, length);
  length_ = length;
  gl_ = &gl;
  indices_ = indices;
  // The initial zeroed bytes are handed to GL at creation. D3DUSAGE_DYNAMIC selects the backend's
  // dynamic hint.
  name_ = gl.CreateBuffer(length, bytes_.get(), (usage & D3DUSAGE_DYNAMIC) != 0, indices);
  return true;
}

void BufferStorage::Destroy() {
  // gl_ is null when Create never succeeded, so there is no GL buffer to delete.
  if (gl_) gl_->DeleteBuffer(name_);
  bytes_.reset();
  length_ = 0;
}

HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // A size of 0 locks from the offset to the end.
  if (offset > length_ || (size != 0 && size > length_ - offset)) return D3DERR_INVALIDCALL;
  // Offset 16 with size 0 on a 64-byte buffer gives end 64.
  const UINT end = size == 0 ? length_ : offset + size;
  // A lock of size 0 at offset == length covers nothing and leaves the dirty range alone.
  if (!(flags & D3DLOCK_READONLY) && end > offset) {
    // begin == end means nothing has been written since the last upload.
    if (dirtyBegin_ == dirtyEnd_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = end;
    } else {
      // The ranges merge into one span: dirty [16,32) plus a lock of [0,8) gives [0,32), so the
      // bytes between them are uploaded as well.
      if (offset < dirtyBegin_) dirtyBegin_ = offset;
      if (end > dirtyEnd_) dirtyEnd_ = end;
    }
  }
  // Locks nest. Each Lock needs one Unlock.
  ++locks_;
  *data = bytes_.get() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  // Earlier unlocks only count down, and nothing is sent while any lock is open.
  if (--locks_ > 0 || dirtyBegin_ == dirtyEnd_) return D3D_OK;
  gl_->BufferSubData(name_, dirtyBegin_, dirtyEnd_ - dirtyBegin_, bytes_.get() + dirtyBegin_,
                     indices_);
  // The range is emptied so that the next write starts a fresh span.
  dirtyBegin_ = dirtyEnd_ = 0;
  return D3D_OK;
}

namespace {

// What CreateVertexBuffer and CreateIndexBuffer both refuse.
HRESULT CheckBufferArguments(UINT length, DWORD usage, D3DPOOL pool) {
  const DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                      D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;
  // Any usage bit outside this set is refused.
  if (length == 0 || (usage & ~known)) return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return D3DERR_INVALIDCALL;
  // Dynamic buffers cannot be managed.
  if (pool == D3DPOOL_MANAGED && (usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  // Checked after the validity tests, so a bad argument still reports INVALIDCALL. The limit is
  // 256 MiB (268435456 bytes).
  if (length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
  return D3D_OK;
}

}  // namespace

VertexBuffer* VertexBuffer::Create(Device* device, UINT length, DWORD usage, DWORD fvf,
                                   D3DPOOL pool, HRESULT& status) {
  status = CheckBufferArguments(length, usage, pool);
  if (FAILED(status)) return nullptr;
  // A buffer with a vertex format must hold at least one vertex of it.
  if (fvf != 0 && (!IsValidFvf(fvf) || length < FvfVertexSize(fvf))) {
    status = D3DERR_INVALIDCALL;
    return nullptr;
  }
  VertexBuffer* buffer = new VertexBuffer(device, NextSerial(device));
  // No reference exists yet, so the object is deleted directly.
  if (!buffer->storage_.Create(BackendOf(device), length, usage)) {
    delete buffer;
    status = E_OUTOFMEMORY;
    return nullptr;
  }
  buffer->desc_ =
      D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
  buffer->TakeFirstReference();
  return buffer;
}

VertexBuffer::~VertexBuffer() {
  // The device drops its use of this serial before the GL buffer is deleted.
  ForgetDrawResource(OwnerDevice(), Serial());
  storage_.Destroy();
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

IndexBuffer* IndexBuffer::Create(Device* device, UINT length, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool, HRESULT& status) {
  status = CheckBufferArguments(length, usage, pool);
  if (FAILED(status)) return nullptr;
  // Only 16-bit and 32-bit indices are accepted. IndexSize and IndexType rely on this.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) {
    status = D3DERR_INVALIDCALL;
    return nullptr;
  }
  IndexBuffer* buffer = new IndexBuffer(device, NextSerial(device));
  // The final true marks the storage as index data for the backend calls.
  if (!buffer->storage_.Create(BackendOf(device), length, usage, true)) {
    delete buffer;
    status = E_OUTOFMEMORY;
    return nullptr;
  }
  buffer->desc_ = D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  buffer->TakeFirstReference();
  return buffer;
}

IndexBuffer::~IndexBuffer() {
  ForgetDrawResource(OwnerDevice(), Serial());
  storage_.Destroy();
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

}  // namespace ember::d3d9
