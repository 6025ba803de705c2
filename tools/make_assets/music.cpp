// The title tune: a creepy waltz in D minor for music box, harpsichord, organ and
// pizzicato bass. 24 bars at 108 beats a minute make 40 s; the last bar, on the
// dominant, leads back into the first, and every tail wraps round so it loops.
#include <array>

#include "synth.hpp"

namespace {

constexpr double beat = 60.0 / 108.0;
constexpr int bars = 24;
// Three beats a bar: 3 × 60/108 ≈ 1.667 s, so 24 bars give the 40 s that make_music allocates.
constexpr double bar_len = 3.0 * beat;

// bass is a MIDI note played on beat one; tones are three MIDI notes strummed on beats two and
// three and held an octave lower on the organ.
struct chord {
  int bass;
  std::array<int, 3> tones;
};
constexpr chord Dm{38, {57, 62, 65}}, Gm{43, {58, 62, 67}}, Bb{46, {58, 62, 65}}, A{45, {57, 61, 64}},
    A7{45, {55, 61, 64}}, F{41, {57, 60, 65}}, Edim{40, {58, 64, 67}};
// One chord per bar, read by bar number in make_music, so its length is tied to bars.
constexpr std::array<chord, bars> harmony = {Dm, Dm, Gm, Dm, Bb, Gm,   A,  A7, Dm, Dm, Gm, Dm,
                                             Bb, Edim, A7, Dm, Bb, F, Gm, Dm, Gm, Dm, Edim, A7};

struct note {
  int pitch;
  double beats;
};
// One list of notes per bar, indexed by bar number; every bar's beats add up to three, and
// make_music restarts each bar at its downbeat regardless.
const std::vector<std::vector<note>> melody = {
    {{74, 1}, {77, 1}, {81, 1}},
    {{81, 1.5}, {79, 0.5}, {77, 1}},
    {{79, 1}, {82, 1}, {86, 1}},
    {{81, 2}, {77, 1}},
    {{77, 1}, {74, 1}, {70, 1}},
    {{79, 1.5}, {77, 0.5}, {76, 1}},
    {{73, 1}, {76, 1}, {81, 1}},
    {{79, 1}, {76, 1}, {73, 1}},
    {{74, 1}, {77, 1}, {81, 1}},
    {{86, 1.5}, {85, 0.5}, {81, 1}},
    {{82, 1}, {81, 0.5}, {79, 0.5}, {74, 1}},
    {{77, 1}, {76, 0.5}, {77, 0.5}, {81, 1}},
    {{86, 1}, {82, 1}, {77, 1}},
    {{79, 1}, {76, 1}, {70, 1}},
    {{73, 1}, {76, 0.5}, {79, 0.5}, {81, 1}},
    {{74, 3}},
    {{77, .5}, {74, .5}, {70, .5}, {74, .5}, {77, .5}, {82, .5}},
    {{81, .5}, {77, .5}, {72, .5}, {77, .5}, {81, .5}, {84, .5}},
    {{82, .5}, {79, .5}, {74, .5}, {79, .5}, {82, .5}, {86, .5}},
    {{81, 1.5}, {77, .5}, {74, 1}},
    {{79, .5}, {82, .5}, {86, .5}, {82, .5}, {79, .5}, {74, .5}},
    {{77, .5}, {81, .5}, {86, .5}, {81, .5}, {77, .5}, {74, .5}},
    {{76, 1}, {79, 1}, {82, 1}},
    {{81, 1.5}, {79, .5}, {76, .5}, {73, .5}},
};

// MIDI note to frequency: 69 gives 440 Hz, and each 12 steps doubles it, so 81 gives 880 Hz;
// fractional notes carry cents and vibrato.
double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A music box tine: a few slightly stretched partials, the high ones dying fast.
void music_box(stereo& out, double t, int pitch, double amp, double where) {
  struct partial {
    double ratio, amp, decay;
  };
  // Ratios sit a little above whole numbers (2.005, 4.16, 6.35) for the stretched overtones; the
  // higher partials also get shorter decay values.
  const partial partials[] = {{1.0, 1.0, 1.1}, {2.005, 0.28, 0.5}, {4.16, 0.10, 0.2}, {6.35, 0.05, 0.09}};
  const double length = 3.6;
  std::size_t start = seconds(t), n = seconds(length), attack = seconds(0.002), release = seconds(0.4);
  // A second copy 0.35% sharp, quieter and panned further right, beats against the first for a
  // shimmer.
  for (double detune : {0.0, 0.0035}) {
    const pan place(where + (detune > 0.0 ? 0.25 : -0.1));
    double f = hz(pitch) * (1.0 + detune);
    for (const partial& p : partials) {
      ringing osc(f * p.ratio, amp * p.amp * (detune > 0.0 ? 0.45 : 1.0), p.decay);
      for (std::size_t i = 0; i < n; ++i) {
        // A 2 ms linear attack and a linear ramp over the last 0.4 s take the note from and back
        // to zero, so the 3.6 s tine starts and stops without a click.
        double env = i < attack ? static_cast<double>(i) / static_cast<double>(attack) : 1.0;
        if (i + release > n) env *= static_cast<double>(n - i) / static_cast<double>(release);
        out.add_at(start + i, osc.next() * env, place, true);
      }
    }
  }
}

// Church organ: drawbar harmonics, a slow swell in and out, and a gentle tremolo.
void organ(stereo& out, double t, double length, int pitch, double amp) {
  const double drawbars[] = {1.0, 0.55, 0.3, 0.22, 0.1, 0.07};
  const int harmonic[] = {1, 2, 3, 4, 6, 8};
  std::size_t start = seconds(t), n = seconds(length), swell = seconds(0.3);
  // Two voices 4 cents flat and sharp, panned left and right, for a chorused width.
  for (double cents : {-4.0, 4.0}) {
    const pan place(cents < 0 ? -0.45 : 0.45);
    double f = hz(pitch + cents / 100.0);
    for (int h = 0; h < 6; ++h) {
      ringing osc(f * harmonic[h], amp * drawbars[h], 0.0, h * 0.7);
      // The tremolo oscillator runs at 5.1 Hz and, through the 0.12 factor below, moves the level
      // by up to 12%.
      ringing trem(5.1, 1.0, 0.0, cents);
      for (std::size_t i = 0; i < n; ++i) {
        // Rises over the first 0.3 s and falls over the last 0.3 s; make_music passes a length
        // 0.25 s longer than a bar, so each chord swells under the next.
        double env = std::min({1.0, static_cast<double>(i) / static_cast<double>(swell),
                               static_cast<double>(n - i) / static_cast<double>(swell)});
        out.add_at(start + i, osc.next() * env * (1.0 + 0.12 * trem.next()), place, true);
      }
    }
  }
}

// Kettle drum: inharmonic membrane modes over a soft thump.
void timpani(stereo& out, double t, int pitch, double amp, rng& r) {
  // Non-integer mode ratios give the drum its inharmonic pitch; higher modes are quieter and
  // shorter.
  const double ratios[] = {1.0, 1.5, 1.99, 2.44}, amps[] = {1.0, 0.5, 0.3, 0.15}, decays[] = {0.9, 0.5, 0.35, 0.25};
  std::size_t start = seconds(t), n = seconds(2.5);
  const pan place(-0.2);
  for (int k = 0; k < 4; ++k) {
    ringing osc(hz(pitch) * ratios[k], amp * amps[k], decays[k]);
    for (std::size_t i = 0; i < n; ++i) out.add_at(start + i, osc.next(), place, true);
  }
  // The thump is noise through the filter's low-pass output at 300 Hz, 0.12 s long, fading with a
  // 30 ms time constant.
  svf thump;
  for (std::size_t i = 0; i < seconds(0.12); ++i) {
    thump.run(r.noise(), 300.0, 0.7);
    out.add_at(start + i, thump.low * amp * 1.5 * std::exp(-static_cast<double>(i) / (0.03 * sample_rate)), place, true);
  }
}

// An old clock ticking on every beat, tick and tock.
void tick(stereo& out, double t, bool tock, rng& r) {
  svf body;
  const pan place(tock ? 0.35 : -0.35);
  std::size_t start = seconds(t), n = seconds(0.04);
  for (std::size_t i = 0; i < n; ++i) {
    // A narrow band of noise, lower for the tock (1700 Hz) than the tick (2400 Hz), dying with a 6
    // ms time constant inside 40 ms.
    body.run(r.noise(), tock ? 1700.0 : 2400.0, 9.0);
    out.add_at(start + i, body.band * 0.25 * std::exp(-static_cast<double>(i) / (0.006 * sample_rate)), place, true);
  }
}

// A theremin sighing over the second half: one long note a bar, sliding into the next.
void theremin(stereo& out, int first_bar, const std::vector<int>& line, double amp) {
  const pan place(-0.25);
  // line holds one pitch per bar from first_bar on; make_music passes 16 pitches from bar 8,
  // filling bars 8 to 23 to the end of the loop.
  std::size_t start = seconds(first_bar * bar_len), n = seconds(static_cast<double>(line.size()) * bar_len);
  // A one-pole glide with a 90 ms time constant: each sample the pitch closes the same fraction of
  // its gap to the bar's note.
  double pitch = line.front(), phase = 0.0, glide = std::exp(-1.0 / (0.09 * sample_rate));
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / sample_rate;
    double in_bar = t / bar_len;
    // Clamped to the last note so rounding on the final samples cannot index past the line.
    std::size_t k = std::min(line.size() - 1, static_cast<std::size_t>(round_to<long long>(std::floor(in_bar))));
    double pos = in_bar - static_cast<double>(k);
    pitch = line[k] + (pitch - line[k]) * glide;
    // Vibrato of up to 0.22 semitone at 5.5 Hz, faded in over the first third of each bar.
    double vibrato = 0.22 * std::min(1.0, pos * 3.0) * std::sin(two_pi * 5.5 * t);
    // Accumulating phase instead of computing it from time keeps the wave continuous while the
    // pitch slides.
    phase = wrap01(phase + hz(pitch + vibrato) / sample_rate);
    double ph = two_pi * phase;
    double v = std::sin(ph) + 0.15 * std::sin(2.0 * ph) + 0.05 * std::sin(3.0 * ph);
    // Swells from 0.65 at a bar's edges to 1.0 mid-bar, fades in over 0.4 s at the start and out
    // over the last 0.6 s.
    double env = (0.65 + 0.35 * std::sin(std::numbers::pi * pos)) * std::min(1.0, t / 0.4) *
                 std::min(1.0, (static_cast<double>(n - i) / sample_rate) / 0.6);
    out.add_at(start + i, v * env * amp, place, true);
  }
}

