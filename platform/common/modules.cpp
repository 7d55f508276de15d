// The platform's modules: the parts that bring many libraries of their own (the movie engine's FFmpeg, the SDL
// backend) are shared objects beside the platform's library, loaded when first needed, so that a program that
// never needs them never loads their libraries. Their calls into the platform bind to the library the program
// has already loaded.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/common/services.h"

namespace plat::detail {

void* LoadModuleEntry(const char* file, const char* entry) {
  // Beside this library, whichever folder the program was started from.
  std::string path = file;
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadModuleEntry), &self) && self.dli_fname) {
    const std::string lib = self.dli_fname;
    const size_t slash = lib.rfind('/');
    if (slash != std::string::npos) path = lib.substr(0, slash + 1) + file;
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "Vykran: %s cannot be loaded: %s\n", path.c_str(), dlerror());
    return nullptr;
  }
  void* address = dlsym(module, entry);
  if (!address) std::fprintf(stderr, "Vykran: %s has no %s\n", path.c_str(), entry);
  return address;
}

}  // namespace plat::detail
