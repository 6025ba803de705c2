// The generated pictures and sounds, read back the way the game reads them.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime.hpp"
#include "shared.hpp"

namespace {

// Every loader below reads through this path, so the tests read the files from the same build
// output directory the game uses.
std::string asset(const std::string& name) { return std::string(GRIMWATCH_BIN_DIR) + "/" + name; }

// ---------------------------------------------------------------- pictures

struct picture {
  // w and h come from stbi_load and stay 0 when it fails; rgb then stays empty, which each test
  // checks before it reads a pixel.
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // i counts pixels, not bytes. The weights sum to 1, so white (255, 255, 255) gives 255 and pure
  // red about 76.
  double luma(std::size_t i) const { return 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]; }
  std::size_t pixels() const { return rgb.size() / 3; }
};

// Asks stb for 3 channels whatever the file stores, so rgb always holds 3 bytes per pixel. The
// unique_ptr frees stb's buffer on every path.
picture load_picture(const std::string& name) {
  picture p;
  int channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(asset(name).c_str(), &p.w, &p.h, &channels, 3),
                                                       stbi_image_free);
  // The product is taken in size_t so a large w times h cannot overflow int.
  if (data) p.rgb.assign(data.get(), data.get() + static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 3);
  return p;
}

struct picture_case {
  const char* name;
  const char* label;
};

class Pictures : public ::testing::TestWithParam<picture_case> {};

TEST_P(Pictures, DecodeToTheFullSizeWithDarkAndBrightParts) {
  picture p = load_picture(GetParam().name);
  ASSERT_FALSE(p.rgb.empty()) << stbi_failure_reason();
  EXPECT_EQ(p.w, screen_width);  // the screen's size: the stretch is one to one
  EXPECT_EQ(p.h, screen_height);
  // Dark means a luma below 40 and bright means above 200. For a million pixels the test wants
  // more than 300,000 dark pixels and more than 2,000 bright ones.
  std::size_t dark = 0, bright = 0;
  for (std::size_t i = 0; i < p.pixels(); ++i) {
    dark += p.luma(i) < 40.0;
    bright += p.luma(i) > 200.0;
  }
  // A night scene: mostly dark, with a few bright places (moon, faces).
  EXPECT_GT(dark, p.pixels() * 3 / 10);
  EXPECT_GT(bright, p.pixels() / 500);
}

