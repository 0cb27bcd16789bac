#include "app/flame_icon.h"

#include <cmath>

namespace {

// Each pixel is the mean of kSamples x kSamples point samples of hard-edged shapes, so the
// edges are antialiased alike at 16 pixels and at 256.
constexpr int kSamples = 8;

struct Color {
  float r, g, b, a;
};

// One tongue of fire: round at its base, narrowing to a point at its tip, its spine bending
// sideways more and more towards the tip. Coordinates run -1..1, y up.
struct Tongue {
  float centerX, baseY, tipY, halfWidth, lean;

  bool Contains(float x, float y) const {
    float t = (y - baseY) / (tipY - baseY);
    if (t <= 0.0f || t >= 1.0f) return false;
    // sqrt(t) rounds the base; (1 - t)^1.4 draws the sides in to a slightly hollow point.
    // The factor 2.9 makes halfWidth about the widest half width.
    float half = halfWidth * 2.9f * std::sqrt(t) * std::pow(1.0f - t, 1.4f);
    return std::fabs(x - centerX - lean * t * t) < half;
  }
};

// The flame leans a little right; a smaller tongue breaks away on its left.
const Tongue kOuter{0.0f, -0.72f, 0.78f, 0.50f, 0.10f};
const Tongue kSide{-0.27f, -0.30f, 0.50f, 0.17f, -0.14f};
const Tongue kMiddle{0.0f, -0.66f, 0.40f, 0.33f, 0.06f};
const Tongue kCore{0.0f, -0.62f, 0.02f, 0.19f, 0.02f};

constexpr float kBadgeRadius = 0.95f;

// The colour at one point, innermost shape first; `pixel` is a pixel's width in these units.
Color ColorAt(float x, float y, float pixel) {
  if (kCore.Contains(x, y)) return {1.0f, 0.90f, 0.55f, 1.0f};
  if (kMiddle.Contains(x, y)) return {1.0f, 0.55f, 0.08f, 1.0f};
  if (kOuter.Contains(x, y) || kSide.Contains(x, y)) return {0.92f, 0.24f, 0.04f, 1.0f};
  float radius = std::sqrt(x * x + y * y);
  if (radius >= kBadgeRadius) return {0.0f, 0.0f, 0.0f, 0.0f};
  // The rim is at least a pixel wide, so that the badge stands out on a dark panel at 16 pixels.
  if (radius > kBadgeRadius - std::fmax(1.1f * pixel, 0.035f)) return {0.62f, 0.22f, 0.06f, 1.0f};
  // Dark red-brown, lit a little around the flame's base.
  float glow = std::exp(-(x * x + (y + 0.45f) * (y + 0.45f)) * 3.0f);
  return {0.10f + 0.30f * glow, 0.05f + 0.08f * glow, 0.06f, 1.0f};
}

uint32_t Channel(float c) {
  c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
  return uint32_t(c * 255.0f + 0.5f);
}

}  // namespace

void PaintFlameIcon(int size, uint32_t* argb) {
  const float pixel = 2.0f / float(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Color sum{0.0f, 0.0f, 0.0f, 0.0f};  // premultiplied
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          float x = (float(px) + (float(sx) + 0.5f) / kSamples) * pixel - 1.0f;
          float y = 1.0f - (float(py) + (float(sy) + 0.5f) / kSamples) * pixel;
          Color c = ColorAt(x, y, pixel);
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      }
      // Straight alpha: the mean colour of the samples the icon covers.
      float unpremultiply = sum.a > 0.0f ? 1.0f / sum.a : 0.0f;
      argb[size_t(py) * size_t(size) + size_t(px)] =
          (Channel(sum.a / (kSamples * kSamples)) << 24) | (Channel(sum.r * unpremultiply) << 16) |
          (Channel(sum.g * unpremultiply) << 8) | Channel(sum.b * unpremultiply);
    }
  }
}
