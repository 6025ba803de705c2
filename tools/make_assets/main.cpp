// Writes the game's pictures and sounds into the folder given on the command line.
#include <cstdio>
#include <string>

#include "paint.hpp"
#include "shared.hpp"
#include "synth.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets OUTDIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = true;
  auto check = [&ok](bool written, const char* name) {
    if (!written) std::fprintf(stderr, "make_assets: cannot write %s\n", name);
    ok = ok && written;
  };
  // Painted at a finer size and written at the screen's, so the game's stretch is one to
  // one and no memory holds pixels that never show.
  {
    canvas house(1200, 700);
    paint_haunted_house(house);
    check(write_jpg(dir + "Haunted House.jpg", shrunk(house, screen_width, screen_height), 92),
          "Haunted House.jpg");
  }
  {
    canvas heads(1200, 700);
    paint_haunted_heads(heads);
    check(write_jpg(dir + "haunted heads.jpg", shrunk(heads, screen_width, screen_height), 92),
          "haunted heads.jpg");
  }
  check(write_mp3(dir + "happy-halloween-scary-creepy-music-1382.mp3", make_music()),
        "happy-halloween-scary-creepy-music-1382.mp3");
  check(write_wav(dir + "Lotsofbats.wav", make_bats()), "Lotsofbats.wav");
  check(write_wav(dir + "vralk.wav", make_sting()), "vralk.wav");
  check(write_wav(dir + "Wolves Howling.wav", make_wolves()), "Wolves Howling.wav");
  check(write_wav(dir + "Zen Bell.wav", make_bell()), "Zen Bell.wav");
  return ok ? 0 : 1;
}