// The label names each instance, so the test reads as
// Assets/Pictures.DecodeToTheFullSizeWithDarkAndBrightParts/house.
INSTANTIATE_TEST_SUITE_P(Assets, Pictures,
                         ::testing::Values(picture_case{"Haunted House.jpg", "house"},
                                           picture_case{"haunted heads.jpg", "heads"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Pictures, TheHouseHasTheMoonAboveAndLitWindows) {
  picture p = load_picture("Haunted House.jpg");
  ASSERT_FALSE(p.rgb.empty());
  std::size_t pale_top = 0, pale_bottom = 0, warm = 0;
  for (std::size_t i = 0; i < p.pixels(); ++i) {
    // The row is i / w, and it is compared with h / 2. With h = 5, rows 0 and 1 count as top and
    // rows 2 to 4 as bottom.
    bool top = i / static_cast<std::size_t>(p.w) < static_cast<std::size_t>(p.h / 2);
    unsigned r = p.rgb[3 * i], g = p.rgb[3 * i + 1], b = p.rgb[3 * i + 2];
    if (p.luma(i) > 200.0 && b > 160) (top ? pale_top : pale_bottom) += 1;
    // (230, 150, 100) counts as warm: 230 > 200, 150 > 110, 100 < 130 and 230 > 200.
    warm += r > 200 && g > 110 && b < 130 && r > b + 100;
  }
  // The floor of pixels / 170 makes a picture with no pale pixels fail, where 0 > 10 * 0 alone
  // would also fail but give no margin.
  EXPECT_GT(pale_top, 10 * pale_bottom + p.pixels() / 170);  // the moon, high in the sky
  EXPECT_GT(warm, 500u);                         // yellow window light
}

TEST(Pictures, TheHeadsFloatInGreenishBlueMist) {
  picture p = load_picture("haunted heads.jpg");
  ASSERT_FALSE(p.rgb.empty());
  double r = 0, g = 0, b = 0;
  for (std::size_t i = 0; i < p.pixels(); ++i) {
    r += p.rgb[3 * i];
    g += p.rgb[3 * i + 1];
    b += p.rgb[3 * i + 2];
  }
  // These are whole-picture channel sums, so green and blue must each beat red by 20% overall.
  EXPECT_GT(g, 1.2 * r);
  EXPECT_GT(b, 1.2 * r);
}

// ---------------------------------------------------------------- sounds

struct sound {
  // format is libsndfile's format word: the container sits under SF_FORMAT_TYPEMASK and the
  // encoding under SF_FORMAT_SUBMASK.
  int format = 0, rate = 0, channels = 0;
  std::vector<float> mono;  // channels averaged
  double seconds() const { return rate > 0 ? static_cast<double>(mono.size()) / rate : 0.0; }
  // The caller keeps [from, from + count) inside mono. A count of 0 divides 0 by 0 and gives NaN.
  double rms(std::size_t from, std::size_t count) const {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    return std::sqrt(sum / static_cast<double>(count));
  }
  double peak(std::size_t from, std::size_t count) const {
    double top = 0;
    for (std::size_t i = from; i < from + count; ++i) top = std::max(top, static_cast<double>(std::fabs(mono[i])));
    return top;
  }
  // Converts milliseconds to samples at the file's rate: at 44,100 Hz, ms(200) is 8,820.
  std::size_t ms(double n) const { return static_cast<std::size_t>(round_to<long long>(n * rate / 1000.0)); }
};

// Returns an all-zero sound with an empty mono when libsndfile cannot open the file.
sound load_sound(const std::string& name) {
  sound s;
  SF_INFO info{};
  SNDFILE* f = sf_open(asset(name).c_str(), SFM_READ, &info);
  if (!f) return s;
  s.format = info.format;
  s.rate = info.samplerate;
  s.channels = info.channels;
  // sf_readf_float counts frames, so the interleaved buffer needs frames times channels floats.
  std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
  sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  // Sized to the frames actually read, which may be fewer than the header's count.
  s.mono.resize(static_cast<std::size_t>(got));
  for (std::size_t i = 0; i < s.mono.size(); ++i) {
    float sum = 0;
    // Samples are interleaved: in stereo, frame 2 sits at indices 4 and 5.
    for (int c = 0; c < info.channels; ++c) sum += frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
    s.mono[i] = sum / static_cast<float>(info.channels);
  }
  return s;
}

struct sound_case {
  const char* name;
  const char* label;
  int major;  // container
  double shortest, longest;
  bool loops;
};

const sound_case sound_cases[] = {
    {"happy-halloween-scary-creepy-music-1382.mp3", "music", SF_FORMAT_MPEG, 30, 60, true},
    {"Lotsofbats.wav", "bats", SF_FORMAT_WAV, 2, 10, true},
    {"vralk.wav", "sting", SF_FORMAT_WAV, 1, 3, false},
    {"Wolves Howling.wav", "wolves", SF_FORMAT_WAV, 5, 10, false},
    {"Zen Bell.wav", "bell", SF_FORMAT_WAV, 4, 8, false},
};

class Sounds : public ::testing::TestWithParam<sound_case> {};

TEST_P(Sounds, OpenWithTheRightLengthAndAreHeard) {
  const sound_case& c = GetParam();
  sound s = load_sound(c.name);
  ASSERT_FALSE(s.mono.empty()) << sf_strerror(nullptr);
  EXPECT_EQ(s.format & SF_FORMAT_TYPEMASK, c.major);
  if (c.major == SF_FORMAT_WAV) {
    // Only WAV entries have their encoding checked, and it must be 16-bit PCM.
    EXPECT_EQ(s.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  }
  EXPECT_GE(s.rate, 22050);
  EXPECT_GE(s.seconds(), c.shortest);
  EXPECT_LE(s.seconds(), c.longest);
  EXPECT_GT(s.peak(0, s.mono.size()), 0.3);
  EXPECT_GT(s.rms(0, s.mono.size()), 0.02);
}

TEST_P(Sounds, LoopsRunOnAtTheSeamAndOneShotsDieAway) {
  const sound_case& c = GetParam();
  sound s = load_sound(c.name);
  // Needs more than 500 ms so the 200 ms head and tail windows cannot overlap.
  ASSERT_GT(s.mono.size(), s.ms(500));
  std::size_t window = s.ms(200), n = s.mono.size();
  double head = s.rms(0, window), tail = s.rms(n - window, window);
  if (c.loops) {
    // No lead-in silence or fade-out: the end must sound like the start continues.
    EXPECT_GT(head, 0.01);
    EXPECT_GT(tail, 0.01);
    // Head 0.1 and tail 0.03 give a ratio of 3.3 and pass; a tail of 0.02 gives 5 and fails.
    EXPECT_LT(std::max(head, tail) / std::min(head, tail), 4.0);
  } else {
    // Cut off while still ringing, a one-shot would click.
    EXPECT_LT(s.peak(n - s.ms(10), s.ms(10)), 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, Sounds, ::testing::ValuesIn(sound_cases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Sounds, TheBatLoopJoinsItsStartWithoutAClick) {
  sound s = load_sound("Lotsofbats.wav");
  ASSERT_GT(s.mono.size(), 1000u);
  std::vector<double> steps;
  for (std::size_t i = 1; i < s.mono.size(); ++i) steps.push_back(std::fabs(s.mono[i] - s.mono[i - 1]));
  std::sort(steps.begin(), steps.end());
  // The 99th percentile of sample-to-sample steps: with 100,000 steps this is sorted index 99,000.
  double usual = steps[steps.size() * 99 / 100];
  // When the loop wraps, the jump from the last sample to the first must be no larger than an
  // ordinary step.
  EXPECT_LE(std::fabs(s.mono.front() - s.mono.back()), usual);
}

}  // namespace
