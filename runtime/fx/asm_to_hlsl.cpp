/*
 * Translates Direct3D shader assembly, vs_1_1 through ps_3_0, into the text of one HLSL entry
 * function preceded by shared helper functions. Translator::Run checks the version line, then
 * makes one pass that records every def, defi and defb, and a second pass that turns each
 * instruction into HLSL statements appended to body_. While doing so it records which registers
 * become locals, which inputs need varyings and semantics, which outputs were written, and which
 * rep, loop and if blocks are open. Constants resolve first to the shader's own definitions and
 * then to the pass's AsmBindings, and every sampler stage used must be bound by the pass. Compose
 * then builds the output struct, the entry signature and the declarations around body_; the first
 * failure stops the run with a message and a source position.
 */
#include "runtime/fx/asm_to_hlsl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "runtime/fx/asm_operands.h"

namespace ember {
namespace {

// Shared by every translated shader; glslang drops what a shader does not call.
const char kHelpers[] =
    "float4 ember_rep(float s) { return float4(s, s, s, s); }\n"
    "float4 ember_cmp(float4 a, float4 b, float4 c) {\n"
    "    return float4(a.x >= 0 ? b.x : c.x, a.y >= 0 ? b.y : c.y, a.z >= 0 ? b.z : c.z,\n"
    "                  a.w >= 0 ? b.w : c.w);\n"
    "}\n"
    "float4 ember_cnd(float4 a, float4 b, float4 c) {\n"
    "    return float4(a.x > 0.5 ? b.x : c.x, a.y > 0.5 ? b.y : c.y, a.z > 0.5 ? b.z : c.z,\n"
    "                  a.w > 0.5 ? b.w : c.w);\n"
    "}\n"
    "float4 ember_lit(float4 s) {\n"
    "    float4 d = float4(1, 0, 0, 1);\n"
    "    if (s.x > 0) {\n"
    "        d.y = s.x;\n"
    "        if (s.y > 0) d.z = pow(s.y, clamp(s.w, -127.9961, 127.9961));\n"
    "    }\n"
    "    return d;\n"
    "}\n"
    "float4 ember_nrm(float4 s) { return s * rsqrt(dot(s.xyz, s.xyz)); }\n"
    // Model 1's partial-precision exp and log give their parts in x, y and z.
    "float4 ember_expp1(float s) { return float4(exp2(floor(s)), s - floor(s), exp2(s), 1); }\n"
    "float4 ember_logp1(float s) {\n"
    "    float e = floor(log2(abs(s)));\n"
    "    return float4(e, abs(s) / exp2(e), log2(abs(s)), 1);\n"
    "}\n";

// Lowercases byte by byte through uint8_t so bytes above 127 stay valid input to tolower; opcodes,
// versions and usages are compared in lower case.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Turns a dcl usage such as texcoord into the HLSL semantic name TEXCOORD.
std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(uint8_t(c)));
  return text;
}

// The whole text must be a finite number with an optional f suffix: "0.5f" passes, while "0.5x",
// "1e999" (infinite) and "" fail.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  if (*end == 'f' || *end == 'F') ++end;
  return *end == '\0' && std::isfinite(value);
}

// Nine significant digits, so 0.5 prints as "0.5" and 1.0 / 3 as "0.333333333"; large values
// switch to exponent form such as "1e+10", which is still a valid HLSL literal.
std::string FloatText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The instruction modifiers Write applies: _sat, and the scale set by _x2 to _d8.
struct Modifiers {
  bool saturate = false;
  double scale = 1;
};

// One Translator serves one Run; its maps, sets and body_ accumulate over the run and are never
// reset.
class Translator {
 public:
  // bindings_ keeps a reference, so the AsmBindings must outlive the translator.
  Translator(bool vertex, const AsmBindings& bindings) : vertex_(vertex), bindings_(bindings) {}

  bool Run(const std::vector<AsmLine>& lines, const std::string& entry, AsmShader& out) {
    // The default position has no line, so AssembleToHlsl reports the shader's start instead.
    if (lines.empty()) return Fail(FxSourcePos(), "the assembly shader is empty");
    if (!Version(lines.front(), out)) return false;
    // Definitions are gathered before any instruction, so an instruction may read a constant
    // defined further down.
    for (size_t i = 1; i < lines.size(); ++i)
      if (!Definition(lines[i])) return false;
    // dcl lines are handled in this pass, in order, so an input must be declared before the first
    // instruction that reads it.
    for (size_t i = 1; i < lines.size(); ++i) {
      where_ = lines[i].where;
      if (!Instruction(lines[i])) return false;
    }
    where_ = lines.back().where;
    // Reported at the last line, since a block still open reaches the end of the shader.
    if (!closers_.empty()) return Fail(where_, "a rep, loop or if is not closed");
    return Compose(entry, out);
  }

  // Public so AssembleToHlsl can read the failure; error also serves as the out-parameter of the
  // operand parsers, whose message Fail then passes on.
  FxSourcePos errorAt;
  std::string error;

 private:
  struct Varying {
    std::string type;
    std::string semantic;
  };

  bool Fail(const FxSourcePos& at, const std::string& message) {
    errorAt = at;
    error = message;
    return false;
  }
  bool Fail(const std::string& message) { return Fail(where_, message); }

  // ps_1_x shaders read t registers as texture coordinates and leave their result in r0.
  bool PixelModel1() const { return !vertex_ && major_ == 1; }

