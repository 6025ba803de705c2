// The sound effects: bats, the shock sting, wolves and the bell.
#include <algorithm>
#include <array>

#include "synth.hpp"

namespace {

double squared(double x) { return x * x; }

// Raised-cosine window over [0, 1]: zero at both ends.
double hann(double x) { return x <= 0.0 || x >= 1.0 ? 0.0 : 0.5 - 0.5 * std::cos(two_pi * x); }

}  // namespace

// A colony of bats circling: leathery wing beats and high squeaks. Every bat's
// timing divides the loop evenly, and every tail wraps round, so the end joins the start.
stereo make_bats() {
  const double loop_len = 4.0;
  const std::size_t total = seconds(loop_len);
  stereo out(total);
  rng r(77);
  for (int b = 0; b < 16; ++b) {
    double rate = r.range(9.0, 15.0);
    int flaps = static_cast<int>(round_to<long long>(loop_len * rate));
    double period = loop_len / flaps;
    double home = r.range(-0.9, 0.9), swing = r.range(0.1, 0.4), phase = r.uniform();
    double near = r.range(0.25, 1.0), tone = r.range(500.0, 1400.0);
    int laps = 1 + static_cast<int>(r.below(2));
    // Closeness swells and fades as the bat passes, a whole number of times a loop.
    auto closeness = [&](double t) {
      return near * (0.2 + 0.8 * squared(0.5 + 0.5 * std::cos(two_pi * (laps * t / loop_len + phase))));
    };
    auto place = [&](double t) { return pan(std::clamp(home + swing * std::sin(two_pi * (t / loop_len + phase)), -1.0, 1.0)); };
    for (int f = 0; f < flaps; ++f) {
      double t = (f + r.range(-0.08, 0.08)) * period + loop_len;  // kept positive for wrapping
      double length = period * r.range(0.45, 0.7), gain = closeness(t) * r.range(0.7, 1.0);
      const pan p = place(t);
      svf air, leather;
      std::size_t start = seconds(t), n = seconds(length);
      for (std::size_t i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / static_cast<double>(n);
        double env = std::exp(-x * 5.0) * std::min(1.0, x * 25.0);
        double noise = r.noise();
        air.run(noise, tone * (1.0 + 0.6 * x), 1.3);
        leather.run(noise, 220.0, 0.9);
        out.add_at(start + i, (air.band * 0.6 + leather.low * 0.45) * env * gain * 0.5, p, true);
      }
    }
    // Squeaks: short arched chirps, some in quick runs.
    int calls = 2 + static_cast<int>(r.below(3));
    for (int c = 0; c < calls; ++c) {
      double t = r.range(0.0, loop_len) + loop_len;
      int run = r.uniform() < 0.4 ? 2 + static_cast<int>(r.below(3)) : 1;
      double top = r.range(4500.0, 8000.0), gain = closeness(t) * r.range(0.035, 0.09);
      const pan p = place(t);
      for (int k = 0; k < run; ++k) {
        double length = r.range(0.018, 0.05), phase_acc = 0.0;
        double bend = r.range(0.25, 0.45), low = top * r.range(0.6, 0.8);
        std::size_t start = seconds(t + k * r.range(0.05, 0.08)), n = seconds(length);
        for (std::size_t i = 0; i < n; ++i) {
          double x = static_cast<double>(i) / static_cast<double>(n);
          double arch = std::sin(std::numbers::pi * std::min(1.0, x / (bend * 2.0)));  // rises, then falls
          double f = low + (top - low) * arch * (1.0 - 0.3 * x);
          phase_acc += f / sample_rate;
          double ph = two_pi * wrap01(phase_acc);
          double v = std::sin(ph) + 0.3 * std::sin(2.0 * ph);
          if (3.0 * f < 0.45 * sample_rate) v += 0.1 * std::sin(3.0 * ph);  // no folding back
          out.add_at(start + i, v * hann(x) * gain, p, true);
        }
      }
    }
  }
  add_reverb(out, 0.3, 0.55, 0.5, true);
  normalize(out, 0.8);
  return out;
}

