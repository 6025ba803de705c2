// The headless backend driven by small programs: frames, keys, close, escape, snapshots,
// answers and seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "headless.hpp"
#include "runtime.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

using headless::options;

// Pairs the run's result with every trace line the run produced, kept in the order they were
// emitted.
struct traced_run {
  headless::run_result result;
  std::vector<std::string> lines;
};

// Forces tracing on and collects each line into out. The sink captures out by reference, but it
// only lives in the local copy opts, so it cannot outlive this call.
traced_run run_traced(options opts, const std::function<void()>& program) {
  traced_run out;
  opts.trace = true;
  opts.trace_sink = [&out](const std::string& line) { out.lines.push_back(line); };
  out.result = headless::run(opts, program);
  return out;
}

// Makes a 960 by 480 screen at 32 bits. The snapshot test depends on these sizes when it reads
// pixel 960 * 480 - 1 back from the PNG.
void make_screen() {
  image_handle screen = image_new(960, 480, 32);
  screen_set(screen);
}

// Never returns: each pass waits for the next 1/30 s slot and presents one frame. Only the backend
// can end it, at the frame limit or at a close.
[[noreturn]] void present_forever() {
  make_screen();
  while (true) {
    timer_limit_rate(30);
    screen_display();
  }
}

// With frames = 3, the third presented frame ends the run. The only trace line is the end line,
// which starts with the count of frames presented.
TEST(HeadlessRun, EndsAfterTheLastFrame) {
  options opts;
  opts.frames = 3;
  auto run = run_traced(opts, present_forever);
  EXPECT_EQ(run.result.why, end_reason::frames);
  EXPECT_EQ(run.result.frames, 3);
  EXPECT_EQ(run.lines, std::vector<std::string>{"3 end frames"});
}

// Keys scripted for frame F arrive once F - 1 frames have been presented. In "1:ab,3:{up}A", a and
// b are read before any display (count 0), and up and A after two displays (count 2).
TEST(HeadlessRun, KeysArriveRightAfterFrameFMinusOne) {
  options opts;
  opts.frames = 4;
  std::string error;
  ASSERT_TRUE(headless::parse_key_script("1:ab,3:{up}A", opts.keys, error));
  std::vector<std::string> seen;  // "frames-presented:key"
  int presented = 0;
  run_traced(opts, [&] {
    make_screen();
    while (true) {
      for (std::string k = key_inkey(); !k.empty(); k = key_inkey())
        seen.push_back(std::to_string(presented) + ":" + k);
      screen_display();
      ++presented;
    }
  });
  // {up} arrives as one two-character key: a NUL byte followed by 'H'.
  std::string up = std::string(1, '\0') + "H";
  EXPECT_EQ(seen, (std::vector<std::string>{"0:a", "0:b", "2:" + up, "2:A"}));
}

// hold_escape = 3 makes key_is_down(key_escape) read -1 from the third frame on, that is after two
// displays. Any other key, such as 32, never reads as down.
TEST(HeadlessRun, EscapeIsHeldFromItsFrameOn) {
  options opts;
  opts.frames = 4;
  opts.hold_escape = 3;
  std::vector<std::int32_t> held;
  run_traced(opts, [&] {
    make_screen();
    while (true) {
      held.push_back(key_is_down(key_escape));
      EXPECT_EQ(key_is_down(32), 0);
      screen_display();
    }
  });
  EXPECT_EQ(held, (std::vector<std::int32_t>{0, 0, -1, -1}));
}

// close = 3 ends the run right after the second display, with frames = 2. The five-second delay
// that follows never returns, so past_delay stays false.
TEST(HeadlessRun, CloseEndsAtOnceBeforeADelayPasses) {
  options opts;
  opts.frames = 100;
  opts.close = 3;
  bool past_delay = false;
  double clock_before = 0;
  auto run = run_traced(opts, [&] {
    make_screen();
    screen_display();
    clock_before = timer_seconds();
    screen_display();  // the window closes right after this one
    timer_delay_seconds(5);
    past_delay = true;
  });
  EXPECT_EQ(run.result.why, end_reason::close);
  EXPECT_EQ(run.result.frames, 2);
  EXPECT_FALSE(past_delay);
  // The virtual clock starts at 43200 seconds, and a display without timer_limit_rate leaves it
  // there.
  EXPECT_EQ(clock_before, 43200.0);
  EXPECT_EQ(run.lines.back(), "2 end close");
}

