// Forms of HLSL that Direct3D's compiler reads and glslang does not: semantic suffixes,
// one-component vectors, flat initializer lists and constructors assigned to.
#include <cstdlib>
#include <set>
#include <utility>

#include "runtime/fx/hlsl_rewrites.h"
#include "runtime/fx/hlsl_token_edits.h"

namespace ember {
namespace {

// Only the text's characters are lowercased before comparing, so `suffix` must be given in
// lowercase. For example, "TEXCOORD0_CENTROID" matches "_centroid".
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[text.size() - suffix.size() + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) return false;
  }
  return true;
}

// Where a statement can start: after ';', '{' or '}', or at the start of the text.
bool StatementStart(const std::vector<FxToken>& tokens, size_t i) {
  return i == 0 || tokens[i - 1].IsPunct(';') || tokens[i - 1].IsPunct('{') ||
         tokens[i - 1].IsPunct('}');
}

// A component count of 1 gives the bare base name, so ("float", 1) gives "float" and ("float", 3)
// gives "float3".
std::string TypeName(const std::string& base, int components) {
  return components == 1 ? base : base + std::to_string(components);
}

// The overloads of `ember_assign_<type>` that take `parts` out parameters, one for each way
// of cutting the type's components into that many vectors. HLSL's overload resolution then
// picks the one whose widths match the targets.
std::string AssignHelpers(const std::string& base, int components, int parts) {
  const std::string type = TypeName(base, components);
  std::string out;
  // `widths` counts like an odometer whose digits run from 1 to 4. Every cut of up to four
  // components per part is visited, and only those summing to `components` are kept. For float4 in
  // 2 parts these are (1,3), (2,2) and (3,1), giving three overloads.
  std::vector<int> widths(size_t(parts), 1);
  for (;;) {
    int total = 0;
    for (int w : widths) total += w;
    if (total == components) {
      std::string params, body;
      int offset = 0;
      for (int p = 0; p < parts; ++p) {
        const int w = widths[size_t(p)];
        // For the (1,3) cut this builds "out float a0, out float3 a1, " and a body of "a0 = v.x;
        // a1 = v.yzw; ".
        params += "out " + TypeName(base, w) + " a" + std::to_string(p) + ", ";
        body += "a" + std::to_string(p) + " = v." +
                std::string("xyzw").substr(size_t(offset), size_t(w)) + "; ";
        offset += w;
      }
      out += "void ember_assign_" + type + "(" + params + type + " v) { " + body + "} ";
    }
    // Carry: each leading digit already at 4 wraps back to 1. The loop ends once every digit has
    // wrapped, which happens after (4,...,4).
    size_t digit = 0;
    while (digit < widths.size() && widths[digit] == 4) widths[digit++] = 1;
    if (digit == widths.size()) break;
    ++widths[digit];
  }
  return out;
}

}  // namespace

std::string RewriteSemanticSuffixes(const std::string& hlsl) {
  std::vector<FxToken> tokens;
  // If the text cannot be tokenized, it is returned as it came.
  if (!TokenizeHlsl(hlsl, tokens)) return hlsl;
  std::vector<TextEdit> edits;
  static const std::string_view kCentroid = "_centroid";
  for (size_t i = 1; i < tokens.size(); ++i) {
    const FxToken& token = tokens[i];
    // Only an identifier right after ':' (a semantic) is edited. It must be longer than the
    // suffix, so a name that is only "_centroid" is kept.
    if (token.kind != FxTokenKind::Identifier || !tokens[i - 1].IsPunct(':') ||
        token.text.size() <= kCentroid.size() || !EndsWithNoCase(token.text, kCentroid))
      continue;
    // Centroid sampling only moves where a multisampled edge pixel is read; GLSL would also
    // need the qualifier on both sides, so the semantic is taken without it.
    edits.push_back({token.end - kCentroid.size(), token.end, Blanked(kCentroid)});
  }
  return ApplyEdits(hlsl, std::move(edits));
}

std::string RewriteOneComponentVectors(const std::string& hlsl) {
  std::vector<FxToken> tokens;
  if (!TokenizeHlsl(hlsl, tokens)) return hlsl;
  std::vector<TextEdit> edits;
  NumericType type;
  for (const FxToken& token : tokens) {
    if (token.kind != FxTokenKind::Identifier || token.text.back() != '1' ||
        !ReadNumericType(token.text, type) || token.text.size() != type.base.size() + 1)
      continue;
    // Only the final '1' is replaced, and with a space, so "float1" becomes "float " and later
    // columns on the line keep their place.
    edits.push_back({token.end - 1, token.end, " "});
  }
  return ApplyEdits(hlsl, std::move(edits));
}

