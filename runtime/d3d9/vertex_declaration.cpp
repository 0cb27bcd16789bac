/*
 * Validates a Direct3D 9 vertex element list and builds a VertexDeclaration from it. The
 * declaration keeps a copy of the list and some facts per stream that a draw uses: which streams
 * are read, how far into a vertex each stream's elements reach, and which shader input locations
 * take D3DCOLOR data. Create checks every element before allocating, so a refused list leaves no
 * object behind. The destructor has the device forget the draw resources built over this
 * declaration's serial.
 */
#include "runtime/d3d9/vertex_declaration.h"

#include "runtime/d3d9/vertex_input_locations.h"

namespace ember::d3d9 {

// Bytes one element of this type takes in its stream. Any type not listed gives 0, which
// ValidElement treats as invalid.
UINT DeclTypeSize(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2:
      return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
      return 8;
    case D3DDECLTYPE_FLOAT3:
      return 12;
    case D3DDECLTYPE_FLOAT4:
      return 16;
    default:
      return 0;
  }
}

namespace {

bool ValidElement(const D3DVERTEXELEMENT9& e) {
  // GL has no vertex format with UDEC3's or DEC3N's (x, y, z, 1) reading, and the device does
  // not report them in its declaration caps. Tessellation methods need patches we do not draw.
  if (e.Type == D3DDECLTYPE_UDEC3 || e.Type == D3DDECLTYPE_DEC3N) return false;
  // Besides a known type, an element must name one of the kStreamCount streams and sit at a
  // 4-byte-aligned offset. It must also use the default method and have a usage and usage index
  // within Direct3D's ranges.
  return e.Stream < kStreamCount && e.Offset % 4 == 0 && DeclTypeSize(e.Type) != 0 &&
         e.Method == D3DDECLMETHOD_DEFAULT && e.Usage <= D3DDECLUSAGE_SAMPLE &&
         e.UsageIndex <= MAXD3DDECLUSAGEINDEX;
}

}  // namespace

VertexDeclaration* VertexDeclaration::Create(Device* device, const D3DVERTEXELEMENT9* elements,
                                             HRESULT& status) {
  // Status starts as failure, so every early return below reports D3DERR_INVALIDCALL without
  // setting it again.
  status = D3DERR_INVALIDCALL;
  if (!elements) return nullptr;
  UINT count = 0;
  // Testing count against MAXD3DDECLLENGTH before validating means at most MAXD3DDECLLENGTH
  // elements plus the end marker are accepted. A longer list is refused instead of being read
  // further.
  while (!IsDeclEnd(elements[count])) {
    if (count == MAXD3DDECLLENGTH || !ValidElement(elements[count])) return nullptr;
    // No two elements may share a usage and usage index, such as two POSITION 0 elements.
    for (UINT j = 0; j < count; ++j)
      if (elements[j].Usage == elements[count].Usage &&
          elements[j].UsageIndex == elements[count].UsageIndex)
        return nullptr;
    ++count;
  }

  VertexDeclaration* declaration = new VertexDeclaration(device, NextSerial(device));
  // Copies count + 1 entries so the end marker is kept for GetDeclaration to return.
  for (UINT i = 0; i <= count; ++i) declaration->elements_[i] = elements[i];
  declaration->count_ = count;
  for (UINT i = 0; i < count; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    declaration->streamMask_ |= 1u << e.Stream;
    // For example, a FLOAT3 at offset 12 ends at 24, so that stream's extent becomes at least 24.
    const UINT end = UINT(e.Offset) + DeclTypeSize(e.Type);
    if (end > declaration->extent_[e.Stream]) declaration->extent_[e.Stream] = end;
    const int location = VertexInputLocation(e.Usage, e.UsageIndex);
    // A negative location means the usage has no shader input, so that colour element is not
    // recorded.
    if (e.Type == D3DDECLTYPE_D3DCOLOR && location >= 0)
      declaration->colourLocations_ |= 1u << location;
  }
  declaration->TakeFirstReference();
  status = D3D_OK;
  return declaration;
}

// Draw resources keyed by this serial are dropped as the declaration goes, so none outlives it.
VertexDeclaration::~VertexDeclaration() { ForgetDrawResource(OwnerDevice(), Serial()); }

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) {
  // The count includes the end marker. With null elements only the count is written, which lets a
  // caller size its array first.
  if (!numElements) return D3DERR_INVALIDCALL;
  *numElements = count_ + 1;
  if (elements)
    for (UINT i = 0; i <= count_; ++i) elements[i] = elements_[i];
  return D3D_OK;
}

}  // namespace ember::d3d9
