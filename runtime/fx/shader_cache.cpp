/*
 * Keeps compiled shaders, their SPIR-V and translation, on disk between runs in the user's cache
 * folder. A key names the program's build ID, the glslang and SPIRV-Cross versions, the stage, the
 * profile, the call and the source. The entry's file name is the 64-bit FNV-1a hash of that key,
 * and decoding is handed the key as well. A store writes to a temporary file and renames it into
 * place, so a reader sees a whole entry or none. Without a build ID the key is empty, and loading
 * and storing do nothing.
 */
#include "runtime/fx/shader_cache.h"

#include <elf.h>
#include <fcntl.h>
#include <glslang/build_info.h>
#include <link.h>
#include <spirv_cross/spirv_cross_c.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/fx/shader_cache_entry.h"

namespace ember {
namespace {

// Larger files are read as if absent.
constexpr size_t kMaxEntryBytes = 128u << 20;

// The GNU build ID of the program, in hex: it changes whenever the program's code does, so
// an entry never outlives the runtime that wrote it. Empty when the program has none.
std::string ProgramBuildId() {
  std::string id;
#if defined(__EMSCRIPTEN__)
  // A WebAssembly module carries no ELF notes, and a page's files go with it: no cache there.
  return id;
#else
  // The callback returns 1, which ends the walk after the first object. Only that object's PT_NOTE
  // segments are searched, and only until a build ID is found.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& hex = *static_cast<std::string*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum && hex.empty(); ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_NOTE) continue;
          const char* at = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
          const char* end = at + segment.p_memsz;
          while (hex.empty() && size_t(end - at) >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const char* name = at + sizeof note;
            // The name and description are each padded to 4 bytes. Example: a "GNU" note has
            // n_namesz 4, counting its NUL, so the description starts 16 bytes after the note's
            // 12-byte header.
            const char* desc = name + ((note.n_namesz + 3) & ~3u);
            at = desc + ((note.n_descsz + 3) & ~3u);
            // A note that runs past the end of its segment is not read.
            if (at > end || note.n_type != NT_GNU_BUILD_ID || note.n_namesz != 4 ||
                std::memcmp(name, "GNU", 4) != 0)
              continue;
            // Two hex digits per byte: a 20-byte build ID gives 40 characters.
            for (ElfW(Word) b = 0; b < note.n_descsz; ++b) {
              char digits[3];
              std::snprintf(digits, sizeof digits, "%02x", unsigned(uint8_t(desc[b])));
              hex += digits;
            }
          }
        }
        return 1;  // the first object is the program itself
      },
      &id);
  return id;
#endif
}

// Built once per process. It is empty without a build ID, which makes every key empty.
const std::string& Versions() {
  static const std::string versions = [] {
    const std::string build = ProgramBuildId();
    if (build.empty()) return std::string();
    unsigned major = 0, minor = 0, patch = 0;
    spvc_get_version(&major, &minor, &patch);
    return "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
           std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH) +
           GLSLANG_VERSION_FLAVOR + "\nSPIRV-Cross " + std::to_string(major) + "." +
           std::to_string(minor) + "." + std::to_string(patch) + " " +
           spvc_get_commit_revision_and_timestamp() + "\nruntime " + build + "\n";
  }();
  return versions;
}

// An absolute path from the variable, or empty.
std::string AbsoluteFrom(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// "/" followed by 16 hex digits and ".fxs" is 21 characters, well within the buffer.
std::string EntryPath(const std::string& folder, const std::string& key) {
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx.fxs",
                static_cast<unsigned long long>(Fnv1a64(key.data(), key.size())));
  return folder + name;
}

// Creates the folder and those above it that are missing, as XDG asks: for the user alone.
bool MakeFolders(const std::string& folder) {
  // Creates each prefix that ends before a '/' and then the whole path, starting after the leading
  // slash, so the folder must be absolute. A folder that already exists is accepted, and the final
  // stat confirms the result is a directory.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Only a non-empty regular file no larger than the entry limit is read.
  bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              uint64_t(info.st_size) <= kMaxEntryBytes;
  if (read) {
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (read && done < bytes.size()) {
      const ssize_t got = ::read(fd, &bytes[done], bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      // Reaching end of file before the expected size makes the read fail.
      read = got > 0;
      done += read ? size_t(got) : 0;
    }
  }
  close(fd);
  return read;
}

// Keeps writing after partial writes and retries when a signal interrupts the call.
bool WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}

// Reports only the first failure of the process; the reason comes from errno as the failed call
// left it.
void SayOnce(const std::string& folder) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "emberlab: compiled shaders are not kept: cannot write to %s (%s)\n",
               folder.c_str(), std::strerror(errno));
}

}  // namespace

// Uses $XDG_CACHE_HOME, otherwise $HOME/.cache. Returns empty when neither is an absolute path,
// which turns the cache off.
std::string ShaderCacheFolder() {
  std::string base = AbsoluteFrom("XDG_CACHE_HOME");
  if (base.empty()) {
    base = AbsoluteFrom("HOME");
    if (base.empty()) return base;
    base += "/.cache";
  }
  return base + "/emberlab/shaders";
}

std::string ShaderCacheKey(const std::string& source, bool vertex, const std::string& profile,
                           const std::string& call) {
  if (Versions().empty()) return std::string();
  // The call and the source are each preceded by their length, so a different split of the same
  // characters between them gives a different key.
  return Versions() + (vertex ? "vertex " : "pixel ") + profile + "\ncall " +
         std::to_string(call.size()) + "\n" + call + "\nsource " + std::to_string(source.size()) +
         "\n" + source;
}

bool LoadCachedShader(const std::string& key, std::vector<uint32_t>& spirv,
                      std::string& translation) {
  // The outputs are cleared first, so a miss leaves both empty.
  spirv.clear();
  translation.clear();
  const std::string folder = ShaderCacheFolder();
  std::string bytes;
  return !key.empty() && !folder.empty() && ReadFile(EntryPath(folder, key), bytes) &&
         DecodeShaderCacheEntry(bytes, key, spirv, translation);
}

void StoreCachedShader(const std::string& key, const std::vector<uint32_t>& spirv,
                       const std::string& translation) {
  const std::string folder = ShaderCacheFolder();
  if (key.empty() || folder.empty()) return;
  if (!MakeFolders(folder)) {
    SayOnce(folder);
    return;
  }
  const std::string path = EntryPath(folder, key);
  std::string temporary = path + ".XXXXXX";
  // mkostemp replaces the XXXXXX with unique characters in `temporary` and opens that file.
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    SayOnce(folder);
    return;
  }
  const bool written = WriteAll(fd, EncodeShaderCacheEntry(key, spirv, translation));
  // The close is checked before renaming, since it can report a failed write. On any failure the
  // temporary file is removed, and the path's existing entry stays as it was.
  if (close(fd) == 0 && written && rename(temporary.c_str(), path.c_str()) == 0) return;
  SayOnce(folder);
  unlink(temporary.c_str());
}

}  // namespace ember