// A shock sting: a dissonant orchestral stab, a boom, and a scream gliding up.
stereo make_sting() {
  const std::size_t total = seconds(2.6);
  stereo out(total);
  rng r(13);
  // The stab: a cluster of minor seconds and tritones on detuned saws, the filter
  // slamming open then closing.
  const int cluster[] = {36, 48, 49, 54, 55, 60, 61, 66, 84, 85, 90};
  for (int note : cluster) {
    bool high = note >= 84;
    for (int voice = 0; voice < 3; ++voice) {
      double f = 440.0 * std::pow(2.0, (note - 69 + (voice - 1) * 0.12) / 12.0);
      double phase = r.uniform(), dt = f / sample_rate;
      const pan p(r.range(-0.7, 0.7));
      svf filter;
      std::size_t n = seconds(2.2);
      for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / sample_rate;
        double env = std::min(1.0, t / 0.006) * (0.45 + 0.55 * std::exp(-t / 0.12)) * std::exp(-t / 0.7);
        if (high) env *= 0.55 + 0.45 * std::sin(two_pi * 13.0 * t);  // bowed tremolo
        double cutoff = 700.0 + 7000.0 * std::exp(-t / 0.25);
        filter.run(saw_blep(phase, dt), cutoff, 0.9);
        phase = wrap01(phase + dt);
        out.add(i, std::tanh(2.5 * filter.low) * env * (high ? 0.05 : 0.09), p);
      }
    }
  }
  // Boom: a falling sine and a crash of noise.
  {
    const pan mid(0.0), wide_l(-0.6), wide_r(0.6);
    double phase = 0.0;
    svf crash_l, crash_r;
    for (std::size_t i = 0; i < seconds(2.0); ++i) {
      double t = static_cast<double>(i) / sample_rate;
      phase += (35.0 + 60.0 * std::exp(-t / 0.15)) / sample_rate;
      out.add(i, std::sin(two_pi * wrap01(phase)) * 0.6 * std::exp(-t / 0.5) * std::min(1.0, t / 0.003), mid);
      crash_l.run(r.noise(), 4000.0, 0.6);
      crash_r.run(r.noise(), 4000.0, 0.6);
      double crash = 0.25 * std::exp(-t / 0.35) * std::min(1.0, t / 0.002);
      out.add(i, crash_l.high * crash, wide_l);
      out.add(i, crash_r.high * crash, wide_r);
    }
  }
  // Scream: a raspy voice through "ah" formants, gliding up with a widening vibrato.
  {
    const double formant[] = {950.0, 1500.0, 2900.0}, weight[] = {1.0, 0.7, 0.35};
    svf bands[3];
    double phase = 0.0;
    const pan p(0.15);
    std::size_t start = seconds(0.06), n = seconds(2.0);
    for (std::size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / sample_rate;
      double glide = 650.0 + 900.0 * (1.0 - std::exp(-t / 0.25)) - 250.0 * smooth_step(t, 1.0, 2.0);
      double vibrato = 1.0 + (0.01 + 0.03 * std::min(1.0, t / 1.0)) * std::sin(two_pi * 6.5 * t);
      double dt = glide * vibrato / sample_rate;
      double src = saw_blep(phase, dt);
      phase = wrap01(phase + dt);
      src += 0.5 * r.noise() * (0.5 + 0.5 * src);  // rasp rides on the pulses
      double v = 0.0;
      for (int k = 0; k < 3; ++k) {
        bands[k].run(src, formant[k] * (1.0 + 0.1 * std::min(1.0, t)), 6.0);
        v += bands[k].band * weight[k];
      }
      double env = std::min(1.0, t / 0.12) * std::exp(-std::max(0.0, t - 0.6) / 0.45);
      out.add(start + i, v * env * 0.22, p);
    }
  }
  add_reverb(out, 0.5, 0.85, 0.3, false);
  fade_out(out, 0.35);
  normalize(out, 0.9);
  return out;
}

