#include "tools/layercheck/scan.h"

#include <cctype>

namespace layercheck {

namespace {

bool IdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IdentChar(char c) { return IdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

struct Token {
  int line;
  bool ident;
  std::string text;  // identifiers and punctuators; literals and numbers are placeholders
};

// The prefixes a string or character literal may carry; the ones ending in R are raw strings.
bool IsLiteralPrefix(const std::string& s) {
  return s == "L" || s == "u" || s == "U" || s == "u8" || s == "R" || s == "LR" || s == "uR" || s == "UR" ||
         s == "u8R";
}

class Lexer {
 public:
  Lexer(const std::string& text, Scan* out) : s_(text), n_(text.size()), out_(out) {}

  std::vector<Token> Run() {
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;  // a byte-order mark is no token
    while (i_ < n_) Step();
    return std::move(tokens_);
  }

 private:
  char At(size_t k) const { return k < n_ ? s_[k] : '\0'; }

  void Step() {
    char c = s_[i_];
    if (c == '\n') {
      ++line_;
      lineStart_ = true;
      ++i_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i_;
    } else if (c == '\\' && At(i_ + 1) == '\n') {  // a spliced line goes on the logical line
      ++line_;
      i_ += 2;
    } else if (c == '/' && At(i_ + 1) == '/') {
      LineComment();
    } else if (c == '/' && At(i_ + 1) == '*') {
      BlockComment();
    } else if (c == '#' && lineStart_) {
      Directive();
    } else {
      lineStart_ = false;
      if (std::isdigit(static_cast<unsigned char>(c)) ||
          (c == '.' && std::isdigit(static_cast<unsigned char>(At(i_ + 1))))) {
        Number();
      } else if (IdentStart(c)) {
        Identifier();
      } else if (c == '"' || c == '\'') {
        Literal(c);
      } else {
        Punctuator();
      }
    }
  }

  void LineComment() {
    while (i_ < n_ && s_[i_] != '\n') {
      if (s_[i_] == '\\' && At(i_ + 1) == '\n') {
        ++line_;
        ++i_;
      }
      ++i_;
    }
  }

  void BlockComment() {
    i_ += 2;
    while (i_ < n_ && !(s_[i_] == '*' && At(i_ + 1) == '/')) {
      if (s_[i_] == '\n') ++line_;
      ++i_;
    }
    i_ = i_ + 2 < n_ ? i_ + 2 : n_;
  }

  // "#include <x>" or "#include "x"" is read here; the rest of any directive is lexed as code (a macro's body
  // can call a function).
  void Directive() {
    lineStart_ = false;
    ++i_;
    while (i_ < n_ && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    size_t start = i_;
    while (i_ < n_ && IdentChar(s_[i_])) ++i_;
    if (s_.compare(start, i_ - start, "include") != 0) return;
    while (i_ < n_ && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    char open = At(i_);
    if (open != '<' && open != '"') return;  // an include through a macro
    char close = open == '<' ? '>' : '"';
    size_t end = i_ + 1;
    while (end < n_ && s_[end] != close && s_[end] != '\n') ++end;
    if (end >= n_ || s_[end] != close) return;  // unterminated: no header name
    out_->includes.push_back({line_, open, s_.substr(i_ + 1, end - i_ - 1)});
    i_ = end + 1;
  }

  // A preprocessing number, digit separators included (1'000 is no character literal).
  void Number() {
    ++i_;
    while (i_ < n_) {
      char c = s_[i_];
      char prev = s_[i_ - 1];
      if (IdentChar(c) || c == '.') {
        ++i_;
      } else if (c == '\'' && IdentChar(At(i_ + 1))) {
        i_ += 2;
      } else if ((c == '+' || c == '-') && (prev == 'e' || prev == 'E' || prev == 'p' || prev == 'P')) {
        ++i_;
      } else {
        break;
      }
    }
    tokens_.push_back({line_, false, "0"});
  }

  void Identifier() {
    size_t start = i_;
    while (i_ < n_ && IdentChar(s_[i_])) ++i_;
    std::string name = s_.substr(start, i_ - start);
    char next = At(i_);
    if ((next == '"' || next == '\'') && IsLiteralPrefix(name)) {
      if (name.back() == 'R' && next == '"' && RawString()) return;
      Literal(next);
      return;
    }
    tokens_.push_back({line_, true, std::move(name)});
  }

  // An ordinary literal ends at its closing quote, or at the end of the line when it has none.
  void Literal(char quote) {
    ++i_;
    while (i_ < n_ && s_[i_] != quote && s_[i_] != '\n') {
      if (s_[i_] == '\\' && i_ + 1 < n_) {
        if (s_[i_ + 1] == '\n') ++line_;
        ++i_;
      }
      ++i_;
    }
    if (i_ < n_ && s_[i_] == quote) ++i_;
    tokens_.push_back({line_, false, "\"\""});
  }

  // R"delim( ... )delim"; false when the opening is not a raw string's (read as an ordinary literal then).
  bool RawString() {
    size_t open = i_ + 1;
    size_t paren = open;
    while (paren < n_ && paren - open <= 16 && s_[paren] != '(') {
      char c = s_[paren];
      if (c == ' ' || c == ')' || c == '\\' || c == '\n' || c == '\t' || c == '"') return false;
      ++paren;
    }
    if (paren >= n_ || s_[paren] != '(') return false;
    std::string end = ")" + s_.substr(open, paren - open) + "\"";
    size_t close = s_.find(end, paren + 1);
    size_t stop = close == std::string::npos ? n_ : close + end.size();
    for (size_t k = i_; k < stop; ++k) line_ += s_[k] == '\n';
    i_ = stop;
    tokens_.push_back({line_, false, "\"\""});
    return true;
  }

  void Punctuator() {
    if ((s_[i_] == ':' && At(i_ + 1) == ':') || (s_[i_] == '-' && At(i_ + 1) == '>')) {
      tokens_.push_back({line_, false, s_.substr(i_, 2)});
      i_ += 2;
    } else {
      tokens_.push_back({line_, false, std::string(1, s_[i_])});
      ++i_;
    }
  }

  const std::string& s_;
  size_t n_;
  size_t i_ = 0;
  int line_ = 1;
  bool lineStart_ = true;
  Scan* out_;
  std::vector<Token> tokens_;
};

// The keywords that may stand before "::name(" without qualifying it ("return ::exit(1)").
bool IsKeyword(const std::string& s) {
  static const std::set<std::string> keywords = {
      "return", "else",   "do",    "case", "throw",  "new",    "delete", "co_return", "co_await", "co_yield",
      "and",    "or",     "not",   "xor",  "bitand", "bitor",  "compl",  "not_eq",    "and_eq",   "or_eq",
      "xor_eq", "sizeof", "const", "void", "auto",   "static", "inline", "extern"};
  return keywords.count(s) > 0;
}

}  // namespace

Scan ScanSource(const std::string& text, const std::set<std::string>& functions) {
  Scan out;
  std::vector<Token> tokens = Lexer(text, &out).Run();
  for (size_t k = 0; k + 1 < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (!t.ident || tokens[k + 1].text != "(" || !functions.count(t.text)) continue;
    const std::string prev = k > 0 ? tokens[k - 1].text : "";
    if (prev == "." || prev == "->") continue;
    std::string name = t.text;
    if (prev == "::") {
      const Token* owner = k > 1 ? &tokens[k - 2] : nullptr;
      if (owner != nullptr && owner->text == "std") {
        name = "std::" + name;
      } else if (owner != nullptr && ((owner->ident && !IsKeyword(owner->text)) || owner->text == ">")) {
        continue;  // another namespace's or class's function
      } else {
        name = "::" + name;
      }
    }
    out.calls.push_back({t.line, name});
  }
  return out;
}

}  // namespace layercheck
