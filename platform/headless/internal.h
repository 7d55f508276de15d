// Inside the platform layer: what the shared code and the services tell the headless backend.
#pragma once
#include <cstdint>
#include <string>

namespace plat::headless {

void RecordTrace(const std::string& line);
// The display reports each present; script steps "at frame N" count them.
void CountPresent();
// Writes the displayed picture to a PNG file; false while there is no display.
bool SnapDisplay(const std::string& path);
// True when an injected fault "KIND:PATH" names the host path (KIND is "open" or "write"; PATH matches the
// end of the host path at a part boundary, ignoring case and the direction of slashes).
bool FileFault(const char* kind, const std::string& hostPath);
// The byte count after which writes to the host file fail (a fault "write-after:N:PATH"); false when none names
// it.
bool FileWriteLimit(const std::string& hostPath, uint64_t* limit);

}  // namespace plat::headless
