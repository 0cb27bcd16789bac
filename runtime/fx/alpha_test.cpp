#include "runtime/fx/alpha_test.h"

namespace ember {

// Direct3D compares the alpha as the 8-bit value the reference is written in.
const char* AlphaTestGlsl() {
  return R"(uniform vec4 ember_alpha_test;
bool ember_alpha_passes(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = ember_alpha_test.y;
    int f = int(ember_alpha_test.x);
    if (f == 1) return false;
    if (f == 2) return a < r;
    if (f == 3) return a == r;
    if (f == 4) return a <= r;
    if (f == 5) return a > r;
    if (f == 6) return a != r;
    if (f == 7) return a >= r;
    return true;
}
)";
}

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
