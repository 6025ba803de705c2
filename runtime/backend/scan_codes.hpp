// The PC scan codes of the extended keys, which reach the key buffer as a zero byte and then
// the code.
#pragma once

#include <string>

namespace scan_code {
inline constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66,
                     f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr int home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79,
                     down = 80, page_down = 81, insert = 82, del = 83;
}  // namespace scan_code

// The key buffer's entry for an extended key.
inline std::string extended_key(int scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}
