// Files written whole, or reported as not: the snapshots' writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "headless.hpp"

namespace headless {

bool write_whole_file(const std::string& path, std::span<const unsigned char> bytes, std::string& error) {
  int fd = -1;
  do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  // The reason is kept as errno (or a text of our own) and made a string only once the file is
  // closed and, cut short, removed: short of memory, that string is what may fail to be made.
  int failed = 0;
  const char* failed_text = nullptr;
  for (std::size_t done = 0; done < bytes.size() && !failed && !failed_text;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n == 0)
      failed_text = "nothing more could be written";  // no errno to give, and a retry would spin
    else if (errno != EINTR)
      failed = errno;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // No retry on failure: Linux has let the descriptor go whatever close says.
  if (::close(fd) != 0 && !failed && !failed_text) failed = errno;
  if (!failed && !failed_text) return true;
  // What was begun is removed, so that no file cut short passes for a whole snapshot later;
  // only a regular file, as the path may name a device (/dev/full) that is not ours to remove.
  if (regular) ::unlink(path.c_str());
  error = failed_text ? std::string(failed_text) : std::generic_category().message(failed);
  return false;
}

}  // namespace headless
