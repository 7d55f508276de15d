// The registry store: one text file per user, shared by the game and setup, or
// an in-memory store for tests.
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
#include <ctime>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/common/services.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";
// How long a change waits for another program's lock on the file before it goes
// on without it.
constexpr int kLockWaitMs = 3000;
constexpr int kLockPollMs = 20;

struct Value {
  std::string name;
  uint32_t type = 0;
  std::string data;
};

// The file as its lines, exactly as they were read, and an index of the values
// they hold. A change rewrites only the lines of the values it sets (or adds
// lines); comments, lines that do not parse, other roots' sections and earlier
// spellings of a value stay as they were, in place.
struct Store {
  struct Entry {
    size_t line;  // the line that sets the value (the last one, when several do)
    Value value;
  };
  struct KeyIndex {
    std::string path;                               // as first spelled
    size_t end = 0;                                 // a new value goes after this line: the last one of the
                                                    // key's last section
    std::unordered_map<std::string, Entry> values;  // by folded name
  };
  std::vector<std::string> lines;                  // split at '\n'; a text ending in '\n' ends with an empty line
  std::unordered_map<std::string, KeyIndex> keys;  // by folded path
};

std::mutex g_lock;
bool g_memory = false;
Store g_memoryStore;
std::string g_filePath;              // empty: the default file
std::vector<std::string> g_handles;  // handle - 1 → key path; empty when closed

// The store as last read from the file, and which file that was: a query reads
// it again only once the file has changed.
struct FileCache {
  bool valid = false;
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  Store store;
};
FileCache g_cache;
bool g_lockGaveUp = false;     // the last change found the lock held: the next ones
                               // do not wait again
std::set<std::string> g_said;  // the problems already told (each once a run)

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A CP932 name with its ASCII letters in lower case (never a double-byte
// character's trail byte): names that are the same but for the case of ASCII
// letters fold to the same text.
std::string Fold(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsLead(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    }
  }
  return out;
}

// Key paths are kept without a leading or trailing backslash.
std::string CleanPath(const char* path) {
  std::string p = path ? path : "";
  while (!p.empty() && p.front() == '\\') p.erase(p.begin());
  while (!p.empty() && p.back() == '\\') p.pop_back();
  return p;
}

// Tells once a run, on stderr and in the trace, that the settings file cannot
// be read or written, and why.
void Complain(const char* what, const std::string& path, const std::string& why) {
  std::string said = std::string(what) + '\n' + path + '\n' + why;
  if (!g_said.insert(said).second) return;
  std::fprintf(stderr, "Vykran: the settings file %s %s: %s\n", path.c_str(), what, why.c_str());
  Trace("settings-file %s %s: %s", what, path.c_str(), why.c_str());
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

// A CP932 text that reads back byte for byte from its UTF-8 form, without
// control characters.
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

const char* kFileHeader[] = {
    "; The registry of Vykran and its setup program. One [key] section per "
    "key, one value per line:",
    ";   \"name\"=\"text\"        a string value (stored with its terminating "
    "NUL)",
    ";   \"name\"=str:\"text\"    a string value stored without a terminating "
    "NUL",
    ";   \"name\"=hex:01,ff     a binary value, byte by byte",
    ";   \"name\"=hex(N):..     a value of type N (hexadecimal), byte by byte",
    "; Texts are UTF-8; \\\" and \\\\ stand for a quote and a backslash.",
};

// The line of a value; false when its name cannot be written.
bool ValueLine(const Value& v, std::string* out) {
  std::string name;
  if (!Printable(v.name, &name)) return false;
  *out = Quote(name) + "=";
  std::string text;
  bool terminated = !v.data.empty() && v.data.back() == '\0';
  std::string body = terminated ? v.data.substr(0, v.data.size() - 1) : v.data;
  if (v.type == kRegString && Printable(body, &text)) {
    *out += (terminated ? "" : "str:") + Quote(text);
  } else if (v.type == kRegBinary) {
    *out += "hex:" + HexBytes(v.data);
  } else {
    char type[16];
    std::snprintf(type, sizeof type, "hex(%x):", v.type);
    *out += type + HexBytes(v.data);
  }
  return true;
}

std::string Serialise(const Store& store) {
  std::string out;
  size_t total = 0;
  for (const std::string& line : store.lines) total += line.size() + 1;
  out.reserve(total);
  for (size_t i = 0; i < store.lines.size(); ++i) {
    if (i) out += '\n';
    out += store.lines[i];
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
  out->reserve(text.size() / 3 + 1);
  int digits = 0;
  unsigned byte = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      if (digits == 0) return false;
      *out += static_cast<char>(byte);
      digits = 0;
      byte = 0;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c)) || digits == 2) return false;
    byte = byte * 16 +
           static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 32) - 'a' + 10);
    ++digits;
  }
  if (digits) *out += static_cast<char>(byte);
  return true;
}

