// The jack-o'-lantern and rand_int: sizes, centres, the random values a face takes, colours,
// and the sizes and depths no caller passes.
#include "pumpkin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "critter_fixture.hpp"
#include "runtime.hpp"
#include "runtime_fixture.hpp"
#include "shapes.hpp"
#include "shared.hpp"

namespace {

using critter_test::ahead;

constexpr colour32 red = 0xFFFF0000u, black = 0xFF000000u;
constexpr float largest_rnd = 1.0f - 0x1p-24f;

bool is_face_colour(colour32 c) {
  return (c >> 24) == 255 && image_blue32(c) == 120 && image_red32(c) >= 200 &&
         image_green32(c) >= 200;
}

// The tooth count that a pumpkin drawn straight after seeding takes: 16 values come first.
int teeth_of_seed(double seed) {
  const float r = ahead(seed, 17)[16];
  return rand_int_from(r, 4, 8);
}

double seed_with_teeth(int n) {
  for (double seed = 1;; ++seed)
    if (teeth_of_seed(seed) == n) return seed;
}

class pumpkin : public runtime_fixture {
 protected:
  void SetUp() override { new_screen(16, 16); }

  static image_handle new_overlay() { return image_new(overlay_width, overlay_height, 32); }
  static std::vector<colour32> pixels_of(image_handle image) {
    const colour32* p = image_pixels(image);
    return {p, p + image_width(image) * image_height(image)};
  }
  static bool untouched(image_handle image) {
    const auto p = pixels_of(image);
    return std::all_of(p.begin(), p.end(), [](colour32 c) { return c == 0; });
  }
};

// ------------------------------------------------------------------ rand_int

struct rand_case {
  float r;
  std::int16_t lo, hi, want;
};

TEST_F(pumpkin, rand_int_maps_a_value_onto_lo_to_hi_and_never_past_hi) {
  const rand_case cases[] = {
      {0, 1, 2, 1},           {0.5f, 1, 2, 2},          {largest_rnd, 1, 2, 2},
      {0, 2, 5, 2},           {largest_rnd, 2, 5, 5},   {0, 4, 8, 4},
      {0.2f, 4, 8, 5},        {largest_rnd, 4, 8, 8},   {0.7f, -3, 3, 1},
      {largest_rnd, -3, 3, 3}, {largest_rnd, 7, 7, 7},
  };
  for (const rand_case& c : cases)
    EXPECT_EQ(rand_int_from(c.r, c.lo, c.hi), c.want) << c.r << " in " << c.lo << " to " << c.hi;
}

TEST_F(pumpkin, rand_int_takes_one_value_and_gives_every_whole_number_of_its_range) {
  const auto r = ahead(4, 2);
  EXPECT_EQ(rand_int(2, 5), rand_int_from(r[0], 2, 5));
  EXPECT_EQ(num_rnd(), r[1]);

  std::map<int, int> seen;
  for (int i = 0; i < 10000; ++i) ++seen[rand_int(4, 8)];
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.begin()->first, 4);
  EXPECT_EQ(seen.rbegin()->first, 8);
  for (auto [value, times] : seen) {
    EXPECT_GT(times, 1700) << value;
    EXPECT_LT(times, 2300) << value;
  }
}

// ------------------------------------------------------------------ body and ribs

struct body_case {
  float x, y, s;
  std::int32_t cx, cy, a, b;
  std::vector<std::int32_t> ribs;
};

class pumpkin_body : public pumpkin, public ::testing::WithParamInterface<body_case> {};

// With another image as the destination, the body and the ribs land there alone; they must
// match the ellipses drawn with the rounded centre and semi-axes.
TEST_P(pumpkin_body, reaches_the_ellipses_with_the_rounded_centre_and_semi_axes) {
  const body_case& c = GetParam();
  const image_handle body = new_overlay(), face = new_overlay(), want = new_overlay();
  image_set_dest(want);
  image_set_colors(red);
  fill_ellipse(c.cx, c.cy, c.a, c.b);
  image_set_colors(black);
  for (std::int32_t w : c.ribs) draw_ellipse(c.cx, c.cy, w, c.b);

  image_set_dest(body);
  const float depth = 0;
  draw_pumpkin(face, c.x, c.y, c.s, depth);
  EXPECT_EQ(pixels_of(body), pixels_of(want));
  EXPECT_FALSE(untouched(face));
  EXPECT_EQ(image_dest(), face) << "the face's image is left the destination";
  EXPECT_EQ(image_foreground_color(body), black);
  EXPECT_TRUE(backend.error_numbers().empty());
}

