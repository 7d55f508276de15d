// The registry store: one text file per user, shared by the game and setup, or
// an in-memory store for tests.
#include "platform/registry.h"

#include <dirent.h>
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
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/common/services.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";

struct Value {
  std::string name;
  uint32_t type = 0;
  std::string data;
};

// The file as its lines, exactly as they were read, and an index of the values
// they hold. A change rewrites only the lines of the values it sets (or adds
// lines); comments, lines that do not parse, other roots' sections and earlier
// spellings of a value stay as they were, in place.
//
// The lines are spans of one text: the file's bytes as they were read, then
// each line written since. Reading a file costs one copy of it and no
// allocation per line; a value's name and data are read from its line when it
// is asked for.
struct Store {
  struct Span {
    size_t offset;
    size_t length;
  };
  // A value of a key: the hash of its folded name and the line that sets it
  // (the last one, when several do).
  struct Slot {
    uint64_t hash;
    size_t line;
  };
  struct KeyIndex {
    std::string path;         // as first spelled
    size_t end = 0;           // a new value goes after this line: the last one of the key's last section
    std::vector<Slot> slots;  // open addressing: a power of two in size, at most half full
    size_t used = 0;
  };
  std::string text;
  std::vector<Span> lines;                         // split at '\n'; a text ending in '\n' ends with an empty line
  std::unordered_map<std::string, KeyIndex> keys;  // by folded path

  std::string_view Line(size_t i) const { return {text.data() + lines[i].offset, lines[i].length}; }
};

constexpr size_t kFreeSlot = SIZE_MAX;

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
bool g_lockGaveUp = false;       // the last change found the lock held: the next ones
                                 // do not wait again
std::set<std::string> g_said;    // the problems already told (each once a run)
std::set<std::string> g_tidied;  // the files whose stale temporary files this run has removed

// A CP932 name with its ASCII letters in lower case (never a double-byte
// character's trail byte): names that are the same but for the case of ASCII
// letters fold to the same text.
std::string Fold(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(c)) {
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
  for (const Store::Span& line : store.lines) total += line.length + 1;
  out.reserve(total);
  for (size_t i = 0; i < store.lines.size(); ++i) {
    if (i) out += '\n';
    out += store.Line(i);
  }
  return out;
}

// A line without the blanks around it (and a carriage return at its end).
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  size_t b = line.find_first_not_of(" \t");
  return b == std::string_view::npos ? std::string_view() : line.substr(b);
}

// Reads a quoted text at *pos (into out, unless it is null); false when it is
// not one.
bool ParseQuoted(std::string_view line, size_t* pos, std::string* out) {
  size_t i = *pos;
  if (i >= line.size() || line[i] != '"') return false;
  if (out) out->clear();
  for (++i; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      c = line[++i];
    } else if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (out) *out += c;
  }
  return false;
}

// Reads comma-separated hexadecimal bytes (into out, unless it is null).
bool ParseHex(std::string_view text, std::string* out) {
  if (out) {
    out->clear();
    out->reserve(text.size() / 3 + 1);
  }
  int digits = 0;
  unsigned byte = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      if (digits == 0) return false;
      if (out) *out += static_cast<char>(byte);
      digits = 0;
      byte = 0;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c)) || digits == 2) return false;
    byte = byte * 16 +
           static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 32) - 'a' + 10);
    ++digits;
  }
  if (digits && out) *out += static_cast<char>(byte);
  return true;
}

// The CP932 form of a text of the file; ASCII is the same in both and needs no conversion.
std::string FromFile(const std::string& utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToCp932(utf8);
  }
  return utf8;
}

// Reads what follows a value's '=': its type and (unless data is null) its
// bytes. False when it is not a value.
bool ParseData(std::string_view rest, uint32_t* type, std::string* data) {
  std::string text;
  std::string* into = data ? &text : nullptr;
  size_t at = 0;
  if (ParseQuoted(rest, &at, into)) {
    *type = kRegString;
    if (data) *data = FromFile(text) + '\0';
    return true;
  }
  if (rest.substr(0, 4) == "str:") {
    at = 4;
    if (!ParseQuoted(rest, &at, into)) return false;
    *type = kRegString;
    if (data) *data = FromFile(text);
    return true;
  }
  if (rest.substr(0, 4) == "hex:") {
    *type = kRegBinary;
    return ParseHex(rest.substr(4), data);
  }
  if (rest.substr(0, 4) == "hex(") {
    size_t close = rest.find("):");
    if (close == std::string_view::npos || close == 4) return false;
    std::string digits(rest.substr(4, close - 4));
    char* end = nullptr;
    unsigned long number = std::strtoul(digits.c_str(), &end, 16);
    if (end != digits.c_str() + digits.size()) return false;
    *type = static_cast<uint32_t>(number);
    return ParseHex(rest.substr(close + 2), data);
  }
  return false;
}

