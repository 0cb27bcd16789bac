// HLSL that Direct3D's compiler takes and glslang's front end gets wrong or refuses, rewritten
// into forms that compute the same before glslang sees it. Comments and strings are left
// alone, and no line moves.
#pragma once

#include <string>
#include <vector>

namespace ember {

// Matrix swizzles, which glslang folds into constants or crashes on: `m._mRC` (zero-based) and
// `m._RC` (one-based) become `m[R][C]`; several elements become `floatN(m[R0][C0], ...)`.
std::string RewriteMatrixSwizzles(const std::string& hlsl);

// A vector cast to an array in an initializer, `float w[4] = (float[4])v;`, which glslang
// refuses: the array's elements one by one, `{ (v)[0], (v)[1], (v)[2], (v)[3] }`.
std::string RewriteArrayCasts(const std::string& hlsl);

// A semantic's `_centroid` suffix (`TEXCOORD0_centroid`), which would otherwise be read as
// another semantic: the semantic alone.
std::string RewriteSemanticSuffixes(const std::string& hlsl);

// One-component vectors (`float1`, `int1`) as the scalars they hold: glslang crashes on some
// of their uses, such as mul() of one by a matrix.
std::string RewriteOneComponentVectors(const std::string& hlsl);

// An array of vectors or matrices initialized from a flat list of numbers, which HLSL deals out
// in order: `float4 v[2] = { 0, 0, 0, 1, 1, 1, 1, 1 };` gets a constructor per element.
std::string RewriteFlatInitializers(const std::string& hlsl);

// A vector constructor assigned to, `float4(a, b) = v;`, which gives the targets the
// components in order: a call `ember_assign_float4(a, b,   v);` of helpers written at the
// start of the first line.
std::string RewriteConstructorTargets(const std::string& hlsl);

// Parameters that a function writes to, `AmbientLight.rgb *= 0.5;`: each shader works on a
// copy that starts as the parameter, as Direct3D's compiler does.
std::string RewriteParameterWrites(const std::string& hlsl,
                                   const std::vector<std::string>& parameters);

// Global statics initialized by a call of one of `functions` (or from such a static): the
// initializer is taken out and written to `initialization`, statements that compute them in
// declaration order, for the start of each entry point. A local static that starts from
// anything but constants loses its `static`: it is computed each time the shader runs.
std::string RewriteStaticCalls(const std::string& hlsl, const std::vector<std::string>& functions,
                               std::string& initialization);

}  // namespace ember
