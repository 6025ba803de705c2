// Images, colours, blending and drawing on small images.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "runtime_fixture.hpp"

namespace {

using images = runtime_fixture;

// ---------------------------------------------------------------- blending

struct blend_case {
  // Colours pack as 0xAARRGGBB, so src is drawn over dst and expected is the pixel left
  // afterwards; 0x80FF0000 over 0xFF0000FF gives 0xFF80007F.
  colour32 src, dst, expected;
};

TEST_F(images, blend_at_alpha_0_128_255) {
  const blend_case cases[] = {
      {0x00FFFFFFu, 0xFF102030u, 0xFF102030u},  // alpha 0 changes nothing
      {0x00FFFFFFu, 0x00000000u, 0x00000000u},
      {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu},  // 255 replaces
      {0xFF123456u, 0x80654321u, 0xFF123456u},
      {0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},  // 255*128/255 = 128, 255*127/255 = 127
      {0x80FFFFFFu, 0xFF000000u, 0xFF808080u},
      {0x80000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},
      {0x80646464u, 0xFFC8C8C8u, 0xFF969696u},  // (100*128 + 200*127) / 255 = 149.8
      {0x80FF8000u, 0x00000000u, 0x80FF8000u},  // over nothing the colour keeps its own value
      {0x80FF0000u, 0x800000FFu, 0xC0AA0055u},  // both half: alpha 191.75, red 2/3, blue 1/3
  };
  new_screen(1, 1);
  for (const auto& c : cases) {
    // Writing the destination straight into the buffer skips blending, so each case starts from
    // its own dst whatever the case before it left.
    image_pixels(0)[0] = c.dst;
    // image_pset blends the source over what is there rather than copying it, which is what every
    // case checks.
    image_pset(0, 0, c.src);
    EXPECT_EQ(pixel(0, 0), c.expected) << std::hex << c.src << " over " << c.dst;
  }
}

// Checks every channel against the blend over an opaque pixel rounded half up: with a=127, s=255,
// d=0, x is 32385 and (64770+255)/510 gives 127.
TEST_F(images, blend_over_opaque_rounds_every_channel_to_nearest) {
  new_screen(1, 1);
  // Alpha runs 1, 4, … 253, leaving out 0 and 255, which keep or replace the pixel; grey values
  // give all three channels the same expected number.
  for (std::uint32_t a = 1; a < 255; a += 3) {
    for (std::uint32_t s = 0; s < 256; s += 5) {
      for (std::uint32_t d = 0; d < 256; d += 7) {
        image_pixels(0)[0] = 0xFF000000u | d << 16 | d << 8 | d;
        image_pset(0, 0, a << 24 | s << 16 | s << 8 | s);
        // x is the blended channel times 255, at most 255*255, so it fits easily in 32 bits.
        std::uint32_t x = s * a + d * (255 - a);
        // Adding 255 to 2x before dividing by 510 is x/255 rounded to nearest, with halves going
        // up.
        std::uint32_t want = (2 * x + 255) / 510;
        // ASSERT stops at the first wrong pixel, so one bad formula does not report thousands of
        // failures.
        ASSERT_EQ(pixel(0, 0), 0xFF000000u | want << 16 | want << 8 | want) << a << " " << s << " " << d;
      }
    }
  }
}

// 768 pixels hold every alpha 0 to 255 three times, since alpha is i % 256.
TEST_F(images, stretch_blends_like_single_pixels) {
  // Every alpha, over opaque and over half-transparent pixels, on a row wide enough for the
  // four-pixel path; each result must equal the same pixel drawn alone.
  const int w = 256 * 3;
  image_handle src = image_new(w, 1, 32);
  image_handle dst = image_new(w, 1, 32);
  image_handle one = image_new(1, 1, 32);
  for (int i = 0; i < w; ++i) {
    // Because 37 is odd, v takes every value 0 to 255 over each run of 256 i, independently of the
    // alpha.
    auto a = static_cast<colour32>(i % 256), v = static_cast<colour32>(i * 37 % 256);
    // Green 255-v and blue v^0x5A keep the three channels apart, so a channel swapped or blended
    // with the wrong weight shows.
    image_pixels(src)[i] = a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5A);
    // The first 512 destinations are opaque and the last 256 have alpha 0x80, so each alpha is
    // tried twice over opaque and once over half-transparent.
    image_pixels(dst)[i] = (i < 512 ? 0xFF000000u : 0x80000000u) | (v * 11 % 256) << 16 | (v * 3 % 256);
  }
  std::vector<colour32> expected;
  // With the 1x1 image as destination, image_pset below draws into it and not into the screen.
  image_set_dest(one);
  for (int i = 0; i < w; ++i) {
    // The reference result is each destination pixel copied in alone, then the source pixel
    // blended over it.
    image_pixels(one)[0] = image_pixels(dst)[i];
    image_pset(0, 0, image_pixels(src)[i]);
    expected.push_back(image_pixels(one)[0]);
  }
  // The two-argument form draws into dst; the sizes match, so each source pixel lands at its own
  // index and must blend exactly as the lone pixel did.
  image_put_image(src, dst);
  EXPECT_EQ(std::vector<colour32>(image_pixels(dst), image_pixels(dst) + w), expected);
  // Makes the screen (handle 0) the destination again before the images are freed.
  image_set_dest(0);
  image_free(src);
  image_free(dst);
  image_free(one);
}

