// The compile of the browser build (a page has no processes to fork) and of the sanitized
// build (whose allocator is not fork-safe): the stage compiles in the program's own process.
// A crash of the compiler there ends the run; its refusals are messages as anywhere.
#include "runtime/fx/hlsl_to_spirv.h"
#include "runtime/fx/isolated_compile.h"

namespace ember {
namespace {
uint64_t g_compilesStarted = 0;
}  // namespace

IsolatedCompile CompileHlslToSpirvIsolated(const std::string& hlsl, bool vertex,
                                           const std::string& entry, std::vector<uint32_t>& spirv,
                                           std::string& log, int /*timeLimitMs*/) {
  ++g_compilesStarted;
  // CompileHlslToSpirv clears the results and prepares glslang itself.
  return CompileHlslToSpirv(hlsl, vertex, entry, spirv, log) ? IsolatedCompile::Compiled
                                                             : IsolatedCompile::Refused;
}

bool CompilerFaultsAreContained() { return false; }

uint64_t IsolatedCompilesStarted() { return g_compilesStarted; }

}  // namespace ember
