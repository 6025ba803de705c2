// Sound through the loopback device on the virtual clock: lengths, looping, stop, volume,
// and files that can't be used.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <fstream>

#include "headless.hpp"
#include "runtime.hpp"

namespace {

using headless::options;

// Writes the sound files once for the whole suite into a per-process folder, which the static
// pointer dir holds.
class HeadlessSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                    ("grimwatch-sound-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*dir);
    write_tone("one.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
    write_tone("stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2);
    write_tone("one.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1);
    // The cut files are truncated copies of the good ones, used as damaged input.
    cut("one.wav", "cut.wav", 40000);
    cut("one.mp3", "cut.mp3", 4000);
    cut("one.wav", "header-only.wav", 44);
    std::ofstream(path("empty.wav"));
    std::ofstream(path("garbage.wav")) << "this is no sound at all, only words in a file";
    std::ofstream(path("garbage.mp3")) << "ID3 not really an mp3";
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir);
    delete dir;
  }

  static std::string path(const std::string& name) { return (*dir / name).string(); }

  // One second of a quiet tone.
  static void write_tone(const std::string& name, int format, int channels) {
    // One second of a sine at amplitude 0.25. i counts interleaved samples, so the channels of a
    // frame get neighbouring phases. ASSERT_NE returns from this function on failure.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(44100 * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.25f * static_cast<float>(std::sin(static_cast<double>(i) * 0.06));
    sf_writef_float(f, samples.data(), 44100);
    sf_close(f);
  }

  // Copies the first bytes of a file, or all of it if the file is shorter.
  static void cut(const std::string& from, const std::string& to, std::size_t bytes) {
    std::ifstream in(path(from), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(path(to), std::ios::binary) << data.substr(0, bytes);
  }

  // Runs the program on the headless backend and keeps its trace.
  std::vector<std::string> run(const std::function<void()>& program, bool answer = true) {
    // Keeps only the trace; answer decides how any error box is answered.
    options opts;
    opts.trace = true;
    opts.answer_yes = answer;
    std::vector<std::string> lines;
    opts.trace_sink = [&lines](const std::string& line) { lines.push_back(line); };
    headless::run(opts, program);
    return lines;
  }

  // Each timer_limit_rate(30) moves the virtual clock to the next 1/30 s slot, so frames(27) is
  // 0.9 s.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) timer_limit_rate(30);
  }

  // The only OpenAL source there is while one sound is open.
  static ALuint only_source() {
    // Fails the test if more than one source exists, and returns the last one found, or 0 if there
    // is none.
    ALuint found = 0;
    for (ALuint id = 1; id < 100000; ++id)
      if (alIsSource(id)) {
        EXPECT_EQ(found, 0u);
        found = id;
      }
    return found;
  }

  static inline std::filesystem::path* dir = nullptr;
};

// For each format: still playing at 27 frames (0.9 s) and stopped by 33 (1.1 s). A replay then
// behaves the same over plain delays of 0.95 and 1.05 s.
TEST_F(HeadlessSound, AOneSecondSoundPlaysForOneSecondOfVirtualTime) {
  for (const char* name : {"one.wav", "stereo.wav", "one.mp3"}) {
    run([&] {
      sound_handle s = sound_open(path(name));
      ASSERT_GT(s, 0) << name;
      EXPECT_FALSE(sound_is_playing(s));
      sound_play(s);
      EXPECT_TRUE(sound_is_playing(s)) << name;
      frames(27);  // 0.9 s
      EXPECT_TRUE(sound_is_playing(s)) << name;
      frames(6);  // 1.1 s
      EXPECT_FALSE(sound_is_playing(s)) << name;
      sound_play(s);
      timer_delay_seconds(0.95);
      EXPECT_TRUE(sound_is_playing(s)) << name;
      timer_delay_seconds(0.1);
      EXPECT_FALSE(sound_is_playing(s)) << name;
    });
  }
}

// The second play at 0.7 s starts over from the beginning. Twelve more frames make 1.1 s since
// that restart, so it has ended.
TEST_F(HeadlessSound, PlayRestartsASoundThatIsPlaying) {
  run([&] {
    sound_handle s = sound_open(path("one.wav"));
    sound_play(s);
    frames(21);  // 0.7 s
    sound_play(s);
    frames(21);  // 1.4 s from the first start, 0.7 s from the second
    EXPECT_TRUE(sound_is_playing(s));
    frames(12);
    EXPECT_FALSE(sound_is_playing(s));
  });
}

// Looping for 3.5 s leaves the one-second sound 0.5 s in. Stop rewinds the offset to 0, and a loop
// started after the stop begins from the start, so it is 0.25 s in after 0.25 s.
TEST_F(HeadlessSound, LoopKeepsPlayingAndStopRewinds) {
  run([&] {
    sound_handle s = sound_open(path("one.wav"));
    ALuint source = only_source();
    sound_loop(s);
    timer_delay_seconds(3.5);
    EXPECT_TRUE(sound_is_playing(s));
    ALfloat offset = -1;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    EXPECT_NEAR(offset, 0.5, 0.05);
    sound_stop(s);
    EXPECT_FALSE(sound_is_playing(s));
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    EXPECT_EQ(offset, 0.0f);
    timer_delay_seconds(0.25);
    sound_loop(s);  // a stopped sound loops from its start
    timer_delay_seconds(0.25);
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    EXPECT_NEAR(offset, 0.25, 0.05);
  });
}

// Setting 1.0 on a freshly opened sound traces nothing, and repeating a value traces it only once.
// A gain above 1 reaches the source unchanged, with the maximum gain raised to allow it.
TEST_F(HeadlessSound, VolumeReachesTheMixerUnclampedAndTracesOnlyChanges) {
  auto lines = run([&] {
    sound_handle s = sound_open(path("one.wav"));
    ALuint source = only_source();
    sound_set_volume(s, 1.0f);  // already the file's own level
    sound_set_volume(s, 0.0f);
    sound_set_volume(s, 0.0f);
    sound_set_volume(s, 1.0009907f);
    sound_set_volume(s, 1.0009907f);
    ALfloat gain = 0, max_gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    alGetSourcef(source, AL_MAX_GAIN, &max_gain);
    EXPECT_EQ(gain, 1.0009907f);
    EXPECT_GE(max_gain, 1.0009907f);
  });
  std::string prefix = "0 sound \"" + path("one.wav") + "\" ";
  EXPECT_EQ(lines, (std::vector<std::string>{prefix + "opened", prefix + "volume 0",
                                             prefix + "volume 1.00099075", "0 end escape"}));
}

// Play, loop and stop each give one trace line, in the order they were called.
TEST_F(HeadlessSound, PlayLoopAndStopAreTraced) {
  auto lines = run([&] {
    sound_handle s = sound_open(path("one.wav"));
    sound_play(s);
    sound_loop(s);
    sound_stop(s);
  });
  std::string prefix = "0 sound \"" + path("one.wav") + "\" ";
  EXPECT_EQ(lines, (std::vector<std::string>{prefix + "opened", prefix + "play",
                                             prefix + "loop", prefix + "stop", "0 end escape"}));
}

// Each unusable file makes sound_open return 0 with a single "failed" trace line and no error box.
TEST_F(HeadlessSound, FilesThatCantBeUsedGiveZeroQuietly) {
  for (const char* name : {"missing.wav", "empty.wav", "cut.wav", "cut.mp3", "header-only.wav",
                           "garbage.wav", "garbage.mp3"}) {
    auto lines = run([&] { EXPECT_EQ(sound_open(path(name)), 0) << name; });
    EXPECT_EQ(lines, (std::vector<std::string>{"0 sound \"" + path(name) + "\" failed",
                                               "0 end escape"}));
  }
}

// Handle 0 is silently ignored by all five calls. Handles never issued, such as s + 1 and -3,
// raise 258 on each of the five calls, giving 7 lines in all: opened, five errors and the end.
TEST_F(HeadlessSound, HandleZeroIsIgnoredAndStrangersRaise258) {
  auto quiet = run([] {
    sound_play(0);
    sound_loop(0);
    sound_stop(0);
    sound_set_volume(0, 0.5f);
    EXPECT_FALSE(sound_is_playing(0));
  });
  EXPECT_EQ(quiet, std::vector<std::string>{"0 end escape"});

  auto loud = run([&] {
    sound_handle s = sound_open(path("one.wav"));
    sound_play(s + 1);
    sound_loop(-3);
    sound_stop(s + 1);
    sound_set_volume(s + 1, 0.5f);
    EXPECT_FALSE(sound_is_playing(s + 1));
  });
  ASSERT_EQ(loud.size(), 7u);
  for (std::size_t i = 1; i <= 5; ++i)
    EXPECT_EQ(loud[i].rfind("0 error 258 line ", 0), 0u) << loud[i];
}

// A backend on the real clock with no audio device (as on this test machine) still has the
// mix run at the real pace, so a sound ends when its length has passed.
TEST_F(HeadlessSound, WithoutVirtualTimeSoundsKeepTheRealPace) {
  // These calls are made outside headless::run, so the real clock paces the sound. The test polls
  // every 20 ms for up to 3 s, and the sound must not end before 950 ms.
  sound_handle s = sound_open(path("one.wav"));
  ASSERT_GT(s, 0);
  auto start = std::chrono::steady_clock::now();
  sound_play(s);
  std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
  EXPECT_TRUE(sound_is_playing(s));
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < start + std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = !sound_is_playing(s);
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
  // Releases the sound system, since no run is here to end it.
  sound_shutdown();
}

// Each run numbers its handles from 1 again.
TEST_F(HeadlessSound, HandlesStartAfreshInEachRun) {
  sound_handle first = 0, second = 0;
  run([&] { first = sound_open(path("one.wav")); });
  run([&] { second = sound_open(path("one.wav")); });
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
