// Sound: every file decoded whole into memory by libsndfile, played by OpenAL Soft.
//
// Sections, in this order:
//   records    the mix rate, and what is kept of each open sound
//   output     the audio device, or a loopback device rendered in virtual or in real time
//   handles    the open sounds by handle, and their trace lines
//   decoding   a file checked (room, a cut, its channels, rate and claimed length), then read
//              to its real end
//   calls      sound_open to sound_shutdown, as runtime.hpp declares them
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <pthread.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "internal.hpp"
#include "platform.hpp"
#include "runtime.hpp"

namespace {

// ---------------------------------------------------------------- records
constexpr ALCint mix_rate = 44100;
constexpr std::int64_t ns_per_second = 1'000'000'000;

struct sound_record {
  std::string file;
  ALuint source = 0;
  ALuint buffer = 0;
  float volume = 1.0f;  // what the program last set; the trace reports changes only
};

// Samples of mix_rate in `ns` nanoseconds, rounded down; exact for any length.
std::int64_t samples_in(std::int64_t ns) {
  return ns / ns_per_second * mix_rate + ns % ns_per_second * mix_rate / ns_per_second;
}

// ---------------------------------------------------------------- output
// While one of these is held, whatever is written to standard error (fd 2, so the audio
// libraries' own logging too) goes to a file in memory, to be passed on or dropped at the end.
// It takes two descriptors; with fewer free it holds nothing, and no device could open anyway.
class held_stderr {
 public:
  held_stderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0) return;
    file_ = ::memfd_create("held stderr", MFD_CLOEXEC);
    if (file_ < 0)  // refused, as in some sandboxes: a file with no name
      file_ = ::open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file_ < 0 || ::dup2(file_, 2) < 0) {
      if (file_ >= 0) ::close(file_);
      ::close(saved_);
      file_ = saved_ = -1;
    }
  }
  held_stderr(const held_stderr&) = delete;
  held_stderr& operator=(const held_stderr&) = delete;
  ~held_stderr() { end(false); }

  bool held() const { return saved_ >= 0; }

  void end(bool pass_on) {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    if (pass_on) pass_on_all();
    ::close(file_);
    file_ = -1;
  }

 private:
  // Through the backend, which never lets a standard error nobody reads hold the program up.
  // In pieces of whole lines where a line fits in one.
  void pass_on_all() const {
    char text[4096];
    off_t at = 0;
    for (ssize_t got; (got = ::pread(file_, text, sizeof text, at)) > 0;) {
      auto n = static_cast<std::size_t>(got);
      if (n == sizeof text)
        if (const void* last = ::memrchr(text, '\n', n))
          n = static_cast<std::size_t>(static_cast<const char*>(last) - text) + 1;
      platform().pass_on({text, n});
      at += static_cast<off_t>(n);
    }
  }

  int saved_ = -1;
  int file_ = -1;
};

// No effects are used, so contexts need no auxiliary sends (each costs memory in every voice).
constexpr ALCint no_sends[] = {ALC_MAX_AUXILIARY_SENDS, 0};

class audio_output {
 public:
  ~audio_output() { close(); }

  // Opens the output on first use. False when no context could be made at all. Whenever the
  // game will not be heard, one line says so: on the desktop, any output but the default
  // device; in virtual time, none at all.
  bool ready() {
    if (context_) return true;
    if (tried_) return false;
    tried_ = true;
    virtual_time_ = platform().sound_in_virtual_time();
    open_output();
    if (!context_ || (loopback_ && !virtual_time_))
      platform().message("no sound device; sound is silent");
    if (!context_) return false;
    if (loopback_ && !virtual_time_) {
      try {
        start_pacer();
      } catch (const std::system_error&) {
        // No thread to be had: a loopback nobody renders would keep every sound playing.
        close();
        tried_ = true;
        return false;
      }
    }
    return true;
  }

  // Virtual time moved on by `ns`; loopback in virtual time renders exactly that much.
  void advance(std::int64_t ns) {
    if (ns <= 0) return;
    virtual_ns_ += ns;
    if (!context_ || !virtual_time_) return;
    render_up_to(samples_in(virtual_ns_));
  }