// FNV-1a over the bytes of a folded name.
struct NameHash {
  uint64_t value = 14695981039346656037ull;
  void Add(unsigned char c) { value = (value ^ c) * 1099511628211ull; }
};

uint64_t HashOf(std::string_view folded) {
  NameHash h;
  for (char c : folded) h.Add(static_cast<unsigned char>(c));
  return h.value;
}

// The name of a (trimmed) value line, folded; empty when the line has none.
std::string FoldedName(std::string_view line) {
  std::string name;
  size_t pos = 0;
  return ParseQuoted(line, &pos, &name) ? Fold(FromFile(name)) : std::string();
}

// The hash of the folded name of a (trimmed) line that sets a value, and the
// position of its '='; false when the line sets none. A name of ASCII alone
// (the usual one) is hashed as it is read.
bool ValueLineName(std::string_view line, uint64_t* hash, size_t* equals) {
  if (line.empty() || line[0] != '"') return false;
  NameHash h;
  bool ascii = true;
  size_t i = 1;
  for (; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\\' && i + 1 < line.size()) {
      c = static_cast<unsigned char>(line[++i]);
    } else if (c == '"') {
      break;
    }
    ascii = ascii && c < 0x80;
    h.Add(c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c);
  }
  if (i >= line.size() || i + 1 >= line.size() || line[i + 1] != '=') return false;
  *equals = i + 1;
  *hash = ascii ? h.value : HashOf(FoldedName(line));
  return true;
}

// The slot of the folded name in the key, or nullptr.
const Store::Slot* FindSlot(const Store& store, const Store::KeyIndex& key, const std::string& folded) {
  if (key.slots.empty()) return nullptr;
  const uint64_t hash = HashOf(folded);
  const size_t mask = key.slots.size() - 1;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const Store::Slot& slot = key.slots[s];
    if (slot.line == kFreeSlot) return nullptr;
    if (slot.hash == hash && FoldedName(Trimmed(store.Line(slot.line))) == folded) return &slot;
  }
}

void Grow(Store::KeyIndex& key) {
  std::vector<Store::Slot> old = std::move(key.slots);
  key.slots.assign(old.empty() ? 16 : old.size() * 2, Store::Slot{0, kFreeSlot});
  const size_t mask = key.slots.size() - 1;
  for (const Store::Slot& slot : old) {
    if (slot.line == kFreeSlot) continue;
    size_t s = slot.hash & mask;
    while (key.slots[s].line != kFreeSlot) s = (s + 1) & mask;
    key.slots[s] = slot;
  }
}

// Records that the line sets a value of the key: a later line of the same
// (folded) name takes the earlier one's place.
void PutSlot(const Store& store, Store::KeyIndex& key, uint64_t hash, size_t line) {
  if ((key.used + 1) * 2 > key.slots.size()) Grow(key);
  const size_t mask = key.slots.size() - 1;
  std::string name;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    Store::Slot& slot = key.slots[s];
    if (slot.line == kFreeSlot) {
      slot = Store::Slot{hash, line};
      ++key.used;
      return;
    }
    if (slot.hash != hash) continue;
    if (name.empty()) name = FoldedName(Trimmed(store.Line(line)));
    if (FoldedName(Trimmed(store.Line(slot.line))) == name) {
      slot.line = line;
      return;
    }
  }
}

// Builds the index from the lines. Lines that do not parse are kept but hold
// nothing: a hand-edited file never stops the program.
void Index(Store* store) {
  store->keys.clear();
  Store::KeyIndex* current = nullptr;
  const std::string root = Fold(kRoot);
  for (size_t i = 0; i < store->lines.size(); ++i) {
    std::string_view line = Trimmed(store->Line(i));
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      current = nullptr;
      if (line.back() != ']') continue;
      std::string path = FromFile(std::string(line.substr(1, line.size() - 2)));
      if (path.size() < root.size() || Fold(path.substr(0, root.size())) != root) continue;
      path = CleanPath(path.c_str() + root.size());
      current = &store->keys[Fold(path)];
      if (current->path.empty()) current->path = path;
      current->end = i;
      continue;
    }
    uint64_t hash;
    size_t equals;
    uint32_t type;
    if (!current || !ValueLineName(line, &hash, &equals) || !ParseData(line.substr(equals + 1), &type, nullptr)) {
      continue;
    }
    current->end = i;
    PutSlot(*store, *current, hash, i);
  }
}