// The CP932 form of a text of the file; ASCII is the same in both and needs no conversion.
std::string FromFile(const std::string& utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToCp932(utf8);
  }
  return utf8;
}

bool ParseValue(const std::string& line, Value* v) {
  size_t pos = 0;
  std::string name;
  if (!ParseQuoted(line, &pos, &name) || pos >= line.size() || line[pos] != '=') return false;
  std::string rest = line.substr(pos + 1);
  v->name = FromFile(name);
  std::string text;
  size_t at = 0;
  if (ParseQuoted(rest, &at, &text)) {
    v->type = kRegString;
    v->data = FromFile(text) + '\0';
    return true;
  }
  if (rest.compare(0, 4, "str:") == 0) {
    at = 4;
    if (!ParseQuoted(rest, &at, &text)) return false;
    v->type = kRegString;
    v->data = FromFile(text);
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

// Builds the index from the lines. Lines that do not parse are kept but hold
// nothing: a hand-edited file never stops the program.
void Index(Store* store) {
  store->keys.clear();
  Store::KeyIndex* current = nullptr;
  const std::string root = Fold(kRoot);
  for (size_t i = 0; i < store->lines.size(); ++i) {
    std::string line = store->lines[i];
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    if (b) line.erase(0, b);
    if (line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      current = nullptr;
      if (line.back() != ']') continue;
      std::string path = FromFile(line.substr(1, line.size() - 2));
      if (path.size() < root.size() || Fold(path.substr(0, root.size())) != root) continue;
      path = CleanPath(path.c_str() + root.size());
      current = &store->keys[Fold(path)];
      if (current->path.empty()) current->path = path;
      current->end = i;
      continue;
    }
    Value v;
    if (!current || !ParseValue(line, &v)) continue;
    current->end = i;
    std::string name = Fold(v.name);
    current->values[name] = Store::Entry{i, std::move(v)};
  }
}

void ParseText(const std::string& text, Store* store) {
  store->lines.clear();
  size_t from = 0;
  for (;;) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) {
      store->lines.push_back(text.substr(from));
      break;
    }
    store->lines.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  Index(store);
}

Store::KeyIndex* FindKey(Store& store, const std::string& path) {
  auto it = store.keys.find(Fold(path));
  return it == store.keys.end() ? nullptr : &it->second;
}

const Value* FindValue(const Store::KeyIndex& key, const std::string& name) {
  auto it = key.values.find(Fold(name));
  return it == key.values.end() ? nullptr : &it->second.value;
}

// Inserts lines before line `at` (at most the number of lines) and indexes the
// store again.
void InsertLines(Store& store, size_t at, const std::vector<std::string>& lines) {
  store.lines.insert(store.lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
  Index(&store);
}

// Where lines go at the end of the file: before the empty line that a final
// line feed leaves.
size_t EndOfText(const Store& store) {
  size_t n = store.lines.size();
  return n && store.lines.back().empty() ? n - 1 : n;
}

// Adds the key's section at the end of the file (a new file starts with the
// note on its form). False when its path cannot be written.
bool AddKey(Store& store, const std::string& path) {
  std::string utf8;
  if (!Printable(path, &utf8)) return false;
  std::vector<std::string> add;
  bool empty = store.lines.size() <= 1 && (store.lines.empty() || store.lines[0].empty());
  if (empty) {
    store.lines.assign(1, "");
    add.assign(std::begin(kFileHeader), std::end(kFileHeader));
  }
  add.push_back("");
  add.push_back("[" + std::string(kRoot) + utf8 + "]");
  size_t at = EndOfText(store);
  if (at == store.lines.size()) store.lines.push_back("");  // the last line had no line feed
  InsertLines(store, EndOfText(store), add);
  return true;
}

// Sets the value: its line is written anew, or a line is added to the end of
// the key's last section. False when nothing changes (or its name cannot be
// written).
bool SetInStore(Store& store, const std::string& path, const Value& value) {
  std::string line;
  if (!ValueLine(value, &line)) return false;
  Store::KeyIndex* key = FindKey(store, path);
  if (!key) {
    if (!AddKey(store, path)) return false;
    key = FindKey(store, path);
  }
  auto it = key->values.find(Fold(value.name));
  if (it != key->values.end()) {
    Store::Entry& e = it->second;
    if (e.value.type == value.type && e.value.data == value.data) return false;
    store.lines[e.line] = line;
    e.value.type = value.type;
    e.value.data = value.data;
    return true;
  }
  size_t at = key->end + 1;
  if (at == store.lines.size()) store.lines.push_back("");  // the last line had no line feed
  InsertLines(store, at, {line});
  return true;
}

bool MakeFolders(const std::string& file) {
  for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    std::string folder = file.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      Complain("cannot be written", file, "the folder " + folder + " cannot be made: " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

// Reads the file, or takes it from the cache when it has not changed since; a
// missing file is an empty store. False when it exists but cannot be read (a
// named pipe or any other special file included: the file is opened without
// waiting).
bool LoadFile(const std::string& path, const Store** store) {
  static const Store kEmpty;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    g_cache.valid = false;
    *store = &kEmpty;
    return true;
  }
  if (g_cache.valid && g_cache.path == path && st.st_dev == g_cache.dev && st.st_ino == g_cache.ino &&
      st.st_size == g_cache.size && st.st_mtim.tv_sec == g_cache.mtime.tv_sec &&
      st.st_mtim.tv_nsec == g_cache.mtime.tv_nsec) {
    *store = &g_cache.store;
    return true;
  }
  g_cache.valid = false;
  int fd = detail::OpenRegularFile(path, O_RDONLY, 0);
  if (fd < 0) {
    struct stat kind;
    bool special = stat(path.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode);
    Complain("cannot be read", path, special ? "not a regular file" : std::strerror(errno));
    return false;
  }
  std::string text;
  fstat(fd, &st);
  text.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Complain("cannot be read", path, std::strerror(errno));
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  ParseText(text, &g_cache.store);
  g_cache.valid = true;
  g_cache.path = path;
  g_cache.dev = st.st_dev;
  g_cache.ino = st.st_ino;
  g_cache.size = st.st_size;
  g_cache.mtime = st.st_mtim;
  *store = &g_cache.store;
  return true;
}

bool SaveFile(const std::string& path, const Store& store) {
  std::string text = Serialise(store);
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    Complain("cannot be written", path, std::strerror(errno));
    return false;
  }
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
    Complain("cannot be written", path, std::strerror(errno));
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

// Takes the lock on the file, waiting at most kLockWaitMs for another program
// to let it go (not at all once a wait has run out, until the lock is free
// again). False when it stays held.
bool TakeLock(int lock, const std::string& path) {
  int waited = 0, wait = g_lockGaveUp ? 0 : kLockWaitMs;
  for (;;) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
      g_lockGaveUp = false;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      Complain("cannot be written", path, std::string("its lock cannot be taken: ") + std::strerror(errno));
      return false;
    }
    if (waited >= wait) break;
    timespec pause{0, kLockPollMs * 1000000L};
    nanosleep(&pause, nullptr);
    waited += kLockPollMs;
  }
  if (!g_lockGaveUp) {
    std::fprintf(stderr,
                 "Vykran: the settings file %s is locked by another program; "
                 "going on with the values read without "
                 "the lock (changes are not saved while it is held)\n",
                 path.c_str());
    Trace("settings-file locked %s", path.c_str());
  }
  g_lockGaveUp = true;
  return false;
}

// Runs a change of the store: in memory, or on the file under its lock (read,
// change, write back). change returns false when nothing needs writing.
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
  if (lock < 0) {
    Complain("cannot be written", path, "its lock " + lockPath + " cannot be opened: " + std::strerror(errno));
    return false;
  }
  if (!TakeLock(lock, path)) {
    close(lock);
    return false;
  }
  const Store* loaded = nullptr;
  bool ok = LoadFile(path, &loaded);
  if (ok) {
    Store store = *loaded;
    if (change(store)) {
      ok = SaveFile(path, store);
      g_cache.valid = false;
      struct stat st;
      if (ok && stat(path.c_str(), &st) == 0) {
        g_cache.store = std::move(store);
        g_cache.valid = true;
        g_cache.path = path;
        g_cache.dev = st.st_dev;
        g_cache.ino = st.st_ino;
        g_cache.size = st.st_size;
        g_cache.mtime = st.st_mtim;
      }
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  return ok;
}

// The store as it is now (valid until the next change).
bool Snapshot(const Store** store) {
  if (g_memory) {
    *store = &g_memoryStore;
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

bool HasKey(const std::string& p) {
  const Store* store = nullptr;
  if (!Snapshot(&store)) return false;
  return store->keys.count(Fold(p)) != 0;
}

}  // namespace

RegKey RegCreateKey(const char* path, bool* created) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::string p = CleanPath(path);
  bool isNew = false;
  bool ok = !p.empty() && Modify([&](Store& store) {
    if (FindKey(store, p)) return false;
    if (!AddKey(store, p)) return false;
    isNew = true;
    return true;
  });
  if (created) *created = ok && isNew;
  if (ok && (isNew || HasKey(p))) return NewHandle(p);
  // A store that cannot be written (a read-only configuration folder, a lock
  // held elsewhere) still reads.
  return !p.empty() && HasKey(p) ? NewHandle(p) : 0;
}

RegKey RegOpenKey(const char* path) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::string p = CleanPath(path);
  if (p.empty() || !HasKey(p)) return 0;
  return NewHandle(p);
}

bool RegQueryValue(RegKey key, const char* name, void* buffer, uint32_t* length, uint32_t* type) {
  std::lock_guard<std::mutex> guard(g_lock);
  const std::string* path = HandlePath(key);
  const Store* store = nullptr;
  if (!path || !name || !length || !Snapshot(&store)) return false;
  auto k = store->keys.find(Fold(*path));
  const Value* v = k != store->keys.end() ? FindValue(k->second, name) : nullptr;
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
  std::string line;
  if (!ValueLine(value, &line)) return false;
  return Modify([&](Store& store) { return SetInStore(store, p, value); });
}

void RegCloseKey(RegKey key) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (HandlePath(key)) g_handles[key - 1].clear();
}

void UseRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_memory = false;
  g_filePath = path;
  g_cache.valid = false;
  g_lockGaveUp = false;
}

void UseMemoryRegistry() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_memory = true;
  g_memoryStore = Store{};
  g_cache.valid = false;
  g_lockGaveUp = false;
}

std::string RegistryFilePath() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_memory ? std::string() : FilePath();
}

}  // namespace plat
