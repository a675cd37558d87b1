#pragma once
// Editing image files the way an attacker would: PNG chunks with their CRCs made right again, the
// size an OpenEXR header claims, and the host's image-size preferences set for one test.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Dovado/Document.h"

namespace HostTests {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline uint32_t Crc32(const char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= uint8_t(data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline uint32_t GetBig32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

inline void PutBig32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}

inline void PutLittle32(std::string& b, size_t at, int32_t value) {
  const auto v = uint32_t(value);
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
}

// Calls fn(offset of the chunk's length field, length) for each whole PNG chunk after the signature.
template <class Fn>
void ForEachPngChunk(const std::string& png, Fn fn) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = GetBig32(png, at);
    if (length > png.size() - at - 12) return;
    fn(at, length);
    at += 12 + size_t(length);
  }
}

// Makes every whole chunk's CRC right again, so that libpng reads what was changed.
inline void FixPngCrcs(std::string& png) {
  ForEachPngChunk(png, [&](size_t at, uint32_t length) {
    PutBig32(png, at + 8 + length, Crc32(png.data() + at + 4, 4 + size_t(length)));
  });
}

// The PNG with the size in its header changed (and the header's CRC fixed); the data stays.
inline std::string PngClaiming(std::string png, uint32_t width, uint32_t height) {
  PutBig32(png, 16, width);
  PutBig32(png, 20, height);
  FixPngCrcs(png);
  return png;
}

// Where the four 32-bit values of the OpenEXR header's data window start; npos when missing.
inline size_t ExrDataWindowAt(const std::string& exr) {
  static const char kName[] = "dataWindow\0box2i\0";
  const size_t at = exr.find(std::string(kName, sizeof kName - 1));
  return at == std::string::npos ? at : at + sizeof kName - 1 + 4;
}

// The OpenEXR file with a data window of width x height from (0, 0).
inline std::string ExrClaiming(std::string exr, int32_t width, int32_t height) {
  const size_t at = ExrDataWindowAt(exr);
  if (at == std::string::npos || at + 16 > exr.size()) return exr;
  PutLittle32(exr, at, 0);
  PutLittle32(exr, at + 4, 0);
  PutLittle32(exr, at + 8, width - 1);
  PutLittle32(exr, at + 12, height - 1);
  return exr;
}

// The OpenEXR file with the size field of the named attribute (its first one) set to size.
inline std::string ExrAttributeClaiming(std::string exr, const std::string& name, int32_t size) {
  const size_t at = exr.find(name + std::string(1, '\0'));
  const size_t type = at == std::string::npos ? at : exr.find('\0', at + name.size() + 1);
  if (type != std::string::npos && type + 5 <= exr.size()) PutLittle32(exr, type + 1, size);
  return exr;
}

// Where the first header of an OpenEXR file ends (after its empty name), by the attributes' size
// fields; npos when they do not lead there.
inline size_t ExrHeaderEnd(const std::string& exr) {
  for (size_t at = 8; at < exr.size();) {
    if (exr[at] == '\0') return at + 1;
    const size_t type = exr.find('\0', at);
    const size_t size = type == std::string::npos ? type : exr.find('\0', type + 1);
    if (size == std::string::npos || size + 5 > exr.size()) return std::string::npos;
    at = size + 5 + (uint32_t(uint8_t(exr[size + 1])) | uint32_t(uint8_t(exr[size + 2])) << 8 |
                     uint32_t(uint8_t(exr[size + 3])) << 16 | uint32_t(uint8_t(exr[size + 4])) << 24);
  }
  return std::string::npos;
}

// The OpenEXR file with one more attribute, put first in its header; the chunk offsets that
// follow the header are moved by its length, so that the file still reads.
inline std::string ExrWithAttribute(std::string exr, const std::string& name, const std::string& type,
                                    const std::string& value) {
  const size_t end = ExrHeaderEnd(exr);
  if (end == std::string::npos) return exr;
  std::string attribute = name + '\0' + type + '\0' + std::string(4, '\0') + value;
  PutLittle32(attribute, name.size() + type.size() + 2, int32_t(value.size()));
  // The table holds offsets into the file; the first chunk after it starts with small numbers.
  for (size_t at = end; at + 8 <= exr.size(); at += 8) {
    uint64_t offset = 0;
    for (int i = 7; i >= 0; --i) offset = offset << 8 | uint8_t(exr[at + size_t(i)]);
    if (offset < end || offset >= exr.size()) break;
    offset += attribute.size();
    for (int i = 0; i < 8; ++i) exr[at + size_t(i)] = char(offset >> (8 * i));
  }
  return exr.insert(8, attribute);
}

// The host's image-size limits for one scope; the earlier ones come back at its end.
class ImageLimits {
 public:
  ImageLimits(long side, long pixels)
      : m_Side(Dovado::GetPrefLong(Dovado::PREF_MaxImageSide)), m_Pixels(Dovado::GetPrefLong(Dovado::PREF_MaxImagePixels)) {
    Dovado::SetPrefLong(Dovado::PREF_MaxImageSide, side);
    Dovado::SetPrefLong(Dovado::PREF_MaxImagePixels, pixels);
  }
  ~ImageLimits() {
    Dovado::SetPrefLong(Dovado::PREF_MaxImageSide, m_Side);
    Dovado::SetPrefLong(Dovado::PREF_MaxImagePixels, m_Pixels);
  }
  ImageLimits(const ImageLimits&) = delete;
  ImageLimits& operator=(const ImageLimits&) = delete;

 private:
  long m_Side, m_Pixels;
};

// A FIFO at path, watched while it exists: a reader that opens it (and would wait there for a
// writer for ever) is released by a writer that opens it and closes it again, and Blocked()
// tells that this happened.
class WatchedFifo {
 public:
  explicit WatchedFifo(const std::string& path) : m_Path(path) {
    m_Made = mkfifo(path.c_str(), 0600) == 0;
    m_Watcher = std::thread([this] {
      while (!m_Stop) {
        const int fd = ::open(m_Path.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only while a reader has it open
        if (fd >= 0) {
          m_Blocked = true;
          ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~WatchedFifo() {
    m_Stop = true;
    m_Watcher.join();
    ::unlink(m_Path.c_str());
  }
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  bool Made() const { return m_Made; }
  bool Blocked() const { return m_Blocked; }

 private:
  std::string m_Path;
  bool m_Made = false;
  std::atomic<bool> m_Stop{false}, m_Blocked{false};
  std::thread m_Watcher;
};

}  // namespace HostTests