  void close() {
    stop_pacer();
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
      context_ = nullptr;
    }
    if (device_) {
      alcCloseDevice(device_);
      device_ = nullptr;
    }
    loopback_ = false;
    tried_ = false;
    virtual_ns_ = 0;
    rendered_ = 0;
  }

 private:
  // A context starts a thread; short of room for it and its stack the game plays silent.
  static bool room_for_context(std::size_t more = 0) {
    std::size_t stack = 8 << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }
    return room_for(stack + room::sound_context + more);
  }

  // A current context on the open device; without one the device is closed again.
  bool make_context(const ALCint* attributes) {
    context_ = room_for_context() ? alcCreateContext(device_, attributes) : nullptr;
    if (context_ && alcMakeContextCurrent(context_)) return true;
    if (context_) alcDestroyContext(context_);
    context_ = nullptr;
    alcCloseDevice(device_);
    device_ = nullptr;
    return false;
  }

  // The default device on the desktop, else a loopback. The libraries tell of every attempt
  // that failed (the loopback's too, when memory is short); what they said is passed on only
  // when the default device plays.
  void open_output() {
    // Short of room for the library's first call, no call at all.
    if (!room_for_context(room::sound_backends)) return;
    held_stderr chatter;
    if (!chatter.held()) return;  // too few descriptors for a device, and unheld they would show
    if (!virtual_time_) open_default();
    if (!context_) open_loopback();
    chatter.end(context_ && !loopback_);
  }

  void open_default() {
    device_ = alcOpenDevice(nullptr);
    if (!device_) return;
    const ALCint attributes[] = {no_sends[0], no_sends[1], 0};
    make_context(attributes);
  }

  void open_loopback() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render_) return;
    device_ = open(nullptr);
    if (!device_) return;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            mix_rate,
                                 no_sends[0],              no_sends[1],
                                 0};
    if (!make_context(attributes)) return;
    loopback_ = true;
    rendered_ = samples_in(virtual_ns_);  // time before the device existed had no sound
  }

  void render_up_to(std::int64_t target) {
    constexpr std::int64_t chunk = 4096;
    if (scratch_.empty()) scratch_.resize(static_cast<std::size_t>(chunk) * 2);
    while (rendered_ < target) {
      std::int64_t n = std::min(chunk, target - rendered_);
      render_(device_, scratch_.data(), static_cast<ALCsizei>(n));
      rendered_ += n;
    }
  }

  // No audio device: the mix still runs, at the pace of the real clock, so sounds end on time.
  void start_pacer() {
    pacing_ = true;
    pacer_ = std::thread([this] {
      auto start = std::chrono::steady_clock::now();
      while (pacing_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        render_up_to(samples_in(ns));
      }
    });
  }

  void stop_pacer() {
    pacing_ = false;
    if (pacer_.joinable()) pacer_.join();
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  bool tried_ = false;
  bool loopback_ = false;
  bool virtual_time_ = false;
  std::int64_t virtual_ns_ = 0;
  std::int64_t rendered_ = 0;
  std::vector<float> scratch_;
  std::thread pacer_;
  std::atomic<bool> pacing_{false};
};

// ---------------------------------------------------------------- handles
audio_output& audio() {
  static audio_output output;
  return output;
}

std::vector<sound_record>& sounds() {
  static std::vector<sound_record> all;
  return all;
}

void trace_sound(const sound_record& s, const std::string& what) {
  platform().trace("sound \"" + s.file + "\" " + what);
}

// The record a handle names; 0 gives null quietly, any other stranger raises 258.
sound_record* find_sound(sound_handle s, src_loc loc) {
  if (s == 0) return nullptr;
  auto& all = sounds();
  if (s < 0 || static_cast<std::size_t>(s) > all.size()) {
    raise_error(258, loc);
    return nullptr;
  }
  return &all[static_cast<std::size_t>(s) - 1];
}

// ---------------------------------------------------------------- decoding
// A log line such as "data : 88200 (should be 39956)" is how libsndfile tells of a cut file.
bool looks_truncated(SNDFILE* f) {
  std::vector<char> log(16384);
  sf_command(f, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  std::string text(log.data());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if ((line.rfind("data", 0) == 0 || line.rfind("SSND", 0) == 0) &&
        line.find("(should be") != std::string::npos)
      return true;
    at = end + 1;
  }
  return false;
}

// Kept as 16-bit samples: half the memory of floats, and the same sound.
struct decoded {
  std::vector<std::int16_t> samples;
  int channels = 0;  // 1 or 2
  int rate = 0;
};

// The scale libsndfile reads 16-bit files with, so those come back exactly; what is louder
// than full scale clips, as it would at the output.
std::int16_t to_sample(float v) {
  if (std::isnan(v)) return 0;
  return to_i16(std::clamp(v * 32768.0f, -32768.0f, 32767.0f));
}

