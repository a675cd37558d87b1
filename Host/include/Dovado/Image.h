#pragma once
// Host images. Pixels are stored interleaved, row after row: R, G, B, A as 16-bit integers
// (depth 6) or floats (depth 7), followed by the further channels the image has, as floats, in
// channel-number order. Row 0 is the bottom row of the picture; image files store the top row
// first, so readers and writers flip.
// Pixel centres lie at whole coordinates: pixel (x, y) covers [x - 0.5, x + 0.5] x [y - 0.5, y + 0.5].
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Parameter.h"
#include "TagList.h"
#include "Tags.h"
#include "Threads.h"
#include "Types.h"

namespace Dovado {

class DovadoDoc;

class Image : public Parameter {
 public:
  // Further channels an image can carry: velocity x, y (22, 23), world position x, y, z (24..26),
  // normal x, y, z (27..29).
  static constexpr int kExtraChannels = CHAN_NORMZ - CHAN_VELX + 1;

  ~Image() override;
  uint32_t SizeOf() override { return sizeof(Image); }
  Parameter* Copy() override { return CopyOfImage(false); }
  ID GetDataType() const override { return CLSID_DataType_Image; }

  // Geometry.
  int Width = 0, Height = 0;
  int Depth = DEPTH_Int16;   // 6 or less: 16-bit integer; 7 or more: 32-bit float
  double XScale = 1.0, YScale = 1.0;
  int YOffset = 0;           // moved by field rendering

  bool IsFloat() const { return Depth >= DEPTH_Float32; }
  bool HasChannel(int channel) const;
  // Further channels present, in channel-number order (22, 23, 24, ...).
  const std::vector<int>& GetExtraChannels() const { return m_Extra; }

  // Attributes (full-resolution size, field number, ...). Width, height and depth read there too.
  bool SetAttrsTagList(const TagList& tags);
  const TagList& GetAttrs() const { return m_Attrs; }

  // Row access: the runners walk rows and advance by PixelStride() bytes.
  uint8_t* GetRowPtr(int y) { return m_Data + size_t(y) * m_RowStride; }
  const uint8_t* GetRowPtr(int y) const { return m_Data + size_t(y) * m_RowStride; }
  int PixelStride() const { return m_PixelStride; }
  size_t RowStride() const { return m_RowStride; }

  // Whole-pixel read and write at a pixel address (all channels travel together). An integer
  // image read as float gives value / 65535; a float image read as integer gives value x 65535,
  // rounded and clamped. Channels the image lacks read as 0 and are not written.
  inline void ReadPixel(const uint8_t* at, Pixel& p) const;
  inline void ReadPixel(const uint8_t* at, FltPixel& p) const;
  inline void WritePixel(uint8_t* at, const Pixel& p);
  inline void WritePixel(uint8_t* at, const FltPixel& p);

  // Pixel access without bounds test.
  void GetPixel(int x, int y, Pixel& p) const { ReadPixel(GetRowPtr(y) + size_t(x) * m_PixelStride, p); }
  void GetPixel(int x, int y, FltPixel& p) const { ReadPixel(GetRowPtr(y) + size_t(x) * m_PixelStride, p); }
  void SetPixel(int x, int y, const Pixel& p) { WritePixel(GetRowPtr(y) + size_t(x) * m_PixelStride, p); }
  void SetPixel(int x, int y, const FltPixel& p) { WritePixel(GetRowPtr(y) + size_t(x) * m_PixelStride, p); }

  // Bilinear point samplers at 16.16 fixed-point positions. B: neighbours outside are transparent
  // black; W: wrapping; D: the border repeats. Integer results are rounded.
  void SamplePixelB(int32_t x, int32_t y, Pixel& p) const;
  void SamplePixelW(int32_t x, int32_t y, Pixel& p) const;
  void SamplePixelD(int32_t x, int32_t y, Pixel& p) const;
  void SamplePixelB(int32_t x, int32_t y, FltPixel& p) const;
  void SamplePixelW(int32_t x, int32_t y, FltPixel& p) const;
  void SamplePixelD(int32_t x, int32_t y, FltPixel& p) const;

