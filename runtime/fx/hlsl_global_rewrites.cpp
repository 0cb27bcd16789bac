// Globals that Direct3D's compiler treats in ways glslang does not: statics computed by the
// file's own functions, and parameters a shader writes to.
#include <set>
#include <utility>

#include "runtime/fx/hlsl_rewrites.h"
#include "runtime/fx/hlsl_token_edits.h"

namespace ember {
namespace {

// For each token, whether it lies in a function's body (and not in a struct declared there).
std::vector<bool> InFunctionBodies(const std::vector<FxToken>& tokens) {
  std::vector<bool> inside(tokens.size(), false);
  int depth = 0;
  int bodyDepth = -1;  // the depth of the body being read; -1 outside every body
  int structDepth = -1;
  bool structNext = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const FxToken& token = tokens[i];
    if (token.Is("struct")) structNext = true;
    if (token.IsPunct('{')) {
      ++depth;
      const bool afterParameters =
          i > 0 && (tokens[i - 1].IsPunct(')') ||
                    (i > 2 && tokens[i - 1].kind == FxTokenKind::Identifier &&
                     tokens[i - 2].IsPunct(':') && tokens[i - 3].IsPunct(')')));
      if (depth == 1 && afterParameters) {
        bodyDepth = 1;
        // The parameters belong to the body: a parameter may have a parameter's name.
        size_t open = tokens[i - 1].IsPunct(')') ? i - 1 : i - 3;
        for (int parens = 0; open > 0; --open) {
          if (tokens[open].IsPunct(')')) ++parens;
          if (tokens[open].IsPunct('(') && --parens == 0) break;
        }
        for (size_t t = open; t < i; ++t) inside[t] = structDepth < 0;
      }
      if (structNext && structDepth < 0) structDepth = depth;
      structNext = false;
    }
    if (token.IsPunct(';')) structNext = false;
    inside[i] = bodyDepth > 0 && structDepth < 0;
    if (token.IsPunct('}')) {
      if (depth == structDepth) structDepth = -1;
      if (depth == bodyDepth) bodyDepth = -1;
      --depth;
    }
  }
  return inside;
}

// Whether the name at `i` is written to: assigned (with any of the compound operators),
// incremented or decremented, after its members and indices.
bool IsWritten(const std::vector<FxToken>& tokens, size_t i) {
  if (i >= 2 && Adjacent(tokens[i - 2], tokens[i - 1]) &&
      ((tokens[i - 1].IsPunct('+') && tokens[i - 2].IsPunct('+')) ||
       (tokens[i - 1].IsPunct('-') && tokens[i - 2].IsPunct('-'))))
    return true;
  size_t at = i + 1;
  for (;;) {
    if (tokens[at].IsPunct('.') && tokens[at + 1].kind == FxTokenKind::Identifier) {
      at += 2;
    } else if (tokens[at].IsPunct('[')) {
      at = MatchingClose(tokens, at);
      if (tokens[at].kind == FxTokenKind::End) return false;
      ++at;
    } else {
      break;
    }
  }
  if (tokens[at].kind == FxTokenKind::End) return false;
  const FxToken& op = tokens[at];
  const FxToken& next = tokens[at + 1];
  if (op.IsPunct('=')) return !(next.IsPunct('=') && Adjacent(op, next));
  if ((op.IsPunct('+') && next.IsPunct('+')) || (op.IsPunct('-') && next.IsPunct('-')))
    return Adjacent(op, next);
  for (char compound : {'+', '-', '*', '/', '%', '&', '|', '^'})
    if (op.IsPunct(compound) && next.IsPunct('=') && Adjacent(op, next)) return true;
  return false;
}

// Whether the local static at `i` starts from something other than constants. glslang crashes
// on such an initializer, which runs each time the shader does.
bool ComputedLocalStatic(const std::vector<FxToken>& tokens, size_t i) {
  size_t at = i + 1;
  while (tokens[at].kind != FxTokenKind::End && !tokens[at].IsPunct('=') &&
         !tokens[at].IsPunct(';'))
    ++at;
  if (!tokens[at].IsPunct('=')) return false;
  NumericType type;
  for (++at; tokens[at].kind != FxTokenKind::End && !tokens[at].IsPunct(';'); ++at) {
    if (tokens[at].kind == FxTokenKind::Identifier && !ReadNumericType(tokens[at].text, type) &&
        !tokens[at].Is("true") && !tokens[at].Is("false"))
      return true;
  }
  return false;
}

// Reads the initializer after the '=' at `at`, leaving `at` on the ',' or ';' after it;
// whether it calls one of `calls` or reads a static already `moved`.
bool ReadInitializer(const std::vector<FxToken>& tokens, const std::set<std::string_view>& calls,
                     const std::set<std::string_view>& moved, size_t& at) {
  bool computed = false;
  int nesting = 0;
  for (++at; tokens[at].kind != FxTokenKind::End; ++at) {
    const FxToken& token = tokens[at];
    if (nesting == 0 && (token.IsPunct(';') || token.IsPunct(','))) break;
    if (token.IsPunct('(') || token.IsPunct('[') || token.IsPunct('{')) ++nesting;
    if (token.IsPunct(')') || token.IsPunct(']') || token.IsPunct('}')) --nesting;
    if (token.kind != FxTokenKind::Identifier || tokens[at - 1].IsPunct('.')) continue;
    computed = computed || (calls.count(token.text) && tokens[at + 1].IsPunct('(')) ||
               moved.count(token.text);
  }
  return computed && (tokens[at].IsPunct(';') || tokens[at].IsPunct(','));
}

std::string Copy(std::string_view name) { return "ember_local_" + std::string(name); }

// Declares the copy of the parameter declared at `name` (global scope) after its ';'; false
// when the declaration is not one this can copy.
bool DeclareCopy(const std::string& hlsl, const std::vector<FxToken>& tokens, size_t name,
                 std::vector<TextEdit>& edits) {
  size_t first = name;
  while (first > 0 && tokens[first - 1].kind == FxTokenKind::Identifier) --first;
  std::string type;
  for (size_t t = first; t < name; ++t) {
    static const char* const kDropped[] = {"uniform", "extern", "shared", "const", "volatile"};
    bool dropped = false;
    for (const char* word : kDropped) dropped = dropped || tokens[t].Is(word);
    if (!dropped) type += std::string(tokens[t].text) + " ";
  }
  if (type.empty()) return false;
  size_t at = name + 1;
  std::string dimensions;
  while (tokens[at].IsPunct('[')) {
    const size_t close = MatchingClose(tokens, at);
    if (!tokens[close].IsPunct(']')) return false;
    dimensions += OneLine(
        std::string_view(hlsl).substr(tokens[at].begin, tokens[close].end - tokens[at].begin));
    at = close + 1;
  }
  while (tokens[at].kind != FxTokenKind::End && !tokens[at].IsPunct(';')) {
    if (tokens[at].IsPunct(',')) return false;  // several names in one declaration
    if (tokens[at].IsPunct('(') || tokens[at].IsPunct('[') || tokens[at].IsPunct('{'))
      at = MatchingClose(tokens, at);
    if (tokens[at].kind != FxTokenKind::End) ++at;
  }
  if (!tokens[at].IsPunct(';')) return false;
  edits.push_back({tokens[at].end, tokens[at].end,
                   " static " + type + Copy(tokens[name].text) + dimensions + " = " +
                       std::string(tokens[name].text) + ";"});
  return true;
}

}  // namespace

