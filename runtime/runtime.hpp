// The application runtime that the game and the backdrops call.
// Everything here runs on the program thread unless noted.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using colour32 = std::uint32_t;      // 0xAARRGGBB
using image_handle = std::int32_t;   // negative names an image, -1 a failed load, 0 the screen
using sound_handle = std::int32_t;   // positive names a sound, 0 none

using src_loc = std::source_location;
#define RT_HERE src_loc loc = src_loc::current()

// ---------------------------------------------------------------- runtime errors
// Reports error `number` at the caller's line. The answer "yes" returns (the caller then
// completes with its substitute value); "no" ends the program and does not return.
void raise_error(int number, src_loc loc);
[[noreturn]] void raise_critical(int number, src_loc loc);
const char* error_message(int number);  // "Syntax error", "Out of DATA", ...

// ---------------------------------------------------------------- numbers
// The one float-to-integer conversion of the program: nearest, ties to even.
// A value outside the target type (or NaN) raises error 6 and gives 0.
long long round_half_even_ll(long double v, src_loc loc);
// Float and double take a short path: adding and taking away 1.5 * 2^(mantissa bits) rounds to
// a whole number in the current mode (nearest, ties to even), and the result converts exactly.
inline long long round_half_even_ll(float v, src_loc loc) {
  if (std::fabs(v) < 0x1p22f) return static_cast<long long>((v + 0x1.8p23f) - 0x1.8p23f);
  return round_half_even_ll(static_cast<long double>(v), loc);
}
inline long long round_half_even_ll(double v, src_loc loc) {
  if (std::fabs(v) < 0x1p51) return static_cast<long long>((v + 0x1.8p52) - 0x1.8p52);
  return round_half_even_ll(static_cast<long double>(v), loc);
}
template <class I, class F>
inline I round_to(F v, RT_HERE) {
  static_assert(std::is_integral_v<I> && std::is_arithmetic_v<F>);
  long long r;
  if constexpr (std::is_same_v<F, float> || std::is_same_v<F, double>)
    r = round_half_even_ll(v, loc);
  else
    r = round_half_even_ll(static_cast<long double>(v), loc);
  if (!std::in_range<I>(r)) {
    raise_error(6, loc);
    return 0;
  }
  return static_cast<I>(r);
}
// 16-bit counters wrap rather than overflow.
inline std::int16_t wrap_i16(int v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

template <class F>
inline std::int16_t to_i16(F v, RT_HERE) { return round_to<std::int16_t>(v, loc); }
template <class F>
inline std::int32_t to_i32(F v, RT_HERE) { return round_to<std::int32_t>(v, loc); }

float num_rnd();                    // k / 2^24, 0 <= k < 2^24: largest value 1 - 2^-24
void num_randomize(double seed);    // the headless backend replaces the seed by --seed
double num_pi();
double num_pi(double x);            // pi * x
double num_sqrt(double x, RT_HERE); // negative: error 5, gives 0
long double num_power(long double base, long double exponent);

// Masks floating-point exceptions, sets round-to-nearest and 64-bit extended precision,
// and turns an integer division trap into the critical error 11.
void num_setup_thread();

// Arrays with declared bounds. An out-of-range subscript raises error 9 and the access
// then uses the first element. Floating subscripts are rounded half to even.
// Made without bounds, an array holds nothing and costs no allocation (so a program-wide one
// can be defined before the program runs); it must be made before its first access.
template <class T>
class checked_array {
 public:
  checked_array() = default;
  checked_array(long lo, long hi) { make(lo, hi); }
  void make(long lo, long hi) {  // re-create with every element T{}
    lo_ = lo;
    hi_ = hi;
    data_.assign(static_cast<std::size_t>(hi - lo + 1), T{});
  }
  template <class N>
  T& operator()(N index, RT_HERE) {
    return data_[slot(index, loc)];
  }
  template <class N>
  const T& operator()(N index, RT_HERE) const {
    return data_[slot(index, loc)];
  }
  long lower() const { return lo_; }
  long upper() const { return hi_; }

 private:
  template <class N>
  std::size_t slot(N index, src_loc loc) const {
    long long i;
    if constexpr (std::is_floating_point_v<N>)
      i = round_half_even_ll(index, loc);
    else
      i = static_cast<long long>(index);
    if (i < lo_ || i > hi_) {
      raise_error(9, loc);
      return 0;
    }
    return static_cast<std::size_t>(i - lo_);
  }
  long lo_ = 0, hi_ = -1;
  std::vector<T> data_;
};

template <class T>
class checked_array2 {
 public:
  checked_array2() = default;
  checked_array2(long lo1, long hi1, long lo2, long hi2) { make(lo1, hi1, lo2, hi2); }
  void make(long lo1, long hi1, long lo2, long hi2) {
    lo1_ = lo1, hi1_ = hi1, lo2_ = lo2, hi2_ = hi2;
    data_.assign(static_cast<std::size_t>((hi1 - lo1 + 1) * (hi2 - lo2 + 1)), T{});
  }
  template <class N, class M>
  T& operator()(N i, M j, RT_HERE) {
    return data_[slot(i, j, loc)];
  }
  template <class N, class M>
  const T& operator()(N i, M j, RT_HERE) const {
    return data_[slot(i, j, loc)];
  }
  // Every element, unchecked, for a reader that scans the whole array: (lo1, lo2),
  // (lo1, lo2 + 1), ..., the second subscript running fastest.
  const T* data() const { return data_.data(); }

 private:
  template <class N>
  static long long as_index(N v, src_loc loc) {
    if constexpr (std::is_floating_point_v<N>)
      return round_half_even_ll(v, loc);
    else
      return static_cast<long long>(v);
  }
  template <class N, class M>
  std::size_t slot(N i, M j, src_loc loc) const {
    long long a = as_index(i, loc), b = as_index(j, loc);
    if (a < lo1_ || a > hi1_ || b < lo2_ || b > hi2_) {
      raise_error(9, loc);
      return 0;
    }
    return static_cast<std::size_t>((a - lo1_) * (hi2_ - lo2_ + 1) + (b - lo2_));
  }
  long lo1_ = 0, hi1_ = -1, lo2_ = 0, hi2_ = -1;
  std::vector<T> data_;
};

// ---------------------------------------------------------------- colours
colour32 image_rgb32(std::int32_t r, std::int32_t g, std::int32_t b);  // clamped, alpha 255
colour32 image_rgba32(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a);
colour32 image_rgb(std::int32_t r, std::int32_t g, std::int32_t b);    // for a 32-bit destination
std::int32_t image_red32(colour32 c);
std::int32_t image_green32(colour32 c);
std::int32_t image_blue32(colour32 c);
std::int32_t image_alpha32(colour32 c);

// ---------------------------------------------------------------- images
// A new image is all zero (transparent). mode 32, or 0 for the current destination's
// format (always 32-bit here); any other mode or a side of 0 or less: error 5, gives -1.
// Short of memory for its pixels: the critical error 7.
image_handle image_new(std::int32_t width, std::int32_t height, std::int32_t mode = 0, RT_HERE);
// Frees it; where it was the destination or the source, the screen takes its place.
// The screen itself, or a handle that names no image: error 258.
void image_free(image_handle image, RT_HERE);
void image_set_dest(image_handle image, RT_HERE);    // 0 the screen; unknown: error 258, no change
void image_set_source(image_handle image, RT_HERE);  // likewise
image_handle image_dest();    // 0 while the screen is the destination
image_handle image_source();  // 0 while the screen is the source
std::int32_t image_width(image_handle image = 0, RT_HERE);
std::int32_t image_height(image_handle image = 0, RT_HERE);
// Direct pixel access for tests and presentation: row-major width*height 0xAARRGGBB.
// Null for a handle that names no image (no error).
colour32* image_pixels(image_handle image);
// JPEG (or any format stb_image reads) into a 32-bit image; -1 when missing, not a regular
// file, or undecodable. Short of memory for it: the critical error 7.
image_handle image_load(const std::string& file, RT_HERE);
// The whole source stretched over the whole destination, nearest pixel, alpha-blended.
// A source of -1 draws nothing and raises nothing; any other unknown handle: error 258.
void image_put_image(image_handle source, RT_HERE);                     // onto the destination
void image_put_image(image_handle source, image_handle dest, RT_HERE);  // onto dest (0 the screen)
// kind 0: a line through both end points; kind 1: a box outline; kind 2: a filled box,
// both corners included, in either order, clipped. relative: (x2, y2) is added to (x1, y1)
// in single precision. No colour: the destination's foreground. Corners rounded half to even.
enum : int { line_kind_line = 0, line_kind_box = 1, line_kind_fill = 2 };
void image_line(float x1, float y1, float x2, float y2, int kind,
                std::optional<colour32> colour = std::nullopt, bool relative = false);
void image_pset(float x, float y, std::optional<colour32> colour = std::nullopt);
// The source pixel as an unsigned value; -1 outside the image. Coordinates rounded half to even.
std::int64_t image_point(float x, float y);
// Either or both; they belong to the current destination.
void image_set_colors(std::optional<colour32> foreground, std::optional<colour32> background = std::nullopt);
colour32 image_foreground_color(image_handle image = 0, RT_HERE);  // 0: the current destination
colour32 image_background_color(image_handle image = 0, RT_HERE);
// Sets the alpha byte of every pixel of the image (0: the current destination) to alpha.
// alpha outside 0..255: error 5, no change.
void image_set_alpha(std::int32_t alpha, image_handle image = 0, RT_HERE);
// Maps the source triangle (source pixel coordinates) onto the destination triangle of the
// current destination, nearest pixel, alpha-blended. Destination corners are rounded half to
// even; a pixel is painted when its centre lies inside, edges by the top-left rule, so two
// triangles that share an edge leave no gap and do not both paint it.
void image_map_triangle(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                        image_handle source, float dx1, float dy1, float dx2, float dy2,
                        float dx3, float dy3, RT_HERE);

// ---------------------------------------------------------------- text grid (8 x 16 cells)
// Each image has its own cursor and colours; columns = width / 8, rows = height / 16.
void text_locate(std::int32_t row, std::int32_t col, RT_HERE);  // off the grid: error 5, cursor stays
void text_wrap_before(const std::string& text);  // to the next row when the text would not fit
void text_print(const std::string& text);        // no line break; bytes 128-255 are code page 437
std::int32_t text_cursor_row();
std::int32_t text_cursor_col();
void screen_clear();  // background fill without blending; cursor to row 1, column 1

// ---------------------------------------------------------------- window and screen
void win_set_title(const std::string& title);
void screen_set(image_handle image, RT_HERE);  // the image becomes the screen (handle 0)
void win_fullscreen();                         // stretched over the display, aspect not kept, no smoothing
void screen_display();                         // present the screen as one finished frame

// ---------------------------------------------------------------- program end
// Raised by the program before prog_end_thread, which ends the program at once.
extern std::atomic<std::int32_t> close_program_flag;
[[noreturn]] void prog_end_thread();

// ---------------------------------------------------------------- keyboard
// The next key: empty when none, one byte for a typed character, or a zero byte and the
// scan code for an extended key.
std::string key_inkey();
constexpr std::int32_t key_escape = 27;       // Escape's code, typed or held
std::int32_t key_is_down(std::int32_t code);  // key_escape: -1 while Escape is held, else 0

// ---------------------------------------------------------------- time
double timer_seconds();                          // seconds since midnight
void timer_limit_rate(std::int32_t per_second);  // at most per_second passes a second
void timer_delay_seconds(double seconds);        // a window close still ends the program

// ---------------------------------------------------------------- sound
// Decoded whole into memory before it returns; 0 when the file can't be opened (or is not a
// regular file) or decoded; short of memory for the samples: the critical error 7.
// Handle 0 is ignored by every operation; another handle that names no sound: error 258.
sound_handle sound_open(const std::string& file, RT_HERE);
void sound_play(sound_handle s, RT_HERE);  // once from the start, also when playing
void sound_loop(sound_handle s, RT_HERE);  // repeatedly; a stopped sound from its start
void sound_stop(sound_handle s, RT_HERE);  // stop and rewind
void sound_set_volume(sound_handle s, float gain, RT_HERE);  // linear, not clamped
bool sound_is_playing(sound_handle s, RT_HERE);

// ---------------------------------------------------------------- built-in data
// The program hands its data block over once; reads move forward only.
void data_attach(std::string_view block);
std::string data_read_string(RT_HERE);   // past the end: error 4, gives ""
std::int16_t data_read_number(RT_HERE);  // error 4 (gives 0), 2 not a number, 6 overflow

// ---------------------------------------------------------------- trace
// An event line for the headless harness ("setup 1 scene 0 joke 5", "win", ...). The desktop
// backend drops it. The backend puts the presented-frame count in front.
void trace_event(const std::string& event);
