/*
 * Supplies the shared pieces the sound makers build on: a plucked-string voice mixed into a stereo
 * buffer, a stereo room reverb, peak normalization, an end fade, and writers that encode a buffer
 * as WAV or MP3 through libsndfile. Each reverb side runs eight damped feedback combs in parallel,
 * then four allpasses in series. The right side's delays are 23 samples longer so the channels
 * differ. The makers shown apply reverb, then an optional fade, then normalize, so the peak
 * normalize sets is the one that reaches the file.
 */
#include "synth.hpp"

#include <sndfile.h>

#include <algorithm>
#include <array>

void add_pluck(stereo& out, std::size_t start, const pluck_voice& v, rng& r, bool loop) {
  // Loop filter: a one-pole lowpass; its phase delay is taken off the string length.
  double c = 0.5 * (1.0 - v.brightness);
  // The one-pole lowpass delays low frequencies by c/(1-c) samples, so that much comes off the
  // loop to keep pitch. Example: brightness 0.5 gives c = 0.25 and subtracts 0.333; at 441 Hz the
  // length is 100 - 0.333 = 99.667, so whole is 99 and frac is 0.667.
  double length = sample_rate / v.freq - c / (1.0 - c);
  std::size_t whole = static_cast<std::size_t>(round_to<long long>(std::floor(length)));
  double frac = length - static_cast<double>(whole);
  // Two spare slots keep the read point, up to whole + 1 samples back, inside the ring.
  std::vector<double> line(whole + 2, 0.0);
  // Excite with the string's plucked shape (a triangle peaking near the end) and a
  // little noise for the quill's scrape; a duller string gets darker noise.
  double lp = 0.0, at = 0.18;
  for (std::size_t j = 0; j < line.size(); ++j) {
    double u = static_cast<double>(j) / static_cast<double>(line.size());
    double shape = (u < at ? u / at : (1.0 - u) / (1.0 - at)) * 2.0 - 1.0;
    lp += (r.noise() - lp) * (0.25 + 0.75 * v.brightness);
    line[j] = 0.75 * shape + 0.2 * lp;
  }
  // Each trip round the loop lasts 1/freq seconds, so over decay_seconds there are decay_seconds *
  // freq trips, and the product of the gains is e^-1.
  double gain = std::exp(-1.0 / (v.decay_seconds * v.freq));
  std::size_t n = seconds(v.seconds_long), size = line.size(), w = 0;
  // Release is clamped to n so a note shorter than 50 ms fades over its whole length.
  std::size_t release = std::min<std::size_t>(seconds(0.05), n), attack = seconds(0.0015);
  double prev = 0.0, dc = 0.0, dc_in = 0.0;
  const pan place(v.where);
  for (std::size_t i = 0; i < n; ++i) {
    // Read `length` samples back: `whole` and a linear share of the next.
    std::size_t a = (w + size - whole) % size, b = (w + size - whole - 1) % size;
    double y = line[a] * (1.0 - frac) + line[b] * frac;
    double filtered = (1.0 - c) * y + c * prev;
    prev = filtered;
    line[w] = filtered * gain;
    w = (w + 1) % size;
    // Remove the string's DC drift.
    dc = y - dc_in + 0.995 * dc;
    dc_in = y;
    double env = i + release >= n ? static_cast<double>(n - i) / static_cast<double>(release) : 1.0;
    if (i < attack) env *= static_cast<double>(i) / static_cast<double>(attack);
    // Without looping, nothing past the buffer can be heard, so the string stops there.
    if (!loop && start + i >= out.size()) break;
    out.add_at(start + i, dc * v.amp * env, place, loop);
  }
}