std::string RewriteParameterWrites(const std::string& hlsl,
                                   const std::vector<std::string>& parameters) {
  std::vector<FxToken> tokens;
  if (!TokenizeHlsl(hlsl, tokens)) return hlsl;
  const std::vector<bool> inside = InFunctionBodies(tokens);
  const std::set<std::string_view> names(parameters.begin(), parameters.end());
  auto isUse = [&](size_t i) {
    return tokens[i].kind == FxTokenKind::Identifier && names.count(tokens[i].text) &&
           (i == 0 || !tokens[i - 1].IsPunct('.'));
  };
  std::set<std::string_view> written;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (inside[i] && isUse(i) && IsWritten(tokens, i)) written.insert(tokens[i].text);
  if (written.empty()) return hlsl;

  // Direct3D's compiler gives each shader a copy of a parameter it writes: the functions read
  // and write the copy, which starts as the parameter.
  std::vector<TextEdit> edits;
  int depth = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].IsPunct('{') || tokens[i].IsPunct('(')) ++depth;
    if (tokens[i].IsPunct('}') || tokens[i].IsPunct(')')) --depth;
    if (!isUse(i) || !written.count(tokens[i].text)) continue;
    if (inside[i]) {
      edits.push_back({tokens[i].begin, tokens[i].end, Copy(tokens[i].text)});
    } else if (depth == 0 && i > 0 && tokens[i - 1].kind == FxTokenKind::Identifier &&
               !DeclareCopy(hlsl, tokens, i, edits)) {
      return hlsl;
    }
  }
  return ApplyEdits(hlsl, std::move(edits));
}