  // Area samplers: the average over the axis-aligned box around the four 16.16 corners (in any
  // order), at least one pixel wide, from summed-area tables prepared by UseSAT. The tables hold
  // the pixels as they were when they were built: sample only images that no longer change.
  void UseSAT();
  void SampleAreaB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, Pixel& p) const;
  void SampleAreaW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, Pixel& p) const;
  void SampleAreaD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, Pixel& p) const;
  void SampleAreaB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, FltPixel& p) const;
  void SampleAreaW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, FltPixel& p) const;
  void SampleAreaD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, FltPixel& p) const;

  // New images (one reference for the caller; null on failure).
  // clear false: a full copy of pixels and geometry; true: same format and size, pixels zero.
  Image* CopyOfImage(bool clear) const;
  Image* ResizeOfImage(int width, int height) const;
  // Angles in degrees; positions, pivot and sizes in normalised image coordinates.
  Image* TransformOf(double xPos, double yPos, double xPivot, double yPivot, double xSize, double ySize,
                     double angle, EdgeModes edges) const;
  // BLUR_* tags: type 0 box, 1 soften, 2 Bartlett, 3 sharpen, 4 Gaussian; sizes are fractions of
  // the width.
  Image* BlurOfImageTagList(const TagList& tags) const;

  // In place.
  bool CSConvertTagList(int from, int to, const TagList& tags);
  void Fill(const Pixel& p, const TagList& tags = TagList());
  void Fill(const FltPixel& p, const TagList& tags = TagList());

  // Runs job(this, data, i) for every i < count on the worker threads (see Threads.h).
  template <class T>
  bool DoMultiProcess(void (*job)(Image*, T*, int), T* data, int count, void* = nullptr, bool = false) {
    struct Context {
      void (*job)(Image*, T*, int);
      T* data;
      Image* image;
    } context{job, data, this};
    return RunOnWorkers(
        count, [](void* c, int i) {
          auto* ctx = static_cast<Context*>(c);
          ctx->job(ctx->image, ctx->data, i);
        },
        &context);
  }

  // Offset in bytes of a further channel within a pixel, or -1 when the image lacks it.
  int ChannelOffset(int channel) const;

 private:
  friend Image* NewImageTagList(const TagList& tags);

  Image() = default;
  bool Allocate(int width, int height, int depth, const std::vector<int>& extra);
  template <class P, int Edge>
  void SampleBilinear(int32_t x, int32_t y, P& p) const;
  template <class P>
  void SampleArea(int edge, const int32_t* xs, const int32_t* ys, P& p) const;
  struct SATables;
  // The summed-area tables, built on first use.
  const SATables& GetSAT() const;

  void* m_Block = nullptr;     // the allocation; m_Data is its first cache-line boundary
  size_t m_MappedBytes = 0;    // length of a block mapped from the system, 0 for a heap block
  uint8_t* m_Data = nullptr;
  int m_PixelStride = 0;
  size_t m_RowStride = 0;
  std::vector<int> m_Extra;
  int m_ExtraOffset[kExtraChannels] = {-1, -1, -1, -1, -1, -1, -1, -1};  // velocity x, y, position x, y, z, normal x, y, z
  bool m_HasExtra = false;  // lets plain RGBA images skip the further channels per pixel
  TagList m_Attrs;
  mutable SATables* m_SAT = nullptr;
  mutable std::once_flag m_SATOnce;
};

// A new zero-filled image from IMG_* tags: width, height, repeated channel numbers, a like-image
// (format, size, channels, scales and attributes; an explicit width and height drop the
// full-resolution attributes), scales, depth (default: the like-image's, else the document's).
Image* NewImageTagList(const TagList& tags);

// Whether an image of the size may be made from a file (or other outside data that only claims
// its size): at most PREF_MaxImageSide on either side and PREF_MaxImagePixels in all. Readers
// ask before they allocate anything; false with a message that names the size and the limit.
bool ImageSizeAllowed(int64_t width, int64_t height, std::string& why);
// Why an image of that size was not made, for a tool's message: "not enough memory to make a W x H
// image" for a size images may have, otherwise "cannot make a W x H image".
std::string ImageNotMade(int64_t width, int64_t height);

// The pixel blocks of large images (4 MiB and more) go, when their image is freed, into a pool
// that the next image of the same block size takes them from, cleared on the workers. The pool
// holds at most the preference PREF_ImagePoolMB (MiB; 0 switches it off); the blocks freed
// longest ago leave first. ImagePoolBytes tells what it holds now; EmptyImagePool gives every
// block back to the system.
size_t ImagePoolBytes();
void EmptyImagePool();

// Levels on channels first..last (3 = alpha), in place: v' = clamp((v - low) / (high - low)),
// then v'^(1 / gamma), then contract (ce < 0) or expand (ce > 0): v' = clamp(v' + ce * v' (1 - v') * 2).
void DoLevels(Image* image, double contractExpand, double gamma, int low, int high, int firstChannel, int lastChannel);

