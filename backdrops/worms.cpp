// The glowing worms: spawn on an edge, steer at random, keep off white and yellow text.
#include "worms.hpp"

#include <cmath>

#include "shapes.hpp"
#include "shared.hpp"

namespace {

// Radius of the glow drawn at every filled trail slot.
constexpr float glow_radius = 6.0f;
constexpr std::int32_t hole_radius = 6;
// Radius of the black disc laid on the screen under each filled slot before any glow, two pixels
// wider than the glow.
constexpr std::int32_t outline_radius = 8;

bool escape_held() { return key_is_down(key_escape) != 0; }

// A slot with a zero coordinate has never been filled.
bool slot_in_use(const float& i, const float& j) {
  // Both coordinates must be non-zero, so a point lying on x = 0 or y = 0 also counts as empty.
  return worm_trail_x(i, j) != 0.0f && worm_trail_y(i, j) != 0.0f;
}

void glow_slot(const float& i, const float& j, const colour32& colour) {
  if (slot_in_use(i, j)) draw_glow_disc(worm_trail_x(i, j), worm_trail_y(i, j), glow_radius, colour);
}

// The counter runs in double from one rounded single to the next, so a start with a half
// reads every even pixel twice and no odd one.
bool white_or_yellow_near(const float& nx, const float& ny) {
  const auto white = static_cast<std::int64_t>(block_colour_white);
  const auto yellow = static_cast<std::int64_t>(block_colour_yellow);
  // Scans the source pixels of a box reaching 6 either side of the candidate head and stops at the
  // first white or yellow one; for nx = 100 the columns run 94 to 106.
  const double last_row = static_cast<double>(ny + 6.0f);
  const double last_col = static_cast<double>(nx + 6.0f);
  for (double row = static_cast<double>(ny - 6.0f); row <= last_row;) {
    const auto py = static_cast<float>(row);
    for (double col = static_cast<double>(nx - 6.0f); col <= last_col;) {
      const auto px = static_cast<float>(col);
      const std::int64_t p = image_point(px, py);
      if (p == white || p == yellow) return true;
      col = static_cast<double>(px) + 1.0;
    }
    row = static_cast<double>(py) + 1.0;
  }
  return false;
}

bool step_is_free(const float& nx, const float& ny) {
  // The head keeps the same 6-pixel margin inside play_area that spawn_worm starts at; with x = 0
  // and w = 960, nx must lie from 6 to 954.
  if (nx < play_area.x + 6.0f || nx > play_area.x + play_area.w - 6.0f) return false;
  if (ny < play_area.y + 6.0f || ny > play_area.y + play_area.h - 6.0f) return false;
  return !white_or_yellow_near(nx, ny);
}

// A zero component has nothing to turn round, so it takes a random sign.
void bounce_component(float& d) {
  if (d != 0.0f)
    d = -d;
  else
    d = num_rnd() > 0.5f ? 1.0f : -1.0f;
}

void bounce(critter& w) {
  // Only one component turns per failed attempt, x when the draw is above 0.5 and y otherwise, so
  // getting out of a corner can take several attempts.
  const float r = num_rnd();
  if (r > 0.5f)
    bounce_component(w.dx);
  else
    bounce_component(w.dy);
}

void steer(critter& w) {
  const float r = num_rnd();
  // About three draws in ten nudge dx and the rest dy, by 0.8 times a draw minus 0.4, which lies
  // in [-0.4, 0.4) for a draw in [0, 1).
  float& d = r < 0.3f ? w.dx : w.dy;
  d = static_cast<float>(static_cast<double>(d) + 0.8 * static_cast<double>(num_rnd()) - 0.4);
  const long double speed_squared = num_power(static_cast<long double>(w.dx), 2.0L) +
                                    num_power(static_cast<long double>(w.dy), 2.0L);
  // Above a speed of about 1.41 both components halve and the direction is kept: dx 1.2 and dy 0.8
  // give 2.08, which becomes 0.6 and 0.4.
  if (speed_squared > 2.0L) {
    w.dx = w.dx / 2.0f;
    w.dy = w.dy / 2.0f;
  }
}

void advance(const float& i, critter& w, const float& nx, const float& ny) {
  // Walks from the tail down, so each slot takes its neighbour's old point before that point is
  // overwritten; the point in the last slot drops off, and slot 1 then takes the new head.
  for (float j = w.size; j >= 2.0f; j = j - 1.0f) {
    worm_trail_x(i, j) = worm_trail_x(i, j - 1.0f);
    worm_trail_y(i, j) = worm_trail_y(i, j - 1.0f);
    glow_slot(i, j, w.colour);
  }
  worm_trail_x(i, 1.0f) = nx;
  worm_trail_y(i, 1.0f) = ny;
  glow_slot(i, 1.0f, w.colour);
  w.x = nx;
  w.y = ny;
}

// The tail first, so the head's glow lies on top.
void redraw(const float& i, const critter& w) {
  for (float j = w.size; j >= 2.0f; j = j - 1.0f) glow_slot(i, j, w.colour);
  glow_slot(i, 1.0f, w.colour);
}

// False when Escape is held: the frame's worms stop there.
bool move(const float& i, critter& w) {
  for (std::int32_t attempt = 1; attempt <= worm_move_attempts; ++attempt) {
    if (escape_held()) return false;
    steer(w);
    // Each step covers twice the velocity, so dx = 1 moves the head 2 pixels.
    const float nx = w.x + 2.0f * w.dx;
    const float ny = w.y + 2.0f * w.dy;
    if (step_is_free(nx, ny)) {
      advance(i, w, nx, ny);
      return true;
    }
    bounce(w);
  }
  // Boxed in: it stays put this frame, and keeps the velocity it has turned to.
  redraw(i, w);
  return true;
}

}  // namespace

