// Scaling and mip halving work on the bytes in fixed point; they must give what the filters
// give in exact arithmetic. Each of the program's own pictures is scaled down, up, to odd
// sizes and through its whole mip chain, and every byte is held against a double-precision
// run of the same filter: at most one step apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/image/image.h"

namespace ember {
namespace {

// The box (shrinking) and bilinear (growing) weights of one destination pixel along an axis.
struct Taps {
  uint32_t start = 0;
  std::vector<double> weights;
};

Taps ExactTaps(uint32_t srcSize, uint32_t dstSize, uint32_t i) {
  Taps taps;
  const double scale = double(srcSize) / dstSize;
  if (dstSize < srcSize) {
    const double lo = i * scale, hi = (i + 1) * scale;
    taps.start = uint32_t(lo);
    const uint32_t last = std::min(srcSize, uint32_t(std::ceil(hi)));
    for (uint32_t j = taps.start; j < last; ++j)
      taps.weights.push_back((std::min(hi, j + 1.0) - std::max(lo, double(j))) / scale);
  } else {
    const double pos = std::clamp((i + 0.5) * scale - 0.5, 0.0, srcSize - 1.0);
    taps.start = uint32_t(pos);
    const double frac = pos - taps.start;
    taps.weights.push_back(1.0 - frac);
    if (taps.start + 1 < srcSize && frac > 0) taps.weights.push_back(frac);
  }
  return taps;
}

// The filter in doubles, pixel by pixel: slow and plain, the yardstick.
std::vector<double> ExactResize(const Image& src, uint32_t width, uint32_t height, uint32_t depth) {
  const uint32_t bpp = ImageBytesPerPixel(src.format);
  std::vector<double> out;
  out.reserve(size_t{width} * height * depth * bpp);
  for (uint32_t z = 0; z < depth; ++z) {
    const Taps tz = ExactTaps(src.depth, depth, z);
    for (uint32_t y = 0; y < height; ++y) {
      const Taps ty = ExactTaps(src.height, height, y);
      for (uint32_t x = 0; x < width; ++x) {
        const Taps tx = ExactTaps(src.width, width, x);
        for (uint32_t c = 0; c < bpp; ++c) {
          double sum = 0;
          for (size_t k = 0; k < tz.weights.size(); ++k)
            for (size_t j = 0; j < ty.weights.size(); ++j) {
              const size_t row = (tz.start + k) * src.height + ty.start + j;
              for (size_t i = 0; i < tx.weights.size(); ++i) {
                const uint8_t byte = src.pixels[(row * src.width + tx.start + i) * bpp + c];
                sum += tz.weights[k] * ty.weights[j] * tx.weights[i] * byte;
              }
            }
          out.push_back(sum);
        }
      }
    }
  }
  return out;
}

// The largest distance of a byte from the exact value, rounded as bytes are.
double LargestStep(const Image& scaled, const std::vector<double>& exact) {
  double largest = 0;
  for (size_t i = 0; i < exact.size(); ++i)
    largest = std::max(largest, std::fabs(scaled.pixels[i] - std::floor(exact[i] + 0.5)));
  return largest;
}

void ExpectCloseResize(const Image& src, uint32_t width, uint32_t height, uint32_t depth,
                       const std::string& what) {
  Image scaled;
  ASSERT_TRUE(ResizeImage(src, width, height, depth, scaled)) << what;
  ASSERT_EQ(scaled.pixels.size(), size_t{width} * height * depth * ImageBytesPerPixel(src.format));
  EXPECT_LE(LargestStep(scaled, ExactResize(src, width, height, depth)), 1.0)
      << what << " to " << width << "x" << height << "x" << depth;
}

// A picture small enough for the yardstick: a centred crop of at most `side` a side, so the
// picture's own detail (text, edges, gradients) is what gets filtered.
Image Crop(const Image& image, uint32_t side) {
  if (image.isVolume || (image.width <= side && image.height <= side)) return image;
  const uint32_t bpp = ImageBytesPerPixel(image.format);
  Image crop = image;
  crop.width = std::min(image.width, side);
  crop.height = std::min(image.height, side);
  crop.pixels.clear();
  const uint32_t left = (image.width - crop.width) / 2, top = (image.height - crop.height) / 2;
  for (uint32_t y = 0; y < crop.height; ++y) {
    const uint8_t* row = image.pixels.data() + (size_t{top + y} * image.width + left) * bpp;
    crop.pixels.insert(crop.pixels.end(), row, row + size_t{crop.width} * bpp);
  }
  return crop;
}

TEST(ResizeTolerance, TheProgramsPicturesScaleAsTheExactFilterDoes) {
  const char* const files[] = {
      "Immagini/TAVEK_LOGO.jpg",        "Immagini/Loading.jpg",       "Immagini/sfondo.bmp",
      "Immagini/Button/startGame.png",  "Immagini/Mouse/cursore.bmp", "Data/flame/flame.PNG",
      "Data/flame/noiseL8_32x32x32.dds"};
  for (const char* file : files) {
    const std::string path = std::string(EMBER_STAGE_DIR) + "/" + file;
    Image image;
    std::string error;
    ASSERT_TRUE(LoadImageFile(path.c_str(), image, error)) << path << ": " << error;
    image = Crop(image, 200);
    const uint32_t w = image.width, h = image.height, d = image.depth;
    ExpectCloseResize(image, std::max(1u, w / 2), std::max(1u, h / 2), std::max(1u, d / 2), file);
    ExpectCloseResize(image, w * 2 - 1, h + 3, d, file);
    ExpectCloseResize(image, w * 2 / 3 + 1, h * 3 / 5 + 1, d, file);
    ExpectCloseResize(image, w / 7 + 1, h * 3 / 2, std::max(1u, d * 2 / 3), file);

    // The whole mip chain, each level from the one before as the loaders make it.
    Image level = image;
    while (level.width > 1 || level.height > 1 || level.depth > 1) {
      const uint32_t lw = std::max(1u, level.width / 2), lh = std::max(1u, level.height / 2),
                     ld = std::max(1u, level.depth / 2);
      Image next;
      ASSERT_TRUE(HalveImage(level, next));
      EXPECT_LE(LargestStep(next, ExactResize(level, lw, lh, ld)), 1.0)
          << file << " mip level " << lw << "x" << lh << "x" << ld;
      level = std::move(next);
    }
  }
}

// The full-size halving of the largest pictures goes through the path for even sides; it must
// match the exact filter everywhere, not only in a crop.
TEST(ResizeTolerance, LargePicturesHalveExactly) {
  for (const char* file : {"Immagini/TAVEK_LOGO.jpg", "Immagini/sfondo.bmp"}) {
    const std::string path = std::string(EMBER_STAGE_DIR) + "/" + file;
    Image image;
    std::string error;
    ASSERT_TRUE(LoadImageFile(path.c_str(), image, error)) << path << ": " << error;
    Image half;
    ASSERT_TRUE(HalveImage(image, half));
    EXPECT_LE(LargestStep(half, ExactResize(image, half.width, half.height, 1)), 1.0) << file;
  }
}

}  // namespace
}  // namespace ember
