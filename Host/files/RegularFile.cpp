// Opening files that are read whole.
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Dovado {

FILE* OpenRegularFile(const std::string& path, std::string& error) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer: the open itself must not block.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot open: " + std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = path + ": not a file";
    return nullptr;
  }
  // Reads of a regular file never wait; blocking mode is what the stream functions expect.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    error = path + ": cannot open: " + std::strerror(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace Dovado