// close = 1 ends the run before the program is entered, so ran stays false and the end line counts
// 0 frames.
TEST(HeadlessRun, CloseAtFrameOneEndsBeforeTheProgramRuns) {
  options opts;
  opts.close = 1;
  bool ran = false;
  auto run = run_traced(opts, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(run.lines, std::vector<std::string>{"0 end close"});
}

// prog_end_thread and a plain return both end with reason escape. Their end lines count the frames
// presented: 1 and 0.
TEST(HeadlessRun, ProgramEndAndReturnEndEscape) {
  options opts;
  opts.frames = 10;
  auto ended = run_traced(opts, [] {
    make_screen();
    screen_display();
    prog_end_thread();
  });
  EXPECT_EQ(ended.result.why, end_reason::escape);
  EXPECT_EQ(ended.lines, std::vector<std::string>{"1 end escape"});
  auto returned = run_traced(opts, [] {});
  EXPECT_EQ(returned.lines, std::vector<std::string>{"0 end escape"});
}

// The clock starts at 100.5 s, which is exactly slot 3015 of 1/30 s. timer_limit_rate still moves
// to the next slot, 3016/30 ≈ 100.5333, and the delay then adds exactly 5 s.
TEST(HeadlessRun, ClockStartsAtTheOptionAndMovesBySlotsAndDelays) {
  options opts;
  opts.clock = 100.5;
  std::vector<double> readings;
  run_traced(opts, [&] {
    readings.push_back(timer_seconds());
    timer_limit_rate(30);
    readings.push_back(timer_seconds());
    timer_delay_seconds(5);
    readings.push_back(timer_seconds());
  });
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(readings[0], 100.5);
  EXPECT_NEAR(readings[1], 3016.0 / 30.0, 1e-9);  // whole nanoseconds
  EXPECT_NEAR(readings[2], 3016.0 / 30.0 + 5.0, 1e-9);
}

// sound_play(7) with no sound open raises error 258. Answered yes, the program goes on and
// returns, so the run ends with escape. Answered no, it ends at once with error and went_on stays
// false.
TEST(HeadlessRun, ErrorBoxesTakeTheScriptedAnswer) {
  for (bool yes : {true, false}) {
    options opts;
    opts.answer_yes = yes;
    bool went_on = false;
    auto run = run_traced(opts, [&] {
      sound_play(7);  // names no sound
      went_on = true;
    });
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0].rfind("0 error 258 line ", 0), 0u) << run.lines[0];
    EXPECT_NE(run.lines[0].find(yes ? "answer yes" : "answer no"), std::string::npos);
    EXPECT_EQ(went_on, yes);
    EXPECT_EQ(run.lines[1], yes ? "0 end escape" : "0 end error");
  }
}

// The seed option overrides whatever num_randomize requests. Seed 7 gives the same four draws for
// requests 1234 and 99, while seed 8 gives different ones.
TEST(HeadlessRun, SeedOptionReplacesTheProgramsSeed) {
  auto draws = [](double seed, double requested) {
    options opts;
    opts.seed = seed;
    std::vector<float> values;
    run_traced(opts, [&] {
      num_randomize(requested);
      for (int i = 0; i < 4; ++i) values.push_back(num_rnd());
    });
    return values;
  };
  EXPECT_EQ(draws(7, 1234), draws(7, 99));
  EXPECT_NE(draws(7, 1234), draws(8, 1234));
}

