// OpenEXR through the OpenEXR library: R, G, B and A of scan-line or tiled files, read as float
// (half channels are widened), written as half or float; the normal channels "N.X", "N.Y" and
// "N.Z" travel as the image's normal channels. The library reports every failure by
// an exception, which becomes a message naming the file.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <Iex.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#include <half.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "Dovado/Memory.h"
#include "ImageFileInternal.h"

namespace Dovado {
namespace ImageFiles {

namespace {

constexpr const char* kChannelNames[4] = {"R", "G", "B", "A"};

// The library reads through this from the file the caller opened (and checked to be a file).
class FileStream : public Imf::IStream {
 public:
  FileStream(FILE* file, const std::string& path) : Imf::IStream(path.c_str()), m_File(file) {}
  bool read(char c[], int n) override {
    if (n < 0 || std::fread(c, 1, size_t(n), m_File) != size_t(n)) throw Iex::InputExc("unexpected end of file");
    return true;
  }
  uint64_t tellg() override { return uint64_t(ftello(m_File)); }
  void seekg(uint64_t pos) override {
    if (fseeko(m_File, off_t(pos), SEEK_SET) != 0) throw Iex::InputExc("cannot seek in the file");
  }
  void clear() override { std::clearerr(m_File); }

 private:
  FILE* m_File;
};

// The library writes through this into the file the caller made (the temporary file of a write),
// so that opening it again by name cannot fail for reasons of its own.
class FileOutStream : public Imf::OStream {
 public:
  FileOutStream(FILE* file, const std::string& path) : Imf::OStream(path.c_str()), m_File(file) {}
  void write(const char c[], int n) override {
    if (n < 0 || std::fwrite(c, 1, size_t(n), m_File) != size_t(n)) throw Iex::IoExc(std::strerror(errno));
  }
  uint64_t tellp() override { return uint64_t(ftello(m_File)); }
  void seekp(uint64_t pos) override {
    if (fseeko(m_File, off_t(pos), SEEK_SET) != 0) throw Iex::IoExc(std::strerror(errno));
  }

 private:
  FILE* m_File;
};

// Walks the header (each part's, in a multi-part file) as the library reads it, without
// allocating anything. The library allocates what an attribute claims before it finds the data
// missing, so every claim must fit in what is left of the file; and the data window and the
// tiles must each be an image the host allows. Attributes of fixed size are read at that size
// and channel lists up to their empty name, whatever their size field says, as the library
// does, so that the walk stays where the library is.
class HeaderWalk {
 public:
  explicit HeaderWalk(FILE* file) : m_File(file) {
    if (fseeko(file, 0, SEEK_END) == 0) m_Size = int64_t(ftello(file));
    fseeko(file, 0, SEEK_SET);
  }

  // True when nothing is wrong or the header is too broken to tell (the library then says what
  // is wrong); false with the reason in why.
  bool Check(std::string& why) {
    unsigned char start[8];
    if (!Read(start, 8)) return true;
    const bool multiPart = (LittleEndian32(start + 4) & 0x1000) != 0;
    for (int part = 0; part < 100000; ++part) {
      int attributes = 0;
      for (;; ++attributes) {
        std::string name, type;
        int32_t size = 0;
        if (attributes > 100000 || !Name(name)) return true;
        if (name.empty()) break;
        if (!Name(type) || !Int(size) || size < 0) return true;
        if (size > Left()) {
          Claims(name, size, why);
          return false;
        }
        Outcome outcome = Value(name, type, size, why);
        if (outcome != Fine) return outcome == Unknown;
      }
      if (!multiPart || attributes == 0) return true;  // an empty header ends the list of parts
    }
    return true;
  }

 private:
  enum Outcome { Fine, Unknown, Refused };

  static int32_t LittleEndian32(const unsigned char* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  int64_t Left() const { return m_Size - int64_t(ftello(m_File)); }
  bool Read(unsigned char* out, size_t n) { return std::fread(out, 1, n, m_File) == n; }
  bool Skip(int64_t n) { return n >= 0 && n <= Left() && fseeko(m_File, off_t(n), SEEK_CUR) == 0; }
  bool Int(int32_t& v) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    v = LittleEndian32(b);
    return true;
  }
  // Up to 256 characters, ended by a NUL or by the 256th, as the library reads names.
  bool Name(std::string& name) {
    for (int i = 0; i < 256; ++i) {
      const int c = std::fgetc(m_File);
      if (c == EOF) return false;
      if (c == 0) return true;
      name += char(c);
    }
    return true;
  }
  static void Claims(const std::string& name, int64_t size, std::string& why) {
    why = "corrupt OpenEXR header (the attribute \"" + name + "\" claims " + std::to_string(size) + " bytes)";
  }

