/*
 * Turns effect source into tokens that carry byte offsets and line and column positions, ending
 * with an End token. Run alternates SkipSpace, which passes whitespace, comments and preprocessor
 * lines and records where the next token starts, with reading one token chosen by its first
 * character: identifier, number, string or a one-character punctuation. Line and column come from
 * line_ and lineStart_, which Advance updates at each newline, so every step that can pass a
 * newline goes through Advance. An error stops the scan with a position and a message.
 */
#include "runtime/fx/lexer.h"

#include "runtime/fx/states.h"

namespace ember {
namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}

  bool Run(std::vector<FxToken>& tokens, FxSourcePos& errorAt, std::string& error) {
    // SkipSpace fails only on an unterminated comment, which ends the loop with false.
    while (SkipSpace(errorAt, error)) {
      if (pos_ >= src_.size()) {
        tokens.push_back(Make(FxTokenKind::End, pos_));
        return true;
      }
      size_t start = pos_;
      char c = src_[pos_];
      if (IsIdentStart(c)) {
        while (pos_ < src_.size() && IsIdentChar(src_[pos_])) ++pos_;
        tokens.push_back(Make(FxTokenKind::Identifier, start));
      } else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() && IsDigit(src_[pos_ + 1]))) {
        LexNumber();
        tokens.push_back(Make(FxTokenKind::Number, start));
      } else if (c == '"') {
        if (!LexString(errorAt, error)) return false;
        tokens.push_back(Make(FxTokenKind::String, start));
      } else if (c == '#') {
        // Only a directive starts with '#', at the start of its line: after a token it is a
        // damaged word, which would otherwise hide what follows from the parser.
        errorAt = Here();
        error = "unexpected '#'";
        return false;
      } else {
        // Every other character is a token of its own, so "+=" is two Punct tokens; Adjacent tells
        // whether they touch.
        ++pos_;
        tokens.push_back(Make(FxTokenKind::Punct, start));
      }
      // The line a token started on; a '#' later on that line is then an error, not a directive.
      lastTokenLine_ = tokenWhere_.line;
    }
    return false;
  }

 private:
  FxSourcePos Here() const {
    // The column is the 1-based byte offset from the start of the current line.
    return FxSourcePos{line_, static_cast<uint32_t>(pos_ - lineStart_ + 1)};
  }

  FxToken Make(FxTokenKind kind, size_t start) {
    FxToken token;
    token.kind = kind;
    token.begin = start;
    token.end = pos_;
    token.text = src_.substr(start, pos_ - start);
    token.where = tokenWhere_;
    return token;
  }

  void Advance() {
    // Reads src_[pos_], so the caller must have checked pos_ < src_.size().
    if (src_[pos_] == '\n') {
      ++line_;
      lineStart_ = pos_ + 1;
    }
    ++pos_;
  }

  // Skips to the next token and records where it starts.
  bool SkipSpace(FxSourcePos& errorAt, std::string& error) {
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      if (c == '\n') {
        Advance();
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        Advance();
      } else if (c == '/' && Peek(1) == '/') {
        while (pos_ < src_.size() && src_[pos_] != '\n') Advance();
      } else if (c == '/' && Peek(1) == '*') {
        FxSourcePos at = Here();
        Advance();
        Advance();
        while (pos_ < src_.size() && !(src_[pos_] == '*' && Peek(1) == '/')) Advance();
        if (pos_ >= src_.size()) {
          errorAt = at;
          error = "unterminated comment";
          return false;
        }
        Advance();
        Advance();
      } else if (c == '#' && lastTokenLine_ != line_) {
        SkipDirective();
      } else {
        break;
      }
    }
    // Set even at the end of input, so the End token gets the position just past the last
    // character.
    tokenWhere_ = Here();
    return true;
  }

  // Preprocessor lines are glslang's business; a backslash continues them.
  void SkipDirective() {
    while (pos_ < src_.size() && src_[pos_] != '\n') {
      // The backslash is passed here and the newline by the Advance below, so the directive goes
      // on past the newline with line_ still counted; for "\\\r\n" the backslash and '\r' are
      // passed here.
      if (src_[pos_] == '\\' && Peek(1) == '\n')
        Advance();
      else if (src_[pos_] == '\\' && Peek(1) == '\r' && Peek(2) == '\n') {
        Advance();
        Advance();
      }
      Advance();
    }
  }

  void LexNumber() {
    // In "0x1e+2" the 'e' is a hex digit, so the '+' after it must end the number.
    bool hex = src_[pos_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X');
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      // Identifier characters and dots are taken without checking their form, so "1.5f", "1.2.3"
      // and "3abc" are each one Number token; whatever reads the number judges it.
      if (IsIdentChar(c) || c == '.') {
        Advance();
      } else if ((c == '+' || c == '-') && !hex && pos_ > 0 &&
                 (src_[pos_ - 1] == 'e' || src_[pos_ - 1] == 'E')) {
        Advance();
      } else {
        break;
      }
    }
  }

  bool LexString(FxSourcePos& errorAt, std::string& error) {
    FxSourcePos at = Here();
    Advance();
    while (pos_ < src_.size() && src_[pos_] != '"') {
      // A string never spans lines; reaching a newline reports it unterminated.
      if (src_[pos_] == '\n') break;
      // A backslash takes the next character with it, so \" does not close the string; before a
      // newline it does not, so the newline still ends the scan.
      if (src_[pos_] == '\\' && pos_ + 1 < src_.size() && src_[pos_ + 1] != '\n') Advance();
      Advance();
    }
    if (pos_ >= src_.size() || src_[pos_] != '"') {
      errorAt = at;
      error = "unterminated string";
      return false;
    }
    Advance();
    return true;
  }

  // '\0' past the end lets lookahead run without bounds checks.
  char Peek(size_t ahead) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

  std::string_view src_;
  size_t pos_ = 0;
  size_t lineStart_ = 0;
  uint32_t line_ = 1;
  // 0 means no token yet.
  uint32_t lastTokenLine_ = 0;
  FxSourcePos tokenWhere_;
};

}  // namespace

bool FxToken::IsNoCase(std::string_view word) const {
  // Only identifiers match, and without regard to case.
  return kind == FxTokenKind::Identifier && EqualsNoCase(text, word);
}

bool TokenizeEffect(std::string_view source, std::vector<FxToken>& tokens, FxSourcePos& errorAt,
                    std::string& error) {
  // Tokens from an earlier call are cleared.
  tokens.clear();
  Lexer lexer(source);
  return lexer.Run(tokens, errorAt, error);
}

}  // namespace ember