// The pumpkins of the scene's call, each size with one centre, and the half-pixel centres of
// the smallest, which round to even.
INSTANTIATE_TEST_SUITE_P(
    sizes, pumpkin_body,
    ::testing::Values(body_case{600, 340, 480, 600, 340, 480, 398, {137, 322, 415, 461}},
                      body_case{400, 240, 72, 400, 240, 72, 60, {21, 48, 62, 69}},
                      body_case{770, 225, 10.8f, 770, 225, 11, 9, {3, 7, 9, 10}},
                      body_case{365.5f, 222.75f, 1.62f, 366, 223, 2, 1, {0, 1, 1, 2}},
                      body_case{374.5f, 222.75f, 1.62f, 374, 223, 2, 1, {0, 1, 1, 2}},
                      body_case{425.5f, 222.75f, 1.62f, 426, 223, 2, 1, {0, 1, 1, 2}},
                      body_case{834.5f, 222.75f, 1.62f, 834, 223, 2, 1, {0, 1, 1, 2}}));

// ------------------------------------------------------------------ pumpkins in the eyes

struct placed {
  int level;
  float x, y, s;
};

// The 15 pumpkins of the scene's call, depth first, left before right.
const std::vector<placed> scene_pumpkins = {
    {0, 600, 340, 480},
    {1, 400, 240, 72},
    {2, 370, 225, 10.8f},
    {3, 365.5f, 222.75f, 1.62f},
    {3, 374.5f, 222.75f, 1.62f},
    {2, 430, 225, 10.8f},
    {3, 425.5f, 222.75f, 1.62f},
    {3, 434.5f, 222.75f, 1.62f},
    {1, 800, 240, 72},
    {2, 770, 225, 10.8f},
    {3, 765.5f, 222.75f, 1.62f},
    {3, 774.5f, 222.75f, 1.62f},
    {2, 830, 225, 10.8f},
    {3, 825.5f, 222.75f, 1.62f},
    {3, 834.5f, 222.75f, 1.62f},
};

struct depth_case {
  const char* name;
  float depth;
  int deepest_level;  // the pumpkins drawn are those down to this level
  std::size_t count;
};

class pumpkin_depths : public pumpkin, public ::testing::WithParamInterface<depth_case> {};

// One call of the given depth draws, pixel for pixel and value for value, what the pumpkins
// of the table drawn one by one at depth 0 draw.
TEST_P(pumpkin_depths, draw_the_pumpkins_of_the_table_in_order) {
  const depth_case& c = GetParam();
  const image_handle whole = new_overlay(), one_by_one = new_overlay();
  const float x = 600, y = 340, s = 480, none = 0;

  num_randomize(5);
  image_set_dest(whole);
  draw_pumpkin(whole, x, y, s, c.depth);
  const float after_whole = num_rnd();

  num_randomize(5);
  image_set_dest(one_by_one);
  std::size_t drawn = 0;
  for (const placed& p : scene_pumpkins) {
    if (p.level > c.deepest_level) continue;
    draw_pumpkin(one_by_one, p.x, p.y, p.s, none);
    ++drawn;
  }
  EXPECT_EQ(drawn, c.count);
  EXPECT_EQ(pixels_of(whole), pixels_of(one_by_one));
  EXPECT_EQ(after_whole, num_rnd()) << "the same random values taken";
  EXPECT_TRUE(backend.error_numbers().empty());
}

