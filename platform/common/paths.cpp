// Program path, current directory, the drive table and the resolver from game paths to host paths.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/system.h"

namespace plat {
namespace {

struct Drive {
  std::string folder;
  DriveType type = kDriveUnknown;
};
std::mutex g_driveLock;
std::array<Drive, 26> g_drives;

int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

DriveType TypeFromWord(const std::string& word, bool* known) {
  *known = true;
  if (word == "cdrom") return kDriveCdrom;
  if (word == "fixed") return kDriveFixed;
  if (word == "removable") return kDriveRemovable;
  if (word == "remote") return kDriveRemote;
  if (word == "ram") return kDriveRam;
  *known = false;
  return kDriveFixed;
}

// Undoes the octal escapes of /proc/mounts ("\040" for a space).
std::string UnescapeMount(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Normalise(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

// ---- program path and current directory ----

std::string ProgramPath() {
  if (const char* home = std::getenv("VYKRAN_HOME"); home && *home) return Normalise(home) + "/Vykran";
  return ExecutablePath();
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./Vykran";
  buf[n] = 0;
  return buf;
}

char PathSeparator() { return '/'; }

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return ".";
  return buf;
}

bool SetCurrentDirectory(const std::string& folder) { return chdir(folder.c_str()) == 0; }

// ---- drive table ----

void ClearDrives() {
  std::lock_guard<std::mutex> guard(g_driveLock);
  g_drives = {};
}

void SetDrive(char letter, const std::string& folder, DriveType type) {
  int i = LetterIndex(letter);
  if (i < 0) return;
  std::lock_guard<std::mutex> guard(g_driveLock);
  g_drives[i] = folder.empty() ? Drive{} : Drive{Normalise(folder), type};
}

void LoadDriveTable() {
  ClearDrives();
  if (const char* spec = std::getenv("VYKRAN_DRIVES"); spec && *spec) {
    std::stringstream entries(spec);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
      if (entry.size() < 3 || entry[1] != '=' || LetterIndex(entry[0]) < 0) continue;
      std::string folder = entry.substr(2);
      DriveType type = kDriveFixed;
      if (size_t colon = folder.rfind(':'); colon != std::string::npos) {
        bool known = false;
        DriveType t = TypeFromWord(folder.substr(colon + 1), &known);
        if (known) {
          type = t;
          folder.resize(colon);
        }
      }
      if (!folder.empty()) SetDrive(entry[0], folder, type);
    }
  }
  std::ifstream mounts("/proc/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, where, fstype;
    if (!(fields >> device >> where >> fstype)) continue;
    if (fstype != "iso9660" && fstype != "udf") continue;
    where = UnescapeMount(where);
    bool present = false;
    int freeIndex = -1;
    {
      std::lock_guard<std::mutex> guard(g_driveLock);
      for (int i = 0; i < 26; ++i) {
        if (g_drives[i].folder == Normalise(where)) present = true;
        if (freeIndex < 0 && i >= 3 && g_drives[i].folder.empty()) freeIndex = i;
      }
    }
    if (!present && freeIndex >= 0) SetDrive(static_cast<char>('a' + freeIndex), where, kDriveCdrom);
  }
}

DriveType GetDriveType(char letter) {
  int i = LetterIndex(letter);
  if (i < 0) return kDriveNoRoot;
  std::lock_guard<std::mutex> guard(g_driveLock);
  return g_drives[i].folder.empty() ? kDriveNoRoot : g_drives[i].type;
}

std::string DriveFolder(char letter) {
  int i = LetterIndex(letter);
  if (i < 0) return {};
  std::lock_guard<std::mutex> guard(g_driveLock);
  return g_drives[i].folder;
}

char DriveOfPath(const std::string& hostPath) {
  std::lock_guard<std::mutex> guard(g_driveLock);
  size_t best = 0;
  char letter = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& f = g_drives[i].folder;
    if (f.empty()) continue;
    bool inside = hostPath == f || (hostPath.size() > f.size() && hostPath.compare(0, f.size(), f) == 0 &&
                                    (f == "/" || hostPath[f.size()] == '/'));
    if (inside && f.size() >= best) {
      best = f.size();
      letter = static_cast<char>('a' + i);
    }
  }
  return letter;
}

// ---- resolver ----

namespace {

// The parts of the path from start on as the resolver walks them: empty parts and "." are left out.
std::vector<std::string_view> PathParts(std::string_view path, size_t start) {
  std::vector<std::string_view> parts;
  for (size_t i = start; i <= path.size();) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(i, slash - i);
    i = slash + 1;
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  return parts;
}

// folder/part, the root's slash not doubled.
std::string Joined(const std::string& folder, std::string_view part) {
  std::string out = folder;
  if (out != "/") out += '/';
  out += part;
  return out;
}

// A host path below the working folder is given without its "./".
std::string WithoutDotSlash(std::string path) {
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

}  // namespace

bool ResolvePath(std::string_view gamePath, std::string* hostPath) {
  std::string path(gamePath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string base;
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' && LetterIndex(path[0]) >= 0) {
    base = DriveFolder(path[0]);
    if (base.empty()) return false;
    start = 2;
  } else if (!path.empty() && path[0] == '/') {
    base = "/";
    start = 1;
  } else {
    base = ".";
  }
  // The parts joined as given: a path that names something as it stands needs no search (each of its parts
  // then exists in its exact spelling, which the search prefers), and is one look-up instead of one per part.
  const std::vector<std::string_view> parts = PathParts(path, start);
  std::string exact = base;
  for (std::string_view part : parts) exact = Joined(exact, part);
  if (struct stat st; stat(exact.c_str(), &st) == 0) {
    *hostPath = WithoutDotSlash(std::move(exact));
    return true;
  }
  std::string out = base;
  bool missing = false;  // once a part is missing, the rest is taken as given
  for (std::string_view view : parts) {
    const std::string part(view);
    std::string next = Joined(out, part);
    if (!missing && part != "..") {
      struct stat st;
      // The exact spelling first; else, of the names that differ from it only in case, the first in byte
      // order ("FILE.TXT" before "File.txt" before "file.txt"), whatever order the folder lists them in.
      if (stat(next.c_str(), &st) != 0) {
        std::string found;
        if (DIR* dir = opendir(out.c_str())) {
          while (dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, part.c_str()) != 0) continue;
            if (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
          }
          closedir(dir);
        }
        if (found.empty()) {
          missing = true;
        } else {
          next = Joined(out, found);
        }
      }
    }
    out = next;
  }
  *hostPath = WithoutDotSlash(std::move(out));
  return true;
}

bool FileExists(std::string_view gamePath) {
  std::string host;
  if (!ResolvePath(gamePath, &host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return access(host.c_str(), R_OK) == 0;
}

}  // namespace plat
