// Scene 2's jack-o'-lantern: drawn onto the overlay in one frame in five, hidden while the
// fade waits, alone on black at its darkest.
#include "main_body_fixture.hpp"
#include "pumpkin.hpp"

namespace main_body_test {
namespace {

constexpr std::int64_t frame_ns = 1'000'000'000 / 30;
constexpr colour32 heads = 0xFFA000A0u, red = 0xFFFF0000u, black = 0xFF000000u;

// The first seed whose first value does (or does not) draw the jack-o'-lantern.
double seed_drawing(bool draws) {
  for (double seed = 1;; ++seed) {
    num_randomize(seed);
    if ((num_rnd() < 0.2f) == draws) return seed;
  }
}

bool is_face_colour(colour32 c) {
  return (c >> 24) == 255 && image_blue32(c) == 120 && image_red32(c) >= 200 &&
         image_green32(c) >= 200;
}

class scene_2_test : public main_body {
 protected:
  void SetUp() override {
    main_body::SetUp();
    heads_picture = image_new(64, 32, 32);
    std::fill(image_pixels(heads_picture), image_pixels(heads_picture) + 64 * 32, heads);
    set_up_puzzle("Boo?", 2);
  }
  void TearDown() override {
    image_free(heads_picture);
    main_body::TearDown();
  }
  static std::vector<colour32> pixels_of(image_handle image) {
    const colour32* p = image_pixels(image);
    return {p, p + image_width(image) * image_height(image)};
  }
  // Screen rows that no text reaches: above the help text, between it and the board, below it.
  static std::vector<colour32> textless_rows() {
    std::vector<colour32> out;
    for (int y = 0; y < screen_height; ++y)
      if (y < 3 * 16 || (y >= 14 * 16 && y < 16 * 16) || y >= 25 * 16)
        for (int x = 0; x < screen_width; ++x) out.push_back(screen_pixel(x, y));
    return out;
  }
  static std::size_t count_of(const std::vector<colour32>& px, bool (*is)(colour32)) {
    return static_cast<std::size_t>(std::count_if(px.begin(), px.end(), is));
  }
};

// A frame that draws makes the scene's call: the overlay, (600, 340), size 480, depth 3.
TEST_F(scene_2_test, a_drawing_frame_puts_the_scene_s_jack_o_lantern_on_the_overlay) {
  pumpkin_wait = 1e9f;
  overlay_alpha = 255;  // so the overlay keeps every pixel opaque
  const double seed = seed_drawing(true);
  num_randomize(seed);
  frame_scene_2();
  EXPECT_EQ(image_dest(), 0);

  const image_handle want = image_new(overlay_width, overlay_height, 32);
  num_randomize(seed);
  num_rnd();
  image_set_dest(want);
  const float x = 600, y = 340, s = 480, depth = 3;
  draw_pumpkin(want, x, y, s, depth);
  image_set_dest(0);
  image_set_alpha(255, want);
  EXPECT_EQ(pixels_of(overlay_image), pixels_of(want));
  image_free(want);
  EXPECT_TRUE(backend.error_texts.empty());
}

TEST_F(scene_2_test, the_other_frames_leave_the_overlay_as_it_was) {
  pumpkin_wait = 1e9f;
  num_randomize(seed_drawing(false));
  frame_scene_2();
  const auto px = pixels_of(overlay_image);
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](colour32 c) { return c == 0; }));
}

// From the set-up to the last frame of the shortest wait the screen shows the heads, though
// jack-o'-lanterns pile up on the overlay.
TEST_F(scene_2_test, while_the_fade_waits_only_the_heads_and_the_texts_are_seen) {
  num_randomize(21);
  pumpkin_wait = 56;
  auto frames = [this](int n) {
    for (int f = 0; f < n; ++f) {
      frame_scene_2();
      const auto rows = textless_rows();
      ASSERT_TRUE(std::all_of(rows.begin(), rows.end(), [](colour32 c) { return c == heads; }))
          << "frame at " << backend.clock_seconds();
      backend.advance(frame_ns);
    }
  };
  frames(60);
  const auto px = pixels_of(overlay_image);
  EXPECT_GT(std::count(px.begin(), px.end(), red & 0x00FFFFFFu), 0) << "drawn, at alpha 0";
  backend.set_clock(static_cast<double>(pumpkin_mark) + 55.0);
  frames(30);
  backend.set_clock(static_cast<double>(pumpkin_mark) + 56.0);
  frames(1);
  EXPECT_EQ(overlay_alpha, 0) << "a wait of exactly 56 s is not over";
}

TEST_F(scene_2_test, at_the_darkest_the_jack_o_lantern_stands_alone_on_black) {
  pumpkin_wait = -1;  // fading
  overlay_alpha = 300;
  num_randomize(seed_drawing(true));
  frame_scene_2();
  const auto rows = textless_rows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), heads), 0);
  EXPECT_EQ(screen_pixel(2, 2), black);
  EXPECT_GT(count_of(rows, [](colour32 c) { return c == red; }), 1000u) << "the body";
  EXPECT_GT(count_of(rows, is_face_colour), 100u) << "the eyes";
  EXPECT_EQ(count_of(rows, [](colour32 c) { return c != black && c != red && !is_face_colour(c); }), 0u);
}

}  // namespace
}  // namespace main_body_test
