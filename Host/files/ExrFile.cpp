// OpenEXR through the OpenEXR library: R, G, B and A of scan-line or tiled files, read as float
// (half channels are widened), written as half or float. The library reports every failure by
// an exception, which becomes a message naming the file.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#include <half.h>

#include <exception>
#include <vector>

#include "ImageFileInternal.h"

namespace Dovado {
namespace ImageFiles {

namespace {

constexpr const char* kChannelNames[4] = {"R", "G", "B", "A"};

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

template <class T>
void WriteChannels(const Image& image, Imf::PixelType type, const std::string& path) {
  const size_t width = size_t(image.Width);
  std::vector<T> rgba(width * size_t(image.Height) * 4);
  ForEachRow(image.Height, [&](int row) {
    T* out = rgba.data() + size_t(row) * width * 4;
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
    frame.insert(kChannelNames[c], Imf::Slice(type, reinterpret_cast<char*>(rgba.data() + c), 4 * sizeof(T), width * 4 * sizeof(T)));
  }
  Imf::OutputFile file(path.c_str(), header, LibraryThreads());
  file.setFrameBuffer(frame);
  file.writePixels(image.Height);
}

}  // namespace

Image* ReadExr(const std::string& path, int depth, std::string& error) {
  Image* image = nullptr;
  try {
    Imf::InputFile file(path.c_str(), LibraryThreads());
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
  } catch (const std::exception& e) {
    if (image) image->Recycle();
    error = path + ": corrupt or truncated OpenEXR file (" + e.what() + ")";
    return nullptr;
  }
}

bool WriteExr(const Image& image, const std::string& path, const ImageWriteOptions& options, std::string& error) {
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
