/*
 * Reads Direct3D 9 assembly text in two stages. SplitAsmLines blanks out comments in place,
 * records each character's file line and column, and cuts the text into instructions of an opcode
 * and comma-joined operands. ParseAsmSource and ParseAsmDest then read one operand string each.
 * Both go through ParseRegister, which reads the register file and index and passes any bracket
 * contents to ParseRelative. Failure is false with a message in error, and each parser resets its
 * output first, so nothing from an earlier call remains.
 */
#include "runtime/fx/asm_operands.h"

#include <cctype>
#include <cstdlib>

namespace ember {
namespace {

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(uint8_t(text[begin]))) ++begin;
  while (end > begin && std::isspace(uint8_t(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Maps the color names r, g, b, a to x, y, z, w; any other character gives 0, which the swizzle
// and mask loops treat as the end of the components.
char Component(char c) {
  switch (std::tolower(uint8_t(c))) {
    case 'x':
    case 'r':
      return 'x';
    case 'y':
    case 'g':
      return 'y';
    case 'z':
    case 'b':
      return 'z';
    case 'w':
    case 'a':
      return 'w';
    default:
      return 0;
  }
}

// "r12" -> file "r", index 12; "oPos" -> "opos"; "c" (of c[a0.x]) -> "c", index 0.
bool ParseRegisterName(const std::string& text, size_t& at, AsmRegister& reg, std::string& error) {
  const size_t begin = at;
  while (at < text.size() && std::isalpha(uint8_t(text[at]))) ++at;
  reg.file = Lower(text.substr(begin, at - begin));
  if (reg.file.empty()) {
    error = "expected a register in '" + text + "'";
    return false;
  }
  const size_t digits = at;
  while (at < text.size() && std::isdigit(uint8_t(text[at]))) ++at;
  // The index is read only for one to four digits, so "c" alone gets index 0 and "r12345" is
  // rejected before atoi could overflow.
  reg.index = at > digits && at - digits < 5 ? std::atoi(text.c_str() + digits) : 0;
  if (at - digits >= 5 || reg.index > kAsmMaxRegister) {
    error = "the register index of '" + text + "' is out of range";
    return false;
  }
  return true;
}

// [a0.x + 5], [5 + a0.x], [aL], after a register.
bool ParseRelative(const std::string& inside, AsmRegister& reg, std::string& error) {
  reg.relative = true;
  size_t start = 0;
  bool sawRegister = false;
  // Walks the parts between '+' signs, including an empty trailing part. Once the last part is
  // read, start passes the end and the loop exits; any break leaves start inside the text, which
  // the check below reports as an error. For "a0.x + 5", index gains 5 and the component is x.
  while (start <= inside.size()) {
    size_t plus = inside.find('+', start);
    if (plus == std::string::npos) plus = inside.size();
    const std::string part = Lower(Trim(std::string_view(inside).substr(start, plus - start)));
    if (!part.empty() && std::isdigit(uint8_t(part[0]))) {
      if (part.size() > 4) break;
      // The offset adds to any index written before the bracket: "c5[a0.x + 2]" ends with index 7.
      reg.index += std::atoi(part.c_str());
    } else if (part == "al") {
      reg.relativeToLoop = true;
      sawRegister = true;
    } else if (part.size() >= 2 && part.compare(0, 2, "a0") == 0) {
      // "a0" alone means component x, and "a0.y" means y. Any other length or a bad component
      // letter fails the parse.
      reg.relativeComponent = part.size() == 4 && part[2] == '.' ? Component(part[3]) : 'x';
      if (!reg.relativeComponent || (part.size() != 2 && part.size() != 4)) break;
      sawRegister = true;
    } else {
      break;
    }
    start = plus + 1;
  }
  if (start <= inside.size() || !sawRegister || reg.index > kAsmMaxRegister) {
    error = "cannot read the relative address [" + inside + "]";
    return false;
  }
  return true;
}

bool ParseRegister(const std::string& text, size_t& at, AsmRegister& reg, std::string& error) {
  if (!ParseRegisterName(text, at, reg, error)) return false;
  if (at < text.size() && text[at] == '[') {
    const size_t close = text.find(']', at);
    if (close == std::string::npos) {
      error = "missing ']' in '" + text + "'";
      return false;
    }
    if (!ParseRelative(text.substr(at + 1, close - at - 1), reg, error)) return false;
    at = close + 1;
  }
  return true;
}

}  // namespace

// Instructions need not stand one a line (a macro puts a whole shader on one): an instruction
// is its opcode and then operands as long as commas join them.
std::vector<AsmLine> SplitAsmLines(std::string_view text, FxSourcePos start) {
  // Comments become spaces, so lines and columns stay where they were.
  std::string plain(text);
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain.compare(i, 2, "/*") == 0) {
      const size_t close = plain.find("*/", i + 2);
      const size_t end = close == std::string::npos ? plain.size() : close + 2;
      for (; i < end; ++i)
        if (plain[i] != '\n') plain[i] = ' ';
      --i;
    } else if (plain.compare(i, 2, "//") == 0 || plain[i] == ';') {
      for (; i < plain.size() && plain[i] != '\n'; ++i) plain[i] = ' ';
    }
  }
  // One entry more than the text, so the position just past the end can also be looked up.
  std::vector<FxSourcePos> positions(plain.size() + 1);
  FxSourcePos at = start;
  for (size_t i = 0; i <= plain.size(); ++i) {
    positions[i] = at;
    if (i < plain.size() && plain[i] == '\n') {
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  auto skipSpace = [&](size_t i) {
    while (i < plain.size() && std::isspace(uint8_t(plain[i]))) ++i;
    return i;
  };
  // An operand ends at a comma or at space outside brackets.
  auto readOperand = [&](size_t& i) {
    const size_t begin = i;
    int depth = 0;
    // Depth keeps spaces inside brackets within the operand, so "c[a0.x + 5]" stays one operand.
    while (i < plain.size() && plain[i] != ',' && (depth > 0 || !std::isspace(uint8_t(plain[i])))) {
      depth += plain[i] == '[' ? 1 : plain[i] == ']' ? -1 : 0;
      ++i;
    }
    return plain.substr(begin, i - begin);
  };
  // These opcodes take no operands, so the word after them starts the next instruction.
  static const char* const kBare[] = {"nop",    "phase",   "else",  "endif",
                                      "endrep", "endloop", "break", "ret"};
  std::vector<AsmLine> lines;
  for (size_t i = skipSpace(0); i < plain.size(); i = skipSpace(i)) {
    // A co-issued ps_1_x instruction (`+mov r0.a, t0`) runs as the next one in order.
    if (plain[i] == '+') {
      i = skipSpace(i + 1);
      if (i >= plain.size()) break;
    }
    AsmLine line;
    line.where = positions[i];
    line.opcode = readOperand(i);
    // A comma where an opcode should be becomes a one-character opcode, and i moves past it so the
    // loop always advances.
    if (line.opcode.empty()) line.opcode = plain.substr(i++, 1);  // a stray comma
    const std::string opcode = Lower(line.opcode);
    // The first instruction is the version, such as vs_1_1, and takes no operands.
    bool bare = lines.empty();  // the version
    for (const char* name : kBare) bare = bare || opcode == name;
    if (!bare) {
      // Operands continue only while the next non-space character is a comma. "mov r0, c1 add r1,
      // r0, r0" gives mov with r0 and c1, then add with three operands.
      for (;;) {
        i = skipSpace(i);
        line.operands.push_back(readOperand(i));
        const size_t next = skipSpace(i);
        if (next >= plain.size() || plain[next] != ',') break;
        i = next + 1;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool ParseAsmSource(const std::string& text, AsmSource& out, std::string& error) {
  out = AsmSource();
  size_t at = 0;
  // Negation is read before the "1-" complement, so "-1-r0" sets both flags.
  if (at < text.size() && text[at] == '-') {
    out.negate = true;
    ++at;
  }
  if (text.compare(at, 2, "1-") == 0) {
    out.complement = true;
    at += 2;
  }
  while (at < text.size() && std::isspace(uint8_t(text[at]))) ++at;
  if (!ParseRegister(text, at, out.reg, error)) return false;
  // Modifiers may repeat, each one introduced by '_', and all of them come before the swizzle.
  while (at < text.size() && text[at] == '_') {
    size_t end = ++at;
    while (end < text.size() && std::isalnum(uint8_t(text[end]))) ++end;
    const std::string modifier = Lower(text.substr(at, end - at));
    at = end;
    if (modifier == "bias") {
      out.bias = true;
    } else if (modifier == "bx2") {
      out.bx2 = true;
    } else if (modifier == "x2") {
      out.x2 = true;
    } else if (modifier == "abs") {
      out.abs = true;
    } else if (modifier == "dz" || modifier == "db") {
      out.divideByZ = true;
    } else if (modifier == "dw" || modifier == "da") {
      out.divideByW = true;
    } else {
      error = "unknown source modifier _" + modifier + " in '" + text + "'";
      return false;
    }
  }
  if (at < text.size() && text[at] == '.') {
    std::string swizzle;
    for (++at; at < text.size() && Component(text[at]); ++at) swizzle += Component(text[at]);
    if (swizzle.empty() || swizzle.size() > 4) {
      error = "cannot read the swizzle of '" + text + "'";
      return false;
    }
    while (swizzle.size() < 4) swizzle += swizzle.back();
    out.swizzle = swizzle;
  }
  if (at != text.size()) {
    error = "cannot read the source operand '" + text + "'";
    return false;
  }
  return true;
}

bool ParseAsmDest(const std::string& text, AsmDest& out, std::string& error) {
  out = AsmDest();
  size_t at = 0;
  if (!ParseRegister(text, at, out.reg, error)) return false;
  if (at < text.size() && text[at] == '.') {
    // Marks are kept per component, so the mask comes out in xyzw order without duplicates: ".zx"
    // gives "xz", and ".wzyx" gives all four and is then cleared.
    bool seen[4] = {};
    for (++at; at < text.size() && Component(text[at]); ++at)
      seen[std::string("xyzw").find(Component(text[at]))] = true;
    for (int c = 0; c < 4; ++c)
      if (seen[c]) out.mask += "xyzw"[c];
    if (out.mask.empty()) {
      error = "cannot read the write mask of '" + text + "'";
      return false;
    }
    if (out.mask == "xyzw") out.mask.clear();
  }
  // Text left after the mask, or a relative index on a destination, fails the parse.
  if (at != text.size() || out.reg.relative) {
    error = out.reg.relative
                ? "relative addressing of a destination is not supported ('" + text + "')"
                : "cannot read the destination '" + text + "'";
    return false;
  }
  return true;
}

}  // namespace ember
