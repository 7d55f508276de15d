/*
 * Writes ARJ archives whose entries are stored as they are or compressed with LZ77 matches and
 * Huffman codes. Tokens turns the input into literals and matches, ArjCompress cuts the tokens
 * into blocks, and WriteBlock sends a block's code tables and then its tokens through one shared
 * BitWriter. Blocks follow each other bit by bit, so Finish pads to a whole byte just once, after
 * the last. ArjArchive puts headers with sizes and checksums before the packed data.
 */
#include "tools/writers/arj.h"

#include <algorithm>
#include <numeric>

#include "base/arj.h"
#include "tools/writers/bytes.h"

namespace writers {

namespace {

// Literals take 0..255 and match lengths 3..256 take 256..509.
constexpr int kNC = 510;
constexpr int kNP = 17;
// Symbols 0..2 stand for zeros and 3..18 for code lengths 1..16.
constexpr int kNT = 19;
constexpr uint32_t kWindow = 26624;

class BitWriter {
 public:
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      // Bits enter from the right, so the first bit put ends up highest in its byte.
      acc_ = static_cast<uint8_t>((acc_ << 1) | ((value >> i) & 1));
      if (++count_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  std::vector<uint8_t> Finish() {
    if (count_) Put(0, 8 - count_);
    return out_;
  }

 private:
  std::vector<uint8_t> out_;
  uint8_t acc_ = 0;
  int count_ = 0;
};

// Huffman code lengths of at most 16 bits for the frequencies (0 for unused symbols).
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> freq) {
  size_t n = freq.size();
  for (;;) {
    struct Node {
      uint64_t weight;
      int left, right;
    };
    std::vector<Node> nodes;
    std::vector<int> live;
    for (size_t i = 0; i < n; ++i) {
      if (freq[i]) {
        live.push_back(static_cast<int>(nodes.size()));
        // A leaf has left = -1 and keeps its symbol in right.
        nodes.push_back({freq[i], -1, static_cast<int>(i)});
      }
    }
    std::vector<uint8_t> lengths(n, 0);
    if (live.size() < 2) {
      return lengths;  // the caller writes the single-symbol form
    }
    // The reversed comparison makes the standard max-heap give the lightest node first.
    auto cmp = [&](int a, int b) { return nodes[a].weight > nodes[b].weight; };
    std::make_heap(live.begin(), live.end(), cmp);
    while (live.size() > 1) {
      std::pop_heap(live.begin(), live.end(), cmp);
      int a = live.back();
      live.pop_back();
      std::pop_heap(live.begin(), live.end(), cmp);
      int b = live.back();
      live.pop_back();
      nodes.push_back({nodes[a].weight + nodes[b].weight, a, b});
      live.push_back(static_cast<int>(nodes.size() - 1));
      std::push_heap(live.begin(), live.end(), cmp);
    }
    // Depths by walking down from the root.
    std::vector<std::pair<int, int>> stack = {{live[0], 0}};
    int maxDepth = 0;
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      if (nodes[node].left < 0) {
        lengths[nodes[node].right] = static_cast<uint8_t>(depth);
        maxDepth = std::max(maxDepth, depth);
      } else {
        stack.push_back({nodes[node].left, depth + 1});
        stack.push_back({nodes[node].right, depth + 1});
      }
    }
    if (maxDepth <= 16) return lengths;
    // Too deep: halve the frequencies and build again. Rounding up keeps a used symbol at 1 or
    // more, and as the weights draw level the tree gets flatter, so the loop ends.
    for (uint32_t& f : freq) {
      if (f) f = (f + 1) / 2;
    }
  }
}

// Canonical codes: by length, then by symbol.
std::vector<uint32_t> Codes(const std::vector<uint8_t>& lengths) {
  uint32_t count[18] = {}, next[18] = {};
  for (uint8_t l : lengths) ++count[l];
  // Unused symbols must not shift the first code. Lengths 1, 2, 2 then give the codes 0, 10 and
  // 11.
  count[0] = 0;
  uint32_t code = 0;
  for (int len = 1; len <= 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i]) codes[i] = next[lengths[i]]++;
  }
  return codes;
}

