// The lines and operands of a Direct3D 9 assembly shader: comments dropped (`//`, `;`,
// `/* */`), each instruction split into its opcode and operands, and each operand read into
// its register, modifiers and swizzle or write mask.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/fx/model.h"

namespace ember {

struct AsmLine {
  std::string opcode;  // as written, modifiers included: "mad_sat", "dcl_texcoord0"
  std::vector<std::string> operands;
  FxSourcePos where;
};

// Splits the text between an asm block's braces; `start` is where it begins in the file.
std::vector<AsmLine> SplitAsmLines(std::string_view text, FxSourcePos start);

// Direct3D 9 has 256 float constants at most; no register file goes further.
constexpr int kAsmMaxRegister = 255;

struct AsmRegister {
  std::string file;  // lower case: "r", "c", "v", "t", "s", "a", "al", "opos", "od", "oc"...
  int index = 0;
  bool relative = false;  // c[a0.x + n] or c[aL + n]: index is n
  bool relativeToLoop = false;
  char relativeComponent = 'x';
};

struct AsmSource {
  AsmRegister reg;
  bool negate = false;
  bool complement = false;  // 1-r0
  bool abs = false;
  bool bias = false;             // _bias: x - 0.5
  bool bx2 = false;              // _bx2: 2 * (x - 0.5)
  bool x2 = false;               // _x2: 2 * x
  bool divideByZ = false;        // _dz, _db (ps_1_4 texld and texcrd)
  bool divideByW = false;        // _dw, _da
  std::string swizzle = "xyzw";  // always four of xyzw
};

struct AsmDest {
  AsmRegister reg;
  std::string mask;  // of xyzw, in order; empty for all four
};

bool ParseAsmSource(const std::string& text, AsmSource& out, std::string& error);
bool ParseAsmDest(const std::string& text, AsmDest& out, std::string& error);

}  // namespace ember
