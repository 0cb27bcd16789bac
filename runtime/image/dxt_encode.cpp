// S3TC encoding, DXT1, DXT3 and DXT5: colours by a range fit along the block's principal axis,
// DXT5 alpha by the better of its two palettes, each pixel the nearest palette entry.
#include <algorithm>
#include <cmath>

#include "runtime/image/dds_blocks.h"
#include "runtime/image/image.h"

namespace ember {
namespace image_detail {
namespace {

uint16_t To565(const float bgr[3]) {
  auto channel = [](float v, uint32_t top) {
    const float clamped = std::min(255.0f, std::max(0.0f, v));
    return uint32_t(std::lround(clamped * float(top) / 255.0f));
  };
  return uint16_t(channel(bgr[2], 31) << 11 | channel(bgr[1], 63) << 5 | channel(bgr[0], 31));
}

// As the decoder widens and mixes them.
void ColourPalette(uint16_t c0, uint16_t c1, bool fourColours, int palette[4][3]) {
  const uint16_t ends[2] = {c0, c1};
  for (int e = 0; e < 2; ++e) {
    const int r = ends[e] >> 11 & 0x1F, g = ends[e] >> 5 & 0x3F, b = ends[e] & 0x1F;
    palette[e][0] = b << 3 | b >> 2;
    palette[e][1] = g << 2 | g >> 4;
    palette[e][2] = r << 3 | r >> 2;
  }
  for (int k = 0; k < 3; ++k) {
    const int a = palette[0][k], b = palette[1][k];
    palette[2][k] = fourColours ? (2 * a + b + 1) / 3 : (a + b + 1) / 2;
    palette[3][k] = fourColours ? (a + 2 * b + 1) / 3 : 0;
  }
}

// The colour half: four colours with c0 > c1, or, for DXT1 with transparent pixels (alpha
// below 128), three and transparent black with c0 <= c1.
void EncodeColours(const uint8_t bgra[64], bool dxt1, uint8_t* block) {
  bool used[16];
  bool transparent = false;
  int count = 0;
  float mean[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    used[i] = !dxt1 || bgra[4 * i + 3] >= 128;
    transparent = transparent || !used[i];
    if (!used[i]) continue;
    ++count;
    for (int k = 0; k < 3; ++k) mean[k] += bgra[4 * i + k];
  }
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  if (count > 0) {
    for (float& m : mean) m /= float(count);
    float cov[3][3] = {};
    for (int i = 0; i < 16; ++i) {
      if (!used[i]) continue;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          cov[a][b] += (bgra[4 * i + a] - mean[a]) * (bgra[4 * i + b] - mean[b]);
    }
    // The principal axis, by power iteration.
    float axis[3] = {1, 1, 1};
    for (int iteration = 0; iteration < 8; ++iteration) {
      float next[3] = {0, 0, 0};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) next[a] += cov[a][b] * axis[b];
      const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
      if (length < 1e-6f) break;
      for (int a = 0; a < 3; ++a) axis[a] = next[a] / length;
    }
    float lowT = 1e30f, highT = -1e30f;
    for (int i = 0; i < 16; ++i) {
      if (!used[i]) continue;
      float t = 0;
      for (int a = 0; a < 3; ++a) t += (bgra[4 * i + a] - mean[a]) * axis[a];
      lowT = std::min(lowT, t);
      highT = std::max(highT, t);
    }
    for (int a = 0; a < 3; ++a) {
      low[a] = mean[a] + lowT * axis[a];
      high[a] = mean[a] + highT * axis[a];
    }
  }
  uint16_t c0 = To565(high), c1 = To565(low);
  const bool fourColours = !transparent;
  if (fourColours ? c0 < c1 : c0 > c1) std::swap(c0, c1);
  int palette[4][3];
  ColourPalette(c0, c1, fourColours && c0 != c1, palette);
  const int choices = fourColours ? (c0 == c1 ? 1 : 4) : 3;
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 3;  // transparent black
    if (used[i]) {
      int bestDistance = 1 << 30;
      for (int p = 0; p < choices; ++p) {
        int distance = 0;
        for (int k = 0; k < 3; ++k) {
          const int d = bgra[4 * i + k] - palette[p][k];
          distance += d * d;
        }
        if (distance < bestDistance) bestDistance = distance, best = p;
      }
    }
    indices |= uint32_t(best) << (2 * i);
  }
  block[0] = uint8_t(c0), block[1] = uint8_t(c0 >> 8);
  block[2] = uint8_t(c1), block[3] = uint8_t(c1 >> 8);
  for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(indices >> (8 * i));
}

// DXT5's alpha for one pair of endpoints: the palette as the decoder builds it, each pixel's
// nearest entry; the squared error.
int FitAlpha(const uint8_t bgra[64], int a0, int a1, uint64_t& indices) {
  int palette[8] = {a0, a1};
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  indices = 0;
  int error = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0;
    for (int p = 1; p < 8; ++p)
      if (std::abs(bgra[4 * i + 3] - palette[p]) < std::abs(bgra[4 * i + 3] - palette[best]))
        best = p;
    const int d = bgra[4 * i + 3] - palette[best];
    error += d * d;
    indices |= uint64_t(best) << (3 * i);
  }
  return error;
}

