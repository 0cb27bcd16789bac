/*
 * Expands an effect's directives and macros before shader compilation. Run reads the source one
 * logical line at a time, hands directive lines to Directive and other kept lines to Expand, and
 * writes each line's newlines to the output so the line layout survives. The macro table and the
 * first error belong to the Preprocessor and are shared by every nested #include, which recurses
 * through Run with a depth. Conditional groups and the open-comment flag are per Run, so a file
 * must close its own #if groups. #if text has `defined` resolved first, is then macro-expanded,
 * and is read by ExpressionReader.
 */
#include "runtime/fx/preprocessor.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "runtime/fx/depth_guard.h"

namespace ember {
namespace {

// Limits: 16 nested includes, 16 MiB of output (16 << 20 bytes) and 64 nested macro rescans.
constexpr int kMaxIncludeDepth = 16;
constexpr size_t kMaxOutputBytes = size_t(16) << 20;
constexpr int kMaxExpansionDepth = 64;
// Brackets and operators of an #if nest deeper than any real file; this keeps a hostile one
// off the stack's end.
constexpr int kMaxExpressionDepth = 64;

// `parameters` is filled only for a function-like macro; `body` is the trimmed text after the name
// or the parameter list.
struct Macro {
  bool function = false;
  std::vector<std::string> parameters;
  std::string body;
};

// The cast to uint8_t keeps a negative char out of the <cctype> functions, where it is undefined
// behaviour.
bool IsIdentStart(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
bool IsIdent(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

// Returns an empty string for text that is all whitespace.
std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(uint8_t(text[b]))) ++b;
  while (e > b && std::isspace(uint8_t(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// A conditional group: whether its current branch is kept, and whether one was already.
struct Conditional {
  // `parentActive` is whether the enclosing code was kept at the #if, and it bounds every branch.
  // `taken` stays true once any branch has been kept, which turns off later #elif and #else
  // branches. `sawElse` rejects a further #elif or #else.
  bool parentActive;
  bool active;
  bool taken;
  bool sawElse;
};

class Preprocessor {
 public:
  // The include reader and the output string are held by reference and must outlive the
  // Preprocessor.
  Preprocessor(const FxIncludeReader& include, std::string& out) : include_(include), out_(out) {}

  void Define(const std::string& name, const std::string& value) {
    macros_[name] = Macro{false, {}, value};
  }

  // `depth` is 0 for the top file and one more for each #include level.
  bool Run(std::string_view source, const std::string& file, int depth) {
    std::vector<Conditional> stack;
    bool inComment = false;
    size_t pos = 0;
    int line = 0;
    while (pos < source.size()) {
      // A logical line: physical lines joined where one ends with a backslash.
      std::string logical;
      // Counts the physical lines joined into this logical line.
      int physical = 0;
      for (;;) {
        const size_t end = source.find('\n', pos);
        std::string_view piece =
            source.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? source.size() : end + 1;
        ++physical;
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        // A trailing backslash joins lines only when more text follows, so on the file's last line
        // it stays in the text.
        if (!piece.empty() && piece.back() == '\\' && pos < source.size()) {
          logical.append(piece.substr(0, piece.size() - 1));
          continue;
        }
        logical.append(piece);
        break;
      }
      // `firstLine` is where the logical line starts and is the number errors report, while `line`
      // moves on to its last physical line. Example: with `line` at 4 and three joined lines,
      // firstLine is 5 and line becomes 7.
      line += 1;
      const int firstLine = line;
      line += physical - 1;
      // Read before the directive runs, so an #else or #endif is judged by the state of the group
      // it changes.
      const bool active = stack.empty() || stack.back().active;
      const std::string trimmed = Trim(logical);
      if (!inComment && !trimmed.empty() && trimmed[0] == '#') {
        const std::string directive = WithoutComments(trimmed.substr(1), inComment);
        if (!Directive(directive, file, firstLine, depth, stack, active)) return false;
        // An included file's text stands where the #include was; other directives leave lines.
        // A comment the directive opens goes on over the next lines, which must see it open.
        if (inComment && (stack.empty() || stack.back().active)) out_ += "/*";
      } else if (active) {
        if (!Expand(logical, inComment, file, firstLine)) return false;
      } else {
        // Skipped lines are still scanned, so a comment opened or closed in a dropped branch is
        // known to the lines after it.
        TrackComments(logical, inComment);
      }
      // Every logical line, including a directive or a dropped line, leaves as many newlines as it
      // had physical lines.
      out_.append(size_t(physical), '\n');
      if (out_.size() > kMaxOutputBytes)
        return Fail(file, firstLine, "the expanded effect is too large");
    }
    // An unclosed group is reported at the file's last line.
    if (!stack.empty()) return Fail(file, line, "#if without #endif");
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  // Only the first message is kept, so callers that fail as they unwind do not overwrite the
  // innermost cause. The column is always 1.
  bool Fail(const std::string& file, int line, const std::string& message) {
    if (error_.empty()) error_ = file + "(" + std::to_string(line) + ",1): error: " + message;
    return false;
  }

  // A directive's text with its comments made spaces, as C does before reading directives;
  // `inComment` tells whether a /* comment is still open at its end.
  static std::string WithoutComments(const std::string& text, bool& inComment) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (inComment) {
        if (text.compare(i, 2, "*/") == 0) {
          inComment = false;
          ++i;
        }
        continue;
      }
      if (text.compare(i, 2, "//") == 0) break;
      if (text.compare(i, 2, "/*") == 0) {
        // A block comment becomes one space, so the tokens on either side stay apart.
        out += ' ';
        inComment = true;
        ++i;
        continue;
      }
      out += text[i];
      if (text[i] != '"') continue;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) out += text[i++];
        out += text[i];
      }
      if (i < text.size()) out += '"';
    }
    return Trim(out);
  }

  // Does the same scan as WithoutComments but writes nothing. Strings are skipped so that comment
  // marks inside them are ignored.
  static void TrackComments(const std::string& text, bool& inComment) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (inComment) {
        if (text.compare(i, 2, "*/") == 0) {
          inComment = false;
          ++i;
        }
      } else if (text.compare(i, 2, "//") == 0) {
        return;
      } else if (text.compare(i, 2, "/*") == 0) {
        inComment = true;
        ++i;
      } else if (text[i] == '"') {
        for (++i; i < text.size() && text[i] != '"'; ++i)
          if (text[i] == '\\') ++i;
      }
    }
  }

