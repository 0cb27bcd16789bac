/*
 * Evaluates HLSL constant expressions when an effect loads. FxConstantEvaluator keeps the named
 * constants, plus a reason for each name that is not constant, and Evaluate runs an
 * FxExpressionReader over a token vector from the caller's cursor. The reader descends from
 * Conditional through Binary's precedence levels to Unary, Postfix and Primary. Call sends a name
 * either to a numeric type's constructor or to a fixed set of intrinsics. Every component is held
 * as a double, and isInteger decides where bitwise operators and integer division apply. All
 * arithmetic goes through Componentwise, and failures write a message and a token index through
 * the caller's references.
 */
#include "runtime/fx/const_expr.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/fx/depth_guard.h"
#include "runtime/fx/type_names.h"

namespace ember {
namespace {

// Brackets nest deeper than any real file; this keeps a hostile one off the stack's end.
constexpr int kMaxDepth = 64;
// Call's fixed argument array has this many slots, and a 17th argument fails with "too many
// arguments".
constexpr uint32_t kMaxArguments = 16;

// Binary operators from the loosest to the tightest binding, as in C.
enum Level { kOr, kAnd, kBitOr, kBitXor, kBitAnd, kEquality, kRelation, kShift, kSum, kProduct };

// Clamps to [0, 1]; smoothstep uses it to keep its interpolant in range.
double Saturate(double x) { return std::min(1.0, std::max(0.0, x)); }
// Measured from the floor, so the result is never negative: Frac(-1.25) is -1.25 - (-2) = 0.75.
double Frac(double x) { return x - std::floor(x); }
// Rsqrt(0) is infinity, which Componentwise then rejects as out of range.
double Rsqrt(double x) { return 1.0 / std::sqrt(x); }
// Zero maps to 0, not to either sign.
double Sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }
double Degrees(double x) { return x * (180.0 / M_PI); }
double Radians(double x) { return x * (M_PI / 180.0); }
double Round(double x) { return std::nearbyint(x); }

// One single-argument intrinsic: Intrinsic matches `name` exactly and applies `apply` to each
// component.
struct UnaryIntrinsic {
  const char* name;
  double (*apply)(double);
};

// Every entry here yields a non-integer result, even for integer arguments, because Intrinsic
// passes false for isInteger.
const UnaryIntrinsic kUnary[] = {
    {"acos", [](double x) { return std::acos(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},
    {"cos", [](double x) { return std::cos(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"degrees", Degrees},
    {"exp", [](double x) { return std::exp(x); }},
    {"exp2", [](double x) { return std::exp2(x); }},
    {"floor", [](double x) { return std::floor(x); }},
    {"frac", Frac},
    {"log", [](double x) { return std::log(x); }},
    {"log10", [](double x) { return std::log10(x); }},
    {"log2", [](double x) { return std::log2(x); }},
    {"radians", Radians},
    {"round", Round},
    {"rsqrt", Rsqrt},
    {"saturate", Saturate},
    {"sign", Sign},
    {"sin", [](double x) { return std::sin(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"trunc", [](double x) { return std::trunc(x); }},
};

// An integer's 32 bits, as the compiler's unsigned arithmetic wraps them.
uint32_t Bits(double x) {
  // Truncates, then reduces modulo 2^32; fmod keeps the sign of x, so negative values are lifted
  // into range on the next line.
  double wrapped = std::fmod(std::trunc(x), 4294967296.0);
  // Example: -1 gives fmod -1, plus 2^32 is 4294967295, the all-ones pattern that ~0 also
  // produces.
  if (wrapped < 0) wrapped += 4294967296.0;
  return uint32_t(wrapped);
}

// Maps a swizzle letter to a component from either set. Each letter is looked up on its own, so
// the sets can be mixed within one swizzle.
bool SwizzleIndex(char c, uint32_t& index) {
  const char* const sets[] = {"xyzw", "rgba"};
  for (const char* set : sets) {
    const char* found = std::strchr(set, c);
    // strchr finds the terminator when c is '\0', which would give index 4; the c != '\0' test
    // refuses that.
    if (c != '\0' && found) {
      index = uint32_t(found - set);
      return true;
    }
  }
  return false;
}

}  // namespace

// Parses one number token. Integer-looking text gives isInteger true, and out-of-range or
// malformed text returns false.
bool ParseFxNumber(std::string_view text, double& value, bool& isInteger) {
  std::string digits(text);
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  // Hex leaves out f and h because they are hex digits. "1.5f" becomes "1.5", and "0x10u" becomes
  // "0x10".
  const char* suffixes = hex ? "lLuU" : "fFhHlLuU";
  while (!digits.empty() && std::strchr(suffixes, digits.back())) digits.pop_back();
  // The length cap bounds the copy that strtod and strtoull read.
  if (digits.empty() || digits.size() > 64) return false;
  char* end = nullptr;
  // Cleared so that the ERANGE test at the end reflects only this parse.
  errno = 0;
  if (hex) {
    const unsigned long long parsed = std::strtoull(digits.c_str() + 2, &end, 16);
    // A hex literal with only suffixes after "0x", such as "0xU", is left as "0x" and fails.
    // Values above 32 bits fail too.
    if (digits.size() == 2 || parsed > 0xFFFFFFFFull) return false;
    value = double(parsed);
    isInteger = true;
  } else {
    value = std::strtod(digits.c_str(), &end);
    // "3" is an integer, but "3.0" and "1e3" are not.
    isInteger = digits.find_first_of(".eE") == std::string::npos;
    // 3.4e38 is roughly the largest float, so values a float cannot hold are refused.
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38) return false;
  }
  // The whole string must have been consumed: "1.2.3" stops at the second dot and fails.
  return end != nullptr && *end == '\0' && errno != ERANGE;
}

// A name is defined or undefined, never both, so defining one drops any earlier reason it was not
// constant.
void FxConstantEvaluator::Define(std::string_view name, const FxConstant& value) {
  names_[std::string(name)] = value;
  undefined_.erase(std::string(name));
}

// The reason is appended to the "is not a constant" error when Primary meets this name.
void FxConstantEvaluator::Undefined(std::string_view name, const std::string& why) {
  names_.erase(std::string(name));
  undefined_[std::string(name)] = why;
}

// One evaluation: a recursive descent over the tokens, C's precedence, HLSL's rules for
// sizes (a scalar widens to the other operand; of two vectors the shorter wins).
class FxExpressionReader {
 public:
  // Holds references to the evaluator's maps and the caller's cursor and error fields. Advancing
  // pos_ moves the caller's position directly, and a failure fills errorAt and error in place.
  FxExpressionReader(const FxConstantEvaluator& evaluator, const std::vector<FxToken>& tokens,
                     size_t& pos, size_t& errorAt, std::string& error)
      : names_(evaluator.names_),
        undefined_(evaluator.undefined_),
        tokens_(tokens),
        pos_(pos),
        errorAt_(errorAt),
        error_(error) {}

  // The entry point starts at Conditional, the loosest construct.
  bool Expression(FxConstant& out) { return Conditional(out); }

 private:
  // Clamps to the last token, so lookahead past the end keeps seeing it. This requires a non-empty
  // vector, which Evaluate checks.
  const FxToken& Peek(size_t ahead = 0) const {
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  // Skip is clamped the same way, so the cursor never passes the last token.
  void Skip(size_t count = 1) { pos_ = std::min(pos_ + count, tokens_.size() - 1); }
  // Two one-character tokens written together make one operator: "<=", "&&".
  bool Pair(char first, char second) const {
    // The adjacency test keeps "< =" with a space from being read as "<=".
    return Peek().IsPunct(first) && Peek(1).IsPunct(second) && Peek().end == Peek(1).begin;
  }

  // Reports at the cursor, which callers may first rewind to the operator or name at fault.
  bool Fail(const std::string& message) {
    errorAt_ = std::min(pos_, tokens_.size() - 1);
    error_ = message;
    return false;
  }
  bool Expect(char punct, const char* context) {
    if (!Peek().IsPunct(punct))
      return Fail(std::string("expected '") + punct + "' " + context + ", found " + Describe());
    Skip();
    return true;
  }
  // Long tokens are cut to 40 characters for the message.
  std::string Describe() const {
    if (Peek().kind == FxTokenKind::End) return "end of file";
    return "'" + std::string(Peek().text.substr(0, 40)) + "'";
  }

  // The ternary is right-associative: both branches recurse into Conditional, so a ? b : c ? d : e
  // nests in the false branch.
  bool Conditional(FxConstant& out) {
    // Each entry counts against kMaxDepth, so deep brackets, nested calls and long ?: chains all
    // stop with an error instead of exhausting the stack.
    DepthGuard guard(depth_, kMaxDepth);
    if (guard.TooDeep()) return Fail("expression nested too deeply");
    if (!Binary(out, kOr)) return false;
    if (!Peek().IsPunct('?')) return true;
    Skip();
    FxConstant whenTrue, whenFalse;
    if (!Conditional(whenTrue) || !Expect(':', "in the conditional expression") ||
        !Conditional(whenFalse))
      return false;
    // The condition is operand 0 and selects per component: (1, 0) ? (5, 6) : (7, 8) gives (5, 8).
    const FxConstant condition = out;
    const FxConstant* operands[] = {&condition, &whenTrue, &whenFalse};
    // The result counts as an integer only when both branches do.
    return Componentwise(operands, 3, out, whenTrue.isInteger && whenFalse.isInteger,
                         [](const double* x) { return x[0] != 0 ? x[1] : x[2]; });
  }

  // The operator at the cursor if it belongs to `level`: its code and length in tokens.
  bool MatchOperator(int level, char& op, size_t& length) const {
    // text is what the source spells, level is the precedence band, and code is the single
    // character Combine switches on.
    struct Operator {
      const char* text;
      int level;
      char code;
    };
    // Two-character operators first, so that "<<" is not read as "<".
    static const Operator kOperators[] = {
        {"||", kOr, 'o'},       {"&&", kAnd, 'a'},      {"==", kEquality, 'e'},
        {"!=", kEquality, 'n'}, {"<=", kRelation, 'l'}, {">=", kRelation, 'g'},
        {"<<", kShift, 'L'},    {">>", kShift, 'R'},    {"|", kBitOr, '|'},
        {"^", kBitXor, '^'},    {"&", kBitAnd, '&'},    {"<", kRelation, '<'},
        {">", kRelation, '>'},  {"+", kSum, '+'},       {"-", kSum, '-'},
        {"*", kProduct, '*'},   {"/", kProduct, '/'},   {"%", kProduct, '%'},
    };
    // The first operator matching the cursor wins, whatever its level. If it belongs to another
    // level the result is false, and the caller for that level handles it. At kBitAnd, "&&"
    // matches first as kAnd, so '&' never takes half of it.
    for (const Operator& candidate : kOperators) {
      const bool two = candidate.text[1] != '\0';
      const bool here =
          two ? Pair(candidate.text[0], candidate.text[1]) : Peek().IsPunct(candidate.text[0]);
      if (!here) continue;
      op = candidate.code;
      length = two ? 2 : 1;
      return candidate.level == level;
    }
    return false;
  }

  // Each level parses the next tighter one for its operands and loops, so operators are
  // left-associative: 10 - 3 - 2 is (10 - 3) - 2 = 5.
  bool Binary(FxConstant& out, int level) {
    if (level > kProduct) return Unary(out);
    if (!Binary(out, level + 1)) return false;
    char op = 0;
    size_t length = 0;
    while (MatchOperator(level, op, length)) {
      // The operator's position is kept so that errors from Combine point at the operator, not at
      // the right operand's end.
      const size_t at = pos_;
      Skip(length);
      FxConstant right;
      if (!Binary(right, level + 1)) return false;
      if (!Combine(op, out, right, at)) return false;
    }
    return true;
  }

  // Applies one binary operator in place on left. Bitwise operators and shifts need integer
  // operands, and comparisons and logical operators always give integer 0 or 1.
  bool Combine(char op, FxConstant& left, const FxConstant& right, size_t at) {
    const bool integers = left.isInteger && right.isInteger;
    const bool shift = op == 'L' || op == 'R';
    if ((shift || op == '|' || op == '^' || op == '&') && !integers) {
      pos_ = at;
      return Fail("bitwise operator on a value that is not an integer");
    }
    const FxConstant a = left;
    const FxConstant* operands[] = {&a, &right};
    // The lambda runs inside Componentwise and cannot report, so it sets this flag and the error
    // is raised afterwards.
    bool failed = false;
    // The codes for ||, &&, ==, !=, <=, >=, < and >, whose results are marked integer whatever the
    // operand types.
    const bool logical = std::strchr("oaengl<>", op) != nullptr;
    auto apply = [&](const double* x) -> double {
      const double l = x[0], r = x[1];
      const uint32_t li = Bits(l), ri = Bits(r);
      if (shift) {
        // Counts outside 0 to 31 fail. In range, 1 << 31 gives 2147483648, and bits shifted past
        // 32 are dropped by the uint32_t cast.
        if (r < 0 || r > 31) return failed = true, 0.0;
        return op == 'L' ? double(uint32_t(li << ri)) : double(li >> ri);
      }
      switch (op) {
        case 'o':
          return (l != 0 || r != 0) ? 1 : 0;
        case 'a':
          return (l != 0 && r != 0) ? 1 : 0;
        case 'e':
          return l == r ? 1 : 0;
        case 'n':
          return l != r ? 1 : 0;
        case '<':
          return l < r ? 1 : 0;
        case '>':
          return l > r ? 1 : 0;
        case 'l':
          return l <= r ? 1 : 0;
        case 'g':
          return l >= r ? 1 : 0;
        case '|':
          return double(li | ri);
        case '^':
          return double(li ^ ri);
        case '&':
          return double(li & ri);
        case '+':
          return l + r;
        case '-':
          return l - r;
        case '*':
          return l * r;
        case '/':
          // Integer division truncates toward zero: 7 / 2 is 3 and -7 / 2 is -3. Float division by
          // zero yields infinity, which Componentwise rejects.
          if (integers) return r == 0 ? (failed = true, 0.0) : std::trunc(l / r);
          return l / r;
        case '%':
          if (integers && r == 0) return failed = true, 0.0;
          // The sign follows the left operand: -7 % 2 is -1.
          return std::fmod(l, r);
      }
      return 0;
    };
    if (!Componentwise(operands, 2, left, integers || logical, apply)) return false;
    if (failed) {
      pos_ = at;
      // Only shifts and integer division or modulo set `failed`, so the message is chosen by
      // whether this was a shift.
      return Fail(shift ? "shift count out of range" : "division by zero");
    }
    return true;
  }

  // Prefix operators recurse into Unary, so "- - x" and "!~x" chain. Otherwise a cast or a postfix
  // expression follows.
  bool Unary(FxConstant& out) {
    DepthGuard guard(depth_, kMaxDepth);
    if (guard.TooDeep()) return Fail("expression nested too deeply");
    const FxToken& token = Peek();
    if (token.IsPunct('-') || token.IsPunct('+') || token.IsPunct('!') || token.IsPunct('~')) {
      const char op = token.text[0];
      const size_t at = pos_;
      Skip();
      if (!Unary(out)) return false;
      // ~ is checked after the operand is read because only then is its type known, and the cursor
      // is rewound to report at the operator.
      if (op == '~' && !out.isInteger) {
        pos_ = at;
        return Fail("bitwise operator on a value that is not an integer");
      }
      for (uint32_t i = 0; i < out.Count(); ++i) {
        double& x = out.values[i];
        if (op == '-') x = -x;
        if (op == '!') x = x == 0 ? 1 : 0;
        // Works on the 32-bit pattern: ~0 becomes 4294967295.
        if (op == '~') x = double(~Bits(x));
      }
      // ! always yields 0 or 1, so the result is marked integer even for a float operand.
      if (op == '!') out.isInteger = true;
      return true;
    }
    FxParameter type;
    // A cast only when the bracketed identifier names a numeric type. Otherwise "(x)" falls
    // through to Postfix and Primary as a bracketed expression.
    if (token.IsPunct('(') && Peek(1).kind == FxTokenKind::Identifier && Peek(2).IsPunct(')') &&
        LookupParameterType(Peek(1).text, type) && IsNumeric(type.type)) {
      Skip(3);
      if (!Unary(out)) return false;
      return Cast(type, out);
    }
    return Postfix(out);
  }

  // (float3)x: a scalar widens, a longer value is cut, ints and bools convert.
  bool Cast(const FxParameter& type, FxConstant& value) {
    // A value with fewer components than the type fails unless it is a scalar. (int2)float3(1.7,
    // -2.5, 9) keeps the first two and truncates them to (1, -2).
    const uint32_t count = type.rows * type.columns;
    if (value.Count() != 1 && value.Count() < count)
      return Fail("cannot convert a value of " + std::to_string(value.Count()) + " components to " +
                  std::to_string(count));
    FxConstant result;
    result.rows = type.rows;
    result.columns = type.columns;
    for (uint32_t i = 0; i < count; ++i)
      result.values[i] = value.values[value.Count() == 1 ? 0 : i];
    Convert(type.type, result);
    value = result;
    return true;
  }

  // Int truncates toward zero and Bool maps nonzero to 1. Every type other than Float marks the
  // value integer.
  static void Convert(FxType type, FxConstant& value) {
    value.isInteger = type != FxType::Float;
    for (uint32_t i = 0; i < value.Count(); ++i) {
      double& x = value.values[i];
      if (type == FxType::Int) x = std::trunc(x);
      if (type == FxType::Bool) x = x != 0 ? 1 : 0;
    }
  }

  // Loops so that suffixes chain, as in m[1].x, which first takes row 1 and then its first
  // component.
  bool Postfix(FxConstant& out) {
    if (!Primary(out)) return false;
    for (;;) {
      if (Peek().IsPunct('.') && Peek(1).kind == FxTokenKind::Identifier) {
        Skip();
        if (!Swizzle(out)) return false;
      } else if (Peek().IsPunct('[')) {
        Skip();
        FxConstant index;
        if (!Conditional(index) || !Index(out, index) || !Expect(']', "after the index"))
          return false;
      } else {
        return true;
      }
    }
  }

  // Only single-row values can be swizzled, with at most four letters. For v = float3(4, 5, 6),
  // v.zx is (6, 4) and v.w fails because index 3 is not below 3 columns.
  bool Swizzle(FxConstant& value) {
    const std::string_view letters = Peek().text;
    FxConstant result;
    result.isInteger = value.isInteger;
    result.columns = uint32_t(letters.size());
    uint32_t index = 0;
    if (value.rows != 1 || letters.size() > 4) return Fail("bad swizzle " + Describe());
    for (size_t i = 0; i < letters.size(); ++i) {
      if (!SwizzleIndex(letters[i], index) || index >= value.columns)
        return Fail("bad swizzle " + Describe());
      result.values[i] = value.values[index];
    }
    Skip();
    value = result;
    return true;
  }

  // v[i] is a component; m[i] a row.
  bool Index(FxConstant& value, const FxConstant& index) {
    // A value with more than one row is treated as a matrix and indexed by row. Anything else is
    // indexed by component.
    const bool matrix = value.rows > 1;
    const uint32_t limit = matrix ? value.rows : value.columns;
    // The index must be a single component in [0, limit). A fractional index such as 1.5 passes
    // and is truncated to 1 on the next line.
    if (index.Count() != 1 || index.values[0] < 0 || index.values[0] >= limit)
      return Fail("index out of range");
    const uint32_t at = uint32_t(index.values[0]);
    FxConstant result;
    result.isInteger = value.isInteger;
    result.columns = matrix ? value.columns : 1;
    for (uint32_t i = 0; i < result.columns; ++i)
      result.values[i] = value.values[matrix ? at * value.columns + i : at];
    value = result;
    return true;
  }

  bool Primary(FxConstant& out) {
    const FxToken& token = Peek();
    // Each primary starts from a default FxConstant, so a number or boolean fills only values[0]
    // of a scalar.
    out = FxConstant();
    if (token.kind == FxTokenKind::Number) {
      if (!ParseFxNumber(token.text, out.values[0], out.isInteger))
        return Fail("bad number " + Describe());
      Skip();
      return true;
    }
    // Booleans count as integers with the value 1 or 0.
    if (token.Is("true") || token.Is("false")) {
      out.values[0] = token.Is("true") ? 1 : 0;
      out.isInteger = true;
      Skip();
      return true;
    }
    if (token.IsPunct('(')) {
      Skip();
      return Conditional(out) && Expect(')', "to close the bracket");
    }
    if (token.kind != FxTokenKind::Identifier)
      return Fail("expected a constant expression, found " + Describe());
    // An identifier followed by '(' is a constructor or an intrinsic, not a named constant.
    if (Peek(1).IsPunct('(')) return Call(out);
    auto found = names_.find(std::string(token.text));
    if (found == names_.end()) {
      auto undefined = undefined_.find(std::string(token.text));
      return Fail(Describe() + " is not a constant" +
                  (undefined == undefined_.end() ? "" : ": " + undefined->second));
    }
    // A named constant is copied whole, with its shape and integer flag.
    out = found->second;
    Skip();
    return true;
  }

  // Parses the bracketed arguments, then rewinds the cursor to the name so that Describe in a
  // constructor or intrinsic error names the function. The cursor moves past ')' only on success.
  bool Call(FxConstant& out) {
    const FxToken& name = Peek();
    const size_t at = pos_;
    // Steps over the name and '('. An empty list is accepted with count 0.
    Skip(2);
    // The array always has 16 slots, so Intrinsic may read a[0] to a[2] even when fewer arguments
    // were given.
    FxConstant arguments[kMaxArguments];
    uint32_t count = 0;
    while (!Peek().IsPunct(')')) {
      if (count == kMaxArguments) return Fail("too many arguments");
      if (!Conditional(arguments[count++])) return false;
      if (Peek().IsPunct(',')) {
        Skip();
      } else if (!Peek().IsPunct(')')) {
        return Fail("expected ',' or ')' in the arguments, found " + Describe());
      }
    }
    Skip();
    const size_t after = pos_;
    pos_ = at;
    FxParameter type;
    // A numeric type name builds a value of that type. Any other name is looked up among the
    // intrinsics.
    bool ok = LookupParameterType(name.text, type) && IsNumeric(type.type)
                  ? Construct(type, arguments, count, out)
                  : Intrinsic(name.text, arguments, count, out);
    if (ok) pos_ = after;
    return ok;
  }

  // float3(1, v.xy): every component of every argument in order; one scalar fills them all.
  bool Construct(const FxParameter& type, const FxConstant* arguments, uint32_t count,
                 FxConstant& out) {
    // Components are filled in argument order: float3(1, v.xy) with v = (7, 8) gives (1, 7, 8).
    const uint32_t wanted = type.rows * type.columns;
    out = FxConstant();
    out.rows = type.rows;
    out.columns = type.columns;
    uint32_t filled = 0;
    for (uint32_t a = 0; a < count; ++a) {
      for (uint32_t i = 0; i < arguments[a].Count(); ++i) {
        if (filled == wanted) return Fail("too many values for " + Describe());
        out.values[filled++] = arguments[a].values[i];
      }
    }
    // A single value is copied into all components, so float3(2) is (2, 2, 2). Any other count
    // must match exactly, or the call fails.
    if (filled == 1)
      std::fill(out.values + 1, out.values + wanted, out.values[0]);
    else if (filled != wanted)
      return Fail("too few values for " + Describe());
    Convert(type.type, out);
    return true;
  }

  // Each intrinsic checks its own argument count. abs, min, max, clamp, dot and cross stay integer
  // only when all their arguments are integers, and the rest give floats.
  bool Intrinsic(std::string_view name, const FxConstant* a, uint32_t count, FxConstant& out) {
    auto arity = [&](uint32_t wanted) {
      return count == wanted || Fail(Describe() + " takes " + std::to_string(wanted) + " argument" +
                                     (wanted == 1 ? "" : "s"));
    };
    const FxConstant* operands[] = {&a[0], &a[1], &a[2]};
    // The count guards keep unused argument slots from affecting the result.
    const bool integers =
        a[0].isInteger && (count < 2 || a[1].isInteger) && (count < 3 || a[2].isInteger);
    for (const UnaryIntrinsic& entry : kUnary) {
      if (name != entry.name) continue;
      auto apply = entry.apply;
      return arity(1) && Componentwise(operands, 1, out, false,
                                       [apply](const double* x) { return apply(x[0]); });
    }
    if (name == "abs")
      return arity(1) && Componentwise(operands, 1, out, integers,
                                       [](const double* x) { return std::fabs(x[0]); });
    if (name == "min" || name == "max") {
      const bool isMin = name == "min";
      return arity(2) && Componentwise(operands, 2, out, integers, [isMin](const double* x) {
               return isMin ? std::min(x[0], x[1]) : std::max(x[0], x[1]);
             });
    }
    if (name == "pow")
      return arity(2) && Componentwise(operands, 2, out, false,
                                       [](const double* x) { return std::pow(x[0], x[1]); });
    if (name == "fmod")
      return arity(2) && Componentwise(operands, 2, out, false,
                                       [](const double* x) { return std::fmod(x[0], x[1]); });
    if (name == "atan2")
      return arity(2) && Componentwise(operands, 2, out, false,
                                       [](const double* x) { return std::atan2(x[0], x[1]); });
    if (name == "step")
      return arity(2) && Componentwise(operands, 2, out, false,
                                       [](const double* x) { return x[1] >= x[0] ? 1.0 : 0.0; });
    if (name == "clamp")
      return arity(3) && Componentwise(operands, 3, out, integers, [](const double* x) {
               return std::min(std::max(x[0], x[1]), x[2]);
             });
    if (name == "lerp")
      return arity(3) && Componentwise(operands, 3, out, false,
                                       [](const double* x) { return x[0] + (x[1] - x[0]) * x[2]; });
    if (name == "smoothstep")
      return arity(3) && Componentwise(operands, 3, out, false, [](const double* x) {
               // Example: smoothstep(0, 2, 1) gives t = 0.5 and 0.25 * (3 - 1) = 0.5.
               const double t = Saturate((x[2] - x[0]) / (x[1] - x[0]));
               return t * t * (3 - 2 * t);
             });
    if (name == "dot" || name == "distance") {
      if (!arity(2)) return false;
      // Both arguments need the same component count and a single row. The result is a scalar sum
      // of products or of squared differences.
      if (a[0].Count() != a[1].Count() || a[0].rows != 1)
        return Fail(Describe() + " takes two vectors of one size");
      out = FxConstant();
      for (uint32_t i = 0; i < a[0].Count(); ++i) {
        const double d =
            name == "dot" ? a[0].values[i] * a[1].values[i]
                          : (a[0].values[i] - a[1].values[i]) * (a[0].values[i] - a[1].values[i]);
        out.values[0] += d;
      }
      if (name == "distance") out.values[0] = std::sqrt(out.values[0]);
      // distance takes a square root, so only dot can remain integer.
      out.isInteger = integers && name == "dot";
      return true;
    }
    // Both compute the Euclidean length. length returns it as a float scalar, and normalize
    // divides every component by it.
    if (name == "length" || name == "normalize") {
      if (!arity(1)) return false;
      double sum = 0;
      for (uint32_t i = 0; i < a[0].Count(); ++i) sum += a[0].values[i] * a[0].values[i];
      const double length = std::sqrt(sum);
      if (name == "length") {
        out = FxConstant();
        out.values[0] = length;
        return true;
      }
      // A zero length would divide by zero, so it fails here instead.
      if (length == 0) return Fail("normalize of a zero vector");
      out = a[0];
      out.isInteger = false;
      for (uint32_t i = 0; i < out.Count(); ++i) out.values[i] /= length;
      return true;
    }
    if (name == "cross") {
      if (!arity(2)) return false;
      // Only 3-component vectors are accepted. The result is the right-handed cross product as a
      // 1-by-3 value.
      if (a[0].Count() != 3 || a[1].Count() != 3)
        return Fail("cross takes two 3-component vectors");
      const double* x = a[0].values;
      const double* y = a[1].values;
      out = FxConstant();
      out.columns = 3;
      out.values[0] = x[1] * y[2] - x[2] * y[1];
      out.values[1] = x[2] * y[0] - x[0] * y[2];
      out.values[2] = x[0] * y[1] - x[1] * y[0];
      out.isInteger = integers;
      return true;
    }
    return Fail(Describe() + " is not a function the effect can evaluate at load");
  }

  // Applies `function` to each component; a scalar operand widens to the others' size, and
  // of vectors of different sizes the shortest sets the size (HLSL cuts the others).
  template <class Function>
  bool Componentwise(const FxConstant* const* operands, uint32_t count, FxConstant& out,
                     bool isInteger, Function function) {
    // Starts from operand 0's shape. A non-scalar replaces it when the current shape is a scalar
    // or the newcomer is a row vector no longer than it. float3 + float2 gives a float2, and 2 +
    // float3 gives a float3.
    const FxConstant* shape = operands[0];
    for (uint32_t i = 1; i < count; ++i) {
      const FxConstant& next = *operands[i];
      if (next.Count() == 1) continue;
      if (shape->Count() == 1 ||
          (next.rows == shape->rows && next.columns <= shape->columns && next.rows == 1)) {
        shape = &next;
      } else if (!(next.rows == shape->rows && next.columns >= shape->columns)) {
        return Fail("operands of different sizes");
      }
    }
    FxConstant result;
    result.rows = shape->rows;
    result.columns = shape->columns;
    result.isInteger = isInteger;
    for (uint32_t c = 0; c < result.Count(); ++c) {
      // Holds one component of up to three operands, and scalars supply their single value for
      // every c.
      double x[3] = {};
      for (uint32_t i = 0; i < count; ++i) {
        const FxConstant& operand = *operands[i];
        x[i] = operand.values[operand.Count() == 1 ? 0 : c];
      }
      result.values[c] = function(x);
      // Results that are not finite or exceed float range fail, so sqrt(-1), log(0) and float
      // division by zero are all rejected.
      if (!std::isfinite(result.values[c]) || std::fabs(result.values[c]) > 3.4e38)
        return Fail("the value is out of range");
    }
    out = result;
    return true;
  }

  // These borrow the evaluator's maps, so the evaluator must outlive the reader; Evaluate
  // guarantees this by keeping the reader local.
  const std::unordered_map<std::string, FxConstant>& names_;
  const std::unordered_map<std::string, std::string>& undefined_;
  const std::vector<FxToken>& tokens_;
  size_t& pos_;
  size_t& errorAt_;
  std::string& error_;
  // Shared by Conditional and Unary through DepthGuard, and counts the current recursion depth.
  int depth_ = 0;
};

// Reads one expression starting at tokens[pos]. On success pos is left on the first token after
// the expression, and on failure errorAt and error describe the fault.
bool FxConstantEvaluator::Evaluate(const std::vector<FxToken>& tokens, size_t& pos,
                                   FxConstant& value, size_t& errorAt, std::string& error) const {
  // Peek and Skip index tokens.size() - 1, so an empty vector must be refused before a reader is
  // built.
  if (tokens.empty()) {
    errorAt = 0;
    error = "expected a constant expression";
    return false;
  }
  FxExpressionReader reader(*this, tokens, pos, errorAt, error);
  return reader.Expression(value);
}

}  // namespace ember