namespace {

struct comb {
  std::vector<float> buf;
  std::size_t i = 0;
  float store = 0.0f;
  float run(float x, float feedback, float damp) {
    float y = buf[i];
    // store lowpasses what is fed back; a higher damp darkens each repeat, and damp 0 gives a
    // plain comb.
    store = y * (1.0f - damp) + store * damp;
    buf[i] = x + store * feedback;
    i = (i + 1) % buf.size();
    return y;
  }
};

struct allpass {
  std::vector<float> buf;
  std::size_t i = 0;
  float run(float x) {
    float b = buf[i];
    buf[i] = x + b * 0.5f;
    i = (i + 1) % buf.size();
    return b - x;
  }
};

struct room_side {
  std::vector<comb> combs;
  std::vector<allpass> passes;
  explicit room_side(std::size_t spread) {
    for (std::size_t n : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617})
      combs.push_back({std::vector<float>(n + spread, 0.0f)});
    for (std::size_t n : {556, 441, 341, 225}) passes.push_back({std::vector<float>(n + spread, 0.0f)});
  }
  float run(float x, float feedback, float damp) {
    float sum = 0.0f;
    for (comb& c : combs) sum += c.run(x, feedback, damp);
    for (allpass& a : passes) sum = a.run(sum);
    return sum;
  }
};

}  // namespace

void add_reverb(stereo& s, double wet, double room, double damp, bool loop) {
  room_side left(0), right(23);
  // room 0..1 maps feedback to 0.7..0.98, and damp 0..1 maps to 0..0.4.
  float feedback = static_cast<float>(0.7 + 0.28 * room), d = static_cast<float>(0.4 * damp);
  std::size_t n = s.size();
  std::vector<float> out_l(n), out_r(n);
  // When looping, a first pass only charges the delay lines. Its output is overwritten, so the
  // second pass starts with the end's tail already ringing.
  for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      // The mono send is kept small because eight high-feedback combs are summed.
      float in = (s.l[i] + s.r[i]) * 0.015f;
      out_l[i] = left.run(in, feedback, d);
      out_r[i] = right.run(in, feedback, d);
    }
  for (std::size_t i = 0; i < n; ++i) {
    s.l[i] += static_cast<float>(wet) * out_l[i];
    s.r[i] += static_cast<float>(wet) * out_r[i];
  }
}

void normalize(stereo& s, double peak) {
  // The tiny floor avoids dividing by zero; a silent buffer stays silent.
  float top = 1e-9f;
  for (std::size_t i = 0; i < s.size(); ++i) top = std::max({top, std::fabs(s.l[i]), std::fabs(s.r[i])});
  float k = static_cast<float>(peak) / top;
  for (std::size_t i = 0; i < s.size(); ++i) {
    s.l[i] *= k;
    s.r[i] *= k;
  }
}

void fade_out(stereo& s, double secs) {
  std::size_t n = std::min(seconds(secs), s.size());
  for (std::size_t i = 0; i < n; ++i) {
    // i counts back from the last sample, so the final sample gets 0 and the curve is quadratic.
    float k = static_cast<float>(i) / static_cast<float>(n);
    k *= k;
    s.l[s.size() - 1 - i] *= k;
    s.r[s.size() - 1 - i] *= k;
  }
}

bool write_wav(const std::string& path, const stereo& s) {
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> pcm;
  pcm.reserve(s.size() * 2);
  // Clamping first keeps overshoots from wrapping round in 16 bits.
  auto to_pcm = [](double v) { return to_i16(std::clamp(v, -1.0, 1.0) * 32767.0); };
  for (std::size_t i = 0; i < s.size(); ++i) {
    pcm.push_back(to_pcm(s.l[i]));
    pcm.push_back(to_pcm(s.r[i]));
  }
  auto frames = static_cast<sf_count_t>(s.size());
  bool ok = sf_writef_short(f, pcm.data(), frames) == frames;
  // The file is closed even after a short write; either failure returns false.
  return sf_close(f) == 0 && ok;
}

bool write_mp3(const std::string& path, const stereo& s) {
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  int mode = SF_BITRATE_MODE_CONSTANT;
  sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  double level = 0.5;  // about 160 kbit/s
  sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  std::vector<float> frames;
  frames.reserve(s.size() * 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    frames.push_back(s.l[i]);
    frames.push_back(s.r[i]);
  }
  auto count = static_cast<sf_count_t>(s.size());
  bool ok = sf_writef_float(f, frames.data(), count) == count;
  return sf_close(f) == 0 && ok;
}
