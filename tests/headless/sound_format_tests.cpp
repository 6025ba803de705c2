// Decoded sounds are kept as 16-bit samples, every frame of them, whatever the file holds.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless.hpp"
#include "runtime.hpp"

namespace {

// A file name, the libsndfile format flags, the channel count written, and the channel count the
// decoded buffer should keep.
struct format_case {
  const char* name;
  int format;
  int channels;
  int kept_channels;
};

// A second and a bit, so the decoder's pieces do not divide it evenly; loud enough to clip.
constexpr sf_count_t frames_written = 44100 + 777;

// Writes frames_written frames in which every seventh sample is 1.5, past full scale, and the rest
// are -0.5. If the open fails, the failure is recorded and the path is still returned, so the
// later sound_open assertion reports it.
std::string write_sound(const std::filesystem::path& dir, const format_case& c) {
  std::string file = (dir / c.name).string();
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = c.channels;
  info.format = c.format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return file;
  std::vector<float> samples(static_cast<std::size_t>(frames_written * c.channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 7 == 0) ? 1.5f : -0.5f;
  sf_writef_float(f, samples.data(), frames_written);
  sf_close(f);
  return file;
}

// Scans ids 1 to 99999 and returns the highest one that is a buffer, or 0 if there is none. This
// assumes the run has opened one sound only.
ALuint only_buffer() {
  ALuint found = 0;
  for (ALuint id = 1; id < 100000; ++id)
    if (alIsBuffer(id)) found = id;
  return found;
}

// The expected size is frames × kept channels × 2 bytes. For mono that is 44877 × 1 × 2 = 89754.
// The four-channel file is kept as one channel.
TEST(SoundFormat, KeptAsSixteenBitSamplesOfEveryFrame) {
  const format_case cases[] = {
      {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1},
      {"stereo-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 2},
      {"four-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, 1},  // more than two: mono
  };
  auto dir = std::filesystem::temp_directory_path() /
             ("grimwatch-sound-format-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    std::string file = write_sound(dir, c);
    headless::options opts;
    headless::run(opts, [&] {
      ASSERT_GT(sound_open(file), 0) << c.name;
      ALuint buffer = only_buffer();
      ALint bits = 0, channels = 0, size = 0;
      alGetBufferi(buffer, AL_BITS, &bits);
      alGetBufferi(buffer, AL_CHANNELS, &channels);
      alGetBufferi(buffer, AL_SIZE, &size);
      EXPECT_EQ(bits, 16) << c.name;
      EXPECT_EQ(channels, c.kept_channels) << c.name;
      EXPECT_EQ(size, frames_written * c.kept_channels * 2) << c.name;
    });
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
