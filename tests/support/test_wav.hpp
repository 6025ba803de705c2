// A short 8 kHz mono 16-bit WAV of a quiet square wave, for tests that need real sound files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

inline void write_square_wav(const std::filesystem::path& path, double seconds) {
  const std::uint32_t rate = 8000;
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  std::vector<std::int16_t> wave(samples);
  for (std::uint32_t i = 0; i < samples; ++i) wave[i] = static_cast<std::int16_t>((i / 20) % 2 ? 800 : -800);
  out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(bytes));
}
