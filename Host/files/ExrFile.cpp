// OpenEXR through the OpenEXR library: R, G, B and A of scan-line or tiled files, read as float
// (half channels are widened), written as half or float; the normal channels "N.X", "N.Y" and
// "N.Z" travel as the image's normal channels. The library reports every failure by
// an exception, which becomes a message naming the file.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <half.h>

#include <exception>
#include <vector>

#include "ImageFileInternal.h"

namespace Dovado {
namespace ImageFiles {

namespace {

constexpr const char* kChannelNames[4] = {"R", "G", "B", "A"};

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
  std::vector<T> normals;
  if (image.HasChannel(CHAN_NORMX) || image.HasChannel(CHAN_NORMY) || image.HasChannel(CHAN_NORMZ))
    WriteNormals(image, type, header, frame, normals);
  Imf::OutputFile file(path.c_str(), header);
  file.setFrameBuffer(frame);
  file.writePixels(image.Height);
}

}  // namespace

Image* ReadExr(const std::string& path, int depth, std::string& error) {
  Image* image = nullptr;
  try {
    Imf::InputFile file(path.c_str());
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
    TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height),
                 TagItem(IMG_Depth, depth == DEPTH_Int16 ? DEPTH_Int16 : DEPTH_Float32)};
    const bool normals = HasNormals(file.header());
    if (normals)
      for (const int channel : kNormalChannels) tags.Add(IMG_Channel, channel);
    image = NewImageTagList(tags);
    if (!image) {
      error = path + ": image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
      return nullptr;
    }
    std::vector<float> rgba(size_t(width) * size_t(height) * 4);
    ReadChannels(file, window, rgba);
    StorePixels(rgba, *image);
    if (normals) ReadNormals(file, window, *image);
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
