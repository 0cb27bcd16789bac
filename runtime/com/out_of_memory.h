// A failed allocation inside a call of the API (a container that cannot grow, a `new` that
// throws) ends the call with E_OUTOFMEMORY, as Direct3D reports a full heap, instead of an
// exception thrown into a caller written for COM, which knows none.
#pragma once

#include <new>
#include <stdexcept>

#include "runtime/com/unknwn.h"

namespace ember {

// Runs `call` (returning an HRESULT) at an entry point of the API. Whatever the call made
// before the failure must be owned, so that unwinding frees it.
template <typename Call>
HRESULT OutOfMemoryAsStatus(Call&& call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {  // a size past what a container can hold
    return E_OUTOFMEMORY;
  }
}

}  // namespace ember
