// The built-in data reader: comma-ended items, one forward-only read position.
// Substitutes after an error: past the end "" or 0; a number item that is no number, or
// one outside -32768..32767, reads as 0 (the item is consumed either way).
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "internal.hpp"

namespace {

std::string block;
std::size_t read_pos = 0;

struct item {
  std::string text;
  bool quoted = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool next_item(item& out) {
  while (read_pos < block.size() && is_blank(block[read_pos])) ++read_pos;
  if (read_pos >= block.size()) return false;
  out = {};
  if (block[read_pos] == '"') {
    out.quoted = true;
    std::size_t close = block.find('"', read_pos + 1);
    if (close == std::string::npos) close = block.size();
    out.text = block.substr(read_pos + 1, close - read_pos - 1);
    read_pos = close + 1;
    std::size_t comma = block.find(',', std::min(read_pos, block.size()));
    read_pos = comma == std::string::npos ? block.size() : comma + 1;
  } else {
    std::size_t comma = block.find(',', read_pos);
    if (comma == std::string::npos) comma = block.size();
    out.text = block.substr(read_pos, comma - read_pos);
    while (!out.text.empty() && is_blank(out.text.back())) out.text.pop_back();
    read_pos = comma == block.size() ? comma : comma + 1;
  }
  return true;
}

}  // namespace

void data_attach(std::string_view data) {
  block.assign(data);
  read_pos = 0;
}

std::string data_read_string(src_loc loc) {
  item it;
  if (!next_item(it)) {
    raise_error(4, loc);
    return {};
  }
  return it.text;
}

std::int16_t data_read_number(src_loc loc) {
  item it;
  if (!next_item(it)) {
    raise_error(4, loc);
    return 0;
  }
  if (it.text.empty() && !it.quoted) return 0;
  std::string_view t = it.text;
  if (!it.quoted && !t.empty() && t.front() == '+') t.remove_prefix(1);
  // from_chars also takes "inf" and "nan", which are no numbers here.
  std::string_view digits = !t.empty() && t.front() == '-' ? t.substr(1) : t;
  bool numeric = !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.');
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (it.quoted || !numeric || ec == std::errc::invalid_argument || end != t.data() + t.size()) {
    raise_error(2, loc);
    return 0;
  }
  if (ec == std::errc::result_out_of_range) {
    // Too large, or so small that it is 0.
    value = std::strtod(std::string(t).c_str(), nullptr);
    if (std::abs(value) > 1) {
      raise_error(6, loc);
      return 0;
    }
  }
  long long r = round_half_even_ll(value, loc);
  if (r < -32768 || r > 32767) {
    raise_error(6, loc);
    return 0;
  }
  return static_cast<std::int16_t>(r);
}
