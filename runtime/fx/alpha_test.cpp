/*
 * Renames the shader's single main to ember_pass_main, then appends the test GLSL and a new main
 * that runs it and discards on a failing ember_target0 alpha. With no such output, no main, or two
 * mains, the text is left alone.
 */
#include "runtime/fx/alpha_test.h"

namespace ember {

bool AddAlphaTest(std::string& fragmentGlsl) {
  const std::string main = "void main()\n{\n";
  const size_t at = fragmentGlsl.find(main);
  if (fragmentGlsl.find("out vec4 ember_target0;") == std::string::npos ||
      at == std::string::npos || fragmentGlsl.find(main, at + 1) != std::string::npos)
    return false;
  fragmentGlsl.replace(at, main.size(), "void ember_pass_main()\n{\n");
  fragmentGlsl += "\n";
  fragmentGlsl += AlphaTestGlsl();
  fragmentGlsl +=
      "void main()\n{\n    ember_pass_main();\n"
      "    if (!ember_alpha_passes(ember_target0.a)) discard;\n}\n";
  return true;
}

}  // namespace ember
