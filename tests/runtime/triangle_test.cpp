// The triangle fill: its edge rule between neighbours, corner rounding and source mapping.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime_fixture.hpp"

namespace {

struct pt {
  long long x, y;
};

// Doubled coordinates: corners even, pixel centres odd, so the classification is exact.
long long cross(pt a, pt b, pt p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

class triangles : public runtime_fixture {
 protected:
  static constexpr int size = 64;
  static constexpr colour32 paint = 0xFFFF0000u;

  // Fills one triangle from a 1 x 1 image on a fresh size x size image; returns that image.
  image_handle fill(pt a, pt b, pt c) {
    image_handle img = image_new(size, size, 32);
    image_handle one = image_new(1, 1, 32);
    image_pixels(one)[0] = paint;
    image_set_dest(img);
    image_map_triangle(0, 0, 0, 0, 0, 0, one, float(a.x), float(a.y), float(b.x), float(b.y),
                       float(c.x), float(c.y));
    image_free(one);
    image_set_dest(0);
    return img;
  }
  bool painted(image_handle img, int x, int y) { return pixel(x, y, img) == paint; }

  // A convex polygon split into a fan of triangles from corner 0: every pixel whose centre is
  // strictly inside is painted exactly once, nothing outside is painted, none twice.
  int check_fan(const std::vector<pt>& poly, const std::string& name) {
    std::vector<image_handle> parts;
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) parts.push_back(fill(poly[0], poly[i], poly[i + 1]));
    long long orient = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      pt a = poly[i], b = poly[(i + 1) % poly.size()];
      orient += a.x * b.y - b.x * a.y;
    }
    int inside_count = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        pt c{2 * x + 1, 2 * y + 1};
        bool strictly_in = true, outside = false;
        for (std::size_t i = 0; i < poly.size(); ++i) {
          pt a{2 * poly[i].x, 2 * poly[i].y}, b{2 * poly[(i + 1) % poly.size()].x, 2 * poly[(i + 1) % poly.size()].y};
          long long e = cross(a, b, c) * (orient > 0 ? 1 : -1);
          if (e <= 0) strictly_in = false;
          if (e < 0) outside = true;
        }
        int times = 0;
        for (image_handle p : parts) times += painted(p, x, y) ? 1 : 0;
        EXPECT_LE(times, 1) << name << " painted twice at " << x << "," << y;
        if (strictly_in) {
          ++inside_count;
          EXPECT_EQ(times, 1) << name << " gap at " << x << "," << y;
        }
        if (outside) {
          EXPECT_EQ(times, 0) << name << " outside painted at " << x << "," << y;
        }
      }
    for (image_handle p : parts) image_free(p);
    return inside_count;
  }
};

TEST_F(triangles, quads_split_on_a_diagonal_have_no_gap_and_no_overlap) {
  new_screen(4, 4);
  const std::vector<std::vector<pt>> quads = {
      {{4, 4}, {40, 4}, {40, 30}, {4, 30}},       // axis-aligned
      {{30, 2}, {58, 30}, {30, 58}, {2, 30}},     // diamond: the diagonal is vertical
      {{5, 50}, {50, 5}, {60, 20}, {20, 60}},     // tilted rectangle
      {{10, 10}, {12, 10}, {52, 41}, {50, 41}},   // thin legs at several slopes
      {{10, 40}, {11, 39}, {55, 9}, {54, 10}},
      {{20, 3}, {22, 3}, {25, 60}, {23, 60}},
      {{3, 20}, {60, 23}, {60, 24}, {3, 21}},
      {{31, 31}, {33, 31}, {33, 33}, {31, 33}},   // a tiny square
      {{7, 9}, {52, 2}, {61, 47}, {11, 58}},      // irregular convex
      {{40, 12}, {60, 50}, {18, 61}, {2, 21}},
  };
  for (std::size_t i = 0; i < quads.size(); ++i) {
    EXPECT_GT(check_fan(quads[i], "quad " + std::to_string(i)), 0);
    // Either diagonal, both orientations.
    std::vector<pt> q = quads[i];
    std::rotate(q.begin(), q.begin() + 1, q.end());
    check_fan(q, "quad " + std::to_string(i) + " other diagonal");
    std::reverse(q.begin(), q.end());
    check_fan(q, "quad " + std::to_string(i) + " reversed");
  }
}

