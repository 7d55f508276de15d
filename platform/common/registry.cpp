// The registry store: one text file per user, shared by the game and setup, or an in-memory store for tests.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/services.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";

struct Value {
  std::string name;
  uint32_t type = 0;
  std::string data;
};
struct Key {
  std::string path;
  std::vector<Value> values;
};
using Store = std::vector<Key>;

std::mutex g_lock;
bool g_memory = false;
Store g_memoryStore;
std::string g_filePath;              // empty: the default file
std::vector<std::string> g_handles;  // handle - 1 → key path; empty when closed

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Compares two CP932 names ignoring the case of ASCII letters (never of a double-byte character's trail byte).
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsLead(x)) {
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Key paths are kept without a leading or trailing backslash.
std::string CleanPath(const char* path) {
  std::string p = path ? path : "";
  while (!p.empty() && p.front() == '\\') p.erase(p.begin());
  while (!p.empty() && p.back() == '\\') p.pop_back();
  return p;
}

Key* FindKey(Store& store, const std::string& path) {
  for (Key& k : store) {
    if (SameName(k.path, path)) return &k;
  }
  return nullptr;
}

Value* FindValue(Key& key, const std::string& name) {
  for (Value& v : key.values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

// ---- the file form ----

std::string DefaultFilePath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return base + "/vykran/registry";
}

std::string FilePath() { return g_filePath.empty() ? DefaultFilePath() : g_filePath; }

std::string Quote(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A CP932 text that reads back byte for byte from its UTF-8 form, without control characters.
bool Printable(const std::string& cp932, std::string* utf8) {
  for (char c : cp932) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  *utf8 = Cp932ToUtf8(cp932);
  return Utf8ToCp932(*utf8) == cp932;
}

std::string HexBytes(const std::string& data) {
  std::string out;
  char hex[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(data[i]));
    if (i) out += ',';
    out += hex;
  }
  return out;
}

std::string Serialise(const Store& store) {
  std::string out =
      "; The registry of Vykran and its setup program. One [key] section per key, one value per line:\n"
      ";   \"name\"=\"text\"        a string value (stored with its terminating NUL)\n"
      ";   \"name\"=str:\"text\"    a string value stored without a terminating NUL\n"
      ";   \"name\"=hex:01,ff     a binary value, byte by byte\n"
      ";   \"name\"=hex(N):..     a value of type N (hexadecimal), byte by byte\n"
      "; Texts are UTF-8; \\\" and \\\\ stand for a quote and a backslash.\n";
  for (const Key& key : store) {
    std::string path;
    if (!Printable(key.path, &path)) continue;
    out += "\n[" + std::string(kRoot) + path + "]\n";
    for (const Value& v : key.values) {
      std::string name;
      if (!Printable(v.name, &name)) continue;
      out += Quote(name) + "=";
      std::string text;
      bool terminated = !v.data.empty() && v.data.back() == '\0';
      std::string body = terminated ? v.data.substr(0, v.data.size() - 1) : v.data;
      if (v.type == kRegString && Printable(body, &text)) {
        out += (terminated ? "" : "str:") + Quote(text);
      } else if (v.type == kRegBinary) {
        out += "hex:" + HexBytes(v.data);
      } else {
        char type[16];
        std::snprintf(type, sizeof type, "hex(%x):", v.type);
        out += type + HexBytes(v.data);
      }
      out += "\n";
    }
  }
  return out;
}

// Reads a quoted text at *pos; false when it is not one.
bool ParseQuoted(const std::string& line, size_t* pos, std::string* out) {
  size_t i = *pos;
  if (i >= line.size() || line[i] != '"') return false;
  out->clear();
  for (++i; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      *out += line[++i];
    } else if (c == '"') {
      *pos = i + 1;
      return true;
    } else {
      *out += c;
    }
  }
  return false;
}

bool ParseHex(const std::string& text, std::string* out) {
  out->clear();
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      if (digits.empty()) return false;
      *out += static_cast<char>(std::strtoul(digits.c_str(), nullptr, 16));
      digits.clear();
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c)) || digits.size() == 2) return false;
    digits += c;
  }
  if (!digits.empty()) *out += static_cast<char>(std::strtoul(digits.c_str(), nullptr, 16));
  return true;
}

bool ParseValue(const std::string& line, Value* v) {
  size_t pos = 0;
  std::string name;
  if (!ParseQuoted(line, &pos, &name) || pos >= line.size() || line[pos] != '=') return false;
  std::string rest = line.substr(pos + 1);
  v->name = Utf8ToCp932(name);
  std::string text;
  size_t at = 0;
  if (ParseQuoted(rest, &at, &text)) {
    v->type = kRegString;
    v->data = Utf8ToCp932(text) + '\0';
    return true;
  }
  if (rest.compare(0, 4, "str:") == 0) {
    at = 4;
    if (!ParseQuoted(rest, &at, &text)) return false;
    v->type = kRegString;
    v->data = Utf8ToCp932(text);
    return true;
  }
  if (rest.compare(0, 4, "hex:") == 0) {
    v->type = kRegBinary;
    return ParseHex(rest.substr(4), &v->data);
  }
  if (rest.compare(0, 4, "hex(") == 0) {
    size_t close = rest.find("):");
    if (close == std::string::npos || close == 4) return false;
    char* end = nullptr;
    unsigned long type = std::strtoul(rest.c_str() + 4, &end, 16);
    if (end != rest.c_str() + close) return false;
    v->type = static_cast<uint32_t>(type);
    return ParseHex(rest.substr(close + 2), &v->data);
  }
  return false;
}

