// Compiled shader stages kept on disk, so that a second start compiles nothing. The folder is
// $XDG_CACHE_HOME/emberlab/shaders, or ~/.cache/emberlab/shaders where XDG_CACHE_HOME is unset,
// empty or not an absolute path. An entry is named by a hash of its key and holds the whole
// key (shader_cache_entry.h); one that cannot be read or used is compiled again and replaced.
// A folder that cannot be written only costs the compiles: one line on standard error says
// so, once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ember {

// The folder; empty when neither variable gives an absolute path.
std::string ShaderCacheFolder();

// Everything a stage's SPIR-V depends on: the preprocessed effect, the stage, the profile,
// the call (its entry point and arguments, an assembly shader's HLSL), and the versions of
// glslang, SPIRV-Cross and this build of the runtime, whose rewrites the effect goes through.
// Empty when the runtime cannot name its build, and then nothing is cached.
std::string ShaderCacheKey(const std::string& source, bool vertex, const std::string& profile,
                           const std::string& call);

// The cached SPIR-V for `key` and its translation; false when there is none that can be
// trusted.
bool LoadCachedShader(const std::string& key, std::vector<uint32_t>& spirv,
                      std::string& translation);

// Writes the entry whole or not at all: into a file of its own, then renamed over the name.
void StoreCachedShader(const std::string& key, const std::vector<uint32_t>& spirv,
                       const std::string& translation);

}  // namespace ember