std::string RewriteStaticCalls(const std::string& hlsl, const std::vector<std::string>& functions,
                               std::string& initialization) {
  initialization.clear();
  std::vector<FxToken> tokens;
  if (!TokenizeHlsl(hlsl, tokens)) return hlsl;
  std::set<std::string_view> calls(functions.begin(), functions.end());
  std::set<std::string_view> moved;
  std::vector<TextEdit> edits;
  int depth = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].IsPunct('{') || tokens[i].IsPunct('(')) ++depth;
    if (tokens[i].IsPunct('}') || tokens[i].IsPunct(')')) --depth;
    if (!tokens[i].Is("static")) continue;
    if (depth > 0) {
      if (ComputedLocalStatic(tokens, i))
        edits.push_back({tokens[i].begin, tokens[i].end, Blanked(tokens[i].text)});
      continue;
    }
    // static [const] type name[dims] [: semantic] [= initializer] [, name ...];
    size_t name = i + 1;
    while (tokens[name].kind == FxTokenKind::Identifier &&
           tokens[name + 1].kind == FxTokenKind::Identifier)
      ++name;
    if (tokens[name].kind != FxTokenKind::Identifier) continue;
    std::string type;
    for (size_t t = i + 1; t < name; ++t)
      if (!tokens[t].Is("const")) type += std::string(tokens[t].text) + " ";
    bool anyMoved = false;
    size_t at = name;
    while (tokens[at].kind == FxTokenKind::Identifier) {
      const size_t declared = at++;
      while (tokens[at].IsPunct('[')) {
        at = MatchingClose(tokens, at);
        if (tokens[at].kind == FxTokenKind::End) return hlsl;
        ++at;
      }
      const size_t dimensionsEnd = at;
      if (tokens[at].IsPunct(':') && tokens[at + 1].kind == FxTokenKind::Identifier) at += 2;
      if (tokens[at].IsPunct('=')) {
        const size_t equals = at;
        if (ReadInitializer(tokens, calls, moved, at)) {
          // glslang crashes on a global initializer that calls a function, so the value is
          // computed at the start of each entry point instead, in declaration order, as
          // Direct3D's preshader computes it before the shader runs.
          const std::string_view source(hlsl);
          const size_t from = tokens[equals].begin, to = tokens[at].begin;
          const std::string dimensions = OneLine(source.substr(
              tokens[declared].end, tokens[dimensionsEnd - 1].end - tokens[declared].end));
          const std::string value =
              OneLine(source.substr(tokens[equals + 1].begin, to - tokens[equals + 1].begin));
          edits.push_back({from, to, Blanked(source.substr(from, to - from))});
          // On the line of the declaration, and where room allows the value in its column, so
          // that an error in it points into the file.
          std::string head = "{ " + type + "ember_value" + dimensions + " = ";
          const size_t column = tokens[equals + 1].where.column - 1;
          head.insert(0, column > head.size() ? column - head.size() : 0, ' ');
          initialization += "#line " + std::to_string(tokens[equals].where.line) + "\n" + head +
                            value + "; " + std::string(tokens[declared].text) +
                            " = ember_value; }\n";
          moved.insert(tokens[declared].text);
          anyMoved = true;
        }
      }
      if (!tokens[at].IsPunct(',')) break;
      ++at;
    }
    // What is computed cannot stay const; the others keep their values.
    for (size_t t = i + 1; anyMoved && t < name; ++t)
      if (tokens[t].Is("const"))
        edits.push_back({tokens[t].begin, tokens[t].end, Blanked(tokens[t].text)});
    i = at;
  }
  return ApplyEdits(hlsl, std::move(edits));
}

}  // namespace ember