std::string RewriteFlatInitializers(const std::string& hlsl) {
  std::vector<FxToken> tokens;
  if (!TokenizeHlsl(hlsl, tokens)) return hlsl;
  std::vector<TextEdit> edits;
  NumericType type;
  for (size_t i = 0; i + 5 < tokens.size(); ++i) {
    if (tokens[i].kind != FxTokenKind::Identifier || !ReadNumericType(tokens[i].text, type) ||
        type.rows * type.columns == 1 || tokens[i + 1].kind != FxTokenKind::Identifier ||
        !tokens[i + 2].IsPunct('['))
      continue;
    size_t at = i + 3;
    size_t count = 0;
    // A missing size leaves `count` at 0, which marks an unsized array. Base 0 lets a hex size
    // such as 0x2 be read too.
    if (tokens[at].kind == FxTokenKind::Number)
      count = std::strtoul(std::string(tokens[at++].text).c_str(), nullptr, 0);
    if (!tokens[at].IsPunct(']')) continue;
    ++at;
    // Skips an optional semantic between the brackets and the '='.
    if (tokens[at].IsPunct(':') && tokens[at + 1].kind == FxTokenKind::Identifier) at += 2;
    if (!tokens[at].IsPunct('=') || !tokens[at + 1].IsPunct('{')) continue;
    const size_t open = at + 1, close = MatchingClose(tokens, open);
    if (!tokens[close].IsPunct('}')) continue;
    const std::vector<size_t> items = TopLevelItems(tokens, open + 1, close);
    const size_t components = size_t(type.rows * type.columns);
    bool flat = !items.empty() && items.size() % components == 0;
    for (size_t k = 0; flat && k < items.size(); ++k) {
      // An item ends at the token before the comma that precedes the next item's start. The last
      // item ends at the closing brace.
      const size_t end = k + 1 < items.size() ? items[k + 1] - 1 : close;
      for (size_t t = items[k]; t < end && flat; ++t) {
        // An unsized array is regrouped only when its items are plain numbers, which cannot
        // be vectors already.
        flat = !tokens[t].IsPunct('{') && (count > 0 || tokens[t].kind == FxTokenKind::Number ||
                                           tokens[t].IsPunct('-') || tokens[t].IsPunct('+'));
      }
    }
    if (!flat || (count > 0 && items.size() != count * components)) continue;
    for (size_t k = 0; k < items.size(); k += components) {
      // For the final group, a trailing comma before '}' is skipped, so the ')' goes after the
      // last number and not after the comma.
      const size_t last = k + components < items.size()    ? items[k + components] - 2
                          : tokens[close - 1].IsPunct(',') ? close - 2
                                                           : close - 1;
      // Both edits are insertions of empty width, so `{ 0,0,0,1, 1,1,1,1 }` becomes `{
      // float4(0,0,0,1), float4(1,1,1,1) }` and the numbers stay where they were.
      edits.push_back(
          {tokens[items[k]].begin, tokens[items[k]].begin, std::string(tokens[i].text) + "("});
      edits.push_back({tokens[last].end, tokens[last].end, ")"});
    }
    // Resumes after the initializer, so its tokens are not read again as declarations.
    i = close;
  }
  return ApplyEdits(hlsl, std::move(edits));
}

std::string RewriteConstructorTargets(const std::string& hlsl) {
  std::vector<FxToken> tokens;
  if (!TokenizeHlsl(hlsl, tokens)) return hlsl;
  std::vector<TextEdit> edits;
  std::set<std::pair<std::string, size_t>> helpers;
  NumericType type;
  for (size_t i = 0; i + 3 < tokens.size(); ++i) {
    // Only a vector type (one row, two or more columns) followed by '(' at the start of a
    // statement can be a constructor target.
    if (tokens[i].kind != FxTokenKind::Identifier || !StatementStart(tokens, i) ||
        !ReadNumericType(tokens[i].text, type) || type.rows != 1 || type.columns < 2 ||
        !tokens[i + 1].IsPunct('('))
      continue;
    const size_t close = MatchingClose(tokens, i + 1);
    // A '=' with an adjacent second '=' is the comparison `==`, not an assignment, and is left
    // alone.
    if (!tokens[close].IsPunct(')') || !tokens[close + 1].IsPunct('=') ||
        (tokens[close + 2].IsPunct('=') && Adjacent(tokens[close + 1], tokens[close + 2])))
      continue;
    const size_t parts = TopLevelItems(tokens, i + 2, close).size();
    size_t end = close + 2;
    // Bracketed groups are jumped over whole, so a ';' or '}' inside them does not end the
    // statement early.
    while (tokens[end].kind != FxTokenKind::End && !tokens[end].IsPunct(';') &&
           !tokens[end].IsPunct('}')) {
      if (tokens[end].IsPunct('(') || tokens[end].IsPunct('[') || tokens[end].IsPunct('{'))
        end = MatchingClose(tokens, end);
      if (tokens[end].kind != FxTokenKind::End) ++end;
    }
    // One target is not a cut and more targets than columns cannot all get a component. A
    // statement not ending in ';' is left unchanged.
    if (parts < 2 || parts > size_t(type.columns) || !tokens[end].IsPunct(';')) continue;
    // `float4(a, b) = v;` becomes `ember_assign_float4(a, b,   v);`.
    const std::string name = std::string(tokens[i].text);
    edits.push_back({tokens[i].begin, tokens[i].end, "ember_assign_" + name});
    edits.push_back({tokens[close].begin, tokens[close].end, ","});
    edits.push_back({tokens[close + 1].begin, tokens[close + 1].end, " "});
    edits.push_back({tokens[end].begin, tokens[end].begin, ")"});
    // Helpers are emitted once for each (type, part count) pair, all at offset 0 of the text.
    if (helpers.insert({name, parts}).second)
      edits.push_back({0, 0, AssignHelpers(type.base, type.columns, int(parts))});
    i = end;
  }
  return ApplyEdits(hlsl, std::move(edits));
}

}  // namespace ember