// DXT5's alpha: eight steps from the greatest to the least, or six between the least and the
// greatest of those that are not 0 or 255, with 0 and 255 exact; whichever fits better.
void EncodeInterpolatedAlpha(const uint8_t bgra[64], uint8_t* block) {
  int high = 0, low = 255, innerHigh = 0, innerLow = 255;
  for (int i = 0; i < 16; ++i) {
    const int a = bgra[4 * i + 3];
    high = std::max(high, a);
    low = std::min(low, a);
    if (a != 0 && a != 255) innerHigh = std::max(innerHigh, a), innerLow = std::min(innerLow, a);
  }
  if (innerLow > innerHigh) innerLow = innerHigh = low;
  uint64_t indices = 0, sixIndices = 0;
  int a0 = high, a1 = low;
  const int eightError = FitAlpha(bgra, a0, a1, indices);
  if (FitAlpha(bgra, innerLow, innerHigh, sixIndices) < eightError) {
    a0 = innerLow;
    a1 = innerHigh;
    indices = sixIndices;
  }
  block[0] = uint8_t(a0);
  block[1] = uint8_t(a1);
  for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(indices >> (8 * i));
}

}  // namespace

void EncodeDxtBlock(const uint8_t bgra[64], int version, uint8_t* block) {
  if (version == 1) {
    EncodeColours(bgra, true, block);
    return;
  }
  if (version == 3) {
    for (int i = 0; i < 8; ++i) {
      const int low = (bgra[8 * i + 3] * 15 + 127) / 255, high = (bgra[8 * i + 7] * 15 + 127) / 255;
      block[i] = uint8_t(high << 4 | low);
    }
  } else {
    EncodeInterpolatedAlpha(bgra, block);
  }
  EncodeColours(bgra, false, block + 8);
}

}  // namespace image_detail

bool EncodeImageBlocks(const Image& picture, uint32_t blockFormat, std::vector<uint8_t>& blocks) {
  const int version = blockFormat == kFmtDxt1   ? 1
                      : blockFormat == kFmtDxt3 ? 3
                      : blockFormat == kFmtDxt5 ? 5
                                                : 0;
  if (version == 0 || picture.format != kFmtA8R8G8B8 || picture.depth != 1 || picture.width == 0 ||
      picture.height == 0 || picture.pixels.size() != size_t(picture.width) * picture.height * 4)
    return false;
  const uint32_t across = (picture.width + 3) / 4, down = (picture.height + 3) / 4;
  const uint32_t blockBytes = image_detail::DxtBlockBytes(version);
  blocks.assign(size_t(across) * down * blockBytes, 0);
  uint8_t bgra[64];
  for (uint32_t by = 0; by < down; ++by)
    for (uint32_t bx = 0; bx < across; ++bx) {
      // Pixels past the picture's edge repeat the edge, so they pull the fit nowhere.
      for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t x = std::min(bx * 4 + i % 4, picture.width - 1);
        const uint32_t y = std::min(by * 4 + i / 4, picture.height - 1);
        std::copy_n(&picture.pixels[(size_t(y) * picture.width + x) * 4], 4, &bgra[4 * i]);
      }
      image_detail::EncodeDxtBlock(bgra, version, &blocks[(size_t(by) * across + bx) * blockBytes]);
    }
  return true;
}

}  // namespace ember