  bool Version(const AsmLine& line, AsmShader& out) {
    where_ = line.where;
    std::string version = Lower(line.opcode);
    // Accepts a version spelled with dots, such as "vs.2.0", as well as "vs_2_0".
    std::replace(version.begin(), version.end(), '.', '_');
    static const char* const kVersions[] = {"vs_1_1", "vs_2_0", "vs_2_x", "vs_3_0",
                                            "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4",
                                            "ps_2_0", "ps_2_x", "ps_3_0"};
    bool known = false;
    for (const char* name : kVersions) known = known || version == name;
    if (!known || !line.operands.empty())
      return Fail("expected a shader version (vs_1_1 to vs_3_0, ps_1_1 to ps_3_0), found '" +
                  line.opcode + "'");
    // A pixel version in the vertex slot, or the other way round, is rejected.
    if ((version[0] == 'v') != vertex_)
      return Fail("a " + version + " shader where a " + (vertex_ ? "vertex" : "pixel") +
                  " shader is expected");
    // The digits come from fixed positions of the checked name, and _x counts as minor 1, so
    // "ps_2_x" gives 2.1 while profile keeps "ps_2_x".
    major_ = uint32_t(version[3] - '0');
    minor_ = version[5] == 'x' ? 1 : uint32_t(version[5] - '0');
    out.profile = version;
    out.major = major_;
    out.minor = minor_;
    return true;
  }

  // def, defi and defb, wherever they stand: they hold for the whole shader.
  bool Definition(const AsmLine& line) {
    const std::string opcode = Lower(line.opcode);
    // Other opcodes are skipped here and handled by Instruction.
    if (opcode != "def" && opcode != "defi" && opcode != "defb") return true;
    where_ = line.where;
    AsmDest dest;
    if (line.operands.empty() || !ParseAsmDest(line.operands[0], dest, error))
      return Fail(error.empty() ? opcode + " needs a register" : error);
    if (opcode == "defb") {
      // defb needs exactly one value after the register, and it is stored as the HLSL text "true"
      // or "false".
      const std::string value = line.operands.size() == 2 ? Lower(line.operands[1]) : "";
      if (dest.reg.file != "b" || (value != "true" && value != "false"))
        return Fail("defb takes a b register and true or false");
      bools_[dest.reg.index] = value;
      return true;
    }
    if (line.operands.size() != 5 || dest.reg.file != (opcode == "def" ? "c" : "i"))
      return Fail(opcode + " takes a" + (opcode == "def" ? " c" : "n i") +
                  " register and four values");
    std::string values;
    for (size_t i = 1; i < 5; ++i) {
      double value = 0;
      if (!ParseNumber(line.operands[i], value))
        return Fail("cannot read the value '" + line.operands[i] + "' of " + opcode);
      // def c0, 1, 0.5f, 0, 1 yields "float4(1, 0.5, 0, 1)"; defi truncates toward zero, so 2.7
      // becomes 2. A later definition of the same register replaces the earlier one.
      values += (i > 1 ? ", " : "") + FloatText(opcode == "def" ? value : std::trunc(value));
    }
    if (opcode == "def")
      defs_[dest.reg.index] = "float4(" + values + ")";
    else
      ints_[dest.reg.index] = "int4(" + values + ")";
    return true;
  }

  // --- registers ---

  std::string Local(const std::string& name) {
    // Every name recorded here is declared by Compose as a float4 starting at zero, unless it is
    // also an input.
    locals_.insert(name);
    return name;
  }

  // An input register's local copy, its varying declared the first time it is named.
  std::string Input(const std::string& name, const std::string& type, const std::string& semantic) {
    // The first type and semantic recorded for a name are the ones kept.
    if (!inputs_.count(name)) inputs_[name] = Varying{type, semantic};
    return name;
  }

  bool Constant(const AsmRegister& reg, int offset, std::string& expr) {
    // Relative reads index an array ember_c that Compose fills with every constant, clamping the
    // address into it: c4[a0.x] gives "ember_c[clamp(int(ember_a0.x) + 4, 0, ember_constants -
    // 1)]", and aL is used directly as the address.
    if (reg.relative) {
      relative_ = true;
      const std::string address = reg.relativeToLoop
                                      ? "ember_aL"
                                      : std::string("int(ember_a0.") + reg.relativeComponent + ")";
      expr = "ember_c[clamp(" + address + " + " + std::to_string(reg.index + offset) +
             ", 0, ember_constants - 1)]";
      return true;
    }
    expr = ConstantValue(reg.index + offset);
    return true;
  }

  // Looks up the shader's def first, then the pass's binding, then falls back to zero; the integer
  // and bool lookups below use the same order.
  std::string ConstantValue(int index) const {
    auto def = defs_.find(index);
    if (def != defs_.end()) return def->second;
    auto bound = bindings_.floats.find(index);
    if (bound != bindings_.floats.end()) return bound->second;
    return "float4(0, 0, 0, 0)";
  }

  std::string IntConstant(int index) const {
    auto def = ints_.find(index);
    if (def != ints_.end()) return def->second;
    auto bound = bindings_.ints.find(index);
    return bound != bindings_.ints.end() ? bound->second : "int4(0, 0, 0, 0)";
  }

  std::string BoolConstant(int index) const {
    auto def = bools_.find(index);
    if (def != bools_.end()) return def->second;
    auto bound = bindings_.bools.find(index);
    return bound != bindings_.bools.end() ? bound->second : "false";
  }

