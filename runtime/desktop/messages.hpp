// The desktop game's lines on standard error, written so that they never hold the game up.
#pragma once

#include <string_view>

namespace desktop {

// Makes the game's own way to standard error; first thing in main, once descriptor 2 is open.
void messages_open();

// One line, "grimwatch: <text>", in one write that never blocks: a line that cannot go at
// once (standard error a full pipe, say) is dropped. Needs no memory.
void say(std::string_view text);
[[gnu::format(printf, 1, 2)]] void say_formatted(const char* format, ...);

// Raw text (another library's own words), as much of it as goes at once.
void pass_on(std::string_view text);

}  // namespace desktop
