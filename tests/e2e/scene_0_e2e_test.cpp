// Scene 0 through grimwatch-headless: the worms appear at once, eat the help text for good,
// and never eat the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "harness.hpp"

namespace {

constexpr colour help_red = 0xFFFF2222, help_green = 0xFF33BB33;

bool help_colour(colour c) { return c == orange || c == help_red || c == help_green; }

// Anything the game itself prints or clears to is not a creature; black is a hole or an outline.
bool creature_colour(colour c) {
  static const std::set<colour> printed = {brown, black, orange, help_red, help_green, yellow, white, blue};
  return printed.count(c) == 0;
}

// A black pixel with no worm or spider within three pixels: a hole in the canvas, not the
// outline round a worm's glow (which lies at most two pixels outside it).
bool hole(const snapshot& s, int x, int y) {
  if (s.at(x, y) != black) return false;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < s.w && py < s.h && creature_colour(s.at(px, py))) return false;
    }
  return true;
}

TEST(e2e_scene_0, worms_spawn_at_once_eat_the_help_for_good_and_never_the_board) {
  const auto r = run("--seed 7 --frames 1800 --snap 1,2,900,1800");
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.events("setup").size(), 1u);
  const snapshot first = load(r, 1), second = load(r, 2), middle = load(r, 900), last = load(r, 1800);
  ASSERT_EQ(last.w, 960);

  // Frame 1 shows the worms that moved; frame 2 the 25 holes they punched at their start.
  int glowing = 0, margin_holes = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 960; ++x) {
      const bool margin = x <= 12 || x >= 947 || y <= 12 || y >= 467;
      glowing += margin && creature_colour(first.at(x, y)) ? 1 : 0;
      margin_holes += margin && second.at(x, y) == black ? 1 : 0;
    }
  EXPECT_GT(glowing, 0);
  EXPECT_GT(margin_holes, 20 * 100);

  // Help text (rows 4 to 14) eaten by frame 900 stays eaten.
  int eaten = 0;
  for (int y = 3 * 16; y < 14 * 16; ++y)
    for (int x = 0; x < 960; ++x) {
      if (!help_colour(first.at(x, y)) || !hole(middle, x, y)) continue;
      ++eaten;
      EXPECT_FALSE(help_colour(last.at(x, y))) << x << ", " << y;
    }
  EXPECT_GT(eaten, 100);

  // The board's cells: the joke's two rows, the code table's letters and the prompt. The
  // canvas lies under them, so no hole shows in them, ever.
  const auto [first_col, last_col] = first.columns_with(17, yellow);
  ASSERT_GT(first_col, 0);
  std::vector<std::pair<int, int>> cells;
  for (int col = first_col; col <= last_col; ++col) cells.insert(cells.end(), {{17, col}, {18, col}});
  for (int col = 9; col <= 109; col += 4) cells.insert(cells.end(), {{21, col}, {22, col}});
  for (int col = 43; col <= 76; ++col) cells.push_back({24, col});
  int holes_beside = 0;
  for (const snapshot* s : {&second, &middle, &last})
    for (const auto& [row, col] : cells) {
      for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int x = (col - 1) * 8; x < col * 8; ++x) EXPECT_FALSE(hole(*s, x, y)) << row << ", " << col;
      // The worms did come near: holes right beside the cell.
      for (int y = (row - 1) * 16 - 4; y < row * 16 + 4; ++y)
        holes_beside += hole(*s, (col - 1) * 8 - 2, y) || hole(*s, col * 8 + 1, y) ? 1 : 0;
    }
  EXPECT_GT(holes_beside, 0);
}

}  // namespace