void ParseText(std::string text, Store* store) {
  store->text = std::move(text);
  store->lines.clear();
  const char* begin = store->text.data();
  const size_t size = store->text.size();
  size_t from = 0;
  for (;;) {
    const void* nl = size > from ? std::memchr(begin + from, '\n', size - from) : nullptr;
    if (!nl) {
      store->lines.push_back(Store::Span{from, size - from});
      break;
    }
    const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - begin);
    store->lines.push_back(Store::Span{from, at - from});
    from = at + 1;
  }
  Index(store);
}

Store::KeyIndex* FindKey(Store& store, const std::string& path) {
  auto it = store.keys.find(Fold(path));
  return it == store.keys.end() ? nullptr : &it->second;
}

// The value of the name in the key, read from its line; false when the key has none.
bool FindValue(const Store& store, const Store::KeyIndex& key, const std::string& name, Value* value) {
  const Store::Slot* slot = FindSlot(store, key, Fold(name));
  if (!slot) return false;
  std::string_view line = Trimmed(store.Line(slot->line));
  size_t pos = 0;
  std::string raw;
  ParseQuoted(line, &pos, &raw);
  value->name = FromFile(raw);
  return ParseData(line.substr(pos + 1), &value->type, &value->data);
}

// A line of the text: its span, after the text's last byte.
Store::Span AppendLine(Store& store, const std::string& line) {
  Store::Span span{store.text.size(), line.size()};
  store.text += line;
  return span;
}

// Inserts lines before line `at` (at most the number of lines) and indexes the
// store again.
void InsertLines(Store& store, size_t at, const std::vector<std::string>& lines) {
  std::vector<Store::Span> spans;
  spans.reserve(lines.size());
  for (const std::string& line : lines) spans.push_back(AppendLine(store, line));
  store.lines.insert(store.lines.begin() + static_cast<std::ptrdiff_t>(at), spans.begin(), spans.end());
  Index(&store);
}

// Where lines go at the end of the file: before the empty line that a final
// line feed leaves.
size_t EndOfText(const Store& store) {
  size_t n = store.lines.size();
  return n && store.lines.back().length == 0 ? n - 1 : n;
}

// Adds the key's section at the end of the file (a new file starts with the
// note on its form). False when its path cannot be written.
bool AddKey(Store& store, const std::string& path) {
  std::string utf8;
  if (!Printable(path, &utf8)) return false;
  std::vector<std::string> add;
  bool empty = store.lines.size() <= 1 && (store.lines.empty() || store.lines[0].length == 0);
  if (empty) {
    store.lines.assign(1, Store::Span{store.text.size(), 0});
    add.assign(std::begin(kFileHeader), std::end(kFileHeader));
  }
  add.push_back("");
  add.push_back("[" + std::string(kRoot) + utf8 + "]");
  size_t at = EndOfText(store);
  if (at == store.lines.size()) store.lines.push_back(Store::Span{store.text.size(), 0});  // no final line feed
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
  if (const Store::Slot* slot = FindSlot(store, *key, Fold(value.name))) {
    Value old;
    if (FindValue(store, *key, value.name, &old) && old.type == value.type && old.data == value.data) return false;
    store.lines[slot->line] = AppendLine(store, line);  // the same name: the slot stays as it is
    return true;
  }
  size_t at = key->end + 1;
  if (at == store.lines.size()) store.lines.push_back(Store::Span{store.text.size(), 0});  // no final line feed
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
  ParseText(std::move(text), &g_cache.store);
  g_cache.valid = true;
  g_cache.path = path;
  g_cache.dev = st.st_dev;
  g_cache.ino = st.st_ino;
  g_cache.size = st.st_size;
  g_cache.mtime = st.st_mtim;
  *store = &g_cache.store;
  return true;
}

// The file a change writes: the settings file, or the file it leads to when it is a symbolic link (the link
// stays a link). A link that leads nowhere is replaced.
std::string WriteTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// The rewrite's temporary file: the file's name, a dot and six letters or digits (mkostemp's ending).
constexpr const char* kTempEnding = ".XXXXXX";

bool IsTempOf(const std::string& name, const char* entry) {
  const size_t n = name.size(), ending = std::strlen(kTempEnding);
  if (std::strncmp(entry, name.c_str(), n) != 0 || entry[n] != '.') return false;
  for (size_t i = 1; i < ending; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(entry[n + i]))) return false;
  }
  return entry[n + ending] == 0;
}

// Removes the temporary files that rewrites killed half way left beside the file: only files of this
// process's user, of the rewrite's own name, in the file's folder. Run under the file's lock, which every
// writer (the game and setup alike) holds while its temporary file exists, so none of them is a live one.
void RemoveStaleTemps(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == 0 ? "/" : target.substr(0, slash), name = target.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    if (!IsTempOf(name, e->d_name)) continue;
    std::string host = folder + "/" + e->d_name;
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) stale.push_back(host);
  }
  closedir(dir);
  for (const std::string& host : stale) unlink(host.c_str());
}

