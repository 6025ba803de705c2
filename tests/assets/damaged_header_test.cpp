// Sounds whose headers lie, opened for what they hold or refused quietly, in little room.
// The built music with a false frame count in its MP3 tag opens in a few MB of address space,
// and fails when the count claims more than a sound may hold; a WAV claiming more channels or
// another rate than the device plays fails.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "test_backend.hpp"
#include "test_wav.hpp"

namespace {

namespace fs = std::filesystem;

const std::string music = "happy-halloween-scary-creepy-music-1382.mp3";

// The music as built, with the frame count of its Xing or Info tag (the 4 bytes after the
// tag's flags) set to `frames`.
fs::path patched_music(std::uint32_t frames) {
  std::ifstream in(std::string(GRIMWATCH_BIN_DIR) + "/" + music, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  std::size_t tag = data.find("Info");
  if (tag == std::string::npos) tag = data.find("Xing");
  EXPECT_NE(tag, std::string::npos) << "the music has no Xing or Info tag";
  EXPECT_NE(data[tag + 7] & 1, 0) << "the tag gives no frame count";
  for (int i = 0; i < 4; ++i) data[tag + 8 + static_cast<std::size_t>(i)] = static_cast<char>(frames >> (24 - 8 * i));
  const fs::path path = fs::temp_directory_path() /
                        ("grimwatch_damaged_" + std::to_string(::getpid()) + "_" + std::to_string(frames) + ".mp3");
  std::ofstream(path, std::ios::binary) << data;
  return path;
}

// Seconds of sound in the OpenAL buffer of the newest source, 0 when there is none.
double newest_sound_seconds() {
  ALuint newest = 0;
  for (ALuint id = 1; id < 1000; ++id)
    if (alIsSource(id)) newest = id;
  ALint buffer = 0, bytes = 0, channels = 0, bits = 0, rate = 0;
  if (newest) alGetSourcei(newest, AL_BUFFER, &buffer);
  if (buffer <= 0) return 0.0;
  const auto b = static_cast<ALuint>(buffer);
  alGetBufferi(b, AL_SIZE, &bytes);
  alGetBufferi(b, AL_CHANNELS, &channels);
  alGetBufferi(b, AL_BITS, &bits);
  alGetBufferi(b, AL_FREQUENCY, &rate);
  return channels > 0 && bits > 0 && rate > 0 ? bytes / (channels * bits / 8.0) / rate : 0.0;
}

struct opened {
  bool reported = false;  // false: the child ended without reporting
  sound_handle handle = 0;
  double seconds = 0;
  int boxes = 0;
  std::string trace;
};

// Opens the file in a child process whose address space may grow by only `room` bytes once
// the sound device is open.
opened open_with_room(const fs::path& file, std::size_t room) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    opened o;
    {
      scoped_test_backend installed;
      sound_open(std::string(GRIMWATCH_BIN_DIR) + "/Zen Bell.wav");  // the device, made without a limit
      long pages = 0;
      std::ifstream("/proc/self/statm") >> pages;
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
      setrlimit(RLIMIT_AS, &limit);
      try {
        o.handle = sound_open(file.string());
      } catch (const test_program_end&) {
        o.handle = -1;
      }
      o.seconds = o.handle > 0 ? newest_sound_seconds() : 0.0;
      o.boxes = static_cast<int>(installed.backend.boxes.size());
      o.trace = installed.backend.traces.empty() ? "" : installed.backend.traces.back();
    }
    char line[512];
    int n = std::snprintf(line, sizeof line, "%d %.3f %d %s", o.handle, o.seconds, o.boxes, o.trace.c_str());
    if (write(fds[1], line, static_cast<std::size_t>(n)) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  opened o;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%d %lf %d %n", &o.handle, &o.seconds, &o.boxes, &consumed) >= 3) {
    o.reported = true;
    o.trace = text.substr(static_cast<std::size_t>(consumed));
  }
  return o;
}

// The music with its frame count set to `frames`, opened with 24 MB to grow by; the file
// itself goes again.
opened open_patched_music(std::uint32_t frames, std::string& name) {
  const fs::path file = patched_music(frames);
  name = file.string();
  const opened o = open_with_room(file, 24u << 20);
  fs::remove(file);
  return o;
}

class LittleRoom : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limit here";
#endif
  }
};

class DamagedMusicHeader : public LittleRoom {
 protected:
  std::string file;
};

TEST_F(DamagedMusicHeader, TheRealFortySecondsOpenInAFewMegabytes) {
  // 200,000 frames of 1,152 samples claim 87 minutes: 880 MB as 16-bit stereo.
  const opened o = open_patched_music(200000, file);
  ASSERT_TRUE(o.reported) << "the child ended without a word";
  EXPECT_GT(o.handle, 0) << o.trace;
  EXPECT_EQ(o.boxes, 0);
  EXPECT_NEAR(o.seconds, 40.0, 0.5);
  EXPECT_EQ(o.trace, "sound \"" + file + "\" opened");
}

