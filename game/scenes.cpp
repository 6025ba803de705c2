// The three backdrops behind the puzzle: their set-ups, their frames and scene 2's fade.
#include <algorithm>
#include <cmath>
#include <optional>

#include "bats.hpp"
#include "game.hpp"
#include "pumpkin.hpp"
#include "spiders.hpp"
#include "worms.hpp"

void setup_scene() {
  if (scene_number == 0)
    setup_scene_0();
  else if (scene_number == 1)
    setup_scene_1();
  else
    setup_scene_2();
}

void scene_frame() {
  if (scene_number == 0)
    frame_scene_0();
  else if (scene_number == 1)
    frame_scene_1();
  else
    frame_scene_2();
}

// ---------------------------------------------------------------- scene 0: worms and spiders

void setup_scene_0() {
  if (canvas_image != 0) image_free(canvas_image);
  canvas_image = image_new(screen_width, screen_height, 32);
  worms.make(1, max_worms);
  set_play_area(0, 0, screen_width, screen_height);
  worms_need_init = -1;
  spiders.make(1, max_spiders);
  spider_count = 0;
  frame_count = 0;
  sound_loop(music_sound);
}

void frame_scene_0() {
  image_set_colors(std::nullopt, brown_background);
  screen_clear();
  show_help(1.0f);
  // The worms' tracks eat the help text but never the board, printed after them.
  image_put_image(canvas_image, 0);
  draw_board(0.0f);
  // After the board, so the worms see its text and crawl round it.
  update_worms(worms_need_init);
  frame_count = wrap_i16(frame_count + 1);
  add_spider();
  crawl_spiders();
}

void add_spider() {
  if (frame_count % 300 == 299 && spider_count < max_spiders) {
    spider_count = wrap_i16(spider_count + 1);
    spawn_spider(spider_count);
  }
}

// Each spider is drawn where it stands, then moved; one well past an edge comes back in
// somewhere else and shows there from the next frame.
void crawl_spiders() {
  const std::int16_t last = spider_count;
  for (loop_index = 1; loop_index <= last; loop_index = wrap_i16(loop_index + 1)) {
    critter& s = spiders(loop_index);
    const auto heading = static_cast<float>(std::atan2(static_cast<double>(s.dy), static_cast<double>(s.dx)));
    draw_spider(to_i16(s.x), to_i16(s.y), s.size, heading, s.colour);
    s.x = s.x + s.dx;
    s.y = s.y + s.dy;
    if (s.x < -100.0f || s.x > screen_width + 100.0f || s.y < -100.0f || s.y > screen_height + 100.0f)
      spawn_spider(loop_index);
  }
}

// ---------------------------------------------------------------- scene 1: bats over the house

void setup_scene_1() {
  if (overlay_image != 0) image_free(overlay_image);
  overlay_image = image_new(overlay_width, overlay_height, 32);
  sound_set_volume(bats_sound, 0.0f);
  sound_loop(bats_sound);  // silent until bats appear
  last_bat = -1;
  bats_volume = 0;
}

void raise_bats_volume() {
  if (bats_volume < 1) bats_volume = static_cast<float>(static_cast<double>(bats_volume) + 0.001);
}

// The random value is drawn in every frame, also once 10,000 bats fly.
void add_bat() {
  const float r = num_rnd();
  if (r < 0.25f && last_bat + 1 < max_bats) {
    last_bat = last_bat + 1;
    spawn_bat(last_bat);
    raise_bats_volume();
  }
}

void frame_scene_1() {
  image_set_dest(overlay_image);
  image_line(0, 0, overlay_width, overlay_height, line_kind_fill, image_rgb32(0, 0, 128));
  // The volume reached by the end of the previous frame.
  sound_set_volume(bats_sound, bats_volume);
  image_put_image(house_picture);
  add_bat();
  // In number order, so a later bat covers an earlier one.
  const std::int16_t last = to_i16(last_bat);
  for (loop_index = 0; loop_index <= last; loop_index = wrap_i16(loop_index + 1))
    update_bat(static_cast<float>(loop_index));
  image_set_dest(0);
  image_put_image(overlay_image, 0);
  show_help(0.0f);
  draw_board(1.0f);
}

// ---------------------------------------------------------------- scene 2: the fade

void setup_scene_2() {
  if (overlay_image != 0) image_free(overlay_image);
  overlay_image = image_new(overlay_width, overlay_height, 32);
  pumpkin_x = 600;
  pumpkin_y = 340;
  pumpkin_size = 480;
  overlay_alpha = 0;
  overlay_alpha_step = 2;
  pumpkin_wait = fade_wait(num_rnd());
  pumpkin_mark = static_cast<float>(timer_seconds());
}

float fade_wait(const float& r) { return 56.0f + 25.0f * r; }

void fade_step() {
  const float now = static_cast<float>(timer_seconds());
  float passed = now - pumpkin_mark;
  // Past midnight the clock starts again from 0.
  if (now < pumpkin_mark) passed = passed + 86400.0f;

  if (passed > pumpkin_wait) {
    overlay_alpha = to_i32(static_cast<float>(overlay_alpha) + overlay_alpha_step);
    if (overlay_alpha > 430) {
      overlay_alpha = 430;
      overlay_alpha_step = -overlay_alpha_step;
    }
    if (overlay_alpha == 256 && overlay_alpha_step > 0) sound_play(sting_sound);
    if (overlay_alpha < 0) {
      overlay_alpha = 0;
      overlay_alpha_step = -overlay_alpha_step;
      pumpkin_wait = fade_wait(num_rnd());
      pumpkin_mark = static_cast<float>(timer_seconds());
    }
  } else {
    const float r = num_rnd();
    if (r < 0.001f && !sound_is_playing(wolves_sound)) sound_play(wolves_sound);
  }
}

void frame_scene_2() {
  const float r = num_rnd();
  if (r < 0.2f) {
    // Over what the overlay already holds: its body and ribs go on the destination.
    image_set_dest(overlay_image);
    draw_pumpkin(overlay_image, pumpkin_x, pumpkin_y, pumpkin_size, 3.0f);
    image_set_dest(0);
  }
  image_put_image(heads_picture, 0);
  image_set_alpha(std::min(overlay_alpha, 255), overlay_image);
  image_put_image(overlay_image, 0);
  fade_step();
  show_help(0.0f);
  draw_board(0.0f);
}