bool SaveFile(const std::string& path, const Store& store) {
  std::string text = Serialise(store);
  std::string temp = path + kTempEnding;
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
  Trace("settings-written %s", path.c_str());
  return true;
}

// Takes the lock on the file, waiting at most kLockWaitMs for another program
// to let it go (not at all once a wait has run out, until the lock is free
// again). False when it stays held.
bool TakeLock(int lock, const std::string& path) {
  const int r = detail::LockWithin(lock, g_lockGaveUp ? 0 : detail::kLockWaitMs);
  if (r == 0) {
    g_lockGaveUp = false;
    return true;
  }
  if (r != EWOULDBLOCK) {
    Complain("cannot be written", path, std::string("its lock cannot be taken: ") + std::strerror(r));
    return false;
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
  const std::string target = WriteTarget(path);
  if (g_tidied.insert(target).second) RemoveStaleTemps(target);
  const Store* loaded = nullptr;
  bool ok = LoadFile(path, &loaded);
  if (ok) {
    // The store read from the file is changed in place (no copy of it): until the change is written it
    // stands for nothing, and a change that fails to be written leaves it to be read again.
    Store fresh;
    Store& store = loaded == &g_cache.store ? g_cache.store : fresh;
    const bool wasValid = g_cache.valid;
    g_cache.valid = false;
    if (change(store)) {
      ok = SaveFile(target, store);
      struct stat st;
      if (ok && stat(path.c_str(), &st) == 0) {
        if (&store != &g_cache.store) g_cache.store = std::move(store);
        g_cache.valid = true;
        g_cache.path = path;
        g_cache.dev = st.st_dev;
        g_cache.ino = st.st_ino;
        g_cache.size = st.st_size;
        g_cache.mtime = st.st_mtim;
      }
    } else {
      g_cache.valid = wasValid;  // a change that changes nothing leaves the store as it was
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

// The values of a set as the store holds them; false when one of them cannot be written.
bool ValuesOf(const RegValue* values, uint32_t count, std::vector<Value>* set) {
  if (!values && count) return false;
  set->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const RegValue& v = values[i];
    if (!v.name || (!v.data && v.length)) return false;
    Value value{v.name, v.type,
                v.length ? std::string(static_cast<const char*>(v.data), v.length) : std::string()};
    std::string line;
    if (!ValueLine(value, &line)) return false;
    set->push_back(std::move(value));
  }
  return true;
}

bool HasKey(const std::string& p) {
  const Store* store = nullptr;
  if (!Snapshot(&store)) return false;
  return store->keys.count(Fold(p)) != 0;
}

}  // namespace

RegKey RegCreateKey(const char* path, bool* created) { return RegCreateKeyWith(path, nullptr, 0, created); }

RegKey RegCreateKeyWith(const char* path, const RegValue* values, uint32_t count, bool* created) {
  if (created) *created = false;
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<Value> set;
  if (!ValuesOf(values, count, &set)) return 0;
  std::string p = CleanPath(path);
  bool isNew = false;
  bool ok = !p.empty() && Modify([&](Store& store) {
    if (FindKey(store, p)) return false;
    if (!AddKey(store, p)) return false;
    for (const Value& value : set) SetInStore(store, p, value);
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
  Value found;
  if (k == store->keys.end() || !FindValue(*store, k->second, name, &found)) return false;
  const Value* v = &found;
  uint32_t capacity = *length;
  *length = static_cast<uint32_t>(v->data.size());
  if (type) *type = v->type;
  if (v->data.size() > capacity || (!buffer && !v->data.empty())) return false;
  if (!v->data.empty()) std::memcpy(buffer, v->data.data(), v->data.size());
  return true;
}

bool RegSetValue(RegKey key, const char* name, uint32_t type, const void* data, uint32_t length) {
  const RegValue value{name, type, data, length};
  return RegSetValues(key, &value, 1);
}

bool RegSetValues(RegKey key, const RegValue* values, uint32_t count) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<Value> set;
  if (!ValuesOf(values, count, &set)) return false;
  const std::string* path = HandlePath(key);
  if (!path) return false;
  std::string p = *path;
  // One rewrite for the whole set: a change that is killed leaves the file as it was, never half the set.
  return Modify([&](Store& store) {
    bool changed = false;
    for (const Value& value : set) changed |= SetInStore(store, p, value);
    return changed;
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
  g_cache.valid = false;
  g_lockGaveUp = false;
  g_tidied.clear();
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
