#pragma once
// Opening files that are read whole: every reader of a file named by a flow or a user opens it
// here. Only regular files open; a FIFO, a device or a folder is refused at once instead of
// blocking the reader or feeding it endless data.
#include <cstdio>
#include <string>

namespace Dovado {

// The file opened for binary reading, or null with "path: message" in error.
FILE* OpenRegularFile(const std::string& path, std::string& error);

}  // namespace Dovado
