/*
 * Helpers that the token-level HLSL rewrites share: tokenizing through the effect lexer, finding
 * spans by bracket depth and top-level commas, and splicing byte-offset edits into the text. A
 * rewrite tokenizes first, locates spans by token index with MatchingClose and TopLevelItems,
 * turns the tokens' begin and end offsets into TextEdits, and hands them all to ApplyEdits in one
 * call.
 */
#include "runtime/fx/hlsl_token_edits.h"

#include <algorithm>

namespace ember {

bool TokenizeHlsl(const std::string& hlsl, std::vector<FxToken>& tokens) {
  FxSourcePos errorAt;
  std::string error;
  // The lexer's error position and message are dropped; only success comes back.
  return TokenizeEffect(hlsl, tokens, errorAt, error);
}

std::string ApplyEdits(const std::string& text, std::vector<TextEdit> edits) {
  // The stable sort keeps edits with equal begin in the order given, so two insertions at one
  // offset come out in that order.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const TextEdit& a, const TextEdit& b) { return a.begin < b.begin; });
  std::string out;
  out.reserve(text.size() + 64);
  size_t at = 0;
  for (const TextEdit& edit : edits) {
    // An edit that starts before the previous one ended, or runs past the text, is dropped: with
    // [2,5) and [4,6), the second is skipped because 4 < 5.
    if (edit.begin < at || edit.end > text.size()) continue;
    out.append(text, at, edit.begin - at);
    out += edit.text;
    at = edit.end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string Blanked(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c != '\n' && c != '\r') c = ' ';
  return out;
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

size_t MatchingClose(const std::vector<FxToken>& tokens, size_t open) {
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    const FxToken& token = tokens[i];
    if (token.kind == FxTokenKind::End) return i;
    if (token.IsPunct('(') || token.IsPunct('[') || token.IsPunct('{')) ++depth;
    // Depth counts all three bracket kinds together. For "( a [ b ] )" from the '(', depth goes 1,
    // 2, 1, 0 and the ')' is returned.
    if ((token.IsPunct(')') || token.IsPunct(']') || token.IsPunct('}')) && --depth == 0) return i;
  }
  // Reached only when no End token stops the scan; the last index is returned.
  return tokens.size() - 1;
}

std::vector<size_t> TopLevelItems(const std::vector<FxToken>& tokens, size_t first, size_t last) {
  std::vector<size_t> items;
  if (first >= last) return items;
  items.push_back(first);
  int depth = 0;
  for (size_t i = first; i < last; ++i) {
    const FxToken& token = tokens[i];
    if (token.IsPunct('(') || token.IsPunct('[') || token.IsPunct('{')) ++depth;
    if (token.IsPunct(')') || token.IsPunct(']') || token.IsPunct('}')) --depth;
    // For "a , f ( b , c ) , d" (indices 0 to 9, last 10), the comma at 5 is inside brackets, so
    // the items are {0, 2, 9}.
    if (depth == 0 && token.IsPunct(',')) items.push_back(i + 1);
  }
  // A trailing comma ends the list without starting an item.
  if (items.back() == last) items.pop_back();
  return items;
}

bool ReadNumericType(std::string_view name, NumericType& type) {
  static const char* const kBases[] = {"float", "half", "double", "int", "uint", "bool"};
  for (const char* base : kBases) {
    const std::string_view prefix(base);
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    auto dimension = [](char c) { return c >= '1' && c <= '4' ? c - '0' : 0; };
    type.base = base;
    if (rest.empty()) {
      type.rows = type.columns = 1;
      return true;
    }
    if (rest.size() == 1 && dimension(rest[0])) {
      type.rows = 1;
      type.columns = dimension(rest[0]);
      return true;
    }
    if (rest.size() == 3 && dimension(rest[0]) && rest[1] == 'x' && dimension(rest[2])) {
      type.rows = dimension(rest[0]);
      type.columns = dimension(rest[2]);
      return true;
    }
    // The first base that is a prefix decides, and the search ends even when its suffix fails:
    // "integer" matches "int", fails on "eger", and leaves type.base set to "int".
    return false;
  }
  return false;
}

}  // namespace ember