int UsedCount(const std::vector<uint32_t>& freq, int* only) {
  int used = 0;
  *only = 0;
  for (size_t i = 0; i < freq.size(); ++i) {
    if (freq[i]) {
      ++used;
      *only = static_cast<int>(i);
    }
  }
  return used;
}

// A small table's lengths: count, 3-bit lengths going on in unary from 7, and after the special-th length
// a 2-bit count of zeros.
void WriteSmallLengths(BitWriter& w, const std::vector<uint8_t>& len, int countBits, int special) {
  int n = static_cast<int>(len.size());
  while (n > 0 && len[n - 1] == 0) --n;
  w.Put(static_cast<uint32_t>(n), countBits);
  int i = 0;
  while (i < n) {
    int k = len[i++];
    if (k <= 6) {
      w.Put(static_cast<uint32_t>(k), 3);
    } else {
      w.Put(7, 3);
      w.Put((1u << (k - 6)) - 2, k - 6);  // k - 7 ones, then a zero
    }
    // True after the third length for the code-length table (special is 3) and at no point when
    // special is -1. At most indexes 3..5 are skipped, so z fits two bits; it is written even when
    // 0.
    if (i == special) {
      int z = 0;
      while (i < 6 && i < n && len[i] == 0) {
        ++i;
        ++z;
      }
      w.Put(static_cast<uint32_t>(z), 2);
    }
  }
}

// The code-length codes of the literal/length lengths: 0 one zero, 1 + 4 bits 3..18 zeros, 2 + 9 bits 20..
// zeros, k + 2 a length k.
struct CCode {
  int sym;
  uint32_t extra;
  int extraBits;
};

std::vector<CCode> CLengthCodes(const std::vector<uint8_t>& cLen, int* n) {
  *n = kNC;
  while (*n > 0 && cLen[*n - 1] == 0) --*n;
  std::vector<CCode> out;
  int i = 0;
  while (i < *n) {
    int k = cLen[i++];
    if (k) {
      out.push_back({k + 2, 0, 0});
      continue;
    }
    int count = 1;
    while (i < *n && cLen[i] == 0) {
      ++i;
      ++count;
    }
    if (count <= 2) {
      for (int j = 0; j < count; ++j) out.push_back({0, 0, 0});
    } else if (count <= 18) {
      out.push_back({1, static_cast<uint32_t>(count - 3), 4});
    } else if (count == 19) {
      // Nineteen zeros fall between the two ranges, so they become one zero and a run of 18 (3 +
      // 15).
      out.push_back({0, 0, 0});
      out.push_back({1, 15, 4});
    } else {
      // Nine bits reach 531 zeros, more than the 510 symbols there are.
      out.push_back({2, static_cast<uint32_t>(count - 20), 9});
    }
  }
  return out;
}

struct Token {
  uint16_t c;     // < 256 literal, else length + 253
  uint16_t dist;  // distance - 1
};

// The bit width of d: 0 gives 0, 1 gives 1, 5 gives 3. WriteBlock codes this class and then the
// bits below the top one.
int PositionClass(uint32_t d) {  // d = distance - 1
  int p = 0;
  while (d >> p) ++p;
  return p;
}

