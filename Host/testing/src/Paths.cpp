// Where the built plug-ins are.
#include <unistd.h>

#include <cstdlib>

#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

std::string BinFolder() {
  const char* env = std::getenv("TALVIX_BIN");
  // A TALVIX_BIN that is set but empty is ignored.
  if (env && *env) return env;
  char path[4096];
  // readlink adds no terminator, so the text is built from its length n; one byte of the buffer is
  // kept spare.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, size_t(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string PluginPath(const char* name) { return BinFolder() + "/" + name + ".plugin"; }

}  // namespace DovadoTesting