TEST_F(triangles, random_parallelograms_and_a_fan_share_edges_cleanly) {
  new_screen(4, 4);
  std::uint32_t state = 12345;
  auto next = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<long long>((state >> 16) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < 40; ++i) {
    pt p{next(30) + 2, next(30) + 2};
    pt u{next(30) - 5, next(14) - 7}, v{next(10) - 5, next(30) - 3};
    std::vector<pt> q = {p, {p.x + u.x, p.y + u.y}, {p.x + u.x + v.x, p.y + u.y + v.y}, {p.x + v.x, p.y + v.y}};
    if (cross(q[0], q[1], q[2]) == 0) continue;
    check_fan(q, "parallelogram " + std::to_string(i));
  }
  check_fan({{32, 2}, {58, 17}, {58, 47}, {32, 62}, {6, 47}, {6, 17}}, "hexagon fan");
}

TEST_F(triangles, corners_round_half_to_even_and_colour_blends) {
  image_handle screen = new_screen(8, 8, 0xFF000000u);
  image_handle one = image_new(1, 1, 32);
  image_pixels(one)[0] = 0x80FFFFFFu;
  image_map_triangle(0, 0, 0, 0, 0, 0, one, 0.5f, 0.5f, 6.5f, 0.5f, 0.5f, 6.5f);  // (0,0) (6,0) (0,6)
  image_free(one);
  image_handle exact = fill({0, 0}, {6, 0}, {0, 6});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixel(x, y, screen) == 0xFF808080u, painted(exact, x, y)) << x << "," << y;
  EXPECT_EQ(pixel(0, 0, screen), 0xFF808080u);
  EXPECT_EQ(pixel(4, 0, screen), 0xFF808080u);
  EXPECT_EQ(pixel(5, 0, screen), 0xFF000000u);  // its centre lies on the right-hand edge
  image_free(exact);
}

TEST_F(triangles, source_triangle_maps_affinely_to_nearest_pixel) {
  new_screen(20, 20);
  image_handle src = image_new(2, 2, 32);
  const colour32 c[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
  for (int i = 0; i < 4; ++i) image_pixels(src)[i] = c[i];
  // Source pixel (0,0) at the right angle, (1,0) along x and (0,1) along y.
  image_map_triangle(0, 0, 1, 0, 0, 1, src, 0, 0, 20, 0, 0, 20);
  EXPECT_EQ(pixel(1, 1), c[0]);
  EXPECT_EQ(pixel(8, 1), c[0]);
  EXPECT_EQ(pixel(10, 1), c[1]);
  EXPECT_EQ(pixel(17, 1), c[1]);
  EXPECT_EQ(pixel(1, 17), c[2]);
  EXPECT_EQ(pixel(15, 15), 0u);  // outside the triangle
  image_map_triangle(0, 0, 1, 0, 0, 1, -100000, 0, 0, 20, 0, 0, 20);
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{258});
  image_free(src);
}

TEST_F(triangles, degenerate_and_offscreen_triangles_paint_nothing) {
  new_screen(16, 16);
  image_handle a = fill({2, 2}, {10, 10}, {6, 6});
  image_handle b = fill({-40, -40}, {-10, -40}, {-40, -10});
  image_handle c = fill({-1000000000, 8}, {1000000000, 8}, {0, 9});  // far corners are clamped
  EXPECT_TRUE(pixels_of(paint, a).empty());
  EXPECT_TRUE(pixels_of(paint, b).empty());
  EXPECT_LE(pixels_of(paint, c).size(), static_cast<std::size_t>(size));
  image_free(a);
  image_free(b);
  image_free(c);
}

}  // namespace
