// Files with the game's names: backslashes, any case, drive letters.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Turns a game path into a host path: "X:\..." through the drive table, backslashes into slashes, each part
// that exists matched ignoring case (a part that does not exist keeps the case given). A relative path is
// taken from the current directory. False for a drive letter the table does not know.
bool ResolvePath(std::string_view gamePath, std::string* hostPath);
// True when the game path names an existing regular file that can be opened for reading.
bool FileExists(std::string_view gamePath);

}  // namespace plat
