// Opening files that are read whole.
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace Dovado {

FILE* OpenRegularFile(const std::string& path, std::string& error) {
  // What is no regular file is refused before it is opened: even an open that does not wait
  // shows a FIFO's writer a reader. The check after opening still holds if the path changes.
  struct stat named;
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    error = path + ": not a file";
    return nullptr;
  }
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

bool ReadRegularFile(const std::string& path, size_t limit, std::string& text, std::string& error) {
  text.clear();
  FILE* file = OpenRegularFile(path, error);
  if (!file) return false;
  const auto tooLarge = [&] {
    error = path + ": larger than the " + std::to_string(limit) + " bytes such a file may have";
  };
  struct stat info;
  bool ok = ::fstat(::fileno(file), &info) == 0;
  if (!ok) {
    error = path + ": cannot read: " + std::strerror(errno);
  } else if (uint64_t(info.st_size) > limit) {
    tooLarge();
    ok = false;
  }
  try {
    if (ok) text.reserve(size_t(info.st_size));
    // The size is checked again while reading: a file may grow meanwhile.
    char buffer[65536];
    for (size_t got; ok && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      if (got > limit - text.size()) {
        tooLarge();
        ok = false;
      } else {
        text.append(buffer, got);
      }
    }
  } catch (const std::bad_alloc&) {
    error = path + ": out of memory reading the file";
    ok = false;
  }
  if (ok && std::ferror(file)) {
    error = path + ": cannot read";
    ok = false;
  }
  std::fclose(file);
  if (!ok) std::string().swap(text);
  return ok;
}

}  // namespace Dovado