// ---------------------------------------------------------------- image registry

TEST_F(images, new_image_is_transparent_with_white_on_black) {
  image_handle h = image_new(3, 2, 32);
  // A loaded or created image gets a handle below -1; -1 is the failure value and 0 is the screen.
  ASSERT_LT(h, -1);
  EXPECT_EQ(image_width(h), 3);
  EXPECT_EQ(image_height(h), 2);
  // A new image's pixels are all 0, fully transparent black.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image_pixels(h)[i], 0u);
  EXPECT_EQ(image_foreground_color(h), 0xFFFFFFFFu);
  EXPECT_EQ(image_background_color(h), 0xFF000000u);
  image_free(h);
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(images, reused_handle_starts_clean) {
  image_handle a = image_new(2, 2, 32);
  image_set_dest(a);
  // Foreground green and background blue are set on a, so a fresh image still holding them would
  // fail the checks below.
  image_set_colors(0xFF00FF00u, 0xFF0000FFu);
  image_line(0, 0, 1, 1, line_kind_fill, 0xFFFFFFFFu);
  image_set_dest(0);
  image_free(a);
  image_handle b = image_new(2, 2);
  // b must not keep a's line or colours, only zero pixels and the default white foreground.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(image_pixels(b)[i], 0u);
  EXPECT_EQ(image_foreground_color(b), 0xFFFFFFFFu);
  image_free(b);
}

TEST_F(images, freed_destination_and_source_fall_back_to_the_screen) {
  new_screen(4, 4);
  image_handle h = image_new(2, 2, 32);
  image_set_dest(h);
  image_set_source(h);
  EXPECT_EQ(image_dest(), h);
  image_free(h);
  // Freeing the current destination and source turns both back to the screen, with no error box.
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), 0);
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(images, refused_handles_and_sizes) {
  new_screen(4, 4);
  image_handle h = image_new(2, 2, 32);
  image_set_dest(h);
  image_free(h);

  // A zero or negative size and a depth other than 32 are refused with -1 and error 5.
  EXPECT_EQ(image_new(0, 5, 32), -1);
  EXPECT_EQ(image_new(5, -1, 32), -1);
  EXPECT_EQ(image_new(5, 5, 8), -1);
  // h was freed above, so it names no image and the destination stays the screen.
  image_set_dest(h);  // freed: no change
  EXPECT_EQ(image_dest(), 0);
  image_set_source(-1);
  image_set_dest(-100000);
  image_free(0);
  image_free(h);
  EXPECT_EQ(image_width(-1), 0);
  // Only -1, the value of a failed load, is passed over quietly; other dead handles, such as
  // -100001, raise 258.
  image_put_image(-1);  // a failed load draws nothing and raises nothing
  image_put_image(-100001);
  image_set_alpha(256);
  // Three refused sizes give 5; set_dest(h), set_source(-1), set_dest(-100000), free(0), free(h),
  // width(-1) and put_image(-100001) give seven 258s; alpha 256 gives the last 5.
  EXPECT_EQ(backend.error_numbers(), (std::vector<int>{5, 5, 5, 258, 258, 258, 258, 258, 258, 258, 5}));
}

