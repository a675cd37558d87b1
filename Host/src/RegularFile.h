#pragma once
// Opening files that are read whole: every reader of a file named by a flow or a user opens it
// here. Only regular files open; a FIFO, a device or a folder is refused at once instead of
// blocking the reader or feeding it endless data.
#include <cstddef>
#include <cstdio>
#include <string>

namespace Dovado {

// The file opened for binary reading, or null with "path: message" in error.
FILE* OpenRegularFile(const std::string& path, std::string& error);

// The whole of a regular file of at most limit bytes, read into text; false with "path: message"
// in error (not a file, larger than the limit, a read error, memory running out).
bool ReadRegularFile(const std::string& path, size_t limit, std::string& text, std::string& error);

}  // namespace Dovado
