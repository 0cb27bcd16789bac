/*
 * Rewrites a vertex shader's GLSL so its three- and four-component inputs can be flipped out of B,
 * G, R order at run time. Each matching `in` declaration is renamed, and the old name becomes a
 * plain global. That global is assigned at the top of main() from the raw input, swizzled when the
 * input's location bit is set in the ember_bgra uniform. The uniform is declared after the leading
 * version and precision lines.
 */
#include "runtime/d3d9/gl_vertex_colour_order.h"

#include <regex>

#include "runtime/d3d9/gl_backend.h"

namespace ember::d3d9 {

std::string ReadColoursInDirect3DOrder(const std::string& source, const GLAttributeBinding* inputs,
                                       size_t inputCount, std::vector<std::string>& boundNames) {
  boundNames.clear();
  std::string out = source;
  std::string orderings;
  for (size_t i = 0; i < inputCount; ++i) {
    const std::string name = inputs[i].name;
    boundNames.push_back(name);
    // "in vec4 color;", with or without a precision, at the start of a line.
    const std::regex declaration("(^|\\n)(\\s*in\\s+(?:(?:highp|mediump|lowp)\\s+)?)(vec[34])\\s+" +
                                 name + "\\s*;");
    std::smatch found;
    // An input with no match, such as another type or a declaration not at the start of a line,
    // keeps its name and gets no assignment.
    if (!std::regex_search(out, found, declaration)) continue;
    const std::string type = found[3];
    const std::string raw = "ember_raw_" + name;
    const std::string swizzle = type == "vec4" ? ".zyxw" : ".zyx";
    out.replace(size_t(found.position(0)), size_t(found.length(0)),
                found.str(1) + found.str(2) + type + " " + raw + ";\n" + type + " " + name + ";");
    // Example: a vec4 input "color" at location 2 gives "color = (ember_bgra & 4) != 0 ?
    // ember_raw_color.zyxw : ember_raw_color;".
    orderings += "  " + name + " = (ember_bgra & " + std::to_string(1u << inputs[i].location) +
                 ") != 0 ? " + raw + swizzle + " : " + raw + ";\n";
    boundNames.back() = raw;
  }
  if (orderings.empty()) return source;
  const std::regex mainStart("void\\s+main\\s*\\(\\s*(void)?\\s*\\)\\s*\\{");
  std::smatch main;
  // Without a recognisable main() the assignments have nowhere to go, so the bound names and the
  // source are returned as they came.
  if (!std::regex_search(out, main, mainStart)) {
    for (size_t i = 0; i < inputCount; ++i) boundNames[i] = inputs[i].name;
    return source;
  }
  const size_t body = size_t(main.position(0) + main.length(0));
  out.insert(body, "\n" + orderings);
  // The uniform goes after the version and precision lines, before any use.
  size_t header = 0;
  while (header < out.size() &&
         (out.compare(header, 1, "#") == 0 || out.compare(header, 9, "precision") == 0)) {
    const size_t end = out.find('\n', header);
    if (end == std::string::npos) break;
    header = end + 1;
  }
  out.insert(header, "uniform int ember_bgra;\n");
  return out;
}

}  // namespace ember::d3d9
