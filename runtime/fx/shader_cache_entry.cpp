/*
 * Serialises a compiled stage into one self-checking byte string and reads it back.
 * EncodeShaderCacheEntry writes a fixed header, then the key, the SPIR-V words and the
 * translation, and puts an FNV-1a hash of that body in the header. DecodeShaderCacheEntry checks
 * every header field, the exact length, the stored key and the hash before it copies anything out.
 * Put and Get do no bounds checks, so the decoder tests sizes first.
 */
#include "runtime/fx/shader_cache_entry.h"

#include <cstring>

namespace ember {
namespace {

constexpr char kMagic[8] = {'E', 'M', 'B', 'F', 'X', 'S', 'P', 'V'};
constexpr uint32_t kFormatVersion = 2;
// Header offsets: magic 0–7, version 8–11, key length 12–15, word count 16–19, translation length
// 20–23, checksum 24–31.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4 + 8;
constexpr uint32_t kSpirvMagic = 0x07230203;
// A header and the smallest module's five words; and far more than any shader needs.
constexpr uint32_t kMinSpirvWords = 5;
constexpr uint32_t kMaxSpirvWords = 16u << 20;

// Appends the low `bytes` bytes of `value`, least significant first.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(uint8_t(value >> (8 * i)));
}

uint64_t Get(const std::string& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
  return value;
}

}  // namespace

uint64_t Fnv1a64(const char* data, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= uint8_t(data[i]);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string EncodeShaderCacheEntry(const std::string& key, const std::vector<uint32_t>& spirv,
                                   const std::string& translation) {
  std::string body = key;
  for (uint32_t word : spirv) Put(body, word, 4);
  body += translation;
  std::string entry(kMagic, sizeof kMagic);
  Put(entry, kFormatVersion, 4);
  Put(entry, key.size(), 4);
  Put(entry, spirv.size(), 4);
  Put(entry, translation.size(), 4);
  Put(entry, Fnv1a64(body.data(), body.size()), 8);
  return entry + body;
}

bool DecodeShaderCacheEntry(const std::string& bytes, const std::string& key,
                            std::vector<uint32_t>& spirv, std::string& translation) {
  spirv.clear();
  translation.clear();
  // Each check runs only after the size test has shown that the header's 32 bytes are present,
  // because Get does not check bounds.
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      Get(bytes, 8, 4) != kFormatVersion || Get(bytes, 12, 4) != key.size())
    return false;
  const uint64_t words = Get(bytes, 16, 4), translated = Get(bytes, 20, 4);
  // The word bound keeps words * 4 small, so the sum cannot wrap. Example: a 10-byte key, 5 words
  // and a 3-byte translation must total exactly 32 + 10 + 20 + 3 = 65 bytes.
  if (words < kMinSpirvWords || words > kMaxSpirvWords ||
      bytes.size() != kHeaderBytes + key.size() + words * 4 + translated)
    return false;
  if (bytes.compare(kHeaderBytes, key.size(), key) != 0 ||
      Fnv1a64(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes) != Get(bytes, 24, 8))
    return false;
  const size_t first = kHeaderBytes + key.size();
  // The first word must be the SPIR-V magic number, so a body that hashes correctly but holds no
  // module is still refused.
  if (Get(bytes, first, 4) != kSpirvMagic) return false;
  spirv.resize(size_t(words));
  for (size_t i = 0; i < spirv.size(); ++i) spirv[i] = uint32_t(Get(bytes, first + 4 * i, 4));
  translation.assign(bytes, first + size_t(words) * 4, size_t(translated));
  return true;
}

}  // namespace ember