  Outcome Value(const std::string& name, const std::string& type, int32_t size, std::string& why) {
    static const struct {
      const char* Type;
      int Size;
    } kFixed[] = {{"box2i", 16}, {"box2f", 16},  {"compression", 1}, {"lineOrder", 1},      {"envmap", 1},
                  {"deepImageState", 1}, {"float", 4}, {"double", 8}, {"int", 4},        {"v2i", 8},
                  {"v2f", 8},     {"v2d", 16},    {"v3i", 12},        {"v3f", 12},           {"v3d", 24},
                  {"m33f", 36},   {"m33d", 72},   {"m44f", 64},       {"m44d", 128},         {"chromaticities", 32},
                  {"keycode", 28}, {"timecode", 8}, {"rational", 8},  {"tiledesc", 9}};
    unsigned char value[128];
    for (const auto& fixed : kFixed) {
      if (type != fixed.Type) continue;
      if (!Read(value, size_t(fixed.Size))) return Unknown;
      if (name == "dataWindow" && type == "box2i") {
        const int64_t width = int64_t(LittleEndian32(value + 8)) - LittleEndian32(value) + 1;
        const int64_t height = int64_t(LittleEndian32(value + 12)) - LittleEndian32(value + 4) + 1;
        if (!ImageSizeAllowed(width, height, why)) return Refused;
      }
      // The library makes a table of this many chunk offsets, each of 8 bytes in the file.
      if (name == "chunkCount" && type == "int" &&
          (LittleEndian32(value) < 0 || int64_t(LittleEndian32(value)) * 8 > Left())) {
        Claims(name, int64_t(LittleEndian32(value)) * 8, why);
        return Refused;
      }
      if (name == "tiles" && type == "tiledesc" &&
          !ImageSizeAllowed(uint32_t(LittleEndian32(value)), uint32_t(LittleEndian32(value + 4)), why)) {
        why = "OpenEXR tiles: " + why;
        return Refused;
      }
      return Fine;
    }
    if (type == "chlist") {
      for (int channels = 0; channels < 100000; ++channels) {
        std::string channel;
        if (!Name(channel)) return Unknown;
        if (channel.empty()) return Fine;
        if (!Skip(16)) return Unknown;
      }
      return Unknown;
    }
    if (type == "preview") {
      unsigned char dims[8];
      if (!Read(dims, 8)) return Unknown;
      // Two 32-bit sides of 4 bytes a pixel: the product can pass 64 bits, so compare before scaling.
      const uint64_t pixels = uint64_t(uint32_t(LittleEndian32(dims))) * uint32_t(LittleEndian32(dims + 4));
      if (pixels > uint64_t(std::max<int64_t>(Left(), 0)) / 4) {
        Claims(name, pixels > uint64_t(INT64_MAX) / 4 ? INT64_MAX : int64_t(pixels * 4), why);
        return Refused;
      }
      return Skip(int64_t(pixels * 4)) ? Fine : Unknown;
    }
    if (type == "stringvector") {
      for (int64_t read = 0; read < size;) {
        int32_t length = 0;
        if (!Int(length) || length < 0) return Unknown;
        if (length > Left()) {
          Claims(name, length, why);
          return Refused;
        }
        if (!Skip(length)) return Unknown;
        read += 4 + int64_t(length);
      }
      return Fine;
    }
    // Texts, float lists (whole floats only) and attributes the library does not know: as many
    // bytes as they claim.
    return Skip(type == "floatvector" ? size / 4 * 4 : size) ? Fine : Unknown;
  }