// Each test gets a directory named after the process id, removed both before and after the test so
// an earlier run leaves nothing behind.
class HeadlessSnapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("grimwatch-snaps-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// snaps {{2, 3}} writes frames 2 through 3 inclusive, named with six zero-padded digits, and not
// frame 1. A pixel held as 0x80FF4020 comes back from the PNG as R FF, G 40, B 20, A 80. The last
// pixel, 0x01020304, comes back as 02, 03, 04, 01.
TEST_F(HeadlessSnapshots, WritesThePresentedFramesAsRgba) {
  options opts;
  opts.frames = 3;
  opts.out = (dir / "shots").string();
  opts.snaps = {{2, 3}};
  run_traced(opts, [] {
    make_screen();
    int frame = 0;
    while (true) {
      ++frame;
      image_pixels(0)[0] = frame == 2 ? 0x80FF4020u : 0xFF000000u;
      image_pixels(0)[960 * 480 - 1] = 0x01020304u;
      screen_display();
    }
  });
  EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "frame-000001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "frame-000003.png"));
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((dir / "shots" / "frame-000002.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{0xFF, 0x40, 0x20, 0x80}));
  const unsigned char* last = px + (960 * 480 - 1) * 4;
  EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{0x02, 0x03, 0x04, 0x01}));
  stbi_image_free(px);
}

// A folder already sitting at frame-000002.png makes that one write fail with EISDIR. It gives
// exactly one stderr line and snapshots_failed = 1. Frames 1 and 3 are still written, and the run
// ends at its frame limit.
TEST_F(HeadlessSnapshots, OneThatCannotBeWrittenIsNamedAndCountedAndTheRunGoesOn) {
  options opts;
  opts.frames = 3;
  opts.out = (dir / "shots").string();
  opts.snaps = {{1, 3}};
  std::filesystem::create_directories(dir / "shots" / "frame-000002.png");  // its name taken by a folder
  ::testing::internal::CaptureStderr();
  auto run = run_traced(opts, present_forever);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.result.snapshots_failed, 1);
  EXPECT_EQ(run.result.why, end_reason::frames);
  EXPECT_EQ(run.lines, std::vector<std::string>{"3 end frames"});
  EXPECT_EQ(errors, "grimwatch-headless: could not write \"" + (dir / "shots" / "frame-000002.png").string() +
                        "\": " + std::generic_category().message(EISDIR) + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "frame-000001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "frame-000003.png"));
}

// The same noise at every frame, the most the encoder allocates for its size.
std::vector<colour32> noise_pixels() {
  // Every call yields the same 96 by 48 pixels, so each presented frame is identical.
  std::vector<colour32> px(96 * 48);
  std::uint32_t noise = 1;
  // Each pixel is the next value of a 32-bit linear congruential sequence seeded with 1. Unsigned
  // arithmetic wraps it modulo 2^32.
  for (colour32& p : px) p = noise = noise * 1664525u + 1013904223u;
  return px;
}

// Never returns: it copies the same noise into the screen and presents it, over and over.
[[noreturn]] void present_noise() {
  screen_set(image_new(96, 48, 32));
  const std::vector<colour32> px = noise_pixels();
  while (true) {
    std::copy(px.begin(), px.end(), image_pixels(0));
    screen_display();
  }
}

// The encoder refused memory at its first allocation, halfway and at its last (the file's
// bytes): every snapshot is named, none is left behind, and the run ends as asked.
TEST_F(HeadlessSnapshots, OneWithNoMemoryToEncodeItIsNamedAndCountedAndTheRunGoesOn) {
  // encode_png's last argument caps the number of allocations it may make, and an empty result
  // means one was refused.
  const std::vector<colour32> px = noise_pixels();
  // The fewest allocations it needs, halved down to: more never fail, fewer always do.
  std::int64_t refused = 0, needed = 1;
  while (headless::encode_png(px.data(), 96, 48, needed).empty()) refused = needed, needed *= 2;
  // Doubling leaves refused at a count that failed and needed at one that succeeded. Bisecting
  // then closes the gap to 1. If 150 were required, doubling would stop at 128 and 256, and the
  // bisection would end with needed = 150.
  while (needed - refused > 1) {
    const std::int64_t mid = (refused + needed) / 2;
    (headless::encode_png(px.data(), 96, 48, mid).empty() ? refused : needed) = mid;
  }
  // The count must be large for 0, needed / 2 and needed - 1 to be three distinct points inside
  // the encoder.
  ASSERT_GT(needed, 100);
  // Each budget falls short, so both snapshots of frames 1 and 2 fail with the "no memory" line.
  // No partial file remains, although the shots folder itself is created.
  for (std::int64_t allowed : {std::int64_t{0}, needed / 2, needed - 1}) {
    SCOPED_TRACE("allocations granted: " + std::to_string(allowed) + " of " + std::to_string(needed));
    std::filesystem::remove_all(dir);
    options opts;
    opts.frames = 3;
    opts.out = (dir / "shots").string();
    opts.snaps = {{1, 2}};
    opts.png_allocations = allowed;
    ::testing::internal::CaptureStderr();
    auto run = run_traced(opts, present_noise);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.result.snapshots_failed, 2);
    EXPECT_EQ(run.result.why, end_reason::frames);
    EXPECT_EQ(run.lines, std::vector<std::string>{"3 end frames"});
    std::string expected;
    for (const char* name : {"frame-000001.png", "frame-000002.png"})
      expected += "grimwatch-headless: could not write \"" + (dir / "shots" / name).string() +
                  "\": no memory to encode it\n";
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "shots"));
  }
  // Granted what it needs, it writes them.
  options opts;
  opts.frames = 2;
  opts.out = (dir / "shots").string();
  opts.snaps = {{1, 2}};
  opts.png_allocations = needed;
  // Exactly the found number of allocations is enough, and nothing fails.
  EXPECT_EQ(run_traced(opts, present_noise).result.snapshots_failed, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "frame-000002.png"));
}

}  // namespace
