#pragma once
// The one way the plug-in touches a host image: a thin wrapper around a Dovado::Image that keeps
// a copy of its geometry and says whether it owns the host reference. All pixels live in the
// host image. Pixel access and sampling are small inline forwards that allocate nothing and take
// no lock, so the runners may read and write from many worker threads at once.
//
// Edge modes of the sampling operations: 1 wraps around, 2 repeats the border pixel, anything
// else reads transparent black outside the image.
#include <Dovado/Image.h>

#include <cstdint>

#include "KColor.h"
#include "KImageRegion.h"
#include "KMemory.h"
#include "KRange.h"
#include "KVector.h"

class KLookUpTable;
class KTracking;

class KImage {
 public:
  bool owns = false;
  Dovado::Image* image = nullptr;
  int depth = 0;
  int width = 0;
  int height = 0;
  float xScale = 0.0f;
  float yScale = 0.0f;

  // A new host image of the given size with red, green, blue and alpha, plus the two velocity
  // channels when asked; of zero size when the host cannot make one of that size, and memory
  // running short throws std::bad_alloc. The float argument is not used.
  KImage(int width, int height, float unused, bool velocity);
  // Wraps a host image; a null pointer gives a wrapper of zero size.
  KImage(void* image, bool owns);
  KImage(const KImage&) = delete;
  KImage& operator=(const KImage&) = delete;
  virtual ~KImage();

  // ---- creation and ownership. Every new image (here and below) is null when the host cannot
  // make one for what was asked (a size past its limits, a value that is not finite) or this
  // wrapper holds no image; memory running short throws std::bad_alloc, so that a shortage never
  // passes for "no image".
  KImage* CopyOf() const;
  // Same size and format when width or height is below 1; else the given size, and the given
  // pixel scales when both are above 0. The new image is not cleared by the wrapper.
  KImage* LikeOf(int width, int height, float xScale, float yScale) const;
  KImage* LikeOfPlusVelocity() const;
  // Gives up ownership: the host image outlives the wrapper (handed to the host as an output).
  void FImageRelease() { owns = false; }
  Dovado::Image* FImage() const { return image; }
  void Use() const;
  void Recycle() const;

  // ---- geometry
  float PixelAspect() const;
  float FrameAspect() const;
  int OriginalWidth() const;
  int OriginalHeight() const;
  // The proxy factor of a reduced-resolution render, at least 1.
  int Scale() const;
  bool IsFloat() const { return depth >= Dovado::DEPTH_Float32; }
  bool HasVelocity() const;
  // The three normal channels (x, y, z) of a rendered surface.
  bool HasNormals() const;
  bool SameSize(const KImage* other) const { return other && width == other->width && height == other->height; }

  // ---- pixel access; GetPixel and SetPixel take positions inside the image only
  void GetPixel(int x, int y, Dovado::Pixel& p) const { image->GetPixel(x, y, p); }
  void GetPixel(int x, int y, Dovado::FltPixel& p) const { image->GetPixel(x, y, p); }
  void SetPixel(int x, int y, const Dovado::Pixel& p) { image->SetPixel(x, y, p); }
  void SetPixel(int x, int y, const Dovado::FltPixel& p) { image->SetPixel(x, y, p); }
  void GetPixelB(int x, int y, Dovado::Pixel& p) const { ReadBlack(x, y, p); }
  void GetPixelB(int x, int y, Dovado::FltPixel& p) const { ReadBlack(x, y, p); }
  void GetPixelW(int x, int y, Dovado::Pixel& p) const { GetPixel(WrapX(x), WrapY(y), p); }
  void GetPixelW(int x, int y, Dovado::FltPixel& p) const { GetPixel(WrapX(x), WrapY(y), p); }
  void GetPixelD(int x, int y, Dovado::Pixel& p) const { GetPixel(ClampX(x), ClampY(y), p); }
  void GetPixelD(int x, int y, Dovado::FltPixel& p) const { GetPixel(ClampX(x), ClampY(y), p); }
  void SetSampleSafe(int x, int y, const Dovado::Pixel& p) {
    if (Inside(x, y)) SetPixel(x, y, p);
  }
  void GetSample(int x, int y, Dovado::Pixel& p, int edge) const { ReadEdge(x, y, p, edge); }
  void GetSample(int x, int y, Dovado::FltPixel& p, int edge) const { ReadEdge(x, y, p, edge); }