TEST_F(DamagedMusicHeader, AClaimPastTwoHoursIsAFailedSoundWithNoBox) {
  // 300,000 frames: 2 hours 11 minutes.
  const opened o = open_patched_music(300000, file);
  ASSERT_TRUE(o.reported) << "the child ended without a word";
  EXPECT_EQ(o.handle, 0);
  EXPECT_EQ(o.boxes, 0);
  EXPECT_EQ(o.trace, "sound \"" + file + "\" failed");
}

// The test WAV, half a second of 8 kHz mono, with its format chunk claiming `channels` and
// `rate`; block size and byte rate agree with them, so the claim is all that is wrong. Short
// enough that even at 1 Hz it claims less than a sound may hold.
fs::path patched_wav(std::uint32_t channels, std::uint32_t rate) {
  const fs::path path = fs::temp_directory_path() / ("grimwatch_damaged_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(channels) + "_" + std::to_string(rate) + ".wav");
  write_square_wav(path, 0.5);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  auto put = [&](std::streamoff at, std::uint64_t value, int bytes) {
    f.seekp(at);
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>(value >> (8 * i) & 0xFFu));
  };
  put(22, channels, 2);
  put(24, rate, 4);
  put(28, std::uint64_t{rate} * channels * 2, 4);
  put(32, channels * 2, 2);
  return path;
}

// The square wave's 8,000 bytes of samples, read as `channels` 16-bit channels at `rate`.
double claimed_seconds(std::uint32_t channels, std::uint32_t rate) {
  return static_cast<double>(8000 / (2 * channels)) / rate;
}

struct wav_case {
  const char* label;
  std::uint32_t channels;
  std::uint32_t rate;
  bool opens;
};

void PrintTo(const wav_case& c, std::ostream* out) { *out << c.channels << " channels at " << c.rate << " Hz"; }

class DamagedWavHeader : public ::testing::TestWithParam<wav_case> {
 protected:
  static void TearDownTestSuite() { sound_shutdown(); }
};

TEST_P(DamagedWavHeader, PastWhatTheDeviceTakesIsAFailedSoundWithNoBox) {
  const wav_case& c = GetParam();
  const fs::path file = patched_wav(c.channels, c.rate);
  scoped_test_backend installed;
  sound_handle handle = -1;
  try {
    handle = sound_open(file.string());
  } catch (const test_program_end&) {
  }
  fs::remove(file);
  EXPECT_TRUE(installed.backend.boxes.empty()) << installed.backend.boxes.front().title;
  ASSERT_FALSE(installed.backend.traces.empty());
  EXPECT_EQ(installed.backend.traces.back(), "sound \"" + file.string() + (c.opens ? "\" opened" : "\" failed"));
  if (c.opens) {
    EXPECT_GT(handle, 0);
    EXPECT_NEAR(newest_sound_seconds(), claimed_seconds(c.channels, c.rate), 1e-6);
  } else {
    EXPECT_EQ(handle, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, DamagedWavHeader,
                         ::testing::Values(wav_case{"eight_channels", 8, 8000, true},
                                           wav_case{"nine_channels", 9, 8000, false},
                                           wav_case{"a_thousand_channels", 1000, 8000, false},
                                           wav_case{"the_most_channels_a_header_holds", 65535, 8000, false},
                                           wav_case{"the_lowest_rate", 1, 8000, true},
                                           wav_case{"just_below_the_lowest_rate", 1, 7999, false},
                                           wav_case{"one_hertz", 1, 1, false},
                                           wav_case{"the_highest_rate", 1, 192000, true},
                                           wav_case{"just_above_the_highest_rate", 1, 192001, false},
                                           wav_case{"the_highest_rate_libsndfile_passes", 1, 2147483647, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LittleRoom, AThousandChannelsFailInTheRoomEightChannelsOpenIn) {
  // 1,000 channels would take 65 MB for one piece of the decoder's floats.
  for (const std::uint32_t channels : {8u, 1000u}) {
    const fs::path file = patched_wav(channels, 8000);
    const opened o = open_with_room(file, 8u << 20);
    fs::remove(file);
    ASSERT_TRUE(o.reported) << "the child ended without a word";
    EXPECT_EQ(o.boxes, 0) << channels;
    EXPECT_EQ(o.handle > 0, channels == 8) << channels;
    EXPECT_EQ(o.trace, "sound \"" + file.string() + (channels == 8 ? "\" opened" : "\" failed"));
  }
}

}  // namespace