  FILE* m_File;
  int64_t m_Size = 0;
};

// The library compresses and decompresses blocks of lines on threads of its own: as many as the
// host has workers. Its pool is process-wide, so it is resized only when the count changed.
int LibraryThreads() {
  const int threads = GetWorkerCount();
  if (Imf::globalThreadCount() != threads) Imf::setGlobalThreadCount(threads);
  return threads;
}

// Reads the four channels into rgba (4 floats a pixel, top row first). A file with luminance
// only fills R, G and B from it; a missing alpha reads as opaque.
void ReadChannels(Imf::InputFile& file, const Imath::Box2i& window, std::vector<float>& rgba) {
  const Imf::ChannelList& channels = file.header().channels();
  const bool luminanceOnly = !channels.findChannel("R") && !channels.findChannel("G") && !channels.findChannel("B") &&
                             channels.findChannel("Y");
  const size_t width = size_t(window.max.x - window.min.x + 1);
  auto slice = [&](int c, double fill) {
    return Imf::Slice::Make(Imf::FLOAT, rgba.data() + c, window, 4 * sizeof(float), width * 4 * sizeof(float), 1, 1, fill);
  };
  Imf::FrameBuffer frame;
  if (luminanceOnly) frame.insert("Y", slice(0, 0.0));
  else
    for (int c = 0; c < 3; ++c) frame.insert(kChannelNames[c], slice(c, 0.0));
  frame.insert("A", slice(3, 1.0));
  file.setFrameBuffer(frame);
  file.readPixels(window.min.y, window.max.y);
  if (luminanceOnly)
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = rgba[i + 2] = rgba[i];
}

// Row by row on the workers, straight into the image's rows.
void StorePixels(const std::vector<float>& rgba, Image& image) {
  const size_t width = size_t(image.Width);
  ForEachRow(image.Height, [&](int row) {
    const float* in = rgba.data() + size_t(row) * width * 4;
    uint8_t* out = image.GetRowPtr(image.Height - 1 - row);
    for (int x = 0; x < image.Width; ++x, in += 4, out += image.PixelStride()) {
      FltPixel p;
      p.R = in[0]; p.G = in[1]; p.B = in[2]; p.A = in[3];
      image.WritePixel(out, p);
    }
  });
}

constexpr const char* kNormalNames[3] = {"N.X", "N.Y", "N.Z"};
constexpr int kNormalChannels[3] = {CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ};

bool HasNormals(const Imf::Header& header) {
  for (const char* name : kNormalNames)
    if (header.channels().findChannel(name)) return true;
  return false;
}

// A second pass over the file for the normal channels (0 where the file lacks one of them).
void ReadNormals(Imf::InputFile& file, const Imath::Box2i& window, Image& image) {
  const size_t width = size_t(window.max.x - window.min.x + 1);
  std::vector<float> normals(width * size_t(image.Height) * 3);
  Imf::FrameBuffer frame;
  for (int c = 0; c < 3; ++c)
    frame.insert(kNormalNames[c], Imf::Slice::Make(Imf::FLOAT, normals.data() + c, window, 3 * sizeof(float),
                                                   width * 3 * sizeof(float), 1, 1, 0.0));
  file.setFrameBuffer(frame);
  file.readPixels(window.min.y, window.max.y);
  const float* in = normals.data();
  for (int row = 0; row < image.Height; ++row) {
    const int y = image.Height - 1 - row;
    for (int x = 0; x < image.Width; ++x, in += 3) {
      FltPixel p;
      image.GetPixel(x, y, p);
      p.NormX = in[0]; p.NormY = in[1]; p.NormZ = in[2];
      image.SetPixel(x, y, p);
    }
  }
}

template <class T>
void WriteNormals(const Image& image, Imf::PixelType type, Imf::Header& header, Imf::FrameBuffer& frame,
                  std::vector<T>& normals) {
  const size_t width = size_t(image.Width);
  normals.assign(width * size_t(image.Height) * 3, T(0));
  T* out = normals.data();
  for (int row = 0; row < image.Height; ++row) {
    const int y = image.Height - 1 - row;
    for (int x = 0; x < image.Width; ++x, out += 3) {
      FltPixel p;
      image.GetPixel(x, y, p);
      out[0] = T(p.NormX); out[1] = T(p.NormY); out[2] = T(p.NormZ);
    }
  }
  for (int c = 0; c < 3; ++c) {
    header.channels().insert(kNormalNames[c], Imf::Channel(type));
    frame.insert(kNormalNames[c], Imf::Slice(type, reinterpret_cast<char*>(normals.data() + c), 3 * sizeof(T),
                                             width * 3 * sizeof(T)));
  }
}

template <class T>
void WriteChannels(const Image& image, Imf::PixelType type, FILE* stream, const std::string& path) {
  const size_t width = size_t(image.Width);
  // Left unset: the rows below write every value, on the workers, which also take the first
  // touch of its pages instead of a zero-fill on this thread.
  const std::unique_ptr<T[]> rgba(new T[width * size_t(image.Height) * 4]);
  ForEachRow(image.Height, [&](int row) {
    T* out = rgba.get() + size_t(row) * width * 4;
    const uint8_t* in = image.GetRowPtr(image.Height - 1 - row);
    for (int x = 0; x < image.Width; ++x, out += 4, in += image.PixelStride()) {
      FltPixel p;
      image.ReadPixel(in, p);
      out[0] = T(p.R); out[1] = T(p.G); out[2] = T(p.B); out[3] = T(p.A);
    }
  });
  Imf::Header header(image.Width, image.Height, float(image.XScale / image.YScale));
  Imf::FrameBuffer frame;
  for (int c = 0; c < 4; ++c) {
    header.channels().insert(kChannelNames[c], Imf::Channel(type));
    frame.insert(kChannelNames[c], Imf::Slice(type, reinterpret_cast<char*>(rgba.get() + c), 4 * sizeof(T), width * 4 * sizeof(T)));
  }
  std::vector<T> normals;
  if (image.HasChannel(CHAN_NORMX) || image.HasChannel(CHAN_NORMY) || image.HasChannel(CHAN_NORMZ))
    WriteNormals(image, type, header, frame, normals);
  FileOutStream out(stream, path);
  Imf::OutputFile file(out, header, LibraryThreads());
  file.setFrameBuffer(frame);
  file.writePixels(image.Height);
}

}  // namespace

Image* ReadExr(const std::string& path, FILE* stream, int depth, std::string& error) {
  // The header may claim any size; nothing of that size is allocated, not even by the library,
  // before it is checked.
  std::string why;
  if (!HeaderWalk(stream).Check(why)) {
    error = path + ": " + why;
    return nullptr;
  }
  Image* image = nullptr;
  const uint64_t shortfalls = MemoryShortfalls();
  try {
    std::rewind(stream);
    FileStream input(stream, path);
    Imf::InputFile file(input, LibraryThreads());
    if (!file.isComplete()) {
      error = path + ": truncated OpenEXR file";
      return nullptr;
    }
    const Imath::Box2i window = file.header().dataWindow();
    const int64_t width = int64_t(window.max.x) - window.min.x + 1, height = int64_t(window.max.y) - window.min.y + 1;
    if (width < 1 || height < 1) {
      error = path + ": OpenEXR file without pixels";
      return nullptr;
    }
    if (!ImageSizeAllowed(width, height, why)) {
      error = path + ": " + why;
      return nullptr;
    }
    TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height),
                 TagItem(IMG_Depth, depth == DEPTH_Int16 ? DEPTH_Int16 : DEPTH_Float32)};
    const bool normals = HasNormals(file.header());
    if (normals)
      for (const int channel : kNormalChannels) tags.Add(IMG_Channel, channel);
    image = NewImageTagList(tags);
    if (!image) {
      error = path + ": " + ImageNotMade(width, height);
      return nullptr;
    }
    std::vector<float> rgba(size_t(width) * size_t(height) * 4);
    ReadChannels(file, window, rgba);
    StorePixels(rgba, *image);
    if (normals) ReadNormals(file, window, *image);
    return image;
  } catch (const std::bad_alloc&) {
    if (image) image->Recycle();
    error = path + ": out of memory reading the OpenEXR file";
    return nullptr;
  } catch (const std::exception& e) {
    if (image) image->Recycle();
    // The library turns some failures, memory running short among them, into exceptions of its own.
    error = MemoryShortfalls() != shortfalls ? path + ": out of memory reading the OpenEXR file"
                                             : path + ": corrupt or truncated OpenEXR file (" + e.what() + ")";
    return nullptr;
  }
}