// The file's own length for an MP3 with a Xing or Info tag that gives it, else 0. The tag
// sits in the first frame, after the frame header and its side information.
std::uint64_t tagged_mp3_bytes(int fd) {
  unsigned char head[4096];
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (got < 10) return 0;
  auto n = static_cast<std::size_t>(got);
  std::size_t at = 0;
  if (std::memcmp(head, "ID3", 3) == 0)  // an ID3v2 tag first: 10 bytes and a size of 7-bit bytes
    at = 10 + (std::size_t{head[6] & 0x7Fu} << 21 | std::size_t{head[7] & 0x7Fu} << 14 |
               std::size_t{head[8] & 0x7Fu} << 7 | std::size_t{head[9] & 0x7Fu});
  if (at + 4 > n || head[at] != 0xFF || (head[at + 1] & 0xE0) != 0xE0) return 0;
  const bool mpeg1 = (head[at + 1] & 0x18) == 0x18, mono = (head[at + 3] & 0xC0) == 0xC0;
  const std::size_t tag = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  if (tag + 16 > n || (std::memcmp(head + tag, "Xing", 4) != 0 && std::memcmp(head + tag, "Info", 4) != 0))
    return 0;
  auto be32 = [&](std::size_t i) {
    return std::uint32_t{head[i]} << 24 | std::uint32_t{head[i + 1]} << 16 | std::uint32_t{head[i + 2]} << 8 |
           std::uint32_t{head[i + 3]};
  };
  const std::uint32_t flags = be32(tag + 4);
  if ((flags & 2u) == 0) return 0;
  return be32(tag + 8 + ((flags & 1u) != 0 ? 4 : 0));
}

// A file shorter than its MP3 tag says was cut; the tag's frame count is not asked, as the
// samples themselves tell how many there are.
bool mp3_cut(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && tagged_mp3_bytes(fd) > static_cast<std::uint64_t>(info.st_size);
}

// The most a sound may hold: a header that claims more is garbage, and so is a file that
// turns out to hold more.
constexpr sf_count_t most_seconds = 2 * 60 * 60;
// What the device plays: up to 7.1, at rates from the lowest OpenAL Soft runs a device at to
// the highest audio hardware offers (a buffer takes any rate from 1 Hz, but far below 8 kHz
// plays at the wrong speed). A header past these is garbage, and a thousand channels would
// size one piece of the decoder's floats at 65 MB.
constexpr int most_channels = 8;
constexpr int lowest_rate = 8000;
constexpr int highest_rate = 192000;
// The samples' first room: what the header claims, but no more than this, so a false claim
// costs nothing; past it the buffer grows as samples arrive.
constexpr std::size_t first_room = std::size_t{1} << 22;

// Reads the file a piece at a time to its real end, so no float copy of all of it exists at
// once. More than two channels become their average, as mono. False when the file holds no
// sample or too many, or reading fails.
bool read_samples(SNDFILE* f, const SF_INFO& info, decoded& out) {
  auto ch = static_cast<std::size_t>(info.channels);
  out.channels = info.channels <= 2 ? info.channels : 1;
  auto out_ch = static_cast<std::size_t>(out.channels);
  out.samples.reserve(std::min(static_cast<std::size_t>(info.frames) * out_ch, first_room));
  constexpr sf_count_t piece = 16384;
  std::vector<float> raw(static_cast<std::size_t>(piece) * ch);
  sf_count_t done = 0;
  for (sf_count_t got; (got = sf_readf_float(f, raw.data(), piece)) > 0;) {
    done += got;
    if (done > most_seconds * info.samplerate) return false;
    auto n = static_cast<std::size_t>(got);
    std::size_t at = out.samples.size();
    out.samples.resize(at + n * out_ch);
    if (ch == out_ch) {
      for (std::size_t i = 0; i < n * ch; ++i) out.samples[at++] = to_sample(raw[i]);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < ch; ++c) sum += raw[i * ch + c];
        out.samples[at++] = to_sample(sum / static_cast<float>(info.channels));
      }
    }
  }
  return done > 0 && sf_error(f) == SF_ERR_NO_ERROR;
}

