// Direct3D 9's alpha test in a pass's fragment shader: GL core has no alpha test, so the
// shader discards what the test rejects. The device sets the uniform from its render states.
#pragma once

#include <string>

namespace ember {

// The uniform the device sets: x the D3DCMP function (0 or D3DCMP_ALWAYS: every fragment
// passes), y the reference 0 to 255.
constexpr const char* kAlphaTestUniform = "ember_alpha_test";

// Wraps the translated fragment shader's main so that a fragment whose COLOR0 alpha fails the
// test is discarded. False (and the text unchanged) when the shader writes no float4 COLOR0.
bool AddAlphaTest(std::string& fragmentGlsl);

// The GLSL the test needs: the uniform and ember_alpha_passes(float alpha). Direct3D compares
// the alpha as the 8-bit value the reference is written in.
inline const char* AlphaTestGlsl() {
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

}  // namespace ember