bool WriteExr(const Image& image, const std::string& path, const ImageWriteOptions& options, std::string& error) {
  // Checked before the library sees it: its header refuses such an aspect only after it
  // allocated parts it then does not release.
  const double aspect = image.XScale / image.YScale;
  if (!PixelAspectStorable(aspect)) {
    error = path + ": cannot write OpenEXR file (the pixel aspect " + std::to_string(aspect) +
            " lies outside 1e-6 to 1e6)";
    return false;
  }
  TempFile temp;
  if (!temp.Open(path, error)) return false;
  const uint64_t shortfalls = MemoryShortfalls();
  try {
    if (options.ExrHalf) WriteChannels<half>(image, Imf::HALF, temp.Stream(), temp.Path());
    else WriteChannels<float>(image, Imf::FLOAT, temp.Stream(), temp.Path());
  } catch (const std::bad_alloc&) {
    error = path + ": out of memory writing the OpenEXR file";
    return false;
  } catch (const std::exception& e) {
    // The library turns some failures, memory running short among them, into exceptions of its own.
    error = MemoryShortfalls() != shortfalls ? path + ": out of memory writing the OpenEXR file"
                                             : path + ": cannot write OpenEXR file (" + e.what() + ")";
    return false;
  }
  return temp.Commit(error);
}

}  // namespace ImageFiles
}  // namespace Dovado
