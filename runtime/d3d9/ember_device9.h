// IEmberDevice9: the runtime's own interface of its Direct3D 9 device, the one door D3DX has
// into it besides IDirect3DDevice9, as D3DX on Windows reaches the driver through the Direct3D
// runtime. It offers what Direct3D 9 has no call for: a program object for an effect pass to
// bind, screen-space quads to draw (the sprite and the font), and whole texture levels to fill
// (the loaders). It names no GL object. A device of this runtime answers
// QueryInterface(IID_IEmberDevice9); EmberDevice() below is the short way.
//
// Also here: DeviceObject, the lifetime base of every object made over a device, in Direct3D 9
// and in D3DX, with GetDevice written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/com/child_object.h"
#include "runtime/d3d9/d3d9.h"
#include "runtime/fx/compiled_pass.h"

extern const IID IID_IEmberDevice9;

namespace ember::d3d9 {

// A corner in render-target pixels (Direct3D's top-left origin), its texture coordinates and
// its colour as a D3DCOLOR.
struct ScreenVertex {
  float x, y, z;
  float u, v;
  uint32_t color;
};

// Fills a uniform block's shadow (the block's bytes) from an effect's parameters.
class UniformSource {
 public:
  virtual void Pack(const FxUniformBlock& layout, uint8_t* shadow) const = 0;

 protected:
  ~UniformSource() = default;
};

// The linked program of an effect pass; the device keeps no reference on it.
class IEmberProgram : public IUnknown {
 public:
  // Brings the uniform blocks up to date when `generation` (the parameters' count of changes)
  // moved since the last upload, and binds them for the next draws; the blocks uploaded.
  virtual unsigned Apply(uint64_t generation, const UniformSource& source) = 0;
};

class IEmberDevice9 : public IUnknown {
 public:
  // The most quads one DrawScreenQuads takes.
  static constexpr int kMaxScreenQuads = 512;

  // Builds a pass's program from the pass compiler's output (its uniform blocks are moved out
  // of `compiled`), with the caller's reference; null with the driver's words on failure. A
  // pass that programs one stage is linked at each draw with the fixed-function pipeline's
  // other stage for the states of that draw (linked once per state that shapes it).
  virtual IEmberProgram* CreateProgram(FxCompiledPass& compiled, std::string& error) = 0;
  // The program the next draws run and the sampler stages it reads (bit i: stage i). With
  // none, draws run the device's fixed-function pipeline.
  virtual void SetProgram(IEmberProgram* program, unsigned samplerStageMask) = 0;
  virtual IEmberProgram* GetProgram(unsigned* samplerStageMask) = 0;

  // Quads in render-target pixels with stage 0's texture, four corners each (top-left,
  // top-right, bottom-left, bottom-right), into the back buffer; the render states they pass
  // over come back at the next draw. Prepare builds what they need once; false when GL refused.
  virtual bool PrepareScreenQuads() = 0;
  virtual void DrawScreenQuads(const ScreenVertex* vertices, int quads, bool alphaBlend) = 0;

  // Replaces a whole level (of a cube's `face`; 0 otherwise) of a texture of this device, in any
  // pool. Rows `rowPitch` bytes apart, slices `slicePitch` apart (0: the level's own, as
  // compressed blocks come).
  virtual HRESULT WriteTextureLevel(IDirect3DBaseTexture9* texture, UINT face, UINT level,
                                    const void* pixels, size_t rowPitch, size_t slicePitch) = 0;
};

// The runtime interface of a device, or null for a device that is not this runtime's. It holds
// no reference: the device lives as long as the caller's own.
inline IEmberDevice9* EmberDevice(IDirect3DDevice9* device) {
  IEmberDevice9* runtime = nullptr;
  if (!device || FAILED(device->QueryInterface(IID_IEmberDevice9, (void**)&runtime)))
    return nullptr;
  runtime->Release();
  return runtime;
}

template <class Interface>
class DeviceObject : public com::ChildObject<Interface, IDirect3DDevice9> {
 public:
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    return this->GetParent(device, D3DERR_INVALIDCALL);
  }

 protected:
  explicit DeviceObject(IDirect3DDevice9* device, IUnknown* container = nullptr)
      : com::ChildObject<Interface, IDirect3DDevice9>(device, container) {}

  IDirect3DDevice9* ParentDevice() const { return this->ParentObject(); }
};

}  // namespace ember::d3d9