  // ---- sampling between pixels (positions in pixels, handed to the host in 16.16)
  void GetSamplePixel(float x, float y, Dovado::Pixel& p, int edge) const { SampleEdge(x, y, p, edge); }
  void GetSamplePixel(float x, float y, Dovado::FltPixel& p, int edge) const { SampleEdge(x, y, p, edge); }
  void SamplePixelB(float x, float y, Dovado::Pixel& p) const { image->SamplePixelB(ToFixed(x), ToFixed(y), p); }
  void SamplePixelB(float x, float y, Dovado::FltPixel& p) const { image->SamplePixelB(ToFixed(x), ToFixed(y), p); }
  void SamplePixelW(float x, float y, Dovado::Pixel& p) const { image->SamplePixelW(ToFixed(x), ToFixed(y), p); }
  void SamplePixelW(float x, float y, Dovado::FltPixel& p) const { image->SamplePixelW(ToFixed(x), ToFixed(y), p); }
  void SamplePixelD(float x, float y, Dovado::Pixel& p) const { image->SamplePixelD(ToFixed(x), ToFixed(y), p); }
  void SamplePixelD(float x, float y, Dovado::FltPixel& p) const { image->SamplePixelD(ToFixed(x), ToFixed(y), p); }
  void GetSampleArea(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, Dovado::Pixel& p,
                     int edge) const {
    AreaEdge(x1, y1, x2, y2, x3, y3, x4, y4, p, edge);
  }
  void GetSampleArea(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     Dovado::FltPixel& p, int edge) const {
    AreaEdge(x1, y1, x2, y2, x3, y3, x4, y4, p, edge);
  }
  void SampleAreaB(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Dovado::Pixel& p) const {
    image->SampleAreaB(x1, y1, x2, y2, x3, y3, x4, y4, p);
  }
  void SampleAreaB(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Dovado::FltPixel& p) const {
    image->SampleAreaB(x1, y1, x2, y2, x3, y3, x4, y4, p);
  }
  void SampleAreaW(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Dovado::Pixel& p) const {
    image->SampleAreaW(x1, y1, x2, y2, x3, y3, x4, y4, p);
  }
  void SampleAreaW(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Dovado::FltPixel& p) const {
    image->SampleAreaW(x1, y1, x2, y2, x3, y3, x4, y4, p);
  }
  void SampleAreaD(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Dovado::Pixel& p) const {
    image->SampleAreaD(x1, y1, x2, y2, x3, y3, x4, y4, p);
  }
  void SampleAreaD(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Dovado::FltPixel& p) const {
    image->SampleAreaD(x1, y1, x2, y2, x3, y3, x4, y4, p);
  }
  // Call once before the first area sample of an image.
  void PrepareAreaSampling() { image->UseSAT(); }

  // A position in pixels as 16.16 fixed point, truncated toward zero. Positions are pulled in to
  // what 16.16 can hold, and NaN goes far outside the image, so that no conversion overflows.
  static int32_t ToFixed(float position) {
    constexpr float kLimit = 32767.0f;
    if (!(position > -kLimit)) position = -kLimit;
    if (position > kLimit) position = kLimit;
    return int32_t(double(position) * 65536.0);
  }

  // ---- copying and conversion
  // Every pixel of this image's size from source; a smaller source only fills what it covers.
  void CopyFrom(const KImage* source);
  void CopyLineFrom(const KImage* source, int y);
  // In place from one host colour space to another; numbers outside 1..7 mean plain RGB (0).
  void ConvertSpace(int from, int to);

