// Choosing the format, the temporary-file discipline and the text dump.
#include "ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "ImageFileInternal.h"
#include "RegularFile.h"

namespace Dovado {

namespace ImageFiles {

// Closes a stream that Commit never closed. It removes the temporary file unless Commit renamed
// it. If mkstemp failed, m_Path is still empty and nothing is unlinked; if fdopen failed, m_Path
// is already set, so the empty file it left is removed here.
TempFile::~TempFile() {
  if (m_Stream) std::fclose(m_Stream);
  if (!m_Committed && !m_Path.empty()) ::unlink(m_Path.c_str());
}

// mkstemp replaces the six X's with unique characters and creates the file in the target's own
// folder, so the final rename stays within one file system. Writing through &name[0] relies on
// std::string's contiguous, writable buffer.
bool TempFile::Open(const std::string& target, std::string& error) {
  m_Target = target;
  std::string name = target + ".XXXXXX";
  const int fd = ::mkstemp(&name[0]);
  if (fd < 0) {
    error = target + ": cannot create a file there: " + std::strerror(errno);
    return false;
  }
  m_Path = std::move(name);  // a move: nothing to allocate while the file exists unrecorded
  // mkstemp makes the file private; an image file is an ordinary document.
  ::fchmod(fd, 0644);
  m_Stream = ::fdopen(fd, "wb");
  // The descriptor is closed by hand because no stream owns it yet; the destructor still unlinks
  // the file through m_Path.
  if (!m_Stream) {
    ::close(fd);
    error = target + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

// ferror catches write failures the callers did not check one by one. fclose flushes what is still
// buffered and can fail by itself, for example on a full disk. m_Stream is cleared before the
// check, so the destructor never closes it twice. On any failure m_Committed stays false and the
// temporary file is removed.
bool TempFile::Commit(std::string& error) {
  if (m_Stream) {
    const bool failed = std::ferror(m_Stream) != 0;
    const int closed = std::fclose(m_Stream);
    m_Stream = nullptr;
    if (failed || closed != 0) {
      error = m_Target + ": write failed: " + std::strerror(errno);
      return false;
    }
  }
  // On POSIX, rename replaces an existing target in one step, so readers see either the old file
  // or the whole new one.
  if (std::rename(m_Path.c_str(), m_Target.c_str()) != 0) {
    error = m_Target + ": cannot replace the file: " + std::strerror(errno);
    return false;
  }
  m_Committed = true;
  return true;
}

// Alpha is clamped to [0, 1] before dividing. R 0.25 at A 0.5 gives 0.5 before conversion, and
// zero alpha gives black colour.
void Unpremultiply(const FltPixel& p, uint16_t out[4]) {
  const float a = std::min(1.0f, std::max(0.0f, p.A));
  const float c[3] = {p.R, p.G, p.B};
  for (int i = 0; i < 3; ++i) out[i] = uint16_t(detail::FloatToInt16(a > 0.0f ? c[i] / a : 0.0f));
  out[3] = uint16_t(detail::FloatToInt16(a));
}

// Colours are scaled by 65535 / a and rounded to nearest by adding a/2. The arithmetic is 64-bit
// because a 32-bit channel times 65535 overflows 32 bits. Colours above alpha are capped at 65535.
// Example: c 16384, a 32768 gives (1073725440 + 16384) / 32768 = 32768. Zero alpha gives 0.
void Unpremultiply(const Pixel& p, uint16_t out[4]) {
  const uint32_t a = std::min(p.A, 65535u);
  const uint32_t c[3] = {p.R, p.G, p.B};
  for (int i = 0; i < 3; ++i)
    out[i] = a ? uint16_t(std::min<uint64_t>(65535u, (uint64_t(c[i]) * 65535u + a / 2) / a)) : 0;
  out[3] = uint16_t(a);
}

namespace {

// Any channel ID not listed is printed as "?".
const char* ChannelName(int channel) {
  switch (channel) {
    case CHAN_VELX: return "VelX";
    case CHAN_VELY: return "VelY";
    case CHAN_POSX: return "PosX";
    case CHAN_POSY: return "PosY";
    case CHAN_POSZ: return "PosZ";
    case CHAN_NORMX: return "NormX";
    case CHAN_NORMY: return "NormY";
    case CHAN_NORMZ: return "NormZ";
    default: return "?";
  }
}

// A header line comes first, then one line per pixel: "x y:", then R G B A, then each extra
// channel. The float pixel is read for every image because the extra channels come from it.
// Integer images are read a second time to print their stored integers. %.9g has enough digits to
// give back every float exactly.
void WriteTextPixels(const Image& image, FILE* out) {
  std::fprintf(out, "width %d height %d depth %d\nchannels R G B A", image.Width, image.Height, image.Depth);
  for (const int c : image.GetExtraChannels()) std::fprintf(out, " %s", ChannelName(c));
  std::fprintf(out, "\n");
  // Top row first, as in the image files; coordinates are the image's own (row 0 at the bottom).
  for (int y = image.Height - 1; y >= 0; --y)
    for (int x = 0; x < image.Width; ++x) {
      std::fprintf(out, "%d %d:", x, y);
      FltPixel f;
      image.GetPixel(x, y, f);
      if (image.IsFloat()) {
        std::fprintf(out, " %.9g %.9g %.9g %.9g", double(f.R), double(f.G), double(f.B), double(f.A));
      } else {
        Pixel p;
        image.GetPixel(x, y, p);
        std::fprintf(out, " %u %u %u %u", p.R, p.G, p.B, p.A);
      }
      for (const int c : image.GetExtraChannels()) std::fprintf(out, " %.9g", double(f.GetChannel(c)));
      std::fprintf(out, "\n");
    }
}

}  // namespace

// The fprintf calls are not checked one by one; Commit's ferror check reports any of them that
// failed.
bool WriteText(const Image& image, const std::string& path, std::string& error) {
  TempFile temp;
  if (!temp.Open(path, error)) return false;
  WriteTextPixels(image, temp.Stream());
  return temp.Commit(error);
}

}  // namespace ImageFiles

// The last dot counts only when no '/' follows it, so "v1.2/name" is IFF_Unknown. "Shot.PNG"
// lowers to "png" and gives IFF_PNG. A trailing dot leaves an empty extension, which is
// IFF_Unknown.
ImageFileFormat ImageFormatOfName(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return IFF_Unknown;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == "png") return IFF_PNG;
  if (ext == "exr") return IFF_EXR;
  if (ext == "txt") return IFF_Text;
  return IFF_Unknown;
}

Image* ReadImageFile(const std::string& path, std::string& error, const ImageReadOptions& options) {
  // When the stream is null, this returns null and leaves error as OpenRegularFile set it.
  const std::unique_ptr<FILE, int (*)(FILE*)> opened(OpenRegularFile(path, error), &std::fclose);
  FILE* file = opened.get();  // closed also when a reader lets std::bad_alloc out
  if (!file) return nullptr;
  unsigned char magic[8] = {};
  const size_t got = std::fread(magic, 1, sizeof magic, file);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const unsigned char kExr[4] = {0x76, 0x2F, 0x31, 0x01};
  Image* image = nullptr;
  // A PNG must match all eight signature bytes and is rewound so its reader starts at the
  // signature. OpenEXR needs only the four magic bytes and is not rewound, because ReadExr seeks
  // by itself. Files shorter than four bytes get the message below.
  if (got == sizeof magic && std::memcmp(magic, kPng, sizeof kPng) == 0) {
    std::rewind(file);
    image = ImageFiles::ReadPng(path, file, options.Depth, error);
  } else if (got >= sizeof kExr && std::memcmp(magic, kExr, sizeof kExr) == 0) {
    image = ImageFiles::ReadExr(path, file, options.Depth, error);
  } else {
    error = path + ": not a PNG or OpenEXR file";
  }
  return image;
}

// The format comes from the extension alone; text output ignores options.
bool WriteImageFile(const Image& image, const std::string& path, std::string& error, const ImageWriteOptions& options) {
  switch (ImageFormatOfName(path)) {
    case IFF_PNG: return ImageFiles::WritePng(image, path, options, error);
    case IFF_EXR: return ImageFiles::WriteExr(image, path, options, error);
    case IFF_Text: return ImageFiles::WriteText(image, path, error);
    default: error = path + ": unknown image file type (use .png, .exr or .txt)"; return false;
  }
}

}  // namespace Dovado
