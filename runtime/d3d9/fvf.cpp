/*
 * Converts between flexible vertex format codes and vertex declarations, checks codes and computes
 * their vertex sizes. DeclarationFromFvf writes elements in packed order: position, blend weights
 * and indices, normal, point size, diffuse, specular, then texture sets. ElementWriter adds up the
 * offsets as it goes. FvfFromDeclaration reads in that same order through ElementReader, which
 * accepts only the exact element expected next on stream 0 at the packed offset. It returns 0
 * unless the whole declaration is consumed, so a declaration yields a code only when it is exactly
 * a layout such a code describes.
 */
#include "runtime/d3d9/d3d9.h"

#include "runtime/d3d9/vertex_declaration.h"

namespace ember::d3d9 {

namespace {

// A code with both flags set is rejected by IsValidFvf.
constexpr DWORD kLastBetaFlags = D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR;

UINT TexCount(DWORD fvf) { return (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT; }

// Floats in texture coordinate set i.
UINT TexCoordFloats(DWORD fvf, UINT i) {
  // Each set has two format bits starting at bit 16, so set 1 reads bits 18 and 19. The zero
  // pattern, D3DFVF_TEXTUREFORMAT2, falls to the default of two floats.
  switch ((fvf >> (16 + 2 * i)) & 3) {
    case D3DFVF_TEXTUREFORMAT1:
      return 1;
    case D3DFVF_TEXTUREFORMAT3:
      return 3;
    case D3DFVF_TEXTUREFORMAT4:
      return 4;
    default:
      return 2;
  }
}

// Blend weights with XYZB1 to XYZB5 (0x6 to 0xE in steps of 2); 0 otherwise.
UINT BetaCount(DWORD position) {
  // With XYZRHW at 0x4, the subtraction and halving map XYZB1 (0x6) to 1 and XYZB5 (0xE) to 5.
  return position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5 ? (position - D3DFVF_XYZRHW) / 2 : 0;
}

// XYZ and XYZB1 to XYZB5: three floats of position, then the blend weights.
bool IsXyzFamily(DWORD position) { return position == D3DFVF_XYZ || BetaCount(position) > 0; }

// Relies on FLOAT1 to FLOAT4 being consecutive values; floats must be 1 to 4.
BYTE FloatType(UINT floats) { return BYTE(D3DDECLTYPE_FLOAT1 + (floats - 1)); }

// Appends elements to a list, tracking the packed offset.
struct ElementWriter {
  D3DVERTEXELEMENT9* elements;
  UINT count = 0;
  WORD offset = 0;

  // Every element goes on stream 0 at the running offset, which then grows by the type's size.
  void Add(BYTE type, BYTE usage, BYTE index) {
    elements[count++] = D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
    offset = WORD(offset + DeclTypeSize(type));
  }
};

// Matches elements against the packed layout, one expected element at a time.
struct ElementReader {
  const D3DVERTEXELEMENT9* elements;
  UINT next = 0;
  UINT offset = 0;

  // On a mismatch nothing is consumed, so the caller can try another type or usage against the
  // same element.
  bool Take(BYTE type, BYTE usage, BYTE index) {
    const D3DVERTEXELEMENT9& e = elements[next];
    if (IsDeclEnd(e) || e.Stream != 0 || e.Offset != offset || e.Type != type ||
        e.Method != D3DDECLMETHOD_DEFAULT || e.Usage != usage || e.UsageIndex != index)
      return false;
    ++next;
    offset += DeclTypeSize(type);
    return true;
  }
  bool Done() const { return IsDeclEnd(elements[next]); }
};

}  // namespace

bool IsValidFvf(DWORD fvf) {
  // Codes with D3DFVF_RESERVED0 or bit 0x2000 set are rejected.
  if (fvf & (D3DFVF_RESERVED0 | 0x2000)) return false;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  // Position 0, no position at all, is accepted.
  const bool knownPosition = position == 0 || position == D3DFVF_XYZRHW ||
                             position == D3DFVF_XYZW || IsXyzFamily(position);
  if (!knownPosition || TexCount(fvf) > 8) return false;
  const DWORD lastBeta = fvf & kLastBetaFlags;
  if (lastBeta == kLastBetaFlags) return false;
  // A last-beta flag needs at least one blend weight to stand for the indices.
  return lastBeta == 0 || BetaCount(position) > 0;
}

UINT FvfVertexSize(DWORD fvf) {
  UINT size = 0;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  // XYZRHW and XYZW take four floats. The XYZ family adds 4 bytes per beta, so XYZB3 gives 12 + 12
  // = 24.
  if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW)
    size += 16;
  else if (IsXyzFamily(position))
    size += 12 + 4 * BetaCount(position);
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  // The count field can exceed 8, but only the first 8 sets are sized.
  const UINT texCount = TexCount(fvf) < 8 ? TexCount(fvf) : 8;
  for (UINT i = 0; i < texCount; ++i) size += 4 * TexCoordFloats(fvf, i);
  return size;
}

bool DeclarationFromFvf(DWORD fvf, D3DVERTEXELEMENT9 (&elements)[MAXD3DDECLLENGTH + 1]) {
  if (!IsValidFvf(fvf)) return false;
  // elements must hold every element plus the end marker, which the MAXD3DDECLLENGTH + 1 bound
  // provides.
  ElementWriter out{elements};
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZRHW) out.Add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
  if (position == D3DFVF_XYZW) out.Add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
  if (IsXyzFamily(position)) {
    out.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    UINT betas = BetaCount(position);
    // With a last-beta flag the last of the betas holds the blend indices instead.
    const DWORD lastBeta = fvf & kLastBetaFlags;
    // XYZB5 with LASTBETA_UBYTE4 gives one FLOAT4 of weights and a UBYTE4 of indices. XYZB5
    // without the flag gives a FLOAT4 at weight index 0 and a FLOAT1 at index 1.
    if (lastBeta) --betas;
    if (betas > 0) out.Add(FloatType(betas > 4 ? 4 : betas), D3DDECLUSAGE_BLENDWEIGHT, 0);
    if (betas > 4) out.Add(FloatType(betas - 4), D3DDECLUSAGE_BLENDWEIGHT, 1);
    if (lastBeta)
      out.Add(lastBeta == D3DFVF_LASTBETA_UBYTE4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
              D3DDECLUSAGE_BLENDINDICES, 0);
  }
  if (fvf & D3DFVF_NORMAL) out.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) out.Add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) out.Add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) out.Add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  for (UINT i = 0; i < TexCount(fvf); ++i)
    out.Add(FloatType(TexCoordFloats(fvf, i)), D3DDECLUSAGE_TEXCOORD, BYTE(i));
  elements[out.count] = D3DVERTEXELEMENT9 D3DDECL_END();
  return true;
}

