/*
 * Keeps each effect parameter's numeric components in one shared array of 32-bit slots, and a held
 * texture reference for texture parameters. Each entry records where its run of slots begins and
 * how long it is. Init lays the runs out in declaration order and fills them from the initial
 * values; Write and Read copy raw bytes from a run's start, and the FloatAt, IntAt and SlotFrom
 * pairs convert between a slot and the parameter's own type. Pack walks a uniform block's
 * reflected members and writes each numeric parameter's converted values at its offset. Most
 * methods index entries_ unchecked; Pack screens the indices it reads from reflection.
 */
#include "runtime/d3dx9/parameter_table.h"

#include <cstring>

namespace ember::d3dx {

namespace {

// Float, Int and Bool become Numeric, String its own kind, the five texture types Texture; every
// other type falls through to Sampler.
ParameterKind KindOf(FxType type) {
  switch (type) {
    case FxType::Float:
    case FxType::Int:
    case FxType::Bool:
      return ParameterKind::Numeric;
    case FxType::String:
      return ParameterKind::String;
    case FxType::Texture:
    case FxType::Texture1D:
    case FxType::Texture2D:
    case FxType::Texture3D:
    case FxType::TextureCube:
      return ParameterKind::Texture;
    default:
      return ParameterKind::Sampler;
  }
}

// memcpy reinterprets the bits without a pointer cast, which would break aliasing rules.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Float to int as C converts it, with the ends of the range held rather than overflowing.
int Truncate(float value) {
  // The negated comparison also catches NaN, which fails every comparison: NaN gives 0, and values
  // at or below -2^31 give INT32_MIN, so -3e9 gives INT32_MIN.
  if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
  // 2147483648.0f is 2^31 exactly; anything at or above it gives INT32_MAX, so the int conversion
  // below only sees values in range.
  if (value >= 2147483648.0f) return INT32_MAX;
  return int(value);
}

}  // namespace

// SetTexture took one reference per held texture, and this gives back any still held.
ParameterTable::~ParameterTable() { ReleaseTextures(); }

void ParameterTable::ReleaseTextures() {
  for (Entry& entry : entries_) {
    if (entry.texture) entry.texture->Release();
    entry.texture = nullptr;
  }
}

// Only numeric parameters take slots: rows times columns times elements, with arraySize 0 counted
// as one element. For example, a float4x4[3] takes 4*4*3 = 48 slots, starting where the previous
// run ended.
bool ParameterTable::Init(const std::vector<FxParameter>& parameters) {
  size_t total = 0;
  entries_.clear();
  entries_.reserve(parameters.size());
  for (const FxParameter& parameter : parameters) {
    const ParameterKind kind = KindOf(parameter.type);
    size_t count = 0;
    if (kind == ParameterKind::Numeric)
      count = size_t(parameter.rows) * parameter.columns *
              (parameter.arraySize > 0 ? parameter.arraySize : 1);
    // Testing count on its own first keeps total + count from wrapping when count is huge.
    if (count > kMaxSlots || total + count > kMaxSlots) return false;
    // The entry points into `parameters`, which is why that vector must outlive the table; texture
    // starts null.
    entries_.push_back(Entry{&parameter, kind, uint32_t(total), uint32_t(count), nullptr});
    total += count;
  }
  // Every slot starts at zero, so components without an initial value read as 0.
  values_.assign(total, 0);
  for (int i = 0; i < Count(); ++i) {
    const Entry& entry = entries_[size_t(i)];
    const std::vector<float>& initial = entry.info->initialValue;
    // Copies no more than the run holds and no more than the initial values given, each through
    // SlotFromFloat: an Int parameter's 2.7 is stored as 2, a Bool's 0.5 as 1.
    for (uint32_t slot = 0; slot < entry.count && slot < initial.size(); ++slot)
      values_[entry.first + slot] = SlotFromFloat(i, initial[slot]);
  }
  return true;
}

// Linear search by exact, case-sensitive name; with duplicate names the first index wins.
int ParameterTable::Find(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (std::strcmp(entries_[i].info->name.c_str(), name) == 0) return int(i);
  return -1;
}

// Ignores arraySize, so this is one element's share of Slots().
uint32_t ParameterTable::SlotsPerElement(int index) const {
  return entries_[index].info->rows * entries_[index].info->columns;
}

void ParameterTable::Write(int index, const void* data, size_t bytes) {
  uint32_t* to = values_.data() + entries_[index].first;
  // Comparing before copying keeps an unchanged write, or one of zero bytes, from moving
  // Generation().
  if (bytes == 0 || std::memcmp(to, data, bytes) == 0) return;
  std::memcpy(to, data, bytes);
  ++generation_;
}

// Raw slot bits, with no type conversion.
void ParameterTable::Read(int index, void* data, size_t bytes) const {
  std::memcpy(data, values_.data() + entries_[index].first, bytes);
}

// Float slots hold float bits and Int slots two's-complement ints; any other type reads as 1.0 or
// 0.0.
float ParameterTable::FloatAt(int index, uint32_t slot) const {
  const uint32_t value = values_[entries_[index].first + slot];
  switch (entries_[index].info->type) {
    case FxType::Float:
      return BitsFloat(value);
    case FxType::Int:
      return float(int32_t(value));
    default:
      return value != 0 ? 1.0f : 0.0f;
  }
}

// Float slots truncate toward zero through Truncate: 2.9 gives 2, -2.9 gives -2.
int ParameterTable::IntAt(int index, uint32_t slot) const {
  const uint32_t value = values_[entries_[index].first + slot];
  switch (entries_[index].info->type) {
    case FxType::Float:
      return Truncate(BitsFloat(value));
    case FxType::Int:
      return int32_t(value);
    default:
      return value != 0 ? 1 : 0;
  }
}

// The writing side of FloatAt: any type other than Float or Int stores only 0 or 1.
uint32_t ParameterTable::SlotFromFloat(int index, float value) const {
  switch (entries_[index].info->type) {
    case FxType::Float:
      return FloatBits(value);
    case FxType::Int:
      return uint32_t(Truncate(value));
    default:
      return value != 0.0f ? 1u : 0u;
  }
}

uint32_t ParameterTable::SlotFromInt(int index, int value) const {
  switch (entries_[index].info->type) {
    case FxType::Float:
      // Magnitudes above 2^24 can round: 16777217 is stored as 16777216.
      return FloatBits(float(value));
    case FxType::Int:
      return uint32_t(value);
    default:
      return value != 0 ? 1u : 0u;
  }
}

void ParameterTable::SetTexture(int index, IDirect3DBaseTexture9* texture) {
  IDirect3DBaseTexture9*& held = entries_[index].texture;
  // The equality check, and AddRef before Release, keep a texture alive when the same pointer is
  // set again; null clears the entry.
  if (held == texture) return;
  if (texture) texture->AddRef();
  if (held) held->Release();
  held = texture;
}

void ParameterTable::Pack(const FxUniformBlock& block, uint8_t* shadow) const {
  for (const FxUniformMember& member : block.members) {
    if (member.parameter < 0 || member.parameter >= Count()) continue;
    // Testing size against block.size - offset only after offset <= block.size is known keeps the
    // subtraction from wrapping.
    if (member.scalar == FxScalarKind::Other || member.offset > block.size ||
        member.size > block.size - member.offset)
      continue;
    // Texture, sampler and string parameters have no slots to pack.
    if (entries_[size_t(member.parameter)].kind != ParameterKind::Numeric) continue;
    PackMember(member, shadow);
  }
}

void ParameterTable::PackMember(const FxUniformMember& member, uint8_t* shadow) const {
  const int index = member.parameter;
  const FxParameter& info = *entries_[size_t(index)].info;
  const uint32_t perElement = SlotsPerElement(index);
  // At most as many elements as both the member and the parameter have are written: an 8-element
  // member on a 3-element parameter writes 3.
  const uint32_t sourceElements = info.arraySize > 0 ? info.arraySize : 1;
  uint32_t elements = member.arrayCount > 0 ? member.arrayCount : 1;
  if (elements > sourceElements) elements = sourceElements;

  for (uint32_t e = 0; e < elements; ++e) {
    const uint32_t first = e * perElement;
    if (member.isMatrix) {
      // A matrix member that is not float, or a parameter larger than 4x4, abandons the whole
      // member, its remaining elements included.
      if (member.scalar != FxScalarKind::Float || info.rows > 4 || info.columns > 4) return;
      // A row-major 4x4 scratch, zero outside the parameter's rows and columns; StoreMatrix places
      // it in the shadow.
      float m[16] = {};
      for (uint32_t r = 0; r < info.rows; ++r)
        for (uint32_t c = 0; c < info.columns; ++c)
          m[4 * r + c] = FloatAt(index, first + r * info.columns + c);
      StoreMatrix(member, m, shadow, e);
      continue;
    }
    // Non-matrix elements sit arrayStride bytes apart, each component taking 4 bytes.
    uint8_t* at = shadow + member.offset + size_t(e) * member.arrayStride;
    const uint32_t components = member.columns < perElement ? member.columns : perElement;
    for (uint32_t c = 0; c < components; ++c) {
      uint32_t value;
      // Float members get converted float bits, UInt members of a Bool parameter get 0 or 1, and
      // every other member gets IntAt's value.
      if (member.scalar == FxScalarKind::Float)
        value = FloatBits(FloatAt(index, first + c));
      else if (member.scalar == FxScalarKind::UInt && info.type == FxType::Bool)
        value = IntAt(index, first + c) != 0 ? 1u : 0u;
      else
        value = uint32_t(IntAt(index, first + c));
      std::memcpy(at + 4 * c, &value, sizeof value);
    }
  }
}

}  // namespace ember::d3dx