// Order in the stream: token count, code-length table, literal/length table, position table,
// tokens.
void WriteBlock(BitWriter& w, const std::vector<Token>& tokens, size_t begin, size_t end) {
  std::vector<uint32_t> cFreq(kNC, 0), pFreq(kNP, 0);
  for (size_t i = begin; i < end; ++i) {
    ++cFreq[tokens[i].c];
    if (tokens[i].c >= 256) ++pFreq[PositionClass(tokens[i].dist)];
  }
  size_t count = end - begin;
  // A full block of 65536 tokens is written as 0.
  w.Put(static_cast<uint32_t>(count & 0xFFFF), 16);
  int onlyC, onlyP;
  std::vector<uint8_t> cLen(kNC, 0), pLen(kNP, 0);
  // With one symbol in use there is no code to send: zero counts and the symbol itself go out.
  // cLen stays all 0, so the tokens below put no bits for it.
  if (UsedCount(cFreq, &onlyC) <= 1) {
    w.Put(0, 5);  // code-length codes: none
    w.Put(0, 5);
    w.Put(0, 9);
    w.Put(static_cast<uint32_t>(onlyC), 9);
  } else {
    cLen = CodeLengths(cFreq);
    int n;
    std::vector<CCode> lc = CLengthCodes(cLen, &n);
    std::vector<uint32_t> tFreq(kNT, 0);
    for (const CCode& x : lc) ++tFreq[x.sym];
    int onlyT;
    std::vector<uint8_t> tLen(kNT, 0);
    std::vector<uint32_t> tCode(kNT, 0);
    if (UsedCount(tFreq, &onlyT) <= 1) {
      w.Put(0, 5);
      w.Put(static_cast<uint32_t>(onlyT), 5);
    } else {
      tLen = CodeLengths(tFreq);
      tCode = Codes(tLen);
      WriteSmallLengths(w, tLen, 5, 3);
    }
    w.Put(static_cast<uint32_t>(n), 9);
    for (const CCode& x : lc) {
      w.Put(tCode[x.sym], tLen[x.sym]);
      if (x.extraBits) w.Put(x.extra, x.extraBits);
    }
  }
  // The same form for positions; a block without matches names class 0.
  if (UsedCount(pFreq, &onlyP) <= 1) {
    w.Put(0, 5);
    w.Put(static_cast<uint32_t>(onlyP), 5);
  } else {
    pLen = CodeLengths(pFreq);
    WriteSmallLengths(w, pLen, 5, -1);
  }
  std::vector<uint32_t> cCode = Codes(cLen), pCode = Codes(pLen);
  for (size_t i = begin; i < end; ++i) {
    const Token& t = tokens[i];
    w.Put(cCode[t.c], cLen[t.c]);
    if (t.c < 256) continue;
    int p = PositionClass(t.dist);
    w.Put(pCode[p], pLen[p]);
    // The top bit follows from the class. For d = 5, class 3, the remaining 1 goes out in two
    // bits, 01.
    if (p > 1) w.Put(t.dist - (1u << (p - 1)), p - 1);
  }
}

// Greedy search: the longest match found at i, the nearest among equals, is taken at once.
// maxMatch must be at most 256, since length + 253 indexes the 510 frequencies; below 3, all
// tokens are literals.
std::vector<Token> Tokens(const uint8_t* data, size_t size, uint32_t maxMatch) {
  std::vector<Token> tokens;
  constexpr int kHashBits = 15;
  std::vector<int32_t> head(1 << kHashBits, -1), prev(size, -1);
  auto hash = [&](size_t i) {
    uint32_t v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](size_t i) {
    if (i + 3 > size) return;
    uint32_t h = hash(i);
    prev[i] = head[h];
    head[h] = static_cast<int32_t>(i);
  };
  size_t i = 0;
  while (i < size) {
    uint32_t bestLen = 0, bestDist = 0;
    if (maxMatch >= 3 && i + 3 <= size) {
      uint32_t h = hash(i);
      int depth = 32;
      size_t limit = std::min<size_t>(maxMatch, size - i);
      for (int32_t c = head[h]; c >= 0 && depth--; c = prev[c]) {
        size_t d = i - static_cast<size_t>(c);
        if (d > kWindow) break;
        size_t n = 0;
        while (n < limit && data[c + n] == data[i + n]) ++n;
        if (n > bestLen) {
          bestLen = static_cast<uint32_t>(n);
          bestDist = static_cast<uint32_t>(d);
          if (n == limit) break;
        }
      }
    }
    // A hash collision can leave a match of 1 or 2 bytes, which has no length code.
    if (bestLen >= 3) {
      tokens.push_back({static_cast<uint16_t>(bestLen + 253), static_cast<uint16_t>(bestDist - 1)});
      // Positions inside the match are entered too, so later matches can start there. Entering
      // comes after the search, so i never finds itself.
      for (uint32_t k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      tokens.push_back({data[i], 0});
      insert(i);
      ++i;
    }
  }
  return tokens;
}

}  // namespace