  // Conditional directives are handled even in dropped code so that nesting stays counted; every
  // other directive is ignored there.
  bool Directive(const std::string& text, const std::string& file, int line, int depth,
                 std::vector<Conditional>& stack, bool active) {
    size_t i = 0;
    while (i < text.size() && std::isspace(uint8_t(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && IsIdent(text[i])) ++i;
    const std::string name = text.substr(start, i - start);
    const std::string rest = Trim(std::string_view(text).substr(i));
    if (name == "if" || name == "ifdef" || name == "ifndef") {
      bool value = false;
      // In dropped code the condition is not evaluated: the group is pushed inactive with `taken`
      // false, and a false `parentActive` keeps all of its branches off.
      if (active) {
        if (name == "if") {
          long long result = 0;
          if (!Evaluate(rest, file, line, result)) return false;
          value = result != 0;
        } else {
          const bool defined = macros_.count(FirstIdentifier(rest)) > 0;
          value = name == "ifdef" ? defined : !defined;
        }
      }
      stack.push_back(Conditional{active, active && value, active && value, false});
      return true;
    }
    if (name == "elif" || name == "else" || name == "endif") {
      if (stack.empty()) return Fail(file, line, "#" + name + " without #if");
      Conditional& group = stack.back();
      if (name == "endif") {
        stack.pop_back();
        return true;
      }
      if (group.sawElse) return Fail(file, line, "#" + name + " after #else");
      // A branch can be kept only if no earlier one was. Example: with #if 0, #elif 1, #elif 1,
      // the first #elif evaluates to 1 and sets `taken`, so the second gets false without being
      // evaluated.
      bool value = !group.taken;
      if (name == "elif" && value && group.parentActive) {
        long long result = 0;
        if (!Evaluate(rest, file, line, result)) return false;
        value = result != 0;
      }
      group.sawElse = name == "else";
      group.active = group.parentActive && value;
      group.taken = group.taken || group.active;
      return true;
    }
    if (!active) return true;
    if (name == "define") return DefineFrom(rest, file, line);
    if (name == "undef") {
      // Undefining a name that has no macro does nothing.
      macros_.erase(FirstIdentifier(rest));
      return true;
    }
    if (name == "include") return Include(rest, file, line, depth);
    if (name == "error") return Fail(file, line, "#error " + rest);
    // #pragma, #line and the like are the shader compiler's.
    out_ += '#';
    out_ += text;
    return true;
  }

  static std::string FirstIdentifier(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsIdent(text[i])) ++i;
    return text.substr(0, i);
  }

  // A function-like macro needs '(' right after the name: "F (x)" defines an object-like F whose
  // body is "(x)". Redefining a name replaces its earlier macro.
  bool DefineFrom(const std::string& text, const std::string& file, int line) {
    size_t i = 0;
    while (i < text.size() && IsIdent(text[i])) ++i;
    // Rejects an empty name and one that starts with a digit.
    if (i == 0 || !IsIdentStart(text[0])) return Fail(file, line, "#define without a name");
    const std::string name = text.substr(0, i);
    Macro macro;
    if (i < text.size() && text[i] == '(') {
      macro.function = true;
      const size_t close = text.find(')', i);
      if (close == std::string::npos) return Fail(file, line, "#define " + name + " without ')'");
      std::string list = text.substr(i + 1, close - i - 1);
      size_t at = 0;
      // `<=` lets an empty list finish its single empty piece, which is then dropped. Example: "a,
      // ,b" gives the parameters a and b.
      while (at <= list.size()) {
        const size_t comma = list.find(',', at);
        const std::string parameter = Trim(std::string_view(list).substr(
            at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!parameter.empty()) macro.parameters.push_back(parameter);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      // The parameter list ends at the first ')' after the name.
      i = close + 1;
    }
    macro.body = Trim(std::string_view(text).substr(i));
    macros_[name] = macro;
    return true;
  }

  bool Include(const std::string& text, const std::string& file, int line, int depth) {
    // The depth is checked before the file is read, so at most 16 levels of files are ever opened.
    if (depth >= kMaxIncludeDepth) return Fail(file, line, "#include nested too deeply");
    if (text.size() < 2 || !((text[0] == '"' && text.find('"', 1) != std::string::npos) ||
                             (text[0] == '<' && text.find('>', 1) != std::string::npos)))
      return Fail(file, line, "#include needs a \"file\" or a <file>");
    const bool system = text[0] == '<';
    // The name is the text between the opening quote or '<' and the first matching closer.
    // Anything after the closer is ignored.
    const std::string name = text.substr(1, text.find(system ? '>' : '"', 1) - 1);
    std::string included, path, reason;
    // Fails when the reader is unset or reports failure; its `reason` is shown when it gave one.
    if (!include_ || !include_(name, system, file, included, path, reason))
      return Fail(
          file, line,
          "cannot #include \"" + name + "\": " + (reason.empty() ? "no way to read it" : reason));
    // Errors in the included text name the path the reader returned, or the requested name when
    // the path is empty.
    return Run(included, path.empty() ? name : path, depth + 1);
  }

  // Expands the macros of an active line outside its comments and strings.
  bool Expand(const std::string& text, bool& inComment, const std::string& file, int line) {
    std::string plain;  // the code between comments, expanded a stretch at a time
    auto flush = [&]() {
      if (plain.empty()) return true;
      std::string expanded;
      std::set<std::string> hidden;
      if (!ExpandText(plain, hidden, 0, expanded))
        return Fail(file, line, "macro expansion too deep or too large");
      out_ += expanded;
      plain.clear();
      return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
      if (inComment) {
        out_ += text[i];
        if (text.compare(i, 2, "*/") == 0) {
          out_ += '/';
          ++i;
          inComment = false;
        }
        continue;
      }
      // A line comment is copied to the end of the line without expansion.
      if (text.compare(i, 2, "//") == 0) {
        if (!flush()) return false;
        out_.append(text, i, std::string::npos);
        return true;
      }
      if (text.compare(i, 2, "/*") == 0) {
        if (!flush()) return false;
        out_ += "/*";
        ++i;
        inComment = true;
        continue;
      }
      plain += text[i];
    }
    return flush();
  }

  // Replaces the macros of `text`, rescanning each replacement with its own name hidden.
  bool ExpandText(const std::string& text, std::set<std::string>& hidden, int depth,
                  std::string& out) {
    if (depth > kMaxExpansionDepth) return false;
    for (size_t i = 0; i < text.size();) {
      // Macros that each name the next twice grow without end: stop at the output's limit.
      if (out.size() > kMaxOutputBytes) return false;
      const char c = text[i];
      if (c == '"') {
        const size_t start = i;
        for (++i; i < text.size() && text[i] != '"'; ++i)
          if (text[i] == '\\') ++i;
        // An unterminated string runs to the end of the text.
        i = i < text.size() ? i + 1 : text.size();
        out.append(text, start, i - start);
        continue;
      }
      if (std::isdigit(uint8_t(c))) {  // numbers such as 1e5f are no identifiers
        while (i < text.size() && (IsIdent(text[i]) || text[i] == '.')) out += text[i++];
        continue;
      }
      if (!IsIdentStart(c)) {
        out += text[i++];
        continue;
      }
      const size_t start = i;
      while (i < text.size() && IsIdent(text[i])) ++i;
      const std::string name = text.substr(start, i - start);
      auto found = macros_.find(name);
      if (found == macros_.end() || hidden.count(name)) {
        out += name;
        continue;
      }
      const Macro& macro = found->second;
      // An object-like body containing ## goes through Substitute with no arguments so its pastes
      // are made.
      std::string replacement =
          macro.body.find("##") == std::string::npos ? macro.body : Substitute(macro, {});
      // A function-like name needs '(' after optional spaces within the same text. Without one, or
      // when the parentheses do not close, only the name is copied and scanning continues right
      // after it.
      if (macro.function) {
        size_t open = i;
        while (open < text.size() && std::isspace(uint8_t(text[open]))) ++open;
        if (open >= text.size() || text[open] != '(') {
          out += name;  // a function-like macro's name without arguments stays a name
          continue;
        }
        std::vector<std::string> arguments;
        size_t end = 0;
        if (!SplitArguments(text, open, arguments, end)) {
          out += name;
          continue;
        }
        i = end;
        // Arguments go into the body unexpanded and are expanded with it in the rescan. That
        // rescan sees only the replacement, not the text after the call.
        replacement = Substitute(macro, arguments);
      }
      // The name is hidden only while its replacement is rescanned. Example: with #define A A+1,
      // "A" becomes "A+1" and the inner A is left as it is.
      hidden.insert(name);
      const bool ok = ExpandText(replacement, hidden, depth + 1, out);
      hidden.erase(name);
      if (!ok) return false;
    }
    return true;
  }

  // `open` is the index of '('. Commas split arguments only outside nested parentheses. `end` is
  // set to the index just past the closing ')'. "F()" gives one empty argument, and false means no
  // closing ')'.
  static bool SplitArguments(const std::string& text, size_t open,
                             std::vector<std::string>& arguments, size_t& end) {
    int nesting = 0;
    std::string current;
    for (size_t i = open + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '(') ++nesting;
      if (c == ')' && nesting-- == 0) {
        arguments.push_back(Trim(current));
        end = i + 1;
        return true;
      }
      if (c == ',' && nesting == 0) {
        arguments.push_back(Trim(current));
        current.clear();
        continue;
      }
      current += c;
    }
    return false;
  }

  // The body with each parameter replaced by its argument, #parameter made a string and the
  // two sides of ## pasted into one token; the caller rescans the result.
  static std::string Substitute(const Macro& macro, const std::vector<std::string>& arguments) {
    std::string out;
    const std::string& body = macro.body;
    auto argument = [&](const std::string& word) -> const std::string* {
      for (size_t index = 0; index < macro.parameters.size() && index < arguments.size(); ++index)
        if (macro.parameters[index] == word) return &arguments[index];
      return nullptr;
    };
    auto skipSpace = [&](size_t i) {
      while (i < body.size() && std::isspace(uint8_t(body[i]))) ++i;
      return i;
    };
    for (size_t i = 0; i < body.size();) {
      if (body.compare(i, 2, "##") == 0) {
        while (!out.empty() && std::isspace(uint8_t(out.back()))) out.pop_back();
        i = skipSpace(i + 2);
        continue;
      }
      if (body[i] == '"' || body[i] == '\'') {
        const char quote = body[i];
        const size_t start = i;
        for (++i; i < body.size() && body[i] != quote; ++i)
          if (body[i] == '\\') ++i;
        i = std::min(i + 1, body.size());
        out.append(body, start, i - start);
        continue;
      }
      // '#' makes a string only in a function-like body and only when a parameter follows it.
      // Otherwise the '#' is copied as it is.
      if (body[i] == '#' && macro.function) {
        size_t at = skipSpace(i + 1);
        const size_t start = at;
        while (at < body.size() && IsIdent(body[at])) ++at;
        const std::string* value = argument(body.substr(start, at - start));
        if (value) {
          out += Stringize(*value);
          i = at;
          continue;
        }
      }
      if (!IsIdentStart(body[i])) {
        out += body[i++];
        continue;
      }
      const size_t start = i;
      while (i < body.size() && IsIdent(body[i])) ++i;
      const std::string word = body.substr(start, i - start);
      const std::string* value = argument(word);
      out += value ? *value : word;
    }
    return out;
  }

  // #x: the argument's text in quotes, with the quotes and backslashes of its strings escaped.
  static std::string Stringize(const std::string& text) {
    std::string out = "\"";
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"' || (inString && c == '\\')) out += '\\';
      out += c;
      if (inString && c == '\\' && i + 1 < text.size()) {
        const char escaped = text[++i];  // stays in the string, whatever it is
        if (escaped == '"' || escaped == '\\') out += '\\';
        out += escaped;
      } else if (c == '"') {
        inString = !inString;
      }
    }
    return out + "\"";
  }

  // #if: `defined` first, then the macros, then what is left of the names reads 0.
  bool Evaluate(const std::string& text, const std::string& file, int line, long long& result) {
    std::string resolved;
    for (size_t i = 0; i < text.size();) {
      // Matches `defined` only as a whole word.
      if (text.compare(i, 7, "defined") == 0 && (i + 7 >= text.size() || !IsIdent(text[i + 7])) &&
          (i == 0 || !IsIdent(text[i - 1]))) {
        i += 7;
        while (i < text.size() && std::isspace(uint8_t(text[i]))) ++i;
        const bool paren = i < text.size() && text[i] == '(';
        if (paren) ++i;
        while (i < text.size() && std::isspace(uint8_t(text[i]))) ++i;
        const size_t start = i;
        while (i < text.size() && IsIdent(text[i])) ++i;
        resolved += macros_.count(text.substr(start, i - start)) ? " 1 " : " 0 ";
        while (paren && i < text.size() && text[i] != ')') ++i;
        if (paren && i < text.size()) ++i;
        continue;
      }
      resolved += text[i++];
    }
    std::string expanded;
    std::set<std::string> hidden;
    if (!ExpandText(resolved, hidden, 0, expanded))
      return Fail(file, line, "macro expansion too deep or too large");
    ExpressionReader reader{expanded, 0, true};
    result = reader.Conditional();
    reader.SkipSpace();
    // Checked before `ok`, since going too deep clears both flags and needs its own message.
    if (reader.tooDeep) return Fail(file, line, "#if expression nested too deeply");
    // All of the expanded text must be consumed; leftover tokens make it unreadable.
    if (!reader.ok || reader.pos != expanded.size())
      return Fail(file, line, "#if cannot read \"" + Trim(text) + "\"");
    return true;
  }

  // Integer expressions as C reads them; names left over read 0.
  struct ExpressionReader {
    const std::string& text;
    size_t pos;
    bool ok;
    int depth = 0;
    bool tooDeep = false;

    void SkipSpace() {
      while (pos < text.size() && std::isspace(uint8_t(text[pos]))) ++pos;
    }
    // Refuses a one-character operator from "<>&|=" that is followed by the same character or by
    // '='. Example: on "1 && 0", the "&" level refuses "&&" and the "&&" level above takes it.
    bool Take(const char* op) {
      SkipSpace();
      const size_t n = std::char_traits<char>::length(op);
      if (text.compare(pos, n, op) != 0) return false;
      // "<" is not the start of "<<" or "<="; "&" is not "&&"; and so on.
      if (n == 1 && pos + 1 < text.size() && std::strchr("<>&|=", op[0]) &&
          (text[pos + 1] == op[0] || text[pos + 1] == '='))
        return false;
      pos += n;
      return true;
    }
    bool WithinLimit(const DepthGuard& guard) {
      if (!guard.TooDeep()) return true;
      tooDeep = true;
      ok = false;
      return false;
    }
    // The branches nest to the right, and both are parsed whatever the condition is.
    long long Conditional() {
      DepthGuard guard(depth, kMaxExpressionDepth);
      if (!WithinLimit(guard)) return 0;
      long long condition = Binary(0);
      if (Take("?")) {
        long long a = Conditional();
        if (!Take(":")) ok = false;
        long long b = Conditional();
        return condition ? a : b;
      }
      return condition;
    }
    // Precedence climbing over C's binary operators, loosest first.
    long long Binary(int level) {
      static const std::vector<std::vector<const char*>> kLevels = {{"||"},
                                                                    {"&&"},
                                                                    {"|"},
                                                                    {"^"},
                                                                    {"&"},
                                                                    {"==", "!="},
                                                                    {"<=", ">=", "<", ">"},
                                                                    {"<<", ">>"},
                                                                    {"+", "-"},
                                                                    {"*", "/", "%"}};
      if (level == int(kLevels.size())) return Unary();
      long long left = Binary(level + 1);
      for (;;) {
        const char* matched = nullptr;
        for (const char* op : kLevels[size_t(level)])
          if (Take(op)) {
            matched = op;
            break;
          }
        if (!matched) return left;
        const long long right = Binary(level + 1);
        const std::string op = matched;
        if (op == "||")
          left = left || right;
        else if (op == "&&")
          left = left && right;
        else if (op == "|")
          left |= right;
        else if (op == "^")
          left ^= right;
        else if (op == "&")
          left &= right;
        else if (op == "==")
          left = left == right;
        else if (op == "!=")
          left = left != right;
        else if (op == "<=")
          left = left <= right;
        else if (op == ">=")
          left = left >= right;
        else if (op == "<")
          left = left < right;
        else if (op == ">")
          left = left > right;
        else if (op == "<<")
          left = right >= 0 && right < 63 ? left << right : 0;
        else if (op == ">>")
          left = right >= 0 && right < 63 ? left >> right : 0;
        else if (op == "+")
          left = (long long)((unsigned long long)left + (unsigned long long)right);
        else if (op == "-")
          left = (long long)((unsigned long long)left - (unsigned long long)right);
        else if (op == "*")
          left = (long long)((unsigned long long)left * (unsigned long long)right);
        else if (right == 0 || (left == LLONG_MIN && right == -1))
          ok = false;
        else
          left = op == "/" ? left / right : left % right;
      }
    }
    long long Unary() {
      DepthGuard guard(depth, kMaxExpressionDepth);
      if (!WithinLimit(guard)) return 0;
      if (Take("!")) return !Unary();
      if (Take("~")) return ~Unary();
      // Negating through unsigned arithmetic wraps LLONG_MIN instead of overflowing.
      if (Take("-")) return (long long)(0ull - (unsigned long long)Unary());
      if (Take("+")) return Unary();
      if (Take("(")) {
        long long value = Conditional();
        if (!Take(")")) ok = false;
        return value;
      }
      SkipSpace();
      if (pos < text.size() && std::isdigit(uint8_t(text[pos]))) {
        const char* start = text.c_str() + pos;
        char* end = nullptr;
        // Base 0 reads hex (0x1F) and octal (010) as C does. Any u or l suffixes are then skipped.
        const long long value = (long long)std::strtoull(start, &end, 0);
        pos += size_t(end - start);
        while (pos < text.size() && std::strchr("uUlL", text[pos])) ++pos;
        return value;
      }
      // Any name still left after expansion reads 0.
      if (pos < text.size() && IsIdentStart(text[pos])) {
        while (pos < text.size() && IsIdent(text[pos])) ++pos;
        return 0;
      }
      ok = false;
      return 0;
    }
  };

  const FxIncludeReader& include_;
  std::string& out_;
  // Shared by the top file and every file it includes, so a macro defined in an include stays
  // defined after it.
  std::map<std::string, Macro> macros_;
  std::string error_;
};

}  // namespace

// Each entry in `defines` becomes an object-like macro before the source is read, and a #define in
// the source can replace it. A null fileName is reported as "effect". On failure `out` is emptied
// and `error` holds the first message.
bool PreprocessEffect(std::string_view source, const char* fileName,
                      const std::vector<FxMacro>& defines, const FxIncludeReader& include,
                      std::string& out, std::string& error) {
  out.clear();
  Preprocessor preprocessor(include, out);
  for (const FxMacro& macro : defines) preprocessor.Define(macro.name, macro.value);
  if (!preprocessor.Run(source, fileName ? fileName : "effect", 0)) {
    error = preprocessor.Error();
    out.clear();
    return false;
  }
  return true;
}

}  // namespace ember
