// The event query over a GL fence.
#include "runtime/d3d9/event_query.h"
#include "runtime/d3d9/device.h"
#include "runtime/d3d9/gl_backend.h"

namespace ember::d3d9 {

EventQuery* EventQuery::Create(Device* device) {
  EventQuery* query = new EventQuery(device);
  query->TakeFirstReference();
  return query;
}

EventQuery::~EventQuery() { GLBackend::DeleteFence(fence_); }

HRESULT EventQuery::Issue(DWORD issueFlags) {
  // An event has an end only.
  if (issueFlags != D3DISSUE_END) return D3DERR_INVALIDCALL;
  GLBackend::DeleteFence(fence_);
  fence_ = GLBackend::InsertFence();
  return D3D_OK;
}

HRESULT EventQuery::GetData(void* data, DWORD size, DWORD getDataFlags) {
  if (size != 0 && (!data || size < sizeof(BOOL))) return D3DERR_INVALIDCALL;
  // A query never issued has nothing to wait for.
  bool done = true;
  if (fence_) done = GLBackend::FencePassed(fence_, (getDataFlags & D3DGETDATA_FLUSH) != 0);
  if (!done) return S_FALSE;
  if (size != 0) *static_cast<BOOL*>(data) = TRUE;
  return S_OK;
}

}  // namespace ember::d3d9