// Wolves far off across the hills, each howl rising, holding with a waver, then falling.
stereo make_wolves() {
  const std::size_t total = seconds(8.0);
  stereo out(total);
  rng r(4);
  struct howl {
    double start, length, low, high, where, near;
  };
  const howl pack[] = {
      {0.15, 3.6, 330.0, 620.0, -0.35, 1.0},
      {1.6, 3.2, 390.0, 760.0, 0.45, 0.7},
      {3.4, 3.0, 300.0, 540.0, -0.7, 0.55},
      {4.3, 3.1, 420.0, 700.0, 0.2, 0.85},
  };
  const double harmonic_amp[] = {1.0, 0.32, 0.16, 0.08, 0.05, 0.03};
  for (const howl& h : pack) {
    const pan p(h.where);
    svf distance, breath;
    double phase = 0.0, rise = r.range(0.35, 0.6), wobble = r.range(4.5, 6.0);
    std::size_t start = seconds(h.start), n = seconds(h.length);
    for (std::size_t i = 0; i < n && start + i < total; ++i) {
      double t = static_cast<double>(i) / sample_rate, x = t / h.length;
      // Pitch: a quick scoop up with a slight overshoot, a slow sag, a fall at the end.
      double up = 1.0 - std::exp(-t / (rise * 0.4));
      double f0 = h.low + (h.high - h.low) * (up * (1.0 + 0.06 * std::exp(-squared((t - rise) / 0.2))));
      f0 *= 1.0 - 0.06 * x - 0.35 * smooth_step(x, 0.78, 1.0);
      f0 *= 1.0 + std::min(1.0, t / 1.2) * 0.015 * std::sin(two_pi * wobble * t);
      phase = wrap01(phase + f0 / sample_rate);
      // The mouth opens from "oo" to "ah" and closes again.
      double open = std::sin(std::numbers::pi * std::min(1.0, x * 1.15));
      double formant = 450.0 + 650.0 * open;
      double v = 0.0;
      for (int k = 0; k < 6; ++k) {
        double fk = f0 * (k + 1);
        double shape = 0.35 + std::exp(-squared((fk - formant) / 350.0));
        v += harmonic_amp[k] * shape * std::sin(two_pi * wrap01(phase * (k + 1)));
      }
      breath.run(r.noise(), 2.0 * f0, 3.0);
      v += 0.12 * breath.band;
      double env = std::min(1.0, t / 0.25) * std::min(1.0, (h.length - t) / 0.5) * (0.8 + 0.2 * open);
      distance.run(v, 1800.0 + 2500.0 * h.near, 0.7);
      out.add(start + i, distance.low * env * h.near * 0.25, p);
    }
  }
  add_reverb(out, 0.8, 0.9, 0.6, false);
  fade_out(out, 0.6);
  normalize(out, 0.85);
  return out;
}

// A temple bell struck with a wooden beam: inharmonic modes, each a close pair that
// beats slowly, the high ones dying first.
stereo make_bell() {
  const std::size_t total = seconds(7.0);
  stereo out(total);
  rng r(8);
  struct mode {
    double ratio, amp, decay;
  };
  const mode modes[] = {{0.5, 0.35, 3.2}, {1.0, 1.0, 2.6}, {1.19, 0.3, 2.0}, {1.5, 0.35, 1.7},
                        {2.0, 0.5, 1.4},  {2.74, 0.3, 0.9}, {3.76, 0.16, 0.5}, {5.19, 0.1, 0.3},
                        {6.83, 0.06, 0.15}, {8.61, 0.04, 0.1}, {10.9, 0.03, 0.06}};
  const double fundamental = 220.0;
  for (const mode& m : modes) {
    double split = r.range(0.4, 1.6);
    for (int side = -1; side <= 1; side += 2) {
      const pan p(0.25 * side);
      // Unequal halves: the beat swells and fades but never cancels.
      ringing osc(fundamental * m.ratio + 0.5 * split * side, m.amp * (side < 0 ? 0.62 : 0.38), m.decay, r.range(0.0, two_pi));
      for (std::size_t i = 0; i < total; ++i) {
        double attack = std::min(1.0, static_cast<double>(i) / (0.004 * sample_rate));
        out.add(i, osc.next() * attack, p);
      }
    }
  }
  // The thud of the beam.
  svf thud;
  const pan mid(0.0);
  for (std::size_t i = 0; i < seconds(0.08); ++i) {
    thud.run(r.noise(), 600.0, 0.8);
    out.add(i, thud.low * 0.5 * std::exp(-static_cast<double>(i) / (0.015 * sample_rate)), mid);
  }
  add_reverb(out, 0.3, 0.75, 0.4, false);
  fade_out(out, 1.5);
  normalize(out, 0.85);
  return out;
}
