// The harness's command line and its key scripts.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "headless.hpp"
#include "scan_codes.hpp"

namespace headless {

// The help text, printed after the message of any bad option; its timing notes match how scripts
// are stored, with the keys of frame F kept under F and released once frame F-1 has been
// presented.
std::string usage() {
  return "usage: grimwatch-headless [options]\n"
         "  --seed N         the value given to the random generator's seeding (default 1)\n"
         "  --clock S        virtual seconds since midnight at start (default 43200)\n"
         "  --frames N       end after presented frame N (default 1)\n"
         "  --keys SCRIPT    F:KEYS[,F:KEYS...]  KEYS enter the key buffer right after presented\n"
         "                   frame F-1 (at start for F = 1). In KEYS: \\e Escape, \\r Enter, \\t Tab,\n"
         "                   \\b Backspace, \\s space, \\c comma, \\\\ backslash, \\xHH any byte;\n"
         "                   {up} {down} {left} {right} {f1} ... {f12}: extended keys\n"
         "  --hold-escape F  the Escape key is held down from right after presented frame F-1 on\n"
         "  --close F        the window is closed right after presented frame F-1\n"
         "  --snap LIST      F or A-B items, comma-separated: write OUT/frame-NNNNNN.png of\n"
         "                   presented frame F\n"
         "  --out DIR        folder for snapshots (default .)\n"
         "  --assets DIR     folder that serves as the program's own folder (default: the executable's)\n"
         "  --answer yes|no  the answer to every error box (default yes)\n"
         "  --trace          events on standard output, one a line\n";
}

namespace {

// Only plain decimal digits, with no sign or spaces, and leading zeros allowed ("007" reads 7). At
// most 18 digits keeps value * 10 within int64, since eighteen nines is below 9.22e18. On failure
// `value` may hold a partial number.
bool parse_count(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Frames count from 1, so "0" is refused and 0 in options can keep meaning never.
bool parse_frame(const std::string& text, std::int64_t& value) {
  return parse_count(text, value) && value >= 1;
}

// Accepts whatever strtod reads as a whole, such as "1e3" or "0x10". "inf", "nan" and overflows
// like "1e999" (HUGE_VAL with ERANGE) fail the isfinite test.
bool parse_real(const std::string& text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  // Cleared first, because strtod sets errno only on a range error and a stale value would fail
  // good input.
  errno = 0;
  value = std::strtod(begin, &end);
  // ERANGE with a finite result is an underflow: the subnormal (or zero) read is the value.
  return (errno == 0 || errno == ERANGE) && end == begin + text.size() && std::isfinite(value);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Names are matched exactly and in lower case, so "{Up}" or "{F1}" is an unknown key.
bool named_key(const std::string& name, std::string& key) {
  using namespace scan_code;
  static const std::map<std::string, int> codes = {
      {"up", up},   {"down", down}, {"left", left}, {"right", right}, {"f1", f1},   {"f2", f2},
      {"f3", f3},   {"f4", f4},     {"f5", f5},     {"f6", f6},       {"f7", f7},   {"f8", f8},
      {"f9", f9},   {"f10", f10},   {"f11", f11},   {"f12", f12}};
  auto it = codes.find(name);
  if (it == codes.end()) return false;
  key = extended_key(it->second);
  return true;
}

}  // namespace

bool decode_keys(const std::string& text, std::vector<std::string>& keys, std::string& error) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '{') {
      // The nearest '}' closes the name: for "{f1}x" the substring is "f1", and setting i to the
      // brace lets the loop's ++i step past it. With no '}', the error quotes the rest of the
      // text.
      std::size_t close = text.find('}', i);
      std::string key;
      if (close == std::string::npos || !named_key(text.substr(i + 1, close - i - 1), key)) {
        error = "unknown key name in \"" + text.substr(i) + "\"";
        return false;
      }
      keys.push_back(key);
      i = close;
      continue;
    }
    // Any other byte is a key of its own. A comma never reaches here, since the script is split at
    // commas first, which is why \c exists.
    if (c != '\\') {
      keys.emplace_back(1, c);
      continue;
    }
    if (++i == text.size()) {
      error = "a lone backslash ends \"" + text + "\"";
      return false;
    }
    switch (text[i]) {
      case 'e': keys.emplace_back(1, '\x1b'); break;
      case 'r': keys.emplace_back(1, '\r'); break;
      case 't': keys.emplace_back(1, '\t'); break;
      case 'b': keys.emplace_back(1, '\b'); break;
      case 's': keys.emplace_back(1, ' '); break;
      case 'c': keys.emplace_back(1, ','); break;
      case '\\': keys.emplace_back(1, '\\'); break;
      // "\x41" gives hi 4 and lo 1, so byte 65. The i += 2 and the loop's ++i together step past
      // both digits.
      case 'x': {
        int hi = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          error = "\\x needs two hex digits in \"" + text + "\"";
          return false;
        }
        keys.emplace_back(1, static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + text[i] + " in \"" + text + "\"";
        return false;
    }
  }
  return true;
}

bool parse_key_script(const std::string& script,
                      std::map<std::int64_t, std::vector<std::string>>& keys, std::string& error) {
  std::size_t at = 0;
  while (true) {
    // Each comma ends an item, so an empty script or a trailing comma yields an empty item with no
    // colon, which is refused. The first colon splits the frame from the keys, and later colons
    // are keys.
    std::size_t end = script.find(',', at);
    std::string item = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t colon = item.find(':');
    std::int64_t frame = 0;
    if (colon == std::string::npos || !parse_frame(item.substr(0, colon), frame)) {
      error = "key script item \"" + item + "\" is not F:KEYS with F from 1";
      return false;
    }
    std::vector<std::string> decoded;
    if (!decode_keys(item.substr(colon + 1), decoded, error)) return false;
    // The same frame named twice appends in order: "1:a,1:b" gives frame 1 the keys a then b, and
    // further --keys options add to the same map.
    auto& slot = keys[frame];
    slot.insert(slot.end(), decoded.begin(), decoded.end());
    if (end == std::string::npos) return true;
    at = end + 1;
  }
}

namespace {

// "3-5" gives 3 to 5, "4" gives 4 to 4, and "5-3" is refused. Only the first dash splits, so
// "1-2-3" fails on "2-3". Ranges may overlap.
bool parse_snaps(const std::string& list, std::vector<frame_range>& snaps) {
  std::size_t at = 0;
  while (true) {
    std::size_t end = list.find(',', at);
    std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    frame_range r;
    std::size_t dash = item.find('-');
    if (dash == std::string::npos) {
      if (!parse_frame(item, r.first)) return false;
      r.last = r.first;
    } else if (!parse_frame(item.substr(0, dash), r.first) ||
               !parse_frame(item.substr(dash + 1), r.last) || r.last < r.first) {
      return false;
    }
    snaps.push_back(r);
    if (end == std::string::npos) return true;
    at = end + 1;
  }
}

}  // namespace

// --trace alone takes no value. Later scalar options overwrite earlier ones, while --keys and
// --snap accumulate.
bool parse_options(const std::vector<std::string>& args, options& opts, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--trace") {
      opts.trace = true;
      continue;
    }
    static const char* const with_value[] = {"--seed",  "--clock", "--frames", "--keys",
                                             "--hold-escape", "--close", "--snap", "--out",
                                             "--assets", "--answer"};
    bool known = false;
    for (const char* option : with_value) known = known || name == option;
    if (!known) {
      error = "unknown option \"" + name + "\"";
      return false;
    }
    // The next argument is always taken as the value, even one that looks like an option: "--out
    // --trace" sets out to "--trace".
    if (i + 1 == args.size()) {
      error = name + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    bool ok = true;
    if (name == "--seed") {
      ok = parse_real(value, opts.seed);
    } else if (name == "--clock") {
      // Seconds within one day: 0 up to, but not including, 86400.
      ok = parse_real(value, opts.clock) && opts.clock >= 0 && opts.clock < 86400;
    } else if (name == "--frames") {
      ok = parse_frame(value, opts.frames);
    } else if (name == "--keys") {
      // The key script writes its own, more precise reason, so it returns here rather than
      // reaching the generic bad-value message.
      if (!parse_key_script(value, opts.keys, error)) return false;
    } else if (name == "--hold-escape") {
      ok = parse_frame(value, opts.hold_escape);
    } else if (name == "--close") {
      ok = parse_frame(value, opts.close);
    } else if (name == "--snap") {
      ok = parse_snaps(value, opts.snaps);
    } else if (name == "--out") {
      // The value is stored even when empty, but the false `ok` then ends parsing with an error.
      ok = !value.empty();
      opts.out = value;
    } else if (name == "--assets") {
      ok = !value.empty();
      opts.assets = value;
    } else if (name == "--answer") {
      ok = value == "yes" || value == "no";
      opts.answer_yes = value == "yes";
    }
    if (!ok) {
      error = "bad value \"" + value + "\" for " + name;
      return false;
    }
  }
  return true;
}

}  // namespace headless
