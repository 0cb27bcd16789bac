/*
 * Turns a translated stage into a flat byte string and reads it back with every field checked.
 * Writer appends each value as four little-endian bytes, and text as its length followed by its
 * bytes. Reader walks the same layout with a cursor and fails on any short or out-of-range read.
 * EncodeStageResult and ReadStage must visit the fields in the same order: GLSL, uniform block,
 * samplers, vertex inputs, varyings.
 */
#include "runtime/fx/stage_result_codec.h"

#include <cstdint>

namespace ember {
namespace {

class Writer {
 public:
  // Low byte first: 0x01020304 is appended as 04 03 02 01.
  void Number(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += char(uint8_t(value >> (8 * i)));
  }
  void Index(int value) { Number(uint32_t(value + 1)); }  // -1, "none", is 0
  void Flag(bool value) { Number(value ? 1 : 0); }
  // The length goes first so Reader::Text can check it against the bytes left before copying.
  void Text(const std::string& text) {
    Number(uint32_t(text.size()));
    bytes += text;
  }

  std::string bytes;
};

// Reads through a reference to the caller's string, which must outlive it. at_ never passes
// bytes_.size(), so bytes_.size() - at_ cannot wrap.
class Reader {
 public:
  Reader(const std::string& bytes, size_t parameterCount)
      : bytes_(bytes), parameterCount_(parameterCount) {}

  bool Number(uint32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
    at_ += 4;
    return true;
  }
  // Accepts stored values 0 to limit, giving -1 to limit - 1: with limit 3, stored 3 gives 2 and
  // stored 4 fails.
  bool Index(int& value, uint32_t limit) {
    uint32_t stored = 0;
    if (!Number(stored) || stored > limit) return false;
    value = int(stored) - 1;
    return true;
  }
  bool Parameter(int& value) {
    // The cap keeps every stored value that Index accepts within int, so int(stored) - 1 cannot
    // overflow.
    return parameterCount_ < (1u << 30) && Index(value, uint32_t(parameterCount_));
  }
  bool Flag(bool& value) {
    uint32_t stored = 0;
    if (!Number(stored) || stored > 1) return false;
    value = stored == 1;
    return true;
  }
  bool Text(std::string& text) {
    uint32_t size = 0;
    // The length is checked against the bytes left before assign, so a huge length fails instead
    // of reading past the end.
    if (!Number(size) || size > bytes_.size() - at_) return false;
    text.assign(bytes_, at_, size);
    at_ += size;
    return true;
  }
  // A count of items of at least `itemBytes` each, which the bytes left must be able to hold.
  bool Count(uint32_t& count, size_t itemBytes) {
    // Bounds a count before the caller resizes a vector by it. With 100 bytes left and 20-byte
    // samplers, at most 5 pass, so a forged count near 4 billion fails without allocating.
    return Number(count) && count <= (bytes_.size() - at_) / itemBytes;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t parameterCount_;
  size_t at_ = 0;
};

// The fewest bytes one encoded item can take, counting each text as its 4-byte length alone. A
// member is its name's length, the parameter, the scalar, six numbers, two flags and the matrix
// stride: 12 numbers.
constexpr size_t kMemberBytes = 4 * 12;
constexpr size_t kSamplerBytes = 4 * 5;
constexpr size_t kInputBytes = 4 * 4;
constexpr size_t kVaryingBytes = 4 * 3;

// Field order here must match ReadBlock exactly.
void WriteBlock(Writer& out, const FxUniformBlock& block) {
  out.Text(block.glslName);
  out.Number(block.size);
  out.Number(uint32_t(block.members.size()));
  for (const FxUniformMember& m : block.members) {
    out.Text(m.glslName);
    out.Index(m.parameter);
    out.Number(uint32_t(m.scalar));
    for (uint32_t value : {m.offset, m.size, m.rows, m.columns, m.arrayCount, m.arrayStride})
      out.Number(value);
    out.Flag(m.isMatrix);
    out.Number(m.matrixStride);
    out.Flag(m.spirvRowMajor);
  }
}

bool ReadBlock(Reader& in, FxUniformBlock& block) {
  uint32_t count = 0;
  if (!in.Text(block.glslName) || !in.Number(block.size) || !in.Count(count, kMemberBytes))
    return false;
  block.members.resize(count);
  for (FxUniformMember& m : block.members) {
    uint32_t scalar = 0;
    // Values above FxScalarKind::Other are refused, so the cast below never yields a value past
    // Other.
    if (!in.Text(m.glslName) || !in.Parameter(m.parameter) || !in.Number(scalar) ||
        scalar > uint32_t(FxScalarKind::Other))
      return false;
    m.scalar = FxScalarKind(scalar);
    for (uint32_t* value : {&m.offset, &m.size, &m.rows, &m.columns, &m.arrayCount, &m.arrayStride})
      if (!in.Number(*value)) return false;
    if (!in.Flag(m.isMatrix) || !in.Number(m.matrixStride) || !in.Flag(m.spirvRowMajor))
      return false;
  }
  return true;
}

// Mirrors EncodeStageResult field by field. count is reused for each of the three lists.
bool ReadStage(Reader& in, FxStageResult& stage) {
  uint32_t count = 0;
  if (!in.Text(stage.glsl) || !ReadBlock(in, stage.uniforms) || !in.Count(count, kSamplerBytes))
    return false;
  stage.samplers.resize(count);
  for (FxSamplerBinding& s : stage.samplers)
    if (!in.Text(s.glslName) || !in.Parameter(s.parameter) || !in.Index(s.element, 1u << 16) ||
        !in.Flag(s.vertexStage) || !in.Flag(s.fragmentStage))
      return false;
  if (!in.Count(count, kInputBytes)) return false;
  stage.inputs.resize(count);
  for (FxVertexInput& v : stage.inputs)
    if (!in.Text(v.glslName) || !in.Text(v.semantic) || !in.Number(v.usage) ||
        !in.Number(v.usageIndex))
      return false;
  if (!in.Count(count, kVaryingBytes)) return false;
  stage.varyings.resize(count);
  for (FxVarying& v : stage.varyings)
    if (!in.Text(v.semantic) || !in.Number(v.components) || !in.Number(v.arraySize)) return false;
  // Leftover bytes refuse the whole stage.
  return in.AtEnd();
}

}  // namespace

std::string EncodeStageResult(const FxStageResult& stage) {
  Writer out;
  out.Text(stage.glsl);
  WriteBlock(out, stage.uniforms);
  out.Number(uint32_t(stage.samplers.size()));
  for (const FxSamplerBinding& s : stage.samplers) {
    out.Text(s.glslName);
    out.Index(s.parameter);
    out.Index(s.element);
    out.Flag(s.vertexStage);
    out.Flag(s.fragmentStage);
  }
  out.Number(uint32_t(stage.inputs.size()));
  for (const FxVertexInput& v : stage.inputs) {
    out.Text(v.glslName);
    out.Text(v.semantic);
    out.Number(v.usage);
    out.Number(v.usageIndex);
  }
  out.Number(uint32_t(stage.varyings.size()));
  for (const FxVarying& v : stage.varyings) {
    out.Text(v.semantic);
    out.Number(v.components);
    out.Number(v.arraySize);
  }
  return out.bytes;
}

bool DecodeStageResult(const std::string& bytes, size_t parameterCount, FxStageResult& stage) {
  Reader in(bytes, parameterCount);
  // Cleared first so fields from a previous stage cannot survive, and again on failure so a partly
  // read stage is never handed back.
  stage = FxStageResult();
  if (ReadStage(in, stage)) return true;
  stage = FxStageResult();
  return false;
}

}  // namespace ember
