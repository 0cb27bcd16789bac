// IDirect3DVertexDeclaration9: a validated copy of the element list, with what a draw needs
// to know about each stream it reads.
#pragma once

#include "runtime/d3d9/resource.h"

namespace ember::d3d9 {

// Direct3D 9's vertex streams, as the device's caps report them.
constexpr UINT kStreamCount = 16;

class VertexDeclaration : public Resource<IDirect3DVertexDeclaration9> {
 public:
  // Null and D3DERR_INVALIDCALL when Direct3D would refuse the element list.
  static VertexDeclaration* Create(Device* device, const D3DVERTEXELEMENT9* elements,
                                   HRESULT& status);

  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) override;

  // The elements without the end marker.
  UINT ElementCount() const { return count_; }
  const D3DVERTEXELEMENT9& Element(UINT i) const { return elements_[i]; }
  // Bit s: stream s feeds some element.
  unsigned StreamMask() const { return streamMask_; }
  // The shader input locations its D3DCOLOR elements feed (gl_vertex_colour_order.h).
  unsigned ColourLocations() const { return colourLocations_; }
  // How many bytes from a vertex's start the stream's elements reach.
  UINT StreamExtent(UINT stream) const { return extent_[stream]; }

 private:
  VertexDeclaration(Device* device, uint32_t serial) : Resource(device, nullptr, serial) {}
  ~VertexDeclaration() override;

  D3DVERTEXELEMENT9 elements_[MAXD3DDECLLENGTH + 1] = {};
  UINT count_ = 0;
  unsigned streamMask_ = 0;
  unsigned colourLocations_ = 0;
  UINT extent_[kStreamCount] = {};
};

}  // namespace ember::d3d9
