// The help text stays readable over the two pictures: each picture stretched onto the
// screen as the scenes do it, the game's own help text printed over it, and every letter's
// colour held against the middle brightness of the rest of its cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "runtime.hpp"
#include "state.hpp"

namespace {

constexpr int cell_w = 8, cell_h = 16;
constexpr int first_help_row = 4, last_help_row = 14;

// Relative luminance as the web's accessibility guidelines define it.
double luminance(colour32 c) {
  auto linear = [](std::int32_t v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(image_red32(c)) + 0.7152 * linear(image_green32(c)) +
         0.0722 * linear(image_blue32(c));
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double median(std::vector<double> v) {
  auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  if (v.size() % 2 == 1) return *mid;
  double upper = *mid;
  return (*std::max_element(v.begin(), mid) + upper) / 2.0;
}

struct tally {
  int cells = 0, readable = 0;
  double share() const { return cells ? 100.0 * readable / cells : 0.0; }
};

struct readability {
  tally all, pale;  // pale: the instruction and menu lines, without the orange title
};

// The picture's pixels as the scene leaves them on the screen, then the help text of the
// scenes over pictures printed on a clear image, so its glyph pixels stand alone.
readability measure(const std::string& file) {
  image_handle screen = image_new(screen_width, screen_height, 32);
  screen_set(screen);
  image_handle picture = image_load(std::string(GRIMWATCH_BIN_DIR) + "/" + file);
  EXPECT_LT(picture, -1) << file;
  image_put_image(picture);
  std::vector<colour32> backdrop(image_pixels(0), image_pixels(0) + screen_width * screen_height);
  image_handle letters = image_new(screen_width, screen_height, 32);
  screen_set(letters);
  show_help(0.0f);
  const colour32* glyphs = image_pixels(0);

  readability r;
  for (int row = first_help_row; row <= last_help_row; ++row)
    for (int col = 0; col < screen_width / cell_w; ++col) {
      colour32 ink = 0;
      std::vector<double> around;
      for (int y = (row - 1) * cell_h; y < row * cell_h; ++y)
        for (int x = col * cell_w; x < (col + 1) * cell_w; ++x) {
          std::size_t i = static_cast<std::size_t>(y * screen_width + x);
          if (glyphs[i] != 0)
            ink = glyphs[i];
          else
            around.push_back(luminance(backdrop[i]));
        }
      if (ink == 0) continue;  // a space
      bool ok = contrast(luminance(ink), median(around)) >= 3.0;
      r.all.cells += 1;
      r.all.readable += ok;
      if (row != first_help_row) {
        r.pale.cells += 1;
        r.pale.readable += ok;
      }
    }
  screen_set(screen);
  image_free(letters);
  return r;
}

struct picture_case {
  const char* file;
  const char* label;
  friend void PrintTo(const picture_case& c, std::ostream* os) { *os << c.file; }
};

class HelpOverPicture : public ::testing::TestWithParam<picture_case> {};

TEST_P(HelpOverPicture, NearlyEveryLetterStandsOutFromItsCell) {
  readability r = measure(GetParam().file);
  std::printf("%s: %.1f%% of %d letter cells readable (%.1f%% of the %d in pale colours)\n",
              GetParam().file, r.all.share(), r.all.cells, r.pale.share(), r.pale.cells);
  EXPECT_GT(r.pale.cells, 300);  // the letters were found at all
  EXPECT_GE(r.all.share(), 98.0);
  EXPECT_GE(r.pale.share(), 98.0);
}

INSTANTIATE_TEST_SUITE_P(Assets, HelpOverPicture,
                         ::testing::Values(picture_case{"Haunted House.jpg", "house"},
                                           picture_case{"haunted heads.jpg", "heads"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
