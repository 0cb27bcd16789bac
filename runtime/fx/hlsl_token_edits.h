// What the token-level HLSL rewrites share: the effect's tokens, bracket matching without
// recursion, HLSL's numeric type names, and edits spliced into the text by offset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fx/lexer.h"

namespace ember {

// The tokens of `hlsl`; false for a text cut short in a comment or a string, which the
// rewrites leave to glslang.
bool TokenizeHlsl(const std::string& hlsl, std::vector<FxToken>& tokens);

struct TextEdit {
  size_t begin;  // byte offsets into the text; an insertion has begin == end
  size_t end;
  std::string text;
};

// The text with each edit in place of its span; edits may come in any order but must not
// overlap.
std::string ApplyEdits(const std::string& text, std::vector<TextEdit> edits);

// `text` with everything but its line breaks turned to spaces: what a removed span leaves,
// so that no line moves.
std::string Blanked(std::string_view text);

// `text` on one line, for code written out again elsewhere.
std::string OneLine(std::string_view text);

// The index of the bracket that closes the one at `open` ('(', '[' or '{'); the End token's
// index when it is never closed.
size_t MatchingClose(const std::vector<FxToken>& tokens, size_t open);

// The indices where top-level items of `tokens[first, last)` begin, split at commas outside
// brackets; `last` closes the list.
std::vector<size_t> TopLevelItems(const std::vector<FxToken>& tokens, size_t first, size_t last);

// "float4x3" -> base "float", 4 rows, 3 columns; "half2" -> 1 row, 2 columns; "int" -> 1, 1.
struct NumericType {
  std::string base;
  int rows = 1;
  int columns = 1;
};
bool ReadNumericType(std::string_view name, NumericType& type);

// Whether tokens a and b touch, as the two characters of "+=" or "==" do.
inline bool Adjacent(const FxToken& a, const FxToken& b) { return a.end == b.begin; }

}  // namespace ember
