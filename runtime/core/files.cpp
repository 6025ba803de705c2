// Opening the game's files: regular files only, and never a wait on one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.hpp"

namespace rt {

int open_regular_file(const std::string& path) {
  live_screen_now();  // decoding what it opens may take a while
  // A named pipe would block the open until a writer comes, and a device may never end;
  // neither is a picture or a sound. The first test spares them the open, the second the
  // race with a file replaced in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace rt