  // ---- bounds
  // The region of every pixel whose alpha is not 0; empty for a fully transparent image.
  KImageRegion BoundingBox() const;
  // Sub-pixel bounds of the pixels whose channel value lies in range (above low, up to high).
  bool BoundingBox(KVector2& min, KVector2& max, KVector2& unused, int channel, KRange range) const;

  // ---- whole-image arithmetic in place; other images are read at the same (x, y)
  void Add(const KImage* other);
  void Add(const KColor& c);
  void Multiply(const KColor& c);
  void Multiply(float f);
  void BlendWith(const KImage* other, float f);
  void ApplyMask(const KImage* mask, bool invert);
  void Divide(bool setAlpha);
  void Fill(const Dovado::Pixel& p);
  void Fill(const KColor& c, bool setAlpha);
  void Levels(double contractExpand, double gamma, int low, int high, int firstChannel, int lastChannel);
  // Other over this, and other under this (premultiplied, all four channels).
  void MergePixel(const KImage* other, double, double);
  void MergePixelUnder(const KImage* other, double, double);

  // ---- drawing. Integer drawing composites a premultiplied colour P over the pixel T:
  // P + T x (65535 - P.A) / 65535 per channel, each capped at 65535. Positions outside the
  // image draw nothing.
  void Clear();
  void DrawPointSafe(int x, int y, int r, int g, int b, int a);
  void DrawPoint(int x, int y, const Dovado::Pixel& p) { DrawPointSafe(x, y, int(p.R), int(p.G), int(p.B), int(p.A)); }
  // The colour clamped to 0 .. 1 and truncated to 16 bits.
  void DrawPoint(int x, int y, const KColor& c);
  // The outline of the w x h rectangle whose top-left pixel is (x, y).
  void DrawRectangle(int x, int y, int w, int h, int r, int g, int b, int a);
  // A filled rectangle in fractions of the image size; pixels on its edges get the colour times
  // the part of them it covers.
  void DrawRectangleAA(float x0, float y0, float x1, float y1, const KColor& c);
  // An anti-aliased line through (x, y) reaching length pixels to both sides along
  // (cos angle, aspect x sin angle).
  void DrawCenterLine(int x, int y, float angle, float length, const Dovado::Pixel& p, float aspect);
  // Anti-aliased lines from (x - dx, y - dy) to (x + dx, y + dy), and from (x, y) to
  // (x + dx, y + dy) with the origin drawn twice as strong.
  void DrawCenterLineByOffset(int x, int y, float dx, float dy, const Dovado::Pixel& p);
  void DrawVectorByOffset(int x, int y, float dx, float dy, const Dovado::Pixel& p);
  // The image's own motion vectors (its velocity channels) as lines: at every tracked pattern,
  // or on a grid of spacing (a fraction of the width) through the image centre.
  void DrawVectorField(KColor& c, KTracking* tracking, float spacing, float scale);
  // Stamps one dot of shape 0 circle, 1 square, 2 diamond or 3 brush image at pos with the
  // given size (fractions of the image measured from the first pixel to the last), combined
  // by blend 0 maximum, 1 add, 2 difference or 3 screen; samples x samples sub-positions a pixel.
  // Only rows rowFirst to rowLast are written, so that tasks drawing the same dots into bands of
  // one image give the image of drawing them all on one thread.
  void DrawDot(KVector2 pos, KVector2 size, float angle, bool unrotated, int samples, int shape, int colourMode,
               int blend, KColor colour, KImage* brush, int rowFirst = 0, int rowLast = 2147483647);

  // ---- new images (as above: null when the host cannot make one, std::bad_alloc when memory is short)
  // Sizes in 720ths of the image width; a negative ySize repeats xSize. Channels: bits 0..3 are
  // red, green, blue and alpha.
  KImage* BlurOf(double xSize, double ySize, int type, int channels, double extra1, double extra2) const;
  KImage* ResizeOf(int width, int height) const;
  KImage* TransformOf(double xPos, double yPos, double xPivot, double yPivot, double xSize, double ySize,
                      double angle, Dovado::EdgeModes edges) const;
  // A copy whose centre moves to offset, in fractions of the image size.
  KImage* OffsetOf(KVector2 offset, int edge) const;
  KImage* SobelOf() const;