// ---- inline pixel conversion ----

namespace detail {
inline uint32_t FloatToInt16(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  return uint32_t(v * 65535.0f + 0.5f);
}
}  // namespace detail

inline void Image::ReadPixel(const uint8_t* at, Pixel& p) const {
  if (!IsFloat()) {
    uint16_t c[4];
    std::memcpy(c, at, sizeof c);
    p.R = c[0]; p.G = c[1]; p.B = c[2]; p.A = c[3];
  } else {
    float c[4];
    std::memcpy(c, at, sizeof c);
    p.R = detail::FloatToInt16(c[0]); p.G = detail::FloatToInt16(c[1]);
    p.B = detail::FloatToInt16(c[2]); p.A = detail::FloatToInt16(c[3]);
  }
  if (!m_HasExtra) {
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
    return;
  }
  float* extras[kExtraChannels] = {&p.VelX, &p.VelY, &p.PosX, &p.PosY, &p.PosZ, &p.NormX, &p.NormY, &p.NormZ};
  for (int i = 0; i < kExtraChannels; ++i) {
    if (m_ExtraOffset[i] >= 0) std::memcpy(extras[i], at + m_ExtraOffset[i], sizeof(float));
    else *extras[i] = 0.0f;
  }
}

inline void Image::ReadPixel(const uint8_t* at, FltPixel& p) const {
  if (IsFloat()) {
    float c[4];
    std::memcpy(c, at, sizeof c);
    p.R = c[0]; p.G = c[1]; p.B = c[2]; p.A = c[3];
  } else {
    uint16_t c[4];
    std::memcpy(c, at, sizeof c);
    constexpr float k = 1.0f / 65535.0f;
    p.R = c[0] * k; p.G = c[1] * k; p.B = c[2] * k; p.A = c[3] * k;
  }
  if (!m_HasExtra) {
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
    return;
  }
  float* extras[kExtraChannels] = {&p.VelX, &p.VelY, &p.PosX, &p.PosY, &p.PosZ, &p.NormX, &p.NormY, &p.NormZ};
  for (int i = 0; i < kExtraChannels; ++i) {
    if (m_ExtraOffset[i] >= 0) std::memcpy(extras[i], at + m_ExtraOffset[i], sizeof(float));
    else *extras[i] = 0.0f;
  }
}

inline void Image::WritePixel(uint8_t* at, const Pixel& p) {
  if (!IsFloat()) {
    const uint16_t c[4] = {uint16_t(p.R > 65535u ? 65535u : p.R), uint16_t(p.G > 65535u ? 65535u : p.G),
                           uint16_t(p.B > 65535u ? 65535u : p.B), uint16_t(p.A > 65535u ? 65535u : p.A)};
    std::memcpy(at, c, sizeof c);
  } else {
    constexpr float k = 1.0f / 65535.0f;
    const float c[4] = {p.R * k, p.G * k, p.B * k, p.A * k};
    std::memcpy(at, c, sizeof c);
  }
  if (!m_HasExtra) return;
  const float extras[kExtraChannels] = {p.VelX, p.VelY, p.PosX, p.PosY, p.PosZ, p.NormX, p.NormY, p.NormZ};
  for (int i = 0; i < kExtraChannels; ++i)
    if (m_ExtraOffset[i] >= 0) std::memcpy(at + m_ExtraOffset[i], &extras[i], sizeof(float));
}

inline void Image::WritePixel(uint8_t* at, const FltPixel& p) {
  if (IsFloat()) {
    const float c[4] = {p.R, p.G, p.B, p.A};
    std::memcpy(at, c, sizeof c);
  } else {
    const uint16_t c[4] = {uint16_t(detail::FloatToInt16(p.R)), uint16_t(detail::FloatToInt16(p.G)),
                           uint16_t(detail::FloatToInt16(p.B)), uint16_t(detail::FloatToInt16(p.A))};
    std::memcpy(at, c, sizeof c);
  }
  if (!m_HasExtra) return;
  const float extras[kExtraChannels] = {p.VelX, p.VelY, p.PosX, p.PosY, p.PosZ, p.NormX, p.NormY, p.NormZ};
  for (int i = 0; i < kExtraChannels; ++i)
    if (m_ExtraOffset[i] >= 0) std::memcpy(at + m_ExtraOffset[i], &extras[i], sizeof(float));
}

}  // namespace Dovado