// False when the file is no sound; short of memory for its samples: the critical error 7.
bool decode(const std::string& file, decoded& out, src_loc loc) {
  int fd = rt::open_regular_file(file);
  if (fd < 0) return false;
  // Short of room for libsndfile's own state the sound fails, as one it cannot read would.
  if (!room_for(room::sound_file) || mp3_cut(fd)) {
    ::close(fd);
    return false;
  }
  SF_INFO info{};
  SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // closes fd, also when it fails
  if (!f) return false;
  bool ok = info.frames > 0 && info.channels > 0 && info.channels <= most_channels &&
            info.samplerate >= lowest_rate && info.samplerate <= highest_rate &&
            info.frames <= most_seconds * info.samplerate;
  try {
    ok = ok && !looks_truncated(f) && read_samples(f, info, out);
  } catch (const std::bad_alloc&) {
    sf_close(f);
    raise_critical(7, loc);
  }
  sf_close(f);
  if (!ok) {
    out = decoded{};
    return false;
  }
  out.rate = info.samplerate;
  return true;
}

// ---------------------------------------------------------------- calls
bool playing(const sound_record& s) {
  if (!s.source) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

sound_handle sound_open(const std::string& file, src_loc loc) {
  sound_record rec;
  rec.file = file;
  decoded d;
  const bool ok = decode(file, d, loc);
  // The output opens at the first sound asked for, even one that cannot be read: with no
  // descriptor for any file, the silence is still told.
  const bool output = audio().ready();
  if (!ok) {
    trace_sound(rec, "failed");
    return 0;
  }
  if (output) {
    alGetError();
    alGenBuffers(1, &rec.buffer);
    ALenum format = d.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(rec.buffer, format, d.samples.data(),
                 static_cast<ALsizei>(d.samples.size() * sizeof(std::int16_t)), d.rate);
    alGenSources(1, &rec.source);
    alSourcei(rec.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(rec.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(rec.source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(rec.source, AL_MAX_GAIN, 1000.0f);  // gains above 1 reach the mixer unclamped
    alSourcei(rec.source, AL_BUFFER, static_cast<ALint>(rec.buffer));
    if (alGetError() != AL_NO_ERROR) {
      if (rec.source) alDeleteSources(1, &rec.source);
      if (rec.buffer) alDeleteBuffers(1, &rec.buffer);
      trace_sound(rec, "failed");
      return 0;
    }
  }
  auto& all = sounds();
  all.push_back(std::move(rec));
  trace_sound(all.back(), "opened");
  return static_cast<sound_handle>(all.size());
}

void sound_play(sound_handle s, src_loc loc) {
  sound_record* rec = find_sound(s, loc);
  if (!rec) return;
  trace_sound(*rec, "play");
  if (!rec->source) return;
  alSourcei(rec->source, AL_LOOPING, AL_FALSE);
  alSourceRewind(rec->source);
  alSourcePlay(rec->source);
}

void sound_loop(sound_handle s, src_loc loc) {
  sound_record* rec = find_sound(s, loc);
  if (!rec) return;
  trace_sound(*rec, "loop");
  if (!rec->source) return;
  alSourcei(rec->source, AL_LOOPING, AL_TRUE);
  if (!playing(*rec)) alSourcePlay(rec->source);
}

void sound_stop(sound_handle s, src_loc loc) {
  sound_record* rec = find_sound(s, loc);
  if (!rec) return;
  trace_sound(*rec, "stop");
  if (!rec->source) return;
  alSourceStop(rec->source);
  alSourceRewind(rec->source);
}

void sound_set_volume(sound_handle s, float gain, src_loc loc) {
  sound_record* rec = find_sound(s, loc);
  if (!rec) return;
  if (std::memcmp(&gain, &rec->volume, sizeof gain) != 0) {
    rec->volume = gain;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(gain));
    trace_sound(*rec, std::string("volume ") + text);
  }
  if (!rec->source) return;
  alSourcef(rec->source, AL_GAIN, gain > 0.0f ? gain : 0.0f);  // OpenAL refuses negatives
}

bool sound_is_playing(sound_handle s, src_loc loc) {
  sound_record* rec = find_sound(s, loc);
  return rec && playing(*rec);
}

void sound_advance_time(std::int64_t nanoseconds) { audio().advance(nanoseconds); }

void sound_shutdown() {
  for (auto& rec : sounds()) {
    if (rec.source) {
      alSourceStop(rec.source);
      alDeleteSources(1, &rec.source);
    }
    if (rec.buffer) alDeleteBuffers(1, &rec.buffer);
  }
  sounds().clear();
  audio().close();
}