// Lines that do not parse are skipped: a hand-edited file never stops the program.
Store Parse(const std::string& text) {
  Store store;
  Key* current = nullptr;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    line = line.substr(b);
    if (line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      current = nullptr;
      if (line.back() != ']') continue;
      std::string path = Utf8ToCp932(line.substr(1, line.size() - 2));
      std::string root = kRoot;
      if (path.size() < root.size() || !SameName(path.substr(0, root.size()), root)) continue;
      path = CleanPath(path.c_str() + root.size());
      current = FindKey(store, path);
      if (!current) {
        store.push_back(Key{path, {}});
        current = &store.back();
      }
      continue;
    }
    Value v;
    if (!current || !ParseValue(line, &v)) continue;
    if (Value* old = FindValue(*current, v.name)) {
      *old = v;
    } else {
      current->values.push_back(v);
    }
  }
  return store;
}

bool MakeFolders(const std::string& file) {
  for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    std::string folder = file.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Reads the file; a missing file is an empty store. False when it exists but cannot be read.
// A named pipe or any other special file is one that cannot be read (it is opened without waiting).
bool LoadFile(const std::string& path, Store* store) {
  store->clear();
  int fd = detail::OpenRegularFile(path, O_RDONLY, 0);
  if (fd < 0) return access(path.c_str(), F_OK) != 0;
  std::string text;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  *store = Parse(text);
  return true;
}

bool SaveFile(const std::string& path, const Store& store) {
  std::string text = Serialise(store);
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t put = 0;
  bool ok = true;
  while (ok && put < text.size()) {
    ssize_t w = write(fd, text.data() + put, text.size() - put);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) put += static_cast<size_t>(w);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    unlink(name.data());
    return false;
  }
  std::string folder = path.substr(0, path.rfind('/'));
  int dir = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Runs a change of the store: in memory, or on the file under its lock (read, change, write back).
// change returns false when nothing needs writing.
template <typename Change>
bool Modify(Change change) {
  if (g_memory) {
    change(g_memoryStore);
    return true;
  }
  std::string path = FilePath();
  if (path.empty() || !MakeFolders(path)) return false;
  std::string lockPath = path + ".lock";
  int lock = detail::OpenRegularFile(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (lock < 0) return false;
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lock);
      return false;
    }
  }
  Store store;
  bool ok = LoadFile(path, &store);
  if (ok && change(store)) ok = SaveFile(path, store);
  flock(lock, LOCK_UN);
  close(lock);
  return ok;
}

// Reads the store as it is now.
bool Snapshot(Store* store) {
  if (g_memory) {
    *store = g_memoryStore;
    return true;
  }
  std::string path = FilePath();
  return !path.empty() && LoadFile(path, store);
}

const std::string* HandlePath(RegKey key) {
  if (key == 0 || key > g_handles.size() || g_handles[key - 1].empty()) return nullptr;
  return &g_handles[key - 1];
}

RegKey NewHandle(const std::string& path) {
  for (size_t i = 0; i < g_handles.size(); ++i) {
    if (g_handles[i].empty()) {
      g_handles[i] = path;
      return static_cast<RegKey>(i + 1);
    }
  }
  g_handles.push_back(path);
  return static_cast<RegKey>(g_handles.size());
}

}  // namespace

RegKey RegCreateKey(const char* path, bool* created) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::string p = CleanPath(path);
  bool isNew = false;
  bool ok = !p.empty() && Modify([&](Store& store) {
    if (FindKey(store, p)) return false;
    store.push_back(Key{p, {}});
    isNew = true;
    return true;
  });
  if (created) *created = ok && isNew;
  if (ok) return NewHandle(p);
  // A store that cannot be written (a read-only configuration folder) still reads.
  Store store;
  return !p.empty() && Snapshot(&store) && FindKey(store, p) ? NewHandle(p) : 0;
}

RegKey RegOpenKey(const char* path) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::string p = CleanPath(path);
  Store store;
  if (p.empty() || !Snapshot(&store) || !FindKey(store, p)) return 0;
  return NewHandle(p);
}

bool RegQueryValue(RegKey key, const char* name, void* buffer, uint32_t* length, uint32_t* type) {
  std::lock_guard<std::mutex> guard(g_lock);
  const std::string* path = HandlePath(key);
  Store store;
  if (!path || !name || !length || !Snapshot(&store)) return false;
  Key* k = FindKey(store, *path);
  Value* v = k ? FindValue(*k, name) : nullptr;
  if (!v) return false;
  uint32_t capacity = *length;
  *length = static_cast<uint32_t>(v->data.size());
  if (type) *type = v->type;
  if (v->data.size() > capacity || (!buffer && !v->data.empty())) return false;
  if (!v->data.empty()) std::memcpy(buffer, v->data.data(), v->data.size());
  return true;
}

bool RegSetValue(RegKey key, const char* name, uint32_t type, const void* data, uint32_t length) {
  std::lock_guard<std::mutex> guard(g_lock);
  const std::string* path = HandlePath(key);
  if (!path || !name || (!data && length)) return false;
  std::string p = *path;
  Value value{name, type, length ? std::string(static_cast<const char*>(data), length) : std::string()};
  return Modify([&](Store& store) {
    Key* k = FindKey(store, p);
    if (!k) {
      store.push_back(Key{p, {}});
      k = &store.back();
    }
    if (Value* old = FindValue(*k, value.name)) {
      if (old->type == value.type && old->data == value.data) return false;
      old->type = value.type;
      old->data = value.data;
    } else {
      k->values.push_back(value);
    }
    return true;
  });
}

void RegCloseKey(RegKey key) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (HandlePath(key)) g_handles[key - 1].clear();
}

void UseRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_memory = false;
  g_filePath = path;
}

void UseMemoryRegistry() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_memory = true;
  g_memoryStore.clear();
}

std::string RegistryFilePath() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_memory ? std::string() : FilePath();
}

}  // namespace plat