// Whole depths, then those no caller passes: fractional ones go down to the whole number
// below, and anything below 1 leaves the eyes empty.
INSTANTIATE_TEST_SUITE_P(
    depths, pumpkin_depths,
    ::testing::Values(depth_case{"depth_3", 3, 3, 15}, depth_case{"depth_2", 2, 2, 7},
                      depth_case{"depth_1", 1, 1, 3}, depth_case{"depth_0", 0, 0, 1},
                      depth_case{"depth_2_5", 2.5f, 2, 7}, depth_case{"depth_1_5", 1.5f, 1, 3},
                      depth_case{"depth_0_5", 0.5f, 0, 1}, depth_case{"depth_minus_0_5", -0.5f, 0, 1},
                      depth_case{"depth_minus_1", -1, 0, 1},
                      depth_case{"depth_nan", std::numeric_limits<float>::quiet_NaN(), 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ the face

TEST_F(pumpkin, a_pumpkin_takes_17_and_6_per_tooth_random_values) {
  std::set<int> teeth_seen;
  for (double seed = 1; seed <= 40; ++seed) {
    const auto r = ahead(seed, 70);
    const int n = rand_int_from(r[16], 4, 8);
    teeth_seen.insert(n);
    const image_handle image = new_overlay();
    image_set_dest(image);
    const float x = 600, y = 340, s = 72, depth = 0;
    draw_pumpkin(image, x, y, s, depth);
    EXPECT_EQ(num_rnd(), r[static_cast<std::size_t>(17 + 6 * n)]) << "seed " << seed;
    image_free(image);
  }
  EXPECT_EQ(teeth_seen, (std::set<int>{4, 5, 6, 7, 8}));
}

// Which value goes where, read back from the pixels of a size-480 face (s/12 = 40): the first
// eye triangle's colour, the nose's colour and then its shape, the first pair of teeth's tips
// and then their colours.
TEST_F(pumpkin, each_part_of_the_face_takes_its_own_values_in_order) {
  auto colour_of = [](float green, float red) {
    return image_rgb(to_i32(200.0f + 55.0f * red), to_i32(200.0f + 55.0f * green), 120);
  };
  for (double seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto r = ahead(seed, 30);
    const image_handle image = new_overlay();
    image_set_dest(image);
    const float x = 600, y = 340, s = 480, depth = 0;
    draw_pumpkin(image, x, y, s, depth);

    EXPECT_EQ(pixel(346, 246, image), colour_of(r[0], r[1])) << "left eye, outer part";

    const colour32 nose = colour_of(r[8], r[9]);
    const int a = rand_int_from(r[10], 1, 2), b = rand_int_from(r[11], 2, 5);
    EXPECT_EQ(pixel(600, 340 - 40 * b + 5, image), nose) << "just below the tip";
    EXPECT_EQ(pixel(600, 340 - 40 * b - 2, image), red) << "just above it";
    EXPECT_EQ(pixel(660, 418, image) == nose, a == 2) << "the right corner at 1 or 2 twelfths";

    const int n = rand_int_from(r[16], 4, 8);
    const float t = 480.0f / static_cast<float>(n);
    const int middle = to_i32(360 + t / 2), right = to_i32(360 + t);
    int top = 540;
    while (top > 340 && is_face_colour(pixel(middle, top - 1, image))) --top;
    EXPECT_NEAR(top, 340 + 40 * (4 - r[17]), 3) << "the upper tip, short of its point";
    EXPECT_EQ(pixel(middle, top, image), colour_of(r[19], r[20])) << "the upper tooth";
    int bottom = 540;
    while (bottom < 640 && is_face_colour(pixel(right, bottom + 1, image))) ++bottom;
    EXPECT_NEAR(bottom, 340 + 40 * (6 + r[18]), 3) << "the lower tip";
    EXPECT_EQ(pixel(right, bottom, image), colour_of(r[21], r[22])) << "the lower tooth";
    image_free(image);
  }
}

struct teeth_case {
  int n;
  float width;
};

class pumpkin_teeth : public pumpkin, public ::testing::WithParamInterface<teeth_case> {};

// Just above the base line the upper teeth stand apart: n runs of face colour, one centred on
// each tooth's middle, a tooth width apart from x - s/2 on.
TEST_P(pumpkin_teeth, are_the_mouth_width_over_n_wide) {
  const teeth_case& c = GetParam();
  const image_handle image = new_overlay();
  num_randomize(seed_with_teeth(c.n));
  image_set_dest(image);
  const float x = 600, y = 340, s = 480, depth = 0;
  draw_pumpkin(image, x, y, s, depth);

  const int row = 340 + 200 - 20;
  std::vector<std::pair<int, int>> runs;
  for (int px = 350; px <= 850; ++px) {
    if (!is_face_colour(pixel(px, row, image))) continue;
    if (!runs.empty() && runs.back().second == px - 1)
      runs.back().second = px;
    else
      runs.emplace_back(px, px);
  }
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(c.n));
  for (int k = 1; k <= c.n; ++k) {
    const double middle = 360 + c.width * (k - 0.5);
    const auto [from, to] = runs[static_cast<std::size_t>(k - 1)];
    EXPECT_NEAR((from + to + 1) / 2.0, middle, 1.5) << "tooth " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(counts, pumpkin_teeth,
                         ::testing::Values(teeth_case{4, 120}, teeth_case{8, 60}));

TEST_F(pumpkin, the_same_random_values_give_the_same_face_and_others_another) {
  auto face_of_seed = [this](double seed) {
    const image_handle image = new_overlay();
    num_randomize(seed);
    image_set_dest(image);
    const float x = 600, y = 340, s = 480, depth = 3;
    draw_pumpkin(image, x, y, s, depth);
    auto out = pixels_of(image);
    image_free(image);
    return out;
  };
  const auto first = face_of_seed(9);
  EXPECT_EQ(face_of_seed(9), first);
  EXPECT_NE(face_of_seed(10), first);
}

// The scene's call on its own image: opaque red body, opaque black ribs, pale faces; the
// image stays the destination with black in front and its background as it was.
TEST_F(pumpkin, the_scene_s_call_draws_red_black_and_pale_faces_only) {
  const image_handle image = new_overlay();
  image_set_dest(image);
  const colour32 background = 0xFF123456u;
  image_set_colors(0xFF00FF00u, background);
  num_randomize(2);
  const float x = 600, y = 340, s = 480, depth = 3;
  draw_pumpkin(image, x, y, s, depth);
  EXPECT_EQ(image_dest(), image);
  EXPECT_EQ(image_foreground_color(image), black);
  EXPECT_EQ(image_background_color(image), background);

  std::size_t reds = 0, blacks = 0, faces = 0, others = 0;
  std::set<colour32> face_colours;
  for (colour32 c : pixels_of(image)) {
    if (c == red)
      ++reds;
    else if (c == black)
      ++blacks;
    else if (is_face_colour(c)) {
      ++faces;
      face_colours.insert(c);
    } else if (c != 0)
      ++others;
  }
  EXPECT_GT(reds, 0u);
  EXPECT_GT(blacks, 0u);
  EXPECT_GT(faces, 0u);
  EXPECT_EQ(others, 0u);
  EXPECT_GT(face_colours.size(), 20u) << "a fresh colour for each triangle";
  EXPECT_EQ(pixel(0, 0, image), 0u) << "outside the body nothing changes";
  EXPECT_TRUE(backend.error_numbers().empty());
}

// ------------------------------------------------------------------ values no caller passes

TEST_F(pumpkin, a_size_of_0_or_below_or_not_finite_draws_nothing) {
  const float sizes[] = {0.0f, -0.0f, -1.0f, -480.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  const image_handle image = new_overlay(), other = new_overlay();
  for (float s : sizes) {
    image_set_dest(other);
    image_set_colors(0xFF00FF00u);
    const float expected_next = ahead(3, 1)[0];
    const float x = 600, y = 340, depth = 3;
    draw_pumpkin(image, x, y, s, depth);
    EXPECT_TRUE(untouched(image)) << s;
    EXPECT_TRUE(untouched(other)) << s;
    EXPECT_EQ(image_dest(), other) << s;
    EXPECT_EQ(image_foreground_color(other), 0xFF00FF00u) << s;
    EXPECT_EQ(num_rnd(), expected_next) << "no value taken for size " << s;
  }
  EXPECT_TRUE(backend.error_numbers().empty());
}

// Below about 5e-44 the ribs' w stops growing short of the body's edge; it still ends.
TEST_F(pumpkin, the_tiniest_sizes_come_to_an_end) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float sizes[] = {tiny, 2 * tiny, 20 * tiny, 34 * tiny, 1e-40f};
  const image_handle image = new_overlay();
  image_set_dest(image);
  for (float s : sizes) {
    const float x = 600, y = 340, depth = 3;
    draw_pumpkin(image, x, y, s, depth);
  }
  EXPECT_EQ(pixel(600, 340, image), black) << "one pixel, outlined";
  EXPECT_TRUE(backend.error_numbers().empty());
}

// A target that names no image: the triangles are refused with error 258, one a triangle,
// and the body and ribs still go on the destination.
TEST_F(pumpkin, a_target_that_names_no_image_is_refused_by_each_triangle) {
  const image_handle dest = new_overlay();
  const image_handle nothing = -12345;
  const int n = teeth_of_seed(6);
  num_randomize(6);
  image_set_dest(dest);
  const float x = 300, y = 300, s = 72, depth = 0;
  draw_pumpkin(nothing, x, y, s, depth);
  const auto errors = backend.error_numbers();
  EXPECT_EQ(errors.size(), static_cast<std::size_t>(7 + 2 * n));
  EXPECT_TRUE(std::all_of(errors.begin(), errors.end(), [](int e) { return e == 258; }));
  EXPECT_EQ(pixel(300, 300, dest), red);
}

}  // namespace