  // ---- queries
  // Mode 0 mean, 1 minimum, 2 maximum, other the sum, over area 0 the whole image or area 1 the
  // window around centre (fractions of the image size); in the float scale.
  KColor GetSamples(int mode, int area, KVector2 centre, float width, float height, KImage* unused) const;
  // The unit normal at (x, y) of the image read as a height field.
  KVector3 GetNormal(int x, int y, int channel, float scale, const KLookUpTable* lut) const;

 private:
  void Wrap(Dovado::Image* host, bool own);
  // The wrapper of the image a host call made, taking its reference over. Null when the call
  // answered null for what was asked; std::bad_alloc when it answered null because memory ran
  // short, which the check made before the call tells.
  static KImage* Made(Dovado::Image* made, const KShortfallCheck& memory);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Positions inside skip the division.
  int WrapX(int x) const {
    if (unsigned(x) < unsigned(width)) return x;
    const int r = x % width;
    return r < 0 ? r + width : r;
  }
  int WrapY(int y) const {
    if (unsigned(y) < unsigned(height)) return y;
    const int r = y % height;
    return r < 0 ? r + height : r;
  }
  int ClampX(int x) const { return x < 0 ? 0 : (x >= width ? width - 1 : x); }
  int ClampY(int y) const { return y < 0 ? 0 : (y >= height ? height - 1 : y); }

  template <class P>
  void ReadBlack(int x, int y, P& p) const {
    if (Inside(x, y)) {
      GetPixel(x, y, p);
    } else {
      p.R = p.G = p.B = p.A = 0;
    }
  }
  template <class P>
  void ReadEdge(int x, int y, P& p, int edge) const {
    if (edge == Dovado::EM_Wrap) GetPixelW(x, y, p);
    else if (edge == Dovado::EM_Duplicate) GetPixelD(x, y, p);
    else GetPixelB(x, y, p);
  }
  template <class P>
  void SampleEdge(float x, float y, P& p, int edge) const {
    if (edge == Dovado::EM_Wrap) SamplePixelW(x, y, p);
    else if (edge == Dovado::EM_Duplicate) SamplePixelD(x, y, p);
    else SamplePixelB(x, y, p);
  }
  template <class P>
  void AreaEdge(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, P& p, int edge) const {
    const int32_t c[8] = {ToFixed(x1), ToFixed(y1), ToFixed(x2), ToFixed(y2),
                          ToFixed(x3), ToFixed(y3), ToFixed(x4), ToFixed(y4)};
    if (edge == Dovado::EM_Wrap) SampleAreaW(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
    else if (edge == Dovado::EM_Duplicate) SampleAreaD(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
    else SampleAreaB(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
  }
};

// The value of an integer pixel's channel: 0 red, 1 green, 2 blue, 3 alpha, any other the
// integer part of the luminance.
inline int PixelChannelValue(const Dovado::Pixel& p, int channel) {
  switch (channel) {
    case 0: return int(p.R);
    case 1: return int(p.G);
    case 2: return int(p.B);
    case 3: return int(p.A);
    default: return int(0.299 * p.R + 0.587 * p.G + 0.114 * p.B);
  }
}

// The colour of a dot at its own position uv (the dot covers -1 to 1 on both axes).
KColor KImageDrawDotColor(KVector2 uv, KColor colour, int colourMode, int shape, KImage* brush);
// The rows a dot of DrawDot may write in an image of that height, with a row to spare on either
// side; false when it reaches none.
bool KImageDotRows(KVector2 pos, KVector2 size, bool unrotated, int height, int& first, int& last);

// A wrapper of a host image the caller got from the host; null for a null image.
KImage* ImageFromHost(Dovado::Image* image, bool owns);
// Stores replacement in the slot, then deletes the wrapper that was there. Storing the wrapper
// already in the slot changes nothing.
void ImageReplace(KImage** slot, KImage* replacement);
