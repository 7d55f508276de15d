// Inside the platform layer: what the shared code and the services tell the headless backend.
#pragma once
#include <string>

namespace plat::headless {

void RecordTrace(const std::string& line);
// The display reports each present; script steps "at frame N" count them.
void CountPresent();
// Writes the displayed picture to a PNG file; false while there is no display.
bool SnapDisplay(const std::string& path);

}  // namespace plat::headless