void set_play_area(const float& x, const float& y, const float& w, const float& h) {
  play_area.x = x;
  play_area.y = y;
  play_area.w = w;
  play_area.h = h;
}

void spawn_worm(const float& i) {
  critter& w = worms(i);
  // Side 0 starts on the left edge heading right, 1 on the right heading left, 2 on the top
  // heading down, and the default on the bottom heading up; the other coordinate is spread inside
  // the 6-pixel margin.
  const std::int32_t side = to_i32(std::floor(static_cast<double>(num_rnd() * 4.0f)));
  const float r = num_rnd();
  switch (side) {
    case 0:
      w.x = play_area.x + 6.0f;
      w.y = play_area.y + 6.0f + (play_area.h - 12.0f) * r;
      w.dx = 1;
      w.dy = 0;
      break;
    case 1:
      w.x = play_area.x + play_area.w - 6.0f;
      w.y = play_area.y + 6.0f + (play_area.h - 12.0f) * r;
      w.dx = -1;
      w.dy = 0;
      break;
    case 2:
      w.x = play_area.x + 6.0f + (play_area.w - 12.0f) * r;
      w.y = play_area.y + 6.0f;
      w.dx = 0;
      w.dy = 1;
      break;
    default:
      w.x = play_area.x + 6.0f + (play_area.w - 12.0f) * r;
      w.y = play_area.y + play_area.h - 6.0f;
      w.dx = 0;
      w.dy = -1;
      break;
  }
  // For a draw in [0, 1) the trail holds 10 to 20 slots, within the 20 that update_worms clears.
  w.size = static_cast<float>(std::floor(static_cast<double>(num_rnd() * 11.0f)) + 10.0);
  const std::int32_t family = to_i32(std::floor(static_cast<double>(num_rnd() * 4.0f)));
  const std::int32_t k = to_i32(std::floor(static_cast<double>(num_rnd() * 10.0f)));
  // Families 0 to 2 lift red, green or blue and family 3 none; k from 0 to 9 darkens all three, so
  // family 1 with k = 9 gives 75, 95, 45.
  const std::int32_t red = (family == 0 ? 305 : 255) - 20 * k;
  const std::int32_t green = (family == 1 ? 230 : 180) - 15 * k;
  const std::int32_t blue = (family == 2 ? 200 : 180) - 15 * k;
  w.colour = image_rgb32(red, green, blue);
}

void update_worms(std::int16_t& need_init) {
  // With the screen as source, white_or_yellow_near reads what has already been drawn on it this
  // frame.
  image_set_source(0);
  if (need_init != 0) {
    for (float i = 1; i <= max_worms; i = i + 1.0f) {
      spawn_worm(i);
      for (float j = 1; j <= 20.0f; j = j + 1.0f) {
        worm_trail_x(i, j) = 0;
        worm_trail_y(i, j) = 0;
      }
    }
    need_init = 0;
  }
  for (float i = 1; i <= max_worms; i = i + 1.0f) {
    critter& w = worms(i);
    image_set_dest(canvas_image);
    fill_circle(to_i32(w.x), to_i32(w.y), hole_radius, opaque_black);
    // Back to the screen before the Escape check, so an early return still leaves the screen as
    // destination.
    image_set_dest(0);
    if (escape_held()) return;
    for (float j = 1; j <= w.size; j = j + 1.0f)
      if (slot_in_use(i, j))
        fill_circle(to_i32(worm_trail_x(i, j)), to_i32(worm_trail_y(i, j)), outline_radius, opaque_black);
    const float r = num_rnd();
    // Each worm moves with chance 0.15 per frame and is otherwise only redrawn; a move cut short
    // by Escape ends the frame for the worms after it.
    if (r < 0.15f) {
      if (!move(i, w)) return;
    } else {
      redraw(i, w);
    }
  }
}
