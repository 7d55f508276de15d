// The SDL backend's module (libvyksdl.so): SDL and the display, sound and input libraries it brings are loaded
// only when a program asks for a window or for the real sound output (platform/backends.cpp). Its one entry
// gives the backend's three ways in.
#include "platform/sdl/entry.h"

#include "platform/backend.h"

extern "C" __attribute__((visibility("default"))) const plat::detail::SdlModule* VykSdlModule() {
  static const plat::detail::SdlModule module = {plat::detail::MakeSdlBackend, plat::detail::OpenSdlAudio,
                                                 plat::detail::CloseSdlAudio};
  return &module;
}
