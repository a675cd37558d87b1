// OpenEXR through the OpenEXR library: R, G, B and A of scan-line or tiled files, read as float
// (half channels are widened), written as half or float. The library reports every failure by
// an exception, which becomes a message naming the file.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <Iex.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <half.h>

#include <cstring>
#include <exception>
#include <new>
#include <vector>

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

// Reads one NUL-ended name of at most 255 characters.
bool ReadName(FILE* file, char name[256]) {
  for (int i = 0; i < 256; ++i) {
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    name[i] = char(c);
    if (c == 0) return true;
  }
  return false;
}

inline int32_t LittleEndian32(const unsigned char* b) {
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Walks the header (each part's, in a multi-part file) without allocating anything: every
// attribute must fit in the file, and the data window and the tiles must each be an image the
// host allows. The library would otherwise allocate what the header claims before it finds the
// data missing. True when nothing is wrong or the header is too broken to tell (the library then
// says what is wrong); false with the reason in why.
bool CheckHeaders(FILE* file, std::string& why) {
  unsigned char word[16];
  if (fseeko(file, 0, SEEK_END) != 0) return true;
  const int64_t fileSize = int64_t(ftello(file));
  if (fseeko(file, 0, SEEK_SET) != 0 || std::fread(word, 1, 8, file) != 8) return true;
  const bool multiPart = (LittleEndian32(word + 4) & 0x1000) != 0;
  char name[256], type[256];
  for (int part = 0; part < 100000; ++part) {
    int attributes = 0;
    for (;; ++attributes) {
      if (attributes > 100000 || !ReadName(file, name)) return true;
      if (name[0] == 0) break;
      if (!ReadName(file, type) || std::fread(word, 1, 4, file) != 4) return true;
      const int64_t size = LittleEndian32(word);
      if (size < 0 || size > fileSize - int64_t(ftello(file))) {
        why = "corrupt OpenEXR header (the attribute \"" + std::string(name) + "\" claims " + std::to_string(size) +
              " bytes)";
        return false;
      }
      if (std::strcmp(name, "dataWindow") == 0 && std::strcmp(type, "box2i") == 0 && size == 16) {
        if (std::fread(word, 1, 16, file) != 16) return true;
        const int64_t width = int64_t(LittleEndian32(word + 8)) - LittleEndian32(word) + 1;
        const int64_t height = int64_t(LittleEndian32(word + 12)) - LittleEndian32(word + 4) + 1;
        if (!ImageSizeAllowed(width, height, why)) return false;
      } else if (std::strcmp(name, "tiles") == 0 && std::strcmp(type, "tiledesc") == 0 && size == 9) {
        if (std::fread(word, 1, 9, file) != 9) return true;
        const int64_t width = uint32_t(LittleEndian32(word)), height = uint32_t(LittleEndian32(word + 4));
        if (!ImageSizeAllowed(width, height, why)) {
          why = "OpenEXR tiles: " + why;
          return false;
        }
      } else if (fseeko(file, off_t(size), SEEK_CUR) != 0) {
        return true;
      }
    }
    if (!multiPart || attributes == 0) return true;  // an empty header ends the list of parts
  }
  return true;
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

void StorePixels(const std::vector<float>& rgba, Image& image) {
  const float* in = rgba.data();
  for (int row = 0; row < image.Height; ++row) {
    const int y = image.Height - 1 - row;
    for (int x = 0; x < image.Width; ++x, in += 4) {
      FltPixel p;
      p.R = in[0]; p.G = in[1]; p.B = in[2]; p.A = in[3];
      image.SetPixel(x, y, p);
    }
  }
}

template <class T>
void WriteChannels(const Image& image, Imf::PixelType type, const std::string& path) {
  const size_t width = size_t(image.Width);
  std::vector<T> rgba(width * size_t(image.Height) * 4);
  T* out = rgba.data();
  for (int row = 0; row < image.Height; ++row) {
    const int y = image.Height - 1 - row;
    for (int x = 0; x < image.Width; ++x, out += 4) {
      FltPixel p;
      image.GetPixel(x, y, p);
      out[0] = T(p.R); out[1] = T(p.G); out[2] = T(p.B); out[3] = T(p.A);
    }
  }
  Imf::Header header(image.Width, image.Height, float(image.XScale / image.YScale));
  Imf::FrameBuffer frame;
  for (int c = 0; c < 4; ++c) {
    header.channels().insert(kChannelNames[c], Imf::Channel(type));
    frame.insert(kChannelNames[c], Imf::Slice(type, reinterpret_cast<char*>(rgba.data() + c), 4 * sizeof(T), width * 4 * sizeof(T)));
  }
  Imf::OutputFile file(path.c_str(), header);
  file.setFrameBuffer(frame);
  file.writePixels(image.Height);
}

}  // namespace

Image* ReadExr(const std::string& path, FILE* stream, int depth, std::string& error) {
  // The header may claim any size; nothing of that size is allocated, not even by the library,
  // before it is checked.
  std::string why;
  if (!CheckHeaders(stream, why)) {
    error = path + ": " + why;
    return nullptr;
  }
  Image* image = nullptr;
  try {
    std::rewind(stream);
    FileStream input(stream, path);
    Imf::InputFile file(input);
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
    image = NewImageTagList(TagList{TagItem(IMG_Width, width), TagItem(IMG_Height, height),
                                    TagItem(IMG_Depth, depth == DEPTH_Int16 ? DEPTH_Int16 : DEPTH_Float32)});
    if (!image) {
      error = path + ": image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
      return nullptr;
    }
    std::vector<float> rgba(size_t(width) * size_t(height) * 4);
    ReadChannels(file, window, rgba);
    StorePixels(rgba, *image);
    return image;
  } catch (const std::bad_alloc&) {
    if (image) image->Recycle();
    error = path + ": out of memory reading the OpenEXR file";
    return nullptr;
  } catch (const std::exception& e) {
    if (image) image->Recycle();
    error = path + ": corrupt or truncated OpenEXR file (" + e.what() + ")";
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
  try {
    if (options.ExrHalf) WriteChannels<half>(image, Imf::HALF, temp.Path());
    else WriteChannels<float>(image, Imf::FLOAT, temp.Path());
  } catch (const std::exception& e) {
    error = path + ": cannot write OpenEXR file (" + e.what() + ")";
    return false;
  }
  return temp.Commit(error);
}

}  // namespace ImageFiles
}  // namespace Dovado
