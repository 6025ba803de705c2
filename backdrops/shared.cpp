#include "shared.hpp"

checked_array<critter> worms(1, 25);
checked_array<critter> spiders(1, 5);
checked_array<critter> bats(0, 10000);
critter play_area;
checked_array2<float> worm_trail_x(1, 25, 1, 20);
checked_array2<float> worm_trail_y(1, 25, 1, 20);
image_handle canvas_image = 0;
checked_array2<std::int16_t> bat_bitmap_a(0, 15, 0, 15);
checked_array2<std::int16_t> bat_bitmap_b(0, 15, 0, 15);
colour32 block_colour_white = 0;
colour32 block_colour_yellow = 0;
std::int16_t spider_leg_phase = 0;
