/*
 * Turns a pass's shader-constant and Sampler[n] states into the per-register HLSL expressions an
 * assembly shader reads, then translates the pass's vertex and pixel shader calls with them.
 * AssemblePassShaders handles the vertex stage before the pixel stage. For a stage whose call or
 * direct choices hold assembly, CollectBindings reads each state's target register from its name,
 * turns the state's value into float4 expressions from an effect parameter or a literal, fills a
 * fresh AsmBindings and removes the states it took from pass.states. Assemble then recurses
 * through the call's choices and hands each assembly text to AssembleToHlsl, recording on that
 * call either the generated HLSL or the failure reason and position.
 */
#include "runtime/fx/asm_pass.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "runtime/fx/asm_operands.h"
#include "runtime/fx/asm_to_hlsl.h"

namespace ember {
namespace {

// Each byte goes through uint8_t so that characters above 127 reach tolower as non-negative
// values, as the <cctype> functions require.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Strips whitespace at both ends: " wvp " gives "wvp", and an all-space string gives "".
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(uint8_t(text[begin]))) ++begin;
  while (end > begin && std::isspace(uint8_t(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// <name>, (name) or name: the name; else empty.
std::string NamedValue(std::string text) {
  text = Trim(text);
  // Peels any number of matching outer pairs, so "<(wvp)>" becomes "wvp"; mismatched ends such as
  // "<wvp)" stay and then fail the name test.
  while (text.size() >= 2 && ((text.front() == '<' && text.back() == '>') ||
                              (text.front() == '(' && text.back() == ')')))
    text = Trim(text.substr(1, text.size() - 2));
  // Literals such as "{1, 0, 0, 1}" or "2.5" fail this identifier test and come back empty, which
  // sends CollectBindings to LiteralRegisters instead.
  if (text.empty() || !(std::isalpha(uint8_t(text[0])) || text[0] == '_')) return "";
  for (char c : text)
    if (!std::isalnum(uint8_t(c)) && c != '_') return "";
  return text;
}

const FxParameter* FindParameter(const std::vector<FxParameter>& parameters,
                                 const std::string& name) {
  // Exact, case-sensitive match, and the first parameter with the name wins; the pointer refers
  // into the vector and is valid only while the vector is unchanged.
  for (const FxParameter& parameter : parameters)
    if (parameter.name == name) return &parameter;
  return nullptr;
}

// The registers a numeric parameter fills from its first on, one float4 expression each.
std::vector<std::string> ParameterRegisters(const FxParameter& parameter) {
  std::vector<std::string> registers;
  // A non-array parameter (arraySize 0) is handled as one element written without an index.
  const uint32_t elements = parameter.arraySize ? parameter.arraySize : 1;
  // Stops taking elements once the list holds kAsmMaxRegister + 1 or more registers, the most that
  // fit from c0, since no later element could be bound.
  for (uint32_t e = 0; e < elements && registers.size() <= size_t(kAsmMaxRegister); ++e) {
    const std::string element =
        parameter.name + (parameter.arraySize ? "[" + std::to_string(e) + "]" : "");
    if (parameter.cls == FxClass::Matrix) {
      // One register per column, with rows past parameter.rows padded by 0: wvp with 4 rows and 3
      // columns gives three registers, the first "float4(wvp[0][0], wvp[1][0], wvp[2][0],
      // wvp[3][0])".
      for (uint32_t column = 0; column < parameter.columns; ++column) {
        std::string value = "float4(";
        for (uint32_t row = 0; row < 4; ++row)
          value += std::string(row ? ", " : "") +
                   (row < parameter.rows
                        ? element + "[" + std::to_string(row) + "][" + std::to_string(column) + "]"
                        : "0");
        registers.push_back(value + ")");
      }
      continue;
    }
    // Vectors and scalars fill one register each, zero-padded past their column count: dir with 3
    // columns gives "float4(dir, 0)", and element 2 of an array gives "float4(dir[2], 0)".
    std::string value = "float4(" + element;
    for (uint32_t c = parameter.columns; c < 4; ++c) value += ", 0";
    registers.push_back(value + ")");
  }
  return registers;
}

// {1, 2, 3, 4}, float4(1, 2, 3, 4), true: four numbers a register.
bool LiteralRegisters(const std::string& text, std::vector<std::string>& registers) {
  // Punctuation and any word other than true or false are skipped, so "float4(1, 2, 3, 4)" reads
  // as 1, 2, 3, 4 because "float4" is consumed as one word.
  std::vector<std::string> numbers;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (std::isalpha(uint8_t(c)) || c == '_') {
      size_t end = at;
      while (end < text.size() && (std::isalnum(uint8_t(text[end])) || text[end] == '_')) ++end;
      const std::string word = Lower(text.substr(at, end - at));
      if (word == "true" || word == "false") numbers.push_back(word == "true" ? "1" : "0");
      at = end;
    } else if (std::isdigit(uint8_t(c)) || c == '.' || c == '-' || c == '+') {
      char* end = nullptr;
      const double value = std::strtod(text.c_str() + at, &end);
      // A sign or dot with no number after it, as in "-x", makes the whole value unreadable.
      if (end == text.c_str() + at) return false;
      // std::to_string prints six decimals, so 0.5 becomes "0.500000".
      numbers.push_back(std::to_string(value));
      at = size_t(end - text.c_str());
      // Skips the float suffix in values such as 1.5f.
      if (at < text.size() && (text[at] == 'f' || text[at] == 'F')) ++at;
    } else {
      ++at;
    }
  }
  // Groups the numbers four to a register and fills the last one with zeros: five numbers give
  // float4(n0, n1, n2, n3) and float4(n4, 0, 0, 0).
  for (size_t i = 0; i < numbers.size(); i += 4) {
    std::string value = "float4(";
    for (size_t c = 0; c < 4; ++c)
      value += std::string(c ? ", " : "") + (i + c < numbers.size() ? numbers[i + c] : "0");
    registers.push_back(value + ")");
  }
  // False when nothing numeric was found, for example with a name that matches no parameter.
  return !numbers.empty();
}

// None marks a state that binds no register and so stays in the pass.
enum class StateKind { None, Constant, Sampler };

// VertexShaderConstant4[0]: the stage, the register file ('c', 'i' or 'b'), the register count
// (0: as many as the value fills) and the first register.
struct BindingState {
  StateKind kind = StateKind::None;
  bool vertex = false;
  char file = 'c';
  int count = 0;
  int first = 0;
};

// Parses "head[digits]": "PixelShaderConstantF[2]" gives a pixel float binding from c2 with count
// 0, "VertexShaderConstant4[0]" a vertex binding of four registers from c0, and "Sampler[1]" stage
// 1. Anything else stays StateKind::None.
BindingState ReadStateName(const std::string& name) {
  BindingState state;
  const std::string lower = Lower(name);
  const size_t open = lower.find('[');
  const size_t close = lower.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return state;
  const std::string inside = Trim(lower.substr(open + 1, close - open - 1));
  // The index must be all decimal digits, so "[1a]" or "[-1]" binds nothing.
  if (inside.empty() || !std::isdigit(uint8_t(inside[0]))) return state;
  for (char c : inside)
    if (!std::isdigit(uint8_t(c))) return state;
  // Five or more digits become one past the last register instead of going through atoi, so the
  // range check rejects such a constant binding rather than the number overflowing.
  state.first = inside.size() < 5 ? std::atoi(inside.c_str()) : kAsmMaxRegister + 1;
  const std::string head = Trim(lower.substr(0, open));
  if (head == "sampler") {
    state.kind = StateKind::Sampler;
    return state;
  }
  // Neither prefix starts with the other, so at most one of them matches the head.
  for (const char* prefix : {"vertexshaderconstant", "pixelshaderconstant"}) {
    const std::string p = prefix;
    if (head.compare(0, p.size(), p) != 0) continue;
    const std::string suffix = head.substr(p.size());
    state.vertex = p[0] == 'v';
    // A suffix of 1 to 4 caps the register count, i and b pick the integer and bool files, and an
    // empty suffix or f keeps the float file with no cap; any other suffix leaves the state
    // unbound.
    if (suffix.size() == 1 && suffix[0] >= '1' && suffix[0] <= '4') {
      state.count = suffix[0] - '0';
    } else if (suffix == "i" || suffix == "b") {
      state.file = suffix[0];
    } else if (!suffix.empty() && suffix != "f") {
      return state;
    }
    state.kind = StateKind::Constant;
  }
  return state;
}

// Looks at the call and its direct choices only.
bool HasAssembly(const FxShaderCall& call) {
  if (!call.assembly.empty()) return true;
  for (const FxShaderCall& choice : call.choices)
    if (!choice.assembly.empty()) return true;
  return false;
}

// Fills the bindings of one stage from the pass's states; false with the reason.
bool CollectBindings(FxPass& pass, const std::vector<FxParameter>& parameters, bool vertex,
                     AsmBindings& bindings, std::string& error, FxSourcePos& errorAt) {
  std::vector<FxState> kept;
  bool ok = true;
  // A state ends up in kept unless this stage took it; taken states leave whether they bound or
  // failed.
  for (FxState& state : pass.states) {
    const BindingState binding = ReadStateName(state.name);
    // Constant states go to the stage their name gives; Sampler[n] states are taken only by the
    // pixel stage.
    const bool mine = binding.kind == StateKind::Constant
                          ? binding.vertex == vertex
                          : binding.kind == StateKind::Sampler && !vertex;
    // After the first failure the remaining states pass through untouched, so error and errorAt
    // keep that first failure.
    if (!mine || !ok) {
      kept.push_back(std::move(state));
      continue;
    }
    // A value that names no parameter, such as "true", falls through to literal parsing, where it
    // gives 1.
    const std::string name = NamedValue(state.rawValue);
    const FxParameter* parameter = name.empty() ? nullptr : FindParameter(parameters, name);
    errorAt = state.where;
    if (binding.kind == StateKind::Sampler) {
      const bool sampler =
          parameter &&
          (parameter->type == FxType::Sampler || parameter->type == FxType::Sampler1D ||
           parameter->type == FxType::Sampler2D || parameter->type == FxType::Sampler3D ||
           parameter->type == FxType::SamplerCube);
      // bindings.samplers holds one name per stage, so arrays of samplers are rejected.
      if (!sampler || parameter->arraySize) {
        error = state.name + " must name a sampler of the effect";
        ok = false;
        continue;
      }
      // A later Sampler[n] with the same n replaces the earlier one.
      bindings.samplers[binding.first] = parameter->name;
      bindings.samplerDimensions[binding.first] = parameter->dimension;
      continue;
    }
    std::vector<std::string> registers;
    if (parameter) {
      if (parameter->type != FxType::Float && parameter->type != FxType::Int &&
          parameter->type != FxType::Bool) {
        error = state.name + ": '" + name + "' is not a numeric parameter";
        ok = false;
        continue;
      }
      registers = ParameterRegisters(*parameter);
    } else if (!LiteralRegisters(state.rawValue, registers)) {
      error = state.name + ": cannot read the value '" + state.rawValue + "'";
      ok = false;
      continue;
    }
    // The count truncates but never pads: VertexShaderConstant1[0] = <wvp> keeps only the first
    // column of a matrix.
    if (binding.count > 0 && registers.size() > size_t(binding.count))
      registers.resize(size_t(binding.count));
    // The last register written, first + size - 1, must not pass kAsmMaxRegister.
    if (binding.first + registers.size() > size_t(kAsmMaxRegister) + 1) {
      error = state.name + " reaches past the last register, " + std::to_string(kAsmMaxRegister);
      ok = false;
      continue;
    }
    for (size_t i = 0; i < registers.size(); ++i) {
      const int index = binding.first + int(i);
      // Later states overwrite registers set by earlier ones; integer registers convert the float4
      // text, and bool registers are true when x is nonzero.
      if (binding.file == 'c') bindings.floats[index] = registers[i];
      if (binding.file == 'i') bindings.ints[index] = "int4(" + registers[i] + ")";
      if (binding.file == 'b') bindings.bools[index] = "(" + registers[i] + ".x != 0)";
    }
  }
  // Every state this stage took, successful or not, leaves the pass here.
  pass.states = std::move(kept);
  return ok;
}

void Assemble(FxShaderCall& call, bool vertex, const AsmBindings& bindings) {
  // Choices are translated first and each on its own: a failing choice marks only itself, and the
  // call's own assembly is still tried.
  for (FxShaderCall& choice : call.choices) Assemble(choice, vertex, bindings);
  if (call.assembly.empty()) return;
  AsmShader shader;
  FxSourcePos errorAt;
  std::string error;
  if (!AssembleToHlsl(call.assembly, call.assemblyStart, vertex, bindings,
                      vertex ? "ember_asm_vs" : "ember_asm_ps", shader, errorAt, error)) {
    // On failure the call keeps its other fields; only unsupported and where are set.
    call.unsupported = error;
    call.where = errorAt;
    return;
  }
  call.present = true;
  call.profile = shader.profile;
  call.major = shader.major;
  call.minor = shader.minor;
  call.entry = shader.entry;
  call.generated = std::move(shader.hlsl);
}

}  // namespace

void AssemblePassShaders(FxPass& pass, const std::vector<FxParameter>& parameters) {
  // Each stage gets fresh bindings, built from the states the earlier stage left in the pass.
  for (const bool vertex : {true, false}) {
    FxShaderCall& call = vertex ? pass.vertexShader : pass.pixelShader;
    // A stage with no assembly leaves its constant and sampler states in the pass.
    if (!HasAssembly(call)) continue;
    AsmBindings bindings;
    std::string error;
    FxSourcePos errorAt;
    if (!CollectBindings(pass, parameters, vertex, bindings, error, errorAt)) {
      // A binding error marks only the top call, and its choices are then not translated.
      call.unsupported = error;
      call.where = errorAt;
      continue;
    }
    Assemble(call, vertex, bindings);
  }
}

}  // namespace ember
