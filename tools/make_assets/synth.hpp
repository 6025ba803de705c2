// Sound synthesis: stereo buffers, oscillators, filters, reverb and file output.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "runtime.hpp"
#include "splitmix64.hpp"

constexpr int sample_rate = 44100;
constexpr double two_pi = 2.0 * std::numbers::pi;

inline std::size_t seconds(double s) {  // whole samples in `s` seconds (s >= 0)
  return static_cast<std::size_t>(round_to<long long>(s * sample_rate));
}

// A place between the speakers, -1 left .. 1 right, at an equal-power split.
struct pan {
  double gl, gr;
  explicit pan(double p) : gl(std::cos((p + 1.0) * std::numbers::pi / 4.0)), gr(std::sin((p + 1.0) * std::numbers::pi / 4.0)) {}
};

struct stereo {
  std::vector<float> l, r;
  explicit stereo(std::size_t frames) : l(frames, 0.0f), r(frames, 0.0f) {}
  std::size_t size() const { return l.size(); }
  void add(std::size_t i, double v, const pan& p) {
    l[i] += static_cast<float>(v * p.gl);
    r[i] += static_cast<float>(v * p.gr);
  }
  // As add(), but past the end wraps round to the start (for loops) or is dropped.
  void add_at(std::size_t i, double v, const pan& p, bool loop) {
    if (i >= size()) {
      if (!loop) return;
      i %= size();
    }
    add(i, v, p);
  }
};

// A seeded generator: fixed seeds, so every build writes the same files.
struct rng {
  std::uint64_t state;
  explicit rng(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() { return splitmix64(state); }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double noise() { return uniform() * 2.0 - 1.0; }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

// Topology-preserving state-variable filter (stable under fast cutoff sweeps).
struct svf {
  double ic1 = 0.0, ic2 = 0.0, low = 0.0, band = 0.0, high = 0.0;
  void run(double x, double cutoff_hz, double q) {
    double g = std::tan(std::numbers::pi * std::min(cutoff_hz, 0.45 * sample_rate) / sample_rate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
  }
};

// An exponentially decaying sine by complex rotation: two multiplies a sample.
struct ringing {
  double re, im, cr, ci;
  ringing(double freq, double amp, double decay_seconds, double phase = 0.0) {
    double w = two_pi * freq / sample_rate;
    double k = decay_seconds > 0.0 ? std::exp(-1.0 / (decay_seconds * sample_rate)) : 1.0;
    re = amp * std::cos(phase);
    im = amp * std::sin(phase);
    cr = k * std::cos(w);
    ci = k * std::sin(w);
  }
  double next() {
    double v = im;
    double nr = re * cr - im * ci;
    im = re * ci + im * cr;
    re = nr;
    return v;
  }
};

// Band-limited sawtooth from a phase in [0, 1) advancing by `dt` a sample.
inline double saw_blep(double phase, double dt) {
  double v = 2.0 * phase - 1.0;
  if (phase < dt) {
    double t = phase / dt;
    v -= t + t - t * t - 1.0;
  } else if (phase > 1.0 - dt) {
    double t = (phase - 1.0) / dt;
    v -= t * t + t + t + 1.0;
  }
  return v;
}

inline double wrap01(double p) { return p - std::floor(p); }

// 0 below e0, 1 above e1, a smooth S between.
inline double smooth_step(double x, double e0, double e1) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Plucked string (Karplus-Strong) written into a buffer from frame `start`;
// `loop` wraps writes past the end back to the beginning.
struct pluck_voice {
  double freq, amp, where, brightness, decay_seconds, seconds_long;
};
void add_pluck(stereo& out, std::size_t start, const pluck_voice& v, rng& r, bool loop);

// Freeverb-style stereo room. `loop` treats the buffer as endlessly repeated, so
// the tail of the end rings on into the start.
void add_reverb(stereo& s, double wet, double room, double damp, bool loop);

// Scales so the loudest sample sits at `peak`.
void normalize(stereo& s, double peak);
// Fades the last `secs` seconds to silence.
void fade_out(stereo& s, double secs);

bool write_wav(const std::string& path, const stereo& s);  // 16-bit stereo
bool write_mp3(const std::string& path, const stereo& s);

stereo make_music();
stereo make_bats();
stereo make_sting();
stereo make_wolves();
stereo make_bell();
