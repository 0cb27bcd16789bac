// Where the profile has no GL_BGRA attribute size (gl_profile.h), a D3DCOLOR vertex element
// reaches the shader as its bytes lie: B, G, R, A. Every program is then linked with its three-
// and four-component inputs read through `ember_bgra`, a mask of the input locations the draw's
// declaration fills with D3DCOLORs, whose bytes the shader puts in order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ember::d3d9 {

struct GLAttributeBinding;

// The vertex shader with each such input renamed "ember_raw_<name>" and <name> made from it at
// the start of main(); `boundNames` receives the names to bind, one per input, in order.
// Shaders whose inputs need nothing come back as they were.
std::string ReadColoursInDirect3DOrder(const std::string& source, const GLAttributeBinding* inputs,
                                       size_t inputCount, std::vector<std::string>& boundNames);

}  // namespace ember::d3d9
