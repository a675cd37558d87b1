#include "KFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string Named(const char* path, const char* what) { return std::string("file \"") + path + "\": " + what; }

}  // namespace

KFileReadResult KReadFileWhole(const char* path, std::string& text, std::string& error, size_t limit) {
  text.clear();
  if (!path || !*path) return KFileReadResult::kMissing;
  // What is no regular file is refused before it is opened: even an open that does not wait
  // shows a FIFO's writer a reader. The check after opening still holds if the path changes.
  struct stat named {};
  if (::stat(path, &named) == 0 && !S_ISREG(named.st_mode)) {
    error = Named(path, "is not a regular file");
    return KFileReadResult::kRefused;
  }
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == EACCES || errno == ENOTDIR) return KFileReadResult::kMissing;
    error = Named(path, "cannot be opened");
    return KFileReadResult::kRefused;
  }
  struct stat st {};
  KFileReadResult result = KFileReadResult::kRead;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = Named(path, "is not a regular file");
    result = KFileReadResult::kRefused;
  } else if (st.st_size < 0 || size_t(st.st_size) > limit) {
    error = Named(path, "is larger than the ") + std::to_string(limit >> 20) + " MiB a text file may have";
    result = KFileReadResult::kRefused;
  } else {
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, &text[got], text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    // A file that shrank while being read keeps what was there; one that grew is cut at its size.
    text.resize(got);
  }
  ::close(fd);
  if (result != KFileReadResult::kRead) text.clear();
  return result;
}