DWORD FvfFromDeclaration(const D3DVERTEXELEMENT9* elements) {
  if (!elements) return 0;
  ElementReader in{elements};
  DWORD fvf = 0;
  // Only XYZ, XYZRHW and XYZW positions are recognized, and position is optional. Blend weights
  // are never taken, so a declaration with them is left unconsumed and yields 0.
  if (in.Take(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0))
    fvf |= D3DFVF_XYZ;
  else if (in.Take(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0))
    fvf |= D3DFVF_XYZRHW;
  else if (in.Take(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0))
    fvf |= D3DFVF_XYZW;
  if (in.Take(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0)) fvf |= D3DFVF_NORMAL;
  if (in.Take(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0)) fvf |= D3DFVF_PSIZE;
  if (in.Take(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0)) fvf |= D3DFVF_DIFFUSE;
  if (in.Take(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1)) fvf |= D3DFVF_SPECULAR;
  static const DWORD kFormatOfFloats[5] = {0, D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2,
                                           D3DFVF_TEXTUREFORMAT3, D3DFVF_TEXTUREFORMAT4};
  UINT texCount = 0;
  while (texCount < 8) {
    UINT floats = 1;
    // Tries widths 1 to 4 for set texCount. Sets must run consecutively from index 0, because the
    // expected usage index is texCount.
    while (floats <= 4 && !in.Take(FloatType(floats), D3DDECLUSAGE_TEXCOORD, BYTE(texCount)))
      ++floats;
    if (floats > 4) break;
    // For example, set 0 of three floats ORs TEXTUREFORMAT3 in at bit 16.
    fvf |= kFormatOfFloats[floats] << (16 + 2 * texCount);
    ++texCount;
  }
  fvf |= texCount << D3DFVF_TEXCOUNT_SHIFT;
  // Any element left over, such as one on another stream, with another usage or at a gap in the
  // offsets, makes the result 0. An empty declaration also gives 0.
  return in.Done() ? fvf : 0;
}

}  // namespace ember::d3d9