// Ping-pong echo, run round the loop twice so the echoes of the end land on the start.
void echo(stereo& s, double delay, double feedback, double mix) {
  // d is the delay in samples, about 0.833 s for 1.5 beats; bl and br are ring buffers of that
  // length, one per side.
  std::size_t d = seconds(delay), n = s.size();
  std::vector<float> bl(d, 0.0f), br(d, 0.0f);
  stereo wet(n);
  std::size_t k = 0;
  // The first pass only fills the buffers, ending with the tail of the track in them; the second
  // pass keeps the output, so its opening samples hear echoes of the end.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      float ol = bl[k], orr = br[k];
      float fb = static_cast<float>(feedback);
      bl[k] = s.r[i] + orr * fb;  // each echo crosses to the other side
      br[k] = s.l[i] + ol * fb;
      k = (k + 1) % d;
      if (pass == 1) {
        wet.l[i] = ol;
        wet.r[i] = orr;
      }
    }
  for (std::size_t i = 0; i < n; ++i) {
    s.l[i] += static_cast<float>(mix) * wet.l[i];
    s.r[i] += static_cast<float>(mix) * wet.r[i];
  }
}

}  // namespace

stereo make_music() {
  // Sample count for all 24 bars; every buffer here is this long.
  const std::size_t total = seconds(bars * bar_len);
  // The music box gets its own bus so the echo touches only it.
  stereo mixbus(total), box(total);
  rng r(1382);
  for (int b = 0; b < bars; ++b) {
    double t0 = b * bar_len;
    const chord& c = harmony[static_cast<std::size_t>(b)];
    // middle from bar 8 brings a louder organ and timpani; last from bar 16 adds the harpsichord
    // doubling.
    bool middle = b >= 8, last = b >= 16;
    // Melody on the music box; the last section doubles it on the harpsichord.
    double t = t0;
    for (const note& n : melody[static_cast<std::size_t>(b)]) {
      music_box(box, t, n.pitch, 0.2, 0.1);
      // The harpsichord doubles the melody an octave below.
      if (last) add_pluck(mixbus, seconds(t), {hz(n.pitch - 12), 0.4, -0.3, 0.8, 1.0, 1.4}, r, true);
      t += n.beats * beat;
    }
    // Oom-pah-pah: bass on one, a strummed harpsichord chord on two and three.
    add_pluck(mixbus, seconds(t0), {hz(c.bass), 1.1, 0.0, 0.35, 1.6, 1.7}, r, true);
    // The bass is doubled an octave lower, more quietly.
    add_pluck(mixbus, seconds(t0), {hz(c.bass - 12), 0.4, 0.0, 0.25, 1.2, 1.7}, r, true);
    for (int k = 1; k < 3; ++k)
      for (std::size_t i = 0; i < c.tones.size(); ++i) {
        // Each chord tone enters 14 ms after the last and sits further right, at -0.5, -0.25 and
        // 0, with a quieter copy an octave up.
        double strum = t0 + k * beat + 0.014 * static_cast<double>(i);
        double where = -0.5 + 0.25 * static_cast<double>(i);
        add_pluck(mixbus, seconds(strum), {hz(c.tones[i]), 0.4, where, 0.9, 0.9, 1.0}, r, true);
        add_pluck(mixbus, seconds(strum), {hz(c.tones[i] + 12), 0.15, where, 0.95, 0.6, 0.8}, r, true);
      }
    for (int pitch : c.tones) organ(mixbus, t0, bar_len + 0.25, pitch - 12, middle ? 0.05 : 0.03);
    // Only bars on D minor or A and A7 (bass 38 or 45) get a drum, and only from bar 8.
    if (middle && (c.bass == 38 || c.bass == 45)) timpani(mixbus, t0, c.bass, 0.3, r);
    // Beats one and three tick and beat two tocks.
    for (int k = 0; k < 3; ++k) tick(mixbus, t0 + k * beat, k % 2 == 1, r);
  }
  theremin(mixbus, 8, {69, 69, 70, 69, 65, 67, 64, 62, 74, 72, 70, 69, 70, 69, 67, 64}, 0.09);
  echo(box, 1.5 * beat, 0.35, 0.45);
  for (std::size_t i = 0; i < total; ++i) {
    mixbus.l[i] += box.l[i];
    mixbus.r[i] += box.r[i];
  }
  add_reverb(mixbus, 0.35, 0.8, 0.45, true);
  // Gentle saturation lifts the quiet passages without hard clipping.
  normalize(mixbus, 1.0);
  // After scaling to 1.0, tanh(1.4x) maps 1.0 to about 0.885 but 0.25 to about 0.34, so quiet
  // parts gain more; the second normalize sets the final level to 0.85.
  for (std::size_t i = 0; i < total; ++i) {
    mixbus.l[i] = static_cast<float>(std::tanh(1.4 * mixbus.l[i]));
    mixbus.r[i] = static_cast<float>(std::tanh(1.4 * mixbus.r[i]));
  }
  normalize(mixbus, 0.85);
  return mixbus;
}
