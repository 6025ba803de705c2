// The desktop game's lines on standard error, written so that they never hold the game up.
#include "messages.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform.hpp"

namespace desktop {

namespace {

// Descriptor 2 is shared with whoever started the game, so it is never made non-blocking
// itself: a pipe or a terminal is opened again, non-blocking, as a description of our own; a
// socket is sent to without waiting; a file never holds a writer up, and opened again it
// would be written from its start.
int out_fd = 2;
bool out_socket = false;

// Whatever does not go at once is dropped: waiting for a reader is worse than losing a line.
bool send_out(const char* bytes, std::size_t size) {
  ssize_t n = -1;
  do {
    n = out_socket ? ::send(out_fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(out_fd, bytes, size);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

}  // namespace

void messages_open() {
  struct stat st {};
  if (::fstat(2, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    out_socket = true;
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    int fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) out_fd = fd;
  }
}

void say(std::string_view text) {
  char line[1024];
  int length = std::snprintf(line, sizeof line, "%s: %.*s\n", game_name, static_cast<int>(text.size()),
                             text.data());
  if (length <= 0) return;
  auto size = std::min(static_cast<std::size_t>(length), sizeof line - 1);
  line[size - 1] = '\n';  // a line cut short still ends as one
  send_out(line, size);
}

void say_formatted(const char* format, ...) {
  char text[900];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  say(text);
}

void pass_on(std::string_view text) {
  // Pieces no bigger than a pipe takes whole, so that no line is cut in the middle.
  constexpr std::size_t piece = 4096;
  for (std::size_t at = 0; at < text.size(); at += piece)
    if (!send_out(text.data() + at, std::min(piece, text.size() - at))) return;
}

}  // namespace desktop
