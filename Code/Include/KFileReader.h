#pragma once
// Reading small files whole for the tools that read text: binary mode (so carriage returns reach
// the parser as they are on disk), regular files only, up to a size limit.
#include <cstddef>
#include <string>

enum class KFileReadResult {
  kRead,     // the bytes are in the text
  kMissing,  // no such file or not readable: the tools give their empty result
  kRefused,  // a directory, FIFO, device, oversized file or read error: the step fails with error
};

constexpr size_t kFileReadLimit = size_t(64) << 20;

// Opens without blocking (a FIFO never stalls the render), checks the kind and size, reads.
KFileReadResult KReadFileWhole(const char* path, std::string& text, std::string& error,
                               size_t limit = kFileReadLimit);