  // The float4 a source register reads, `offset` registers on (m4x4 reads c0 to c3).
  bool ReadRegister(const AsmRegister& reg, int offset, std::string& expr) {
    // Maps each register file to the HLSL text it reads in the current stage and model; a register
    // not valid here falls through to the output names and then fails.
    const std::string& file = reg.file;
    const std::string index = std::to_string(reg.index + offset);
    // Only constant registers accept an a0 or aL index.
    if (reg.relative && file != "c")
      return Fail("relative addressing of " + file + " registers is not supported");
    if (file == "c") return Constant(reg, offset, expr);
    if (file == "r") {
      expr = Local("ember_r" + index);
      return true;
    }
    if (file == "a" && vertex_) {
      expr = Local("ember_a0");
      return true;
    }
    if (file == "al") {
      loopUsed_ = true;
      // aL is an int; it is converted and replicated into all four components.
      expr = "ember_rep(float(ember_aL))";
      return true;
    }
    if (file == "i") {
      // Integer registers ignore offset, unlike c registers.
      expr = "float4(" + IntConstant(reg.index) + ")";
      return true;
    }
    if (file == "v") {
      // Vertex and model 3 pixel inputs take their semantic from an earlier dcl; model 1 and 2
      // pixel v registers are the COLORn interpolants.
      if (vertex_ || major_ == 3) {
        auto declared = declared_.find("v" + index);
        if (declared == declared_.end())
          return Fail("v" + index + " is read but not declared with dcl");
        expr = Input("ember_v" + index, "float4", declared->second);
      } else {
        expr = Input("ember_v" + index, "float4", "COLOR" + index);
      }
      return true;
    }
    if (file == "t" && !vertex_ && major_ < 3) {
      expr = Input("ember_t" + index, "float4", "TEXCOORD" + index);
      return true;
    }
    if (file == "vpos" && !vertex_ && major_ == 3) {
      // vPos and vFace keep their narrower types as varyings; Compose widens them into float4
      // locals.
      expr = Input("ember_vPos", "float2", "VPOS");
      return true;
    }
    if (file == "vface" && !vertex_ && major_ == 3) {
      expr = Input("ember_vFace", "float", "VFACE");
      return true;
    }
    std::string name;
    // Output registers can be read back through their locals.
    if (OutputName(reg, name)) {
      expr = Local(name);
      return true;
    }
    return Fail("the register " + file + index + " cannot be read here");
  }

  // The local an output register is written to.
  bool OutputName(const AsmRegister& reg, std::string& name) const {
    const std::string index = std::to_string(reg.index);
    // Vertex models below 3 use named outputs (oPos, oD0 to oD1, oT0 to oT7, oFog, oPts); model 3
    // vertex shaders use o0 to o11; pixel shaders from model 2 write oC0 to oC3 and oDepth. ps_1_x
    // gets no output name here, its result being r0.
    if (vertex_ && major_ < 3) {
      if (reg.file == "opos") name = "ember_oPos";
      if (reg.file == "od" && reg.index < 2) name = "ember_oD" + index;
      if (reg.file == "ot" && reg.index < 8) name = "ember_oT" + index;
      if (reg.file == "ofog") name = "ember_oFog";
      if (reg.file == "opts") name = "ember_oPts";
    } else if (vertex_) {
      if (reg.file == "o" && reg.index < 12) name = "ember_o" + index;
    } else {
      if (reg.file == "oc" && reg.index < 4 && major_ >= 2) name = "ember_oC" + index;
      if (reg.file == "odepth" && major_ >= 2) name = "ember_oDepth";
    }
    return !name.empty();
  }

  bool Source(const std::string& text, std::string& expr, int offset = 0) {
    AsmSource source;
    if (!ParseAsmSource(text, source, error)) return Fail(error);
    if (!ReadRegister(source.reg, offset, expr)) return false;
    // Source modifiers apply in this fixed order, each wrapping the text so far: swizzle,
    // projective divide, abs, bias, bx2, x2, complement, negate. "-r0_bx2" thus becomes "(-(2 *
    // (ember_r0 - 0.5)))".
    if (source.swizzle != "xyzw") expr = "(" + expr + ")." + source.swizzle;
    // The _dz and _dw divides repeat the register text and put 1 in the components after the
    // divided ones.
    if (source.divideByZ) expr = "float4((" + expr + ").xy / (" + expr + ").z, 1, 1)";
    if (source.divideByW) expr = "float4((" + expr + ").xyz / (" + expr + ").w, 1)";
    if (source.abs) expr = "abs(" + expr + ")";
    if (source.bias) expr = "(" + expr + " - 0.5)";
    if (source.bx2) expr = "(2 * (" + expr + " - 0.5))";
    if (source.x2) expr = "(2 * " + expr + ")";
    if (source.complement) expr = "(1 - " + expr + ")";
    if (source.negate) expr = "(-" + expr + ")";
    return true;
  }

  bool Sources(const AsmLine& line, size_t first, std::vector<std::string>& out) {
    // Reads operands from first to the end; on failure out holds only the ones read so far.
    out.clear();
    for (size_t i = first; i < line.operands.size(); ++i) {
      std::string expr;
      if (!Source(line.operands[i], expr)) return false;
      out.push_back(expr);
    }
    return true;
  }

  bool Write(const std::string& destText, std::string value, const Modifiers& modifiers) {
    AsmDest dest;
    if (!ParseAsmDest(destText, dest, error)) return Fail(error);
    std::string name;
    if (dest.reg.file == "r") {
      name = Local("ember_r" + std::to_string(dest.reg.index));
    } else if (dest.reg.file == "t" && PixelModel1()) {
      name = Input("ember_t" + std::to_string(dest.reg.index), "float4",
                   "TEXCOORD" + std::to_string(dest.reg.index));
    } else if (dest.reg.file == "a" && vertex_) {
      name = Local("ember_a0");
    } else if (vertex_ && major_ == 3 && dest.reg.file == "o") {
      // Model 3 vertex outputs must be declared before they are written, because Compose takes its
      // outputs from those declarations.
      if (!declared_.count("o" + std::to_string(dest.reg.index)))
        return Fail("o" + std::to_string(dest.reg.index) + " is written but not declared with dcl");
      name = Local("ember_o" + std::to_string(dest.reg.index));
    } else if (OutputName(dest.reg, name)) {
      Local(name);
    } else {
      return Fail("the register '" + destText + "' cannot be written here");
    }
    // Names starting with ember_o mark written outputs, which Compose turns into struct members
    // for vertex models below 3 and pixel models from 2.
    if (name.compare(0, 7, "ember_o") == 0) written_.insert(name);
    // The scale applies before saturate, so mul_x2_sat gives "saturate((value) * 2)".
    if (modifiers.scale != 1) value = "(" + value + ") * " + FloatText(modifiers.scale);
    if (modifiers.saturate) value = "saturate(" + value + ")";
    // A mask writes only its components, taken from the same components of the value: "ember_r0.xy
    // = (value).xy;".
    if (dest.mask.empty())
      body_ += Indent() + name + " = " + value + ";\n";
    else
      body_ += Indent() + name + "." + dest.mask + " = (" + value + ")." + dest.mask + ";\n";
    return true;
  }

