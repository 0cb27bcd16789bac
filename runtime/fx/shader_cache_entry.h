// One entry of the shader cache on disk: a compiled stage's SPIR-V and its translation
// (stage_result_codec.h) beside the full key it was compiled for, with a checksum over all.
// Decoding trusts nothing in the bytes: any entry that is short, long, damaged, of another format
// or for another key is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ember {

// The bytes of an entry: "EMBFXSPV", the format version, the key's length, the SPIR-V's word
// count, the translation's length and a 64-bit FNV-1a checksum of what follows (each
// little-endian), then the key, the words and the translation.
std::string EncodeShaderCacheEntry(const std::string& key, const std::vector<uint32_t>& spirv,
                                   const std::string& translation);

// The SPIR-V and translation of an entry written for `key`; false, with both empty, for
// anything else.
bool DecodeShaderCacheEntry(const std::string& bytes, const std::string& key,
                            std::vector<uint32_t>& spirv, std::string& translation);

// 64-bit FNV-1a, which also names the entry's file.
uint64_t Fnv1a64(const char* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace ember