std::vector<uint8_t> ArjCompress(const uint8_t* data, size_t size, const ArjStreamOptions& options) {
  std::vector<Token> tokens = Tokens(data, size, options.maxMatch);
  // A block size of 0 means the largest block, 65536 tokens; other values stop at 65535. An empty
  // input has no tokens and gives no bytes.
  size_t per = options.blockSymbols == 0 ? 65536 : std::min<size_t>(options.blockSymbols, 65535);
  BitWriter w;
  for (size_t begin = 0; begin < tokens.size(); begin += per) {
    WriteBlock(w, tokens, begin, std::min(tokens.size(), begin + per));
  }
  return w.Finish();
}

std::vector<uint8_t> ArjHeader(const std::vector<uint8_t>& basic) {
  Bytes b;
  b.U8(0x60);
  b.U8(0xEA);
  b.U16(static_cast<uint32_t>(basic.size()));
  b.Raw(basic.data(), basic.size());
  b.U32(Crc32(basic.data(), basic.size()));
  b.U16(0);  // no extended headers
  return b.data();
}

namespace {

// The fixed fields take 30 bytes. A larger firstSize is filled up with zeros so that the name
// starts where that size says; a smaller one would not match what is written.
std::vector<uint8_t> Basic(uint8_t firstSize, uint8_t type, uint8_t method, uint32_t packed, uint32_t size,
                           uint32_t crc, const std::string& name, const std::string& comment) {
  Bytes b;
  b.U8(firstSize);
  b.U8(11);  // archiver version
  b.U8(1);   // version needed
  b.U8(2);   // host: Unix
  b.U8(0);   // flags
  b.U8(method);
  b.U8(type);
  b.U8(0);
  b.U32(0x5B8F6000);  // a fixed time stamp keeps archives reproducible
  b.U32(packed);
  b.U32(size);
  b.U32(crc);
  b.U16(0);       // entry-name position
  b.U16(0x81A4);  // access mode
  b.U16(0);       // host data
  b.Zeros(firstSize > 30 ? firstSize - 30u : 0);
  b.Raw(name);
  b.U8(0);
  b.Raw(comment);
  b.U8(0);
  return b.data();
}

}  // namespace

std::vector<uint8_t> ArjArchive(const std::vector<ArjFile>& files, const ArjArchiveOptions& options) {
  Bytes out;
  out.Raw(options.prefix.data(), options.prefix.size());
  // The main header: file type 2; its size fields are unused here.
  std::vector<uint8_t> main =
      ArjHeader(Basic(options.firstHeaderSize, 2, 0, 0, 0, 0, "tiles.arj", options.comment));
  out.Raw(main.data(), main.size());
  for (const ArjFile& f : files) {
    // Method 0 stores the data as it is; other numbers share the one compressor and are merely
    // recorded. The header needs the packed size, so packing comes first.
    std::vector<uint8_t> packed = f.method == 0 ? f.data : ArjCompress(f.data.data(), f.data.size(), f.stream);
    std::vector<uint8_t> local = ArjHeader(
        Basic(options.firstHeaderSize, 0, static_cast<uint8_t>(f.method), static_cast<uint32_t>(packed.size()),
              static_cast<uint32_t>(f.data.size()), Crc32(f.data.data(), f.data.size()), f.name, ""));
    out.Raw(local.data(), local.size());
    out.Raw(packed.data(), packed.size());
  }
  // A header mark with basic size 0 ends the archive.
  out.U8(0x60);
  out.U8(0xEA);
  out.U16(0);
  return out.data();
}

}  // namespace writers
