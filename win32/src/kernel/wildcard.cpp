// The pattern is first turned into the DOS forms of its wildcards, as Windows does, and then
// matched by backtracking (patterns and names are short).
#include "kernel/wildcard.h"

#include "kernel/names.h"

#include <vector>

namespace w32::kernel {

namespace {

enum class Kind {
  kLiteral,
  kStar,     // any characters
  kDosStar,  // any characters that do not include the name's last dot
  kDosQm,    // one character; nothing at a dot or at the end of the name
  kDosDot,   // a dot, or nothing at the end of the name
};

struct Token {
  Kind kind;
  unsigned char upper;
};

std::vector<Token> Translate(std::string_view pattern) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c == '?') {
      tokens.push_back({Kind::kDosQm, 0});
    } else if (c == '*') {
      tokens.push_back({next == '.' ? Kind::kDosStar : Kind::kStar, 0});
    } else if (c == '.' && (next == '?' || next == '*' || next == '\0')) {
      tokens.push_back({Kind::kDosDot, 0});
    } else {
      tokens.push_back({Kind::kLiteral, UpperCp1252(static_cast<unsigned char>(c))});
    }
  }
  return tokens;
}

class Matcher {
 public:
  Matcher(std::vector<Token> tokens, std::string_view name)
      : tokens_(std::move(tokens)), name_(name), lastDot_(name.rfind('.')) {}

  bool Match(std::size_t t, std::size_t n) const {
    if (t == tokens_.size()) {
      return n == name_.size();
    }
    const Token& token = tokens_[t];
    bool atEnd = n == name_.size();
    switch (token.kind) {
      case Kind::kLiteral:
        return !atEnd && UpperCp1252(static_cast<unsigned char>(name_[n])) == token.upper &&
               Match(t + 1, n + 1);
      case Kind::kStar:
        for (std::size_t k = n; k <= name_.size(); ++k) {
          if (Match(t + 1, k)) {
            return true;
          }
        }
        return false;
      case Kind::kDosStar: {
        std::size_t limit =
            lastDot_ == std::string_view::npos || n > lastDot_ ? name_.size() : lastDot_;
        for (std::size_t k = n; k <= limit; ++k) {
          if (Match(t + 1, k)) {
            return true;
          }
        }
        return false;
      }
      case Kind::kDosQm:
        if (atEnd || name_[n] == '.') {
          std::size_t after = t;
          while (after < tokens_.size() && tokens_[after].kind == Kind::kDosQm) {
            ++after;
          }
          return Match(after, n);
        }
        return Match(t + 1, n + 1);
      case Kind::kDosDot:
        if (atEnd) {
          return Match(t + 1, n);
        }
        return name_[n] == '.' && Match(t + 1, n + 1);
    }
    return false;
  }

 private:
  std::vector<Token> tokens_;
  std::string_view name_;
  std::size_t lastDot_;
};

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  return Matcher(Translate(pattern), name).Match(0, 0);
}

}  // namespace w32::kernel