TEST_F(images, screen_set_makes_it_destination_source_and_presented_frame) {
  // new_screen fills the screen with the given colour and makes it the destination and the source.
  image_handle s = new_screen(3, 2, 0xFF010203u);
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_width(), 3);
  // Handle 0 reaches the very same buffer as the screen's own handle.
  EXPECT_EQ(image_pixels(0), image_pixels(s));
  // Presenting hands the whole 3x2 frame to the backend once.
  screen_display();
  EXPECT_EQ(backend.presents, 1);
  EXPECT_EQ(backend.last_width, 3);
  EXPECT_EQ(backend.last_frame, std::vector<colour32>(6, 0xFF010203u));

  image_free(s);  // the screen itself is refused
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{258});
  // Freeing the screen is refused with 258 and leaves it whole, still 3 wide.
  EXPECT_EQ(image_width(s), 3);
}

// ---------------------------------------------------------------- the live screen

// Records what the program thread hands over of the screen before the first present.
struct live_backend : test_backend {
  int handed = 0;
  std::vector<colour32> pixels;
  int width = 0, height = 0;
  std::size_t boxes_before = 0;  // error boxes shown before the last hand-over
  // Copies the frame at once, because the pointer need not stay valid after the call; size_t keeps
  // w*h from overflowing int.
  void live(const colour32* p, int w, int h) override {
    ++handed;
    pixels.assign(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    width = w;
    height = h;
    // Counting error boxes here lets a test tell whether the hand-over came before a box or after
    // one.
    boxes_before = boxes.size();
  }
};

class live_screen : public runtime_fixture {
 protected:
  live_backend live;
  image_handle screen = 0;
  void SetUp() override {
    screen = new_screen(3, 2, 0xFF010203u);
    // Installed after new_screen, so the screen's setup is not counted as a hand-over.
    platform_install(&live);
  }
};

// Asked for by the window thread, the screen is handed over at the program's next drawing
// operation or key read, once; unasked, only before a call the program may stay in.
TEST_F(live_screen, is_handed_over_when_asked_and_before_a_wait_or_a_load) {
  struct moment {
    const char* name;
    // Whether screen_want_live is called before the operation, as the window thread would ask.
    bool asked;
    void (*call)();
    // How many hand-overs the operation must cause.
    int handed;
  };
  // Drawing and key tests hand over only when asked; delays, rate waits and loads hand over
  // unasked, since the program may stay in them.
  const moment moments[] = {
      {"a drawing operation, asked", true, [] { image_pset(0, 0, 0xFFFFFFFFu); }, 1},
      {"a drawing operation, unasked", false, [] { image_pset(0, 0, 0xFFFFFFFFu); }, 0},
      {"a key read, asked", true, [] { key_inkey(); }, 1},
      {"a key read, unasked", false, [] { key_inkey(); }, 0},
      {"a held key's test, asked", true, [] { key_is_down(27); }, 1},
      {"a held key's test, unasked", false, [] { key_is_down(27); }, 0},
      {"a delay", false, [] { timer_delay_seconds(0.01); }, 1},
      {"the frame rate's wait", false, [] { timer_limit_rate(30); }, 1},
      {"a picture's load", false, [] { image_load("no such picture.png"); }, 1},
      {"a sound's load", false, [] { sound_open("no such sound.wav"); }, 1},
      {"two drawing operations, asked once", true,
       [] {
         // The first draw uses up the request, so the second hands nothing over.
         image_pset(0, 0, 0xFFFFFFFFu);
         image_pset(1, 0, 0xFFFFFFFFu);
       },
       1},
  };
  for (const auto& m : moments) {
    // Refilled each time so the handed frame can be compared with a known screen.
    fill_image(0, 0xFF010203u);
    live.handed = 0;
    if (m.asked) screen_want_live();
    m.call();
    EXPECT_EQ(live.handed, m.handed) << m.name;
    // With nothing handed over, the recorded frame belongs to an earlier moment and is not
    // checked.
    if (live.handed == 0) continue;
    // Handed over whole, and before a drawing operation draws.
    EXPECT_EQ(live.width, 3) << m.name;
    EXPECT_EQ(live.height, 2) << m.name;
    // The white pixel from image_pset is absent, so the frame was handed over before the draw.
    EXPECT_EQ(live.pixels, std::vector<colour32>(6, 0xFF010203u)) << m.name;
  }
}

TEST_F(live_screen, shows_what_was_drawn_before_the_wait) {
  // Fills the top row, pixels 0 to 2, before the delay hands the screen over.
  image_line(0, 0, 2, 0, line_kind_fill, 0xFF00FF00u);
  timer_delay_seconds(0.01);
  ASSERT_EQ(live.handed, 1);
  EXPECT_EQ(live.pixels, (std::vector<colour32>{0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF010203u,
                                                0xFF010203u, 0xFF010203u}));
}

// The window shows the screen while the program waits on an error box.
TEST_F(live_screen, is_handed_over_before_an_error_box) {
  image_free(screen);  // the screen itself is refused
  // The refusal is raised through the installed live backend, which records it.
  EXPECT_EQ(live.error_numbers(), std::vector<int>{258});
  ASSERT_EQ(live.handed, 1);
  // No box had been shown at the hand-over, so the screen went out before the error box.
  EXPECT_EQ(live.boxes_before, 0u);
}

TEST_F(images, colour_packing_clamps) {
  EXPECT_EQ(image_rgb32(255, 255, 255), 0xFFFFFFFFu);
  EXPECT_EQ(image_rgb32(255, 255, 0), 0xFFFFFF00u);
  // Each component is clamped to 0..255 (-4 to 0, 300 to 255), and the alpha is 0xFF.
  EXPECT_EQ(image_rgb32(-4, 300, 128), 0xFF00FF80u);
  EXPECT_EQ(image_rgba32(1, 2, 3, 400), 0xFF010203u);
  // Alpha is clamped too: 400 gives 0xFF and -1 gives 0.
  EXPECT_EQ(image_rgba32(1, 2, 3, -1), 0x00010203u);
  EXPECT_EQ(image_rgb(37, 24, 18), 0xFF251812u);
  // Extraction takes single bytes of 0x80C8641E: alpha 0x80 (128), red 0xC8 (200), green 0x64
  // (100), blue 0x1E (30).
  EXPECT_EQ(image_red32(0x80C8641Eu), 200);
  EXPECT_EQ(image_green32(0x80C8641Eu), 100);
  EXPECT_EQ(image_blue32(0x80C8641Eu), 30);
  EXPECT_EQ(image_alpha32(0x80C8641Eu), 128);
}

TEST_F(images, colours_belong_to_each_image) {
  new_screen(4, 4);
  // These colours belong to the screen, the current destination.
  image_set_colors(0xFF111111u, 0xFF222222u);
  image_handle h = image_new(2, 2, 32);
  image_set_dest(h);
  image_set_colors(0xFF333333u);
  EXPECT_EQ(image_foreground_color(), 0xFF333333u);
  // Setting only h's foreground leaves h's background at the default black, not the screen's
  // 0xFF222222.
  EXPECT_EQ(image_background_color(), 0xFF000000u);
  image_set_dest(0);
  EXPECT_EQ(image_foreground_color(), 0xFF111111u);
  // std::nullopt leaves the foreground as it is and sets only the background.
  image_set_colors(std::nullopt, 0xFF444444u);
  EXPECT_EQ(image_foreground_color(), 0xFF111111u);
  EXPECT_EQ(image_background_color(), 0xFF444444u);
  image_free(h);
}

TEST_F(images, set_alpha_keeps_colour) {
  image_handle h = image_new(2, 1, 32);
  image_pixels(h)[0] = 0xFF123456u;
  image_pixels(h)[1] = 0x00ABCDEFu;
  // Only the alpha byte of each pixel is replaced; even the fully transparent pixel keeps its
  // colour bits.
  image_set_alpha(128, h);
  EXPECT_EQ(image_pixels(h)[0], 0x80123456u);
  EXPECT_EQ(image_pixels(h)[1], 0x80ABCDEFu);
  image_set_alpha(300, h);
  // 300 is beyond 255, so error 5 is raised and no pixel changes.
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{5});
  EXPECT_EQ(image_pixels(h)[0], 0x80123456u);
  image_free(h);
}

