// Build step: turns a gzipped PSF console font (version 1 or 2, with its Unicode table) into
// a C++ table of 256 glyphs of 8 x 16 pixels in code page 437 order.
//   make_font <font.psf.gz> <out.cpp>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Code page 437 to Unicode: 0-31 its graphic characters, 32-126 ASCII, 127 the house.
const char32_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Look-alikes for characters that an APL-centred font may lack.
const std::map<char32_t, std::vector<char32_t>> look_alikes = {
    {0x263B, {0x263A}},          {0x00A0, {0x0020}},          {0x0192, {0x0066}},
    {0x20A7, {0x0050}},          {0x03A6, {0x233D, 0x2205}},  {0x0398, {0x2296}},
    {0x03C6, {0x2205, 0x233D}},  {0x03B5, {0x220A, 0x2208}},  {0x03A9, {0x2375}},
    {0x03B1, {0x237A}},          {0x03A3, {0x2211}},          {0x2302, {0x0394, 0x2206}},
    {0x25D8, {0x25A0}},          {0x25BA, {0x25B6}},          {0x25C4, {0x25C0}},
};

bool read_gz(const char* path, std::vector<unsigned char>& out) {
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  unsigned char buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return n == 0 && !out.empty();
}

std::uint32_t le32(const std::vector<unsigned char>& d, std::size_t at) {
  return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 | std::uint32_t{d[at + 2]} << 16 |
         std::uint32_t{d[at + 3]} << 24;
}

// One UTF-8 character of a PSF2 table; false at a separator byte.
bool utf8_next(const std::vector<unsigned char>& d, std::size_t& at, char32_t& cp) {
  unsigned char c = d[at];
  if (c == 0xFF || c == 0xFE) return false;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  cp = extra == 0 ? c : c & (0x3F >> extra);
  ++at;
  for (int i = 0; i < extra && at < d.size(); ++i, ++at) cp = (cp << 6) | (d[at] & 0x3Fu);
  return true;
}

struct font {
  std::size_t count = 0, bytes_per_glyph = 0, height = 0, row_bytes = 1;
  std::size_t glyph_at = 0;
  std::map<char32_t, std::size_t> glyph_of;
};

bool parse(const std::vector<unsigned char>& d, font& f) {
  std::size_t table = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    f.count = (d[2] & 1) ? 512 : 256;
    f.bytes_per_glyph = f.height = d[3];
    f.glyph_at = 4;
    has_table = (d[2] & 6) != 0;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    f.glyph_at = le32(d, 8);
    has_table = le32(d, 12) & 1;
    f.count = le32(d, 16);
    f.bytes_per_glyph = le32(d, 20);
    f.height = le32(d, 24);
    f.row_bytes = (le32(d, 28) + 7) / 8;
  } else {
    return false;
  }
  table = f.glyph_at + f.count * f.bytes_per_glyph;
  if (table > d.size() || f.height == 0) return false;
  if (!has_table) {
    for (std::size_t g = 0; g < f.count; ++g) f.glyph_of.emplace(static_cast<char32_t>(g), g);
    return true;
  }
  std::size_t glyph = 0, at = table;
  bool in_sequence = false;
  while (glyph < f.count && at < d.size()) {
    if (psf2) {
      if (d[at] == 0xFF) {
        ++glyph, ++at, in_sequence = false;
      } else if (d[at] == 0xFE) {
        ++at, in_sequence = true;
      } else {
        char32_t cp = 0;
        utf8_next(d, at, cp);
        if (!in_sequence) f.glyph_of.emplace(cp, glyph);
      }
    } else {
      if (at + 1 >= d.size()) break;
      char32_t v = d[at] | static_cast<char32_t>(d[at + 1]) << 8;
      at += 2;
      if (v == 0xFFFF)
        ++glyph, in_sequence = false;
      else if (v == 0xFFFE)
        in_sequence = true;
      else if (!in_sequence)
        f.glyph_of.emplace(v, glyph);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_font <font.psf.gz> <out.cpp>\n");
    return 2;
  }
  std::vector<unsigned char> data;
  font f;
  if (!read_gz(argv[1], data) || !parse(data, f)) {
    std::fprintf(stderr, "make_font: cannot read the font %s\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "// Made at build time by make_font from " << argv[1] << "; do not edit.\n"
      << "#include \"internal.hpp\"\n\n"
      << "const unsigned char rt::font_glyphs[256][16] = {\n";
  for (int code = 0; code < 256; ++code) {
    std::vector<char32_t> wanted{cp437[code]};
    if (auto it = look_alikes.find(cp437[code]); it != look_alikes.end())
      wanted.insert(wanted.end(), it->second.begin(), it->second.end());
    wanted.push_back(0xFFFD);
    wanted.push_back(U'?');
    const unsigned char* glyph = nullptr;
    if (code != 0) {
      for (char32_t cp : wanted) {
        auto it = f.glyph_of.find(cp);
        if (it != f.glyph_of.end()) {
          glyph = data.data() + f.glyph_at + it->second * f.bytes_per_glyph;
          break;
        }
      }
    }
    out << "    {";
    for (std::size_t row = 0; row < 16; ++row) {
      // The leftmost 8 pixels of each row; a shorter font is centred vertically.
      std::size_t top = f.height < 16 ? (16 - f.height) / 2 : 0;
      unsigned v = 0;
      if (glyph && row >= top && row - top < f.height) v = glyph[(row - top) * f.row_bytes];
      out << "0x" << std::hex << v << std::dec << (row < 15 ? ", " : "");
    }
    out << "},  // " << code << "\n";
  }
  out << "};\n";
  return out ? 0 : 1;
}
