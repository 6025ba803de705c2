// The snapshots' PNG encoder: stb_image_write's very bytes, and no crash nor leak when it is refused memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "headless.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct picture {
  int w = 0, h = 0;
  std::vector<colour32> px;
};

// Flat runs, gradients and noise, so that the encoder's hash chains and its output both grow.
picture mixed(int w, int h) {
  picture p{w, h, std::vector<colour32>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
  std::uint32_t noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      noise = noise * 1664525u + 1013904223u;
      colour32 c = x < w / 3   ? 0xFF251812u
                   : y < h / 2 ? 0xFF000000u | static_cast<colour32>(x) << 8 | static_cast<colour32>(y)
                               : noise;
      p.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = c;
    }
  return p;
}

// What stb_image_write makes of the pixels with the C library's allocator.
std::vector<unsigned char> stb_reference(const picture& p) {
  std::vector<unsigned char> rgba;
  for (colour32 c : p.px)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<unsigned char>(c >> shift));
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), p.w * 4, p.w, p.h, 4, &size);
  std::vector<unsigned char> bytes(png, png + size);
  std::free(png);
  return bytes;
}

TEST(PngEncoder, GivesStbImageWritesOwnBytes) {
  for (const picture& p : {mixed(960, 480), mixed(1, 1), mixed(7, 3)}) {
    SCOPED_TRACE(std::to_string(p.w) + " x " + std::to_string(p.h));
    EXPECT_EQ(headless::encode_png(p.px.data(), p.w, p.h), stb_reference(p));
  }
}

// Each allocation in turn is the one refused, up to the first count that lets it finish: the
// result is empty each time (the leak check of the sanitizer build sees that nothing is kept),
// and once it finishes it is whole.
TEST(PngEncoder, RefusedAnyOfItsAllocationsItGivesNothingAndKeepsNothing) {
  const picture p = mixed(40, 30);
  const std::vector<unsigned char> whole = stb_reference(p);
  std::int64_t allowed = 0;
  std::vector<unsigned char> png;
  for (; allowed < 100000 && png.empty(); ++allowed) png = headless::encode_png(p.px.data(), p.w, p.h, allowed);
  EXPECT_EQ(png, whole);
  // The filter rows, the hash table and growth of both the chains and the output.
  EXPECT_GT(allowed, 20);
}

}  // namespace
