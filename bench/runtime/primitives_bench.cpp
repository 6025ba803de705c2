// The runtime's hot primitives, each next to a memcpy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime.hpp"

namespace {

// One screen for every benchmark: 960 x 480 opaque.
image_handle bench_screen() {
  // Made, shown and filled opaque only on the first call; every call then resets the destination
  // to the screen.
  static image_handle s = [] {
    image_handle h = image_new(960, 480, 32);
    screen_set(h);
    colour32* p = image_pixels(h);
    for (int i = 0; i < 960 * 480; ++i) p[i] = 0xFF251812u;
    return h;
  }();
  image_set_dest(0);
  return s;
}

void copy_bytes(benchmark::State& state, std::size_t bytes) {
  // Each iteration copies exactly the given bytes, and the byte count set below gives a rate to
  // set beside the primitive this copy is paired with.
  std::vector<unsigned char> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

image_handle overlay(colour32 fill) {
  image_handle h = image_new(1200, 700, 32);
  colour32* p = image_pixels(h);
  // The XOR with the index's low byte changes only the lowest byte, so the top byte, 0xFF or 0x80
  // in the callers, is the same in every pixel.
  for (int i = 0; i < 1200 * 700; ++i) p[i] = fill ^ static_cast<colour32>(i & 0xFF);
  return h;
}

void put_image_stretch(benchmark::State& state, colour32 fill) {
  bench_screen();
  image_handle src = overlay(fill);
  for (auto _ : state) {
    image_put_image(src, 0);
    benchmark::ClobberMemory();
  }
  image_free(src);
  // Counted as the screen's bytes, 960 by 480 by 4 = 1,843,200 per call, the amount
  // BM_memcpy_960x480 copies.
  state.SetBytesProcessed(state.iterations() * 960 * 480 * 4);
}

void BM_put_image_1200x700_over_960x480_opaque(benchmark::State& state) {
  put_image_stretch(state, 0xFF336699u);
}
void BM_put_image_1200x700_over_960x480_alpha128(benchmark::State& state) {
  put_image_stretch(state, 0x80336699u);
}
void BM_memcpy_960x480(benchmark::State& state) { copy_bytes(state, 960 * 480 * 4); }

void BM_set_alpha_1200x700(benchmark::State& state) {
  image_handle img = overlay(0xFF336699u);
  std::int32_t a = 0;
  for (auto _ : state) {
    image_set_alpha(a, img);
    // The level steps through 0 to 255 and wraps, so each call sets a different value from the one
    // before.
    a = (a + 1) & 255;
    benchmark::ClobberMemory();
  }
  image_free(img);
  state.SetBytesProcessed(state.iterations() * 1200 * 700 * 4);
}
void BM_memcpy_1200x700(benchmark::State& state) { copy_bytes(state, 1200 * 700 * 4); }

void BM_filled_box_6x6(benchmark::State& state) {
  bench_screen();
  float x = 0;
  for (auto _ : state) {
    // Steps of 7 keep each 6-wide box clear of the last, and the wrap at 900 keeps x + 5 at most
    // 905, inside the 960-wide screen.
    image_line(x, 100, x + 5, 105, line_kind_fill, 0xFFFFFFFFu);
    x = x >= 900 ? 0 : x + 7;
    benchmark::ClobberMemory();
  }
}
void BM_memcpy_6x6(benchmark::State& state) { copy_bytes(state, 6 * 6 * 4); }

void BM_image_new_free_1x1(benchmark::State& state) {
  bench_screen();
  for (auto _ : state) {
    image_handle h = image_new(1, 1, 32);
    benchmark::DoNotOptimize(h);
    image_free(h);
  }
}
void BM_memcpy_1x1(benchmark::State& state) { copy_bytes(state, 4); }

void BM_text_print_120_columns(benchmark::State& state) {
  bench_screen();
  const std::string row(
      "What is in a ghost's nose? Boo-gers.   Where does a ghost go on vacation? Mali-boo.   "
      "1 2 3 4 A B C D E F G H I J K L M N");
  image_set_colors(0xFFFFFFFFu, 0xFF251812u);
  for (auto _ : state) {
    // Row 17 is the row draw_board prints the enciphered line on.
    text_locate(17, 1);
    text_print(row);
    benchmark::ClobberMemory();
  }
  // Counted as one 8 by 16 cell of 4-byte pixels per character.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row.size() * 8 * 16 * 4));
}
void BM_text_print_120_columns_transparent(benchmark::State& state) {
  bench_screen();
  const std::string row(120, 'W');
  image_set_colors(0xFFFFFFFFu, 0);
  for (auto _ : state) {
    text_locate(17, 1);
    text_print(row);
    benchmark::ClobberMemory();
  }
  // Restores the colours the other text benchmark prints with.
  image_set_colors(0xFFFFFFFFu, 0xFF251812u);
}
void BM_memcpy_120_cells(benchmark::State& state) { copy_bytes(state, 120 * 8 * 16 * 4); }

// What every filled triangle of the backdrops costs: a 1 x 1 image mapped onto a triangle.
void BM_triangle_from_1x1_image(benchmark::State& state) {
  bench_screen();
  float x = 0;
  for (auto _ : state) {
    // The 1 x 1 image is made and freed inside the timing, so its cost is part of every triangle.
    image_handle one = image_new(1, 1, 32);
    image_set_dest(one);
    image_pset(0, 0, 0xFF00FF00u);
    image_set_dest(0);
    image_map_triangle(0, 0, 0, 0, 0, 0, one, x, 200, x + 12, 203, x + 3, 224);
    image_free(one);
    // Steps of 13 keep each 12-wide triangle clear of the last, and the wrap at 900 keeps it on
    // the screen.
    x = x >= 900 ? 0 : x + 13;
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_triangle_from_1x1_image);
BENCHMARK(BM_put_image_1200x700_over_960x480_opaque);
BENCHMARK(BM_put_image_1200x700_over_960x480_alpha128);
BENCHMARK(BM_memcpy_960x480);
BENCHMARK(BM_set_alpha_1200x700);
BENCHMARK(BM_memcpy_1200x700);
BENCHMARK(BM_filled_box_6x6);
BENCHMARK(BM_memcpy_6x6);
BENCHMARK(BM_image_new_free_1x1);
BENCHMARK(BM_memcpy_1x1);
BENCHMARK(BM_text_print_120_columns);
BENCHMARK(BM_text_print_120_columns_transparent);
BENCHMARK(BM_memcpy_120_cells);