// ---------------------------------------------------------------- point and pset

TEST_F(images, point_reads_the_source_and_is_minus_one_outside) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  new_screen(3, 2);
  image_pixels(0)[1] = 0xFFFFFFFFu;
  struct {
    float x, y;
    // int64 lets opaque white, 4294967295, stay apart from the -1 meaning outside.
    std::int64_t expected;
  } cases[] = {
      {1, 0, 4294967295LL}, {1.5f, 0, 0},    {0.5f, 0, 0},  {-0.5f, 0, 0},  // ties to even
      {-0.6f, 0, -1},      {3, 0, -1},       {2.5f, 0, 0},  {0, 2, -1},
      {0, -1, -1},         {1.4f, 0.4f, 4294967295LL},
      {inf, 0, -1},        {0, -inf, -1},    {1e30f, 0, -1}, {nan, 0, -1},  {1, nan, -1},
  };
  // Infinities, NaN and 1e30 read as outside, -1, with no error box.
  for (const auto& c : cases) EXPECT_EQ(image_point(c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_TRUE(backend.boxes.empty());

  image_handle other = image_new(1, 1, 32);
  image_pixels(other)[0] = 0x01020304u;
  // image_point reads the source, so it now sees the 1x1 image, where (1,0) is outside.
  image_set_source(other);
  EXPECT_EQ(image_point(0, 0), 0x01020304);
  EXPECT_EQ(image_point(1, 0), -1);
  image_free(other);
  // Freeing the source turns it back to the screen, whose pixel 1 is white.
  EXPECT_EQ(image_point(1, 0), 4294967295LL);
}

TEST_F(images, pset_rounds_and_uses_the_foreground_without_a_colour) {
  new_screen(4, 1);
  image_set_colors(0xFF0000FFu);
  // Without a colour the destination's foreground, blue, is used.
  image_pset(2.5f, 0);  // 2
  image_pset(0.5f, 0, 0xFF00FF00u);  // 0
  // Pixels left of 0 or at the width are skipped quietly; only pixel 0 and pixel 2 change.
  image_pset(-1, 0, 0xFF00FF00u);
  image_pset(4, 0, 0xFF00FF00u);
  EXPECT_EQ(pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(pixel(1, 0), 0u);
  EXPECT_EQ(pixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(pixel(3, 0), 0u);
}

// ---------------------------------------------------------------- boxes

struct box_case {
  float x1, y1, x2, y2;
  bool relative;
  // The expected painted rectangle is inclusive; left > right means nothing is painted.
  int left, top, right, bottom;  // expected painted rectangle, inclusive; left > right: none
};

TEST_F(images, filled_box_both_corners_either_order_clipped) {
  const float inf = std::numeric_limits<float>::infinity();
  // A relative second corner is an offset from the first: (2,1) with (3,2) ends at (5,3), and
  // (6,0) with (4,0) ends at (10,0), clipped to 7.
  const box_case cases[] = {
      {1, 1, 3, 2, false, 1, 1, 3, 2},      {3, 2, 1, 1, false, 1, 1, 3, 2},
      {3, 1, 1, 2, false, 1, 1, 3, 2},      {2, 2, 2, 2, false, 2, 2, 2, 2},
      {-5, -5, 2, 1, false, 0, 0, 2, 1},    {8, 6, 4, 3, false, 4, 3, 7, 5},
      {-3, 1, 20, 1, false, 0, 1, 7, 1},    {9, 9, 12, 12, false, 1, 1, 0, 0},
      {-9, -9, -1, -1, false, 1, 1, 0, 0},  {0, 0, 1200, 700, false, 0, 0, 7, 5},
      {1.5f, 0.5f, 3.5f, 2.5f, false, 2, 0, 4, 2},  // corners ties to even
      {2, 1, 3, 2, true, 2, 1, 5, 3},       {5, 4, -2, -3, true, 3, 1, 5, 4},
      {6, 0, 4, 0, true, 6, 0, 7, 0},
      {2, 1, inf, 3, false, 2, 1, 7, 3},    {2, 1, -inf, 3, false, 0, 1, 2, 3},  // far off, clipped
      {1, 2, 3, 1e30f, false, 1, 2, 3, 5},  {1, 2, 3, -1e30f, false, 1, 0, 3, 2},
      {3, 0, 4, inf, true, 3, 0, 7, 5},
  };
  for (const auto& c : cases) {
    // A new screen for each case, so no pixel from the case before is counted.
    new_screen(8, 6);
    image_line(c.x1, c.y1, c.x2, c.y2, line_kind_fill, 0xFFABCDEFu, c.relative);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // A case with left > right makes this false for every pixel, so the whole screen must stay
        // 0.
        bool in = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(pixel(x, y), in ? 0xFFABCDEFu : 0u)
            << "box " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " rel " << c.relative
            << " at " << x << "," << y;
      }
  }
  // Corners far off, infinite or ordered either way clip without raising anything.
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(images, box_outline_paints_each_border_pixel_once) {
  new_screen(8, 6, 0xFF000000u);
  // A half-alpha outline shows a double paint: one pass gives 0x80, but a second over it gives
  // (255*128 + 128*127)/255, about 191.7, so 0xC0.
  image_line(6, 4, 1, 1, line_kind_box, 0x80FFFFFFu);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // The border is the inclusive rectangle 1..6 by 1..4, corners included.
      bool border = (x >= 1 && x <= 6 && (y == 1 || y == 4)) || (y >= 1 && y <= 4 && (x == 1 || x == 6));
      ASSERT_EQ(pixel(x, y), border ? 0xFF808080u : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(images, box_without_colour_uses_the_destination_foreground) {
  new_screen(4, 4);
  image_handle h = image_new(2, 2, 32);
  image_set_dest(h);
  image_set_colors(0xFF00FF00u);
  // Without a colour the fill takes h's foreground, the destination's, not the screen's.
  image_line(0, 0, 1, 1, line_kind_fill);
  // All four of h's pixels are green and none of the screen's is.
  EXPECT_EQ(pixels_of(0xFF00FF00u, h).size(), 4u);
  EXPECT_TRUE(pixels_of(0xFF00FF00u, 0).empty());
  image_free(h);
}

// ---------------------------------------------------------------- lines

TEST_F(images, line_includes_both_end_points_in_every_direction) {
  const int cx = 10, cy = 10;
  // Ends all around the square and one equal to the centre, so that every octant and a single
  // point are drawn.
  const int ends[][2] = {{17, 10}, {17, 13}, {17, 17}, {13, 17}, {10, 17}, {7, 17}, {3, 17}, {3, 12},
                         {3, 10}, {3, 5},   {3, 3},   {8, 3},   {10, 3},  {14, 3}, {17, 3}, {16, 8},
                         {10, 10}};
  for (const auto& e : ends) {
    new_screen(21, 21);
    image_line(cx, cy, static_cast<float>(e[0]), static_cast<float>(e[1]), line_kind_line, 0xFFFFFFFFu);
    const pixel_set lit = pixels_of(0xFFFFFFFFu);
    EXPECT_TRUE(lit.count({cx, cy})) << e[0] << "," << e[1];
    EXPECT_TRUE(lit.count({e[0], e[1]})) << e[0] << "," << e[1];
    int steps = std::max(std::abs(e[0] - cx), std::abs(e[1] - cy));
    // A line lights max(|dx|,|dy|)+1 pixels; to (17,13) that is 8.
    EXPECT_EQ(static_cast<int>(lit.size()), steps + 1) << e[0] << "," << e[1];
    // One pixel per step of the longer axis, each next to the one before.
    for (auto [x, y] : lit) {
      bool x_major = std::abs(e[0] - cx) >= std::abs(e[1] - cy);
      // A single-point line has no direction to check and would divide by zero.
      if (steps == 0) continue;
      double t = x_major ? double(x - cx) / (e[0] - cx) : double(y - cy) / (e[1] - cy);
      double ideal = x_major ? cy + t * (e[1] - cy) : cx + t * (e[0] - cx);
      double actual = x_major ? y : x;
      // To (17,13), at x=12 the ideal y is 10+6/7, about 10.86, so only y=11 is within 0.5.
      EXPECT_LE(std::abs(actual - ideal), 0.5 + 1e-9) << e[0] << "," << e[1] << " at " << x << "," << y;
    }
  }
}

TEST_F(images, clipped_line_matches_the_same_line_drawn_whole) {
  const float lines[][4] = {{-40, -13, 30, 20}, {25, -7, -30, 17}, {-1000, 5, 1000, 6},
                            {3, -500, 9, 500},  {-5, 2, 14, 2},     {11, 30, 11, -30}};
  for (const auto& l : lines) {
    // A big image holding the whole line, and a small one that clips it.
    new_screen(2100, 1100);
    // Shifted by (1050,550) into a 2100x1100 screen, even the ±1000 and ±500 lines fit whole.
    image_line(l[0] + 1050, l[1] + 550, l[2] + 1050, l[3] + 550, line_kind_line, 0xFFFFFFFFu);
    std::vector<colour32> whole;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) whole.push_back(pixel(x + 1050, y + 550));
    new_screen(20, 10);
    image_line(l[0], l[1], l[2], l[3], line_kind_line, 0xFFFFFFFFu);
    std::vector<colour32> clipped(image_pixels(0), image_pixels(0) + 200);
    // Clipping must give the very pixels of the whole line, not a line restarted at the border.
    EXPECT_EQ(clipped, whole) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
  }
}

TEST_F(images, relative_line_end) {
  new_screen(8, 8);
  // The end is (2+4, 3-2) = (6,1), four steps along x, so five pixels.
  image_line(2, 3, 4, -2, line_kind_line, 0xFFFFFFFFu, true);
  EXPECT_EQ(pixel(2, 3), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(6, 1), 0xFFFFFFFFu);
  EXPECT_EQ(pixels_of(0xFFFFFFFFu).size(), 5u);
}

// ---------------------------------------------------------------- stretch

TEST_F(images, stretch_maps_pixel_centres) {
  struct {
    int sw, sh, dw, dh;
  } cases[] = {{4, 1, 2, 1}, {2, 1, 4, 1}, {1200, 1, 960, 1}, {3, 5, 7, 2}, {5, 5, 5, 5}, {1, 1, 3, 3}};
  for (const auto& c : cases) {
    image_handle src = image_new(c.sw, c.sh, 32);
    // Opaque pixels holding their own index in the low bits, so every result names the source
    // pixel it came from.
    for (int i = 0; i < c.sw * c.sh; ++i) image_pixels(src)[i] = 0xFF000000u | static_cast<colour32>(i);
    new_screen(c.dw, c.dh);
    // With one argument the source is stretched over the whole destination, here the screen.
    image_put_image(src);
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) {
        // The source pixel under the destination pixel's centre.
        int sx = (2 * x + 1) * c.sw / (2 * c.dw), sy = (2 * y + 1) * c.sh / (2 * c.dh);
        ASSERT_EQ(pixel(x, y), 0xFF000000u | static_cast<colour32>(sy * c.sw + sx))
            << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << "," << y;
      }
    image_free(src);
  }
}

TEST_F(images, stretch_blends_and_both_forms_pick_their_destination) {
  image_handle screen = new_screen(2, 1, 0xFF0000FFu);
  image_handle src = image_new(2, 1, 32);
  image_pixels(src)[0] = 0x00FFFFFFu;
  image_pixels(src)[1] = 0x80FF0000u;
  image_handle other = image_new(2, 1, 32);
  image_set_dest(other);
  // Handle 0 as the second argument draws onto the screen without making it the destination.
  image_put_image(src, 0);  // onto the screen, the destination stays
  EXPECT_EQ(image_dest(), other);
  EXPECT_EQ(pixel(0, 0, screen), 0xFF0000FFu);
  // The transparent pixel left the screen's blue; half red over opaque blue gives 0xFF80007F, as
  // in the blend cases.
  EXPECT_EQ(pixel(1, 0, screen), 0xFF80007Fu);
  EXPECT_EQ(pixel(1, 0, other), 0u);
  image_put_image(src);  // onto the destination
  EXPECT_EQ(pixel(0, 0, other), 0u);
  // Over fully transparent pixels the alpha-0 pixel leaves 0 and the half-red one keeps its own
  // value.
  EXPECT_EQ(pixel(1, 0, other), 0x80FF0000u);
  image_free(src);
  image_free(other);
}

TEST_F(images, load_decodes_or_gives_minus_one_quietly) {
  std::string dir = ::testing::TempDir();
  std::string good = dir + "rt_good.ppm", garbage = dir + "rt_garbage.jpg", empty = dir + "rt_empty.jpg";
  {
    std::ofstream f(good, std::ios::binary);
    // A binary PPM header, 2 by 1 with maximum 255, followed by six RGB bytes.
    f << "P6\n2 1\n255\n";
    f.put(char(10)).put(char(20)).put(char(30)).put(char(200)).put(char(100)).put(char(0));
  }
  // A temporary stream writes and closes the file in one statement.
  std::ofstream(garbage, std::ios::binary) << "\xFF\xD8\xFF this is not a picture";
  // With braces this builds a temporary and creates a file of length zero.
  std::ofstream{empty};
  std::string huge = dir + "rt_huge.jpg";  // a header claiming 20000 x 20000, then the end
  // The length is given because the bytes include a zero, which would end a plain C string early.
  std::ofstream(huge, std::ios::binary)
      << std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 23);

  image_handle h = image_load(good);
  ASSERT_LT(h, -1);
  EXPECT_EQ(image_width(h), 2);
  // The bytes 10, 20, 30 become 0x0A, 0x14, 0x1E with opaque alpha; 200, 100, 0 become 0xFFC86400.
  EXPECT_EQ(image_pixels(h)[0], 0xFF0A141Eu);
  EXPECT_EQ(image_pixels(h)[1], 0xFFC86400u);
  image_free(h);
  EXPECT_EQ(image_load(dir + "rt_missing.jpg"), -1);
  EXPECT_EQ(image_load(garbage), -1);
  EXPECT_EQ(image_load(empty), -1);
  EXPECT_EQ(image_load(huge), -1);
  // Each failure gives -1 and a trace line but no error box.
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(backend.traces, (std::vector<std::string>{
                                "picture \"" + good + "\" loaded", "picture \"" + dir + "rt_missing.jpg\" failed",
                                "picture \"" + garbage + "\" failed", "picture \"" + empty + "\" failed",
                                "picture \"" + huge + "\" failed"}));
  // Removes the files written above.
  std::remove(good.c_str());
  std::remove(garbage.c_str());
  std::remove(empty.c_str());
  std::remove(huge.c_str());
}

}  // namespace