  // One level for the function body plus one per open block.
  std::string Indent() const { return std::string(4 * (closers_.size() + 1), ' '); }

  // --- declarations ---

  bool Dcl(const AsmLine& line, const std::vector<std::string>& parts) {
    if (line.operands.size() != 1) return Fail("dcl takes one register");
    AsmDest dest;
    if (!ParseAsmDest(line.operands[0], dest, error)) return Fail(error);
    // Usages accepted in dcl_<usage><n>; a trailing number becomes the semantic index.
    static const char* const kUsages[] = {
        "position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
        "binormal", "tessfactor",  "positiont",    "color",  "fog",   "depth",    "sample"};
    std::string semantic;
    FxDimension dimension = FxDimension::None;
    // The parts come from the opcode split on '_': dcl_texcoord1 gives TEXCOORD1, dcl_position
    // gives POSITION0, and dcl_2d, dcl_cube and dcl_volume set a sampler's dimension, while pp,
    // centroid and sat are accepted and ignored.
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (part == "2d") dimension = FxDimension::Tex2D;
      if (part == "cube") dimension = FxDimension::Cube;
      if (part == "volume") dimension = FxDimension::Tex3D;
      if (part == "2d" || part == "cube" || part == "volume" || part == "pp" ||
          part == "centroid" || part == "sat")
        continue;
      size_t digits = part.size();
      while (digits > 0 && std::isdigit(uint8_t(part[digits - 1]))) --digits;
      bool known = false;
      // Compares the letters before the trailing digits with each whole usage name, so positiont
      // stays distinct from position.
      for (const char* usage : kUsages) known = known || part.compare(0, digits, usage) == 0;
      // More than one usage on a line, or a part made only of digits, is rejected.
      if (!known || digits == 0 || !semantic.empty())
        return Fail("unknown declaration dcl_" + part);
      semantic = Upper(part.substr(0, digits)) + (digits < part.size() ? part.substr(digits) : "0");
    }
    const std::string& file = dest.reg.file;
    const std::string name = file + std::to_string(dest.reg.index);
    if (file == "s") {
      // Sampler dimensions are recorded in any model; SamplerCall prefers a bound parameter's cube
      // or 3D dimension over this one.
      samplerDimensions_[dest.reg.index] = dimension;
      return true;
    }
    if ((file == "v" && (vertex_ || major_ == 3)) || (file == "o" && vertex_ && major_ == 3)) {
      if (semantic.empty()) return Fail(name + " needs a usage: dcl_texcoord0 " + name);
      declared_[name] = semantic;
      return true;
    }
    // Model 2 pixel inputs have fixed meanings; vPos and vFace need nothing more.
    if ((file == "v" || file == "t") && !vertex_ && major_ == 2) return true;
    if ((file == "vpos" || file == "vface") && !vertex_ && major_ == 3) return true;
    // Pixel model 1 registers, and any register not accepted above, end here.
    return Fail("cannot declare '" + line.operands[0] + "' in a " + (vertex_ ? "vs" : "ps") + "_" +
                std::to_string(major_) + " shader");
  }

  // --- instructions ---

  bool Operands(const AsmLine& line, const std::string& op, size_t count) {
    if (line.operands.size() == count) return true;
    return Fail(op + " takes " + std::to_string(count) + " operands");
  }

  std::string SamplerCall(int stage, const std::string& kind, const std::string& coord,
                          const std::string& ddx = "", const std::string& ddy = "") {
    // Picks the sampling function: a bound sampler with cube or 3D dimension wins, then the
    // dimension from dcl, else 2D, which reads .xy of the coordinates where the others read .xyz.
    FxDimension dimension = FxDimension::Tex2D;
    auto bound = bindings_.samplerDimensions.find(stage);
    auto declared = samplerDimensions_.find(stage);
    if (bound != bindings_.samplerDimensions.end() &&
        (bound->second == FxDimension::Cube || bound->second == FxDimension::Tex3D))
      dimension = bound->second;
    else if (declared != samplerDimensions_.end() && declared->second != FxDimension::None)
      dimension = declared->second;
    const char* prefix = dimension == FxDimension::Cube    ? "texCUBE"
                         : dimension == FxDimension::Tex3D ? "tex3D"
                                                           : "tex2D";
    const char* part = dimension == FxDimension::Tex2D ? ".xy" : ".xyz";
    // at throws for a missing stage; each caller checks the stage through SamplerStage first.
    const std::string sampler = bindings_.samplers.at(stage);
    if (kind.empty()) return std::string(prefix) + "(" + sampler + ", (" + coord + ")" + part + ")";
    if (kind == "grad")
      return std::string(prefix) + "grad(" + sampler + ", (" + coord + ")" + part + ", (" + ddx +
             ")" + part + ", (" + ddy + ")" + part + ")";
    // proj, bias and lod pass the full float4 coordinate, so texldp gives "tex2Dproj(sampler,
    // coord)".
    return std::string(prefix) + kind + "(" + sampler + ", " + coord + ")";
  }

  bool Sampler(const std::string& text, int& stage) {
    AsmSource source;
    if (!ParseAsmSource(text, source, error)) return Fail(error);
    if (source.reg.file != "s") return Fail("expected a sampler register, found '" + text + "'");
    return SamplerStage(source.reg.index, stage);
  }

  bool SamplerStage(int index, int& stage) {
    stage = index;
    // A stage can be sampled only if the pass set Sampler[n] for it.
    if (!bindings_.samplers.count(stage))
      return Fail("s" + std::to_string(stage) + " has no sampler: set Sampler[" +
                  std::to_string(stage) + "] in the pass");
    return true;
  }

  bool Texture(const AsmLine& line, const std::string& op, const Modifiers& modifiers) {
    std::vector<std::string> src;
    int stage = 0;
    if (op == "tex") {  // ps_1_1 to 1_3: tN = sample of stage N at tN's coordinates
      if (!PixelModel1() || minor_ > 3 || !Operands(line, op, 1)) return Unsupported(line, op);
      AsmDest dest;
      if (!ParseAsmDest(line.operands[0], dest, error) || dest.reg.file != "t")
        return Fail("tex takes a t register");
      // The t register gives both the sampler stage and its own coordinates, read as TEXCOORDn.
      if (!SamplerStage(dest.reg.index, stage) || !Sources(line, 0, src)) return false;
      return Write(line.operands[0], SamplerCall(stage, "", src[0]), modifiers);
    }
    if (PixelModel1()) {  // ps_1_4: texld rN, tM samples stage N
      if (minor_ != 4 || op != "texld" || !Operands(line, op, 2)) return Unsupported(line, op);
      AsmDest dest;
      if (!ParseAsmDest(line.operands[0], dest, error)) return Fail(error);
      // The destination's index picks the stage, and the single source gives the coordinates.
      if (!SamplerStage(dest.reg.index, stage) || !Sources(line, 1, src)) return false;
      return Write(line.operands[0], SamplerCall(stage, "", src[0]), modifiers);
    }
    // From model 2 on the form is texld dst, coord, sN; vertex shaders accept only texldl.
    if (vertex_ && op != "texldl") return Unsupported(line, op);
    // texldd adds two derivative sources after the sampler.
    const size_t count = op == "texldd" ? 5 : 3;
    if (!Operands(line, op, count) || !Sampler(line.operands[2], stage)) return false;
    std::string coord;
    if (!Source(line.operands[1], coord)) return false;
    std::string value;
    if (op == "texld") value = SamplerCall(stage, "", coord);
    if (op == "texldp") value = SamplerCall(stage, "proj", coord);
    if (op == "texldb") value = SamplerCall(stage, "bias", coord);
    if (op == "texldl") value = SamplerCall(stage, "lod", coord);
    if (op == "texldd") {
      std::string ddx, ddy;
      if (!Source(line.operands[3], ddx) || !Source(line.operands[4], ddy)) return false;
      value = SamplerCall(stage, "grad", coord, ddx, ddy);
    }
    return Write(line.operands[0], value, modifiers);
  }

  bool Unsupported(const AsmLine& line, const std::string& op) {
    // Reported at the instruction's own line; minor 1 of model 2 prints as x, so the message names
    // ps_2_x.
    return Fail(line.where, "the instruction '" + op + "' is not supported in a " +
                                (vertex_ ? "vs" : "ps") + "_" + std::to_string(major_) + "_" +
                                (minor_ == 1 && major_ == 2 ? "x" : std::to_string(minor_)) +
                                " assembly shader");
  }

  bool Flow(const AsmLine& line, const std::string& op, const std::string& comparison) {
    // A comparison tests the x components of its two sources: if_lt a, b opens "if ((a).x < (b).x)
    // {".
    static const char* const kComparisons[][2] = {{"gt", ">"},  {"lt", "<"},  {"ge", ">="},
                                                  {"le", "<="}, {"eq", "=="}, {"ne", "!="}};
    std::string compare;
    for (const auto& pair : kComparisons)
      if (comparison == pair[0]) compare = pair[1];
    std::vector<std::string> src;
    if (!comparison.empty()) {
      if (!Operands(line, op + "_" + comparison, 2) || !Sources(line, 0, src)) return false;
      const std::string test = "(" + src[0] + ").x " + compare + " (" + src[1] + ").x";
      if (op == "if") {
        body_ += Indent() + "if (" + test + ") {\n";
        closers_.push_back("if");
      } else {
        if (!InLoop()) return Fail("break outside a loop");
        body_ += Indent() + "if (" + test + ") break;\n";
      }
      return true;
    }
    // rep and loop take their trip count from the x of an integer register; loop also sets aL to y
    // and adds z at endloop. For defi i0, 3, 0, 1, 0, "loop aL, i0" emits "ember_aL = (int4(3, 0,
    // 1, 0)).y;" and a for loop of 3 passes.
    if (op == "rep" || op == "loop") {
      AsmSource counter;
      const size_t at = op == "loop" ? 1 : 0;
      if (!Operands(line, op, at + 1) || !ParseAsmSource(line.operands[at], counter, error) ||
          counter.reg.file != "i")
        return Fail(op + " takes an i register" + (op == "loop" ? " after aL" : ""));
      if (op == "loop" && Lower(line.operands[0]) != "al") return Fail("loop counts in aL");
      // The integer constant is resolved now, from def or binding, and its text is carried on the
      // closer so endloop adds the same step.
      const std::string count = IntConstant(counter.reg.index);
      // The counter is named after the nesting depth, so nested loops get distinct counters.
      const std::string k = "ember_k" + std::to_string(closers_.size());
      if (op == "loop") {
        loopUsed_ = true;
        body_ += Indent() + "ember_aL = (" + count + ").y;\n";
      }
      body_ += Indent() + "for (int " + k + " = 0; " + k + " < (" + count + ").x; ++" + k + ") {\n";
      closers_.push_back(op == "loop" ? "loop:" + count : "rep");
      return true;
    }
    if (op == "if") {
      AsmSource condition;
      if (!Operands(line, op, 1) || !ParseAsmSource(line.operands[0], condition, error) ||
          condition.reg.file != "b")
        return Fail("if takes a b register or a comparison (if_gt and the like)");
      body_ += Indent() + "if (" + std::string(condition.negate ? "!" : "") + "(" +
               BoolConstant(condition.reg.index) + ")) {\n";
      closers_.push_back("if");
      return true;
    }
    if (op == "else") {
      // Turning the closer into "else" makes a second else on the same if fail.
      if (closers_.empty() || closers_.back() != "if") return Fail("else without if");
      closers_.back() = "else";
      // Written one level out from Indent so the brace lines up with its if.
      body_ += std::string(4 * closers_.size(), ' ') + "} else {\n";
      return true;
    }
    if (op == "break") {
      // Any enclosing rep or loop counts, even through open ifs.
      if (!InLoop()) return Fail("break outside a loop");
      body_ += Indent() + "break;\n";
      return true;
    }
    // endif, endrep, endloop
    const std::string opened = closers_.empty() ? "" : closers_.back();
    const bool matches = (op == "endif" && (opened == "if" || opened == "else")) ||
                         (op == "endrep" && opened == "rep") ||
                         (op == "endloop" && opened.compare(0, 5, "loop:") == 0);
    if (!matches) return Fail(op + " without its opening instruction");
    // The aL step goes inside the loop body, so it runs after each pass.
    if (op == "endloop") body_ += Indent() + "ember_aL += (" + opened.substr(5) + ").z;\n";
    closers_.pop_back();
    body_ += Indent() + "}\n";
    return true;
  }

  bool InLoop() const {
    for (const std::string& closer : closers_)
      if (closer == "rep" || closer.compare(0, 5, "loop:") == 0) return true;
    return false;
  }

  bool Instruction(const AsmLine& line) {
    std::vector<std::string> parts;
    const std::string opcode = Lower(line.opcode);
    // Splits the opcode on '_': "mad_sat_x2" gives mad, sat and x2; the loop runs one past the
    // last bar so the final part is kept, and an empty opcode yields one empty part.
    for (size_t from = 0; from <= opcode.size();) {
      size_t bar = opcode.find('_', from);
      if (bar == std::string::npos) bar = opcode.size();
      parts.push_back(opcode.substr(from, bar - from));
      from = bar + 1;
    }
    std::string op = parts[0];
    // Definitions were taken in the first pass.
    if (op == "def" || op == "defi" || op == "defb") return true;
    if (op == "dcl") return Dcl(line, parts);
    std::string comparison;
    size_t next = 1;
    // Only if and break take a comparison as their second part; the parts after it are modifiers.
    if ((op == "if" || op == "break") && parts.size() > 1 && parts[1].size() == 2 &&
        std::string("gt lt ge le eq ne").find(parts[1]) != std::string::npos) {
      comparison = parts[1];
      next = 2;
    }
    Modifiers modifiers;
    for (size_t i = next; i < parts.size(); ++i) {
      const std::string& m = parts[i];
      if (m == "sat") {
        modifiers.saturate = true;
      } else if (m == "x2" || m == "x4" || m == "x8") {
        modifiers.scale = m[1] - '0';
      } else if (m == "d2" || m == "d4" || m == "d8") {
        modifiers.scale = 1.0 / (m[1] - '0');
      } else if (m != "pp" && m != "centroid") {
        return Fail("unknown instruction '" + line.opcode + "'");
      }
    }
    if (op == "rep" || op == "endrep" || op == "loop" || op == "endloop" || op == "if" ||
        op == "else" || op == "endif" || op == "break") {
      // Flow control is accepted from model 2 on.
      if (major_ < 2) return Unsupported(line, op);
      // Direct3D nests ifs 24 deep at most, loops fewer.
      if (closers_.size() >= 24 && (op == "rep" || op == "loop" || op == "if"))
        return Fail(op + " is nested deeper than 24");
      return Flow(line, op, comparison);
    }
    // phase is ignored, so ps_1_4 instructions on both sides of it land in one body.
    if (op == "nop" || op == "phase") return true;
    if (op == "tex" || op == "texld" || op == "texldp" || op == "texldb" || op == "texldl" ||
        op == "texldd")
      return Texture(line, op, modifiers);
    if (op == "texkill") {
      std::string value;
      if (!Operands(line, op, 1) || !Source(line.operands[0], value)) return false;
      // clip discards the pixel when any tested component is below zero; model 1 tests only x, y
      // and z.
      body_ += Indent() + "clip((" + value + ")" + (major_ < 2 ? ".xyz" : "") + ");\n";
      return true;
    }
    if (op == "texcoord") {
      if (!PixelModel1() || minor_ > 3 || !Operands(line, op, 1)) return Unsupported(line, op);
      std::string value;
      if (!Source(line.operands[0], value)) return false;
      // texcoord reads the t register it writes and stores its saturated xyz with w set to 1.
      return Write(line.operands[0], "float4(saturate((" + value + ").xyz), 1)", modifiers);
    }
    if (op == "texcrd") {
      if (!PixelModel1() || minor_ != 4 || !Operands(line, op, 2)) return Unsupported(line, op);
      std::string value;
      if (!Source(line.operands[1], value)) return false;
      return Write(line.operands[0], value, modifiers);
    }
    return Arithmetic(line, op, modifiers);
  }

  // The instructions that compute a value from their sources.
  bool Arithmetic(const AsmLine& line, const std::string& op, const Modifiers& modifiers) {
    // A row of the table: the opcode, its source count and its HLSL template; operand 0 is the
    // destination and the sources follow it.
    struct Form {
      const char* name;
      size_t sources;
      const char* pattern;  // $0, $1, $2: the sources as float4
    };
    // lrp d, s0, s1, s2 is s0 * s1 + (1 - s0) * s2, hence lerp($2, $1, $0); slt is 1 where $0 < $1
    // because step($1, $0) is 1 where $0 >= $1; rcp, rsq, exp, log and pow read the w component
    // and replicate the result.
    static const Form kForms[] = {
        {"mov", 1, "$0"},
        {"add", 2, "$0 + $1"},
        {"sub", 2, "$0 - $1"},
        {"mul", 2, "$0 * $1"},
        {"mad", 3, "$0 * $1 + $2"},
        {"dp3", 2, "ember_rep(dot(($0).xyz, ($1).xyz))"},
        {"dp4", 2, "ember_rep(dot($0, $1))"},
        {"dp2add", 3, "ember_rep(dot(($0).xy, ($1).xy) + ($2).x)"},
        {"rcp", 1, "ember_rep(1.0 / ($0).w)"},
        {"rsq", 1, "ember_rep(rsqrt(abs(($0).w)))"},
        {"min", 2, "min($0, $1)"},
        {"max", 2, "max($0, $1)"},
        {"slt", 2, "(1 - step($1, $0))"},
        {"sge", 2, "step($1, $0)"},
        {"exp", 1, "ember_rep(exp2(($0).w))"},
        {"log", 1, "ember_rep(log2(abs(($0).w)))"},
        {"lit", 1, "ember_lit($0)"},
        {"dst", 2, "float4(1, ($0).y * ($1).y, ($0).z, ($1).w)"},
        {"frc", 1, "frac($0)"},
        {"abs", 1, "abs($0)"},
        {"nrm", 1, "ember_nrm($0)"},
        {"pow", 2, "ember_rep(pow(abs(($0).w), ($1).w))"},
        {"crs", 2, "float4(cross(($0).xyz, ($1).xyz), 0)"},
        {"lrp", 3, "lerp($2, $1, $0)"},
        {"cmp", 3, "ember_cmp($0, $1, $2)"},
        {"cnd", 3, "ember_cnd($0, $1, $2)"},
        {"dsx", 1, "ddx($0)"},
        {"dsy", 1, "ddy($0)"},
        {"mova", 1, "floor($0 + 0.5)"},
    };
    std::string pattern;
    size_t sources = 0;
    // Scans the whole table; an opcode not in it leaves pattern empty.
    for (const Form& form : kForms) {
      if (op != form.name) continue;
      pattern = form.pattern;
      sources = form.sources;
    }
    if (op == "expp" || op == "logp") {
      sources = 1;
      // Only vs_1_1 uses the partial forms with their parts in x, y and z; elsewhere expp and logp
      // match exp and log.
      const bool model1 = vertex_ && major_ == 1;
      pattern = op == "expp" ? (model1 ? "ember_expp1(($0).w)" : "ember_rep(exp2(($0).w))")
                             : (model1 ? "ember_logp1(($0).w)" : "ember_rep(log2(abs(($0).w)))");
    }
    if (op == "sincos") {
      // Model 2 adds two constant registers the hardware needed; their values do not matter.
      sources = 1;
      // Any other operand count reports that sincos takes 2 operands.
      if (line.operands.size() != 2 && line.operands.size() != 4) return Operands(line, op, 2);
      // Only x and y carry results: cos in x, sin in y.
      pattern = "float4(cos(($0).w), sin(($0).w), 0, 0)";
    }
    // m4x4, m4x3, m3x4, m3x3 and m3x2 go to Matrix; other shapes of this form are rejected there.
    if (op.size() == 4 && op[0] == 'm' && op[2] == 'x' && op != "mova")
      return Matrix(line, op, modifiers);
    if (pattern.empty()) return Unsupported(line, op);
    // In vertex shaders a mov into a0 becomes floor, while mova in the table rounds to nearest
    // through floor($0 + 0.5).
    if (op == "mov" && vertex_ &&
        Lower(line.operands.empty() ? "" : line.operands[0]).compare(0, 2, "a0") == 0)
      pattern = "floor($0)";  // vs_1_1 loads a0 rounding down
    // sincos checked its own operand count above.
    if (op != "sincos" && !Operands(line, op, sources + 1)) return false;
    std::vector<std::string> src;
    for (size_t i = 0; i < sources; ++i) {
      std::string expr;
      if (!Source(line.operands[1 + i], expr)) return false;
      src.push_back(expr);
    }
    std::string value;
    for (size_t i = 0; i < pattern.size(); ++i) {
      // Each $n, a single digit, is replaced by source n in parentheses: mad r0, v0, c0, c1 gives
      // "(v0) * (c0) + (c1)" with each register's HLSL text inside.
      if (pattern[i] == '$') {
        value += "(" + src[size_t(pattern[++i] - '0')] + ")";
      } else {
        value += pattern[i];
      }
    }
    return Write(line.operands[0], value, modifiers);
  }

  // m4x4 d, v, c0: one dot product of v with each of the registers from c0 on.
  bool Matrix(const AsmLine& line, const std::string& op, const Modifiers& modifiers) {
    // Digits at fixed positions: m3x2 gives size 3, the components dotted, and rows 2, the
    // registers read.
    const int size = op[1] - '0', rows = op[3] - '0';
    const bool known = (size == 4 && (rows == 4 || rows == 3)) ||
                       (size == 3 && (rows == 4 || rows == 3 || rows == 2));
    if (!known) return Unsupported(line, op);
    if (!Operands(line, op, 3)) return false;
    std::string vector;
    if (!Source(line.operands[1], vector)) return false;
    std::string value = "float4(";
    for (int row = 0; row < 4; ++row) {
      std::string matrixRow;
      // Row n reads the matrix operand n registers on, with the operand's swizzle and modifiers
      // applied to each row.
      if (row < rows && !Source(line.operands[2], matrixRow, row)) return false;
      value += row > 0 ? ", " : "";
      // m3x2 r0, v0, c4 gives float4(dot((v0).xyz, (c4).xyz), dot((v0).xyz, (c5).xyz), 0, 0), each
      // register in its HLSL text.
      value += row >= rows ? std::string("0")
               : size == 4 ? "dot(" + vector + ", " + matrixRow + ")"
                           : "dot((" + vector + ").xyz, (" + matrixRow + ").xyz)";
    }
    return Write(line.operands[0], value + ")", modifiers);
  }

  // --- the function ---

  bool Compose(const std::string& entry, AsmShader& out) {
    std::vector<std::pair<std::string, std::string>> outputs;  // local, semantic
    // Vertex models below 3 take their outputs from what was written and require oPos; oFog and
    // oPts stay plain locals with no semantic.
    if (vertex_ && major_ < 3) {
      if (!written_.count("ember_oPos")) return Fail("the vertex shader never writes oPos");
      for (const std::string& name : written_) {
        if (name == "ember_oPos") outputs.push_back({name, "POSITION"});
        if (name.compare(0, 8, "ember_oD") == 0)
          outputs.push_back({name, "COLOR" + name.substr(8)});
        if (name.compare(0, 8, "ember_oT") == 0)
          outputs.push_back({name, "TEXCOORD" + name.substr(8)});
      }
    } else if (vertex_) {
      // Model 3 vertex shaders output every declared o register, written or not, and need one
      // declared as POSITION0.
      bool position = false;
      for (const auto& declared : declared_) {
        if (declared.first[0] != 'o') continue;
        const std::string name = "ember_" + declared.first;
        Local(name);
        outputs.push_back({name, declared.second});
        position = position || declared.second == "POSITION0";
      }
      if (!position) return Fail("the vertex shader declares no dcl_position output");
    } else if (major_ == 1) {
      // ps_1_x returns r0 as its color.
      outputs.push_back({Local("ember_r0"), "COLOR0"});
    } else {
      // Model 2 and 3 pixel shaders need oC0; "ember_oC1".substr(8) gives "1", so it becomes
      // COLOR1, and oDepth becomes a float DEPTH member.
      if (!written_.count("ember_oC0")) return Fail("the pixel shader never writes oC0");
      for (const std::string& name : written_)
        outputs.push_back({name, name == "ember_oDepth" ? "DEPTH" : "COLOR" + name.substr(8)});
    }
    const std::string type = entry + "_out";
    std::string text = kHelpers;
    text += "struct " + type + "\n{\n";
    // Members keep the local names, in the sorted order of the std::set.
    for (const auto& output : outputs)
      text += "    " + std::string(output.first == "ember_oDepth" ? "float" : "float4") + " " +
              output.first + " : " + output.second + ";\n";
    text += "};\n" + type + " " + entry + "(";
    bool first = true;
    // Inputs come in std::map name order, and each parameter gets an _in suffix so the float4
    // local can keep the register's name.
    for (const auto& input : inputs_) {
      text += std::string(first ? "" : ", ") + input.second.type + " " + input.first +
              "_in : " + input.second.semantic;
      first = false;
    }
    text += ")\n{\n";
    for (const auto& input : inputs_) {
      const std::string& in = input.first;
      std::string value = in + "_in";
      // vPos is padded with zeros and vFace is replicated.
      if (input.second.type == "float2") value = "float4(" + value + ", 0, 0)";
      if (input.second.type == "float") value = "ember_rep(" + value + ")";
      text += "    float4 " + in + " = " + value + ";\n";
    }
    // Locals that are also inputs were already declared above from their varying.
    for (const std::string& local : locals_)
      if (!inputs_.count(local)) text += "    float4 " + local + " = float4(0, 0, 0, 0);\n";
    if (loopUsed_) text += "    int ember_aL = 0;\n";
    // Relative addressing needs every constant in one array, sized one past the highest def or
    // bound float register and at least 1: def c3 with a binding at c10 gives 11 entries, unset
    // ones zero.
    if (relative_) {
      int count = 1;
      for (const auto& def : defs_) count = std::max(count, def.first + 1);
      for (const auto& bound : bindings_.floats) count = std::max(count, bound.first + 1);
      text += "    const int ember_constants = " + std::to_string(count) + ";\n";
      text += "    float4 ember_c[" + std::to_string(count) + "];\n";
      for (int i = 0; i < count; ++i)
        text += "    ember_c[" + std::to_string(i) + "] = " + ConstantValue(i) + ";\n";
    }
    text += body_;
    text += "    " + type + " ember_out;\n";
    // oDepth takes x of its float4 local.
    for (const auto& output : outputs)
      text += "    ember_out." + output.first + " = " + output.first +
              (output.first == "ember_oDepth" ? ".x" : "") + ";\n";
    text += "    return ember_out;\n}\n";
    out.hlsl = std::move(text);
    out.entry = entry;
    return true;
  }

  bool vertex_;
  const AsmBindings& bindings_;
  // Set by Version from the first line and read by each model check after it.
  uint32_t major_ = 0, minor_ = 0;
  FxSourcePos where_;
  // Definition values by register index, as HLSL text, filled before any instruction is
  // translated.
  std::map<int, std::string> defs_, ints_, bools_;
  // From dcl_2d, dcl_cube and dcl_volume on s registers.
  std::map<int, FxDimension> samplerDimensions_;
  std::map<std::string, std::string> declared_;  // "v0", "o1" -> semantic
  // Keyed by local name such as ember_v0; these become the entry's parameters.
  std::map<std::string, Varying> inputs_;
  std::set<std::string> locals_;
  // ember_o names written by Write, from which Compose picks outputs.
  std::set<std::string> written_;
  // Open blocks, innermost last: "if", "else", "rep", or "loop:" followed by the loop's int4 text.
  std::vector<std::string> closers_;
  std::string body_;
  // Set when a c register is addressed relatively; makes Compose build ember_c.
  bool relative_ = false;
  // Set when aL is read or a loop opens; makes Compose declare ember_aL.
  bool loopUsed_ = false;
};

}  // namespace

bool AssembleToHlsl(std::string_view text, FxSourcePos start, bool vertex,
                    const AsmBindings& bindings, const std::string& entry, AsmShader& out,
                    FxSourcePos& errorAt, std::string& error) {
  // Resets out, so a failed translation leaves no partial result in it.
  out = AsmShader();
  Translator translator(vertex, bindings);
  if (translator.Run(SplitAsmLines(text, start), entry, out)) return true;
  errorAt = translator.errorAt.line ? translator.errorAt : start;
  error = translator.error;
  return false;
}

}  // namespace ember
