// The wrapper itself: creation, ownership, geometry, copying, colour spaces and bounds. The
// whole-image operations live in KImageOperations.cpp.
#include "KImage.h"

#include <Dovado/TagList.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// Channel numbers listed to the host when a new image is made.
constexpr int kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3;

}  // namespace

KImage::KImage(int w, int h, float, bool velocity) {
  Dovado::TagList tags{Dovado::TagItem(Dovado::IMG_Width, w), Dovado::TagItem(Dovado::IMG_Height, h)};
  // Listed blue, green, red, then alpha; the velocity channels follow only when asked.
  for (const int channel : {kBlue, kGreen, kRed, kAlpha}) tags.Add(Dovado::IMG_Channel, channel);
  if (velocity) {
    tags.Add(Dovado::IMG_Channel, int(Dovado::CHAN_VELX));
    tags.Add(Dovado::IMG_Channel, int(Dovado::CHAN_VELY));
  }
  // The check is made before the host call, so a null image from a memory shortage can be told
  // apart from one for a size the host cannot make.
  const KShortfallCheck memory;
  Dovado::Image* made = Dovado::NewImageTagList(tags);
  if (!made) memory.Raise();
  // A null image that is not a shortage reaches Wrap, which leaves every size at 0.
  Wrap(made, true);
}

KImage::KImage(void* host, bool own) { Wrap(static_cast<Dovado::Image*>(host), own); }

KImage::~KImage() {
  // Only an owned reference is given back; after FImageRelease the host image outlives the
  // wrapper.
  if (owns && image) image->Recycle();
}

void KImage::Wrap(Dovado::Image* host, bool own) {
  // owns and image are set even for null, but the geometry is copied once here and never re-read
  // from the host.
  owns = own;
  image = host;
  if (!host) return;
  depth = host->Depth;
  width = host->Width;
  height = host->Height;
  xScale = float(host->XScale);
  yScale = float(host->YScale);
}

KImage* ImageFromHost(Dovado::Image* image, bool owns) {
  // Null stays null here instead of becoming a zero-size wrapper.
  if (!image) return nullptr;
  try {
    return new KImage(image, owns);
  } catch (...) {
    // The reference handed over is given back when there is no memory for its wrapper.
    if (owns) image->Recycle();
    throw;
  }
}

void ImageReplace(KImage** slot, KImage* replacement) {
  KImage* previous = *slot;
  // Without this return, deleting previous would destroy the wrapper just stored; the slot is
  // written before the delete, so it never holds a deleted wrapper.
  if (previous == replacement) return;
  *slot = replacement;
  delete previous;
}

KImage* KImage::Made(Dovado::Image* made, const KShortfallCheck& memory) {
  if (!made) memory.Raise();
  return ImageFromHost(made, true);
}

KImage* KImage::CopyOf() const {
  if (!image) return nullptr;
  // Made needs the check from before the host call.
  const KShortfallCheck memory;
  return Made(image->CopyOfImage(false), memory);
}

KImage* KImage::LikeOf(int w, int h, float xs, float ys) const {
  if (!image) return nullptr;
  const KShortfallCheck memory;
  Dovado::TagList tags{Dovado::TagItem(Dovado::IMG_Like, static_cast<const void*>(image))};
  // Sizes and scales go only as wholes: LikeOf(0, 100, 1, 1) keeps the source's size and scales,
  // and scales need both positive.
  if (w >= 1 && h >= 1) {
    tags.Add(Dovado::IMG_Width, w);
    tags.Add(Dovado::IMG_Height, h);
    if (xs > 0.0f && ys > 0.0f) {
      tags.Add(Dovado::IMG_XScale, double(xs));
      tags.Add(Dovado::IMG_YScale, double(ys));
    }
  }
  return Made(Dovado::NewImageTagList(tags), memory);
}

KImage* KImage::LikeOfPlusVelocity() const {
  if (!image) return nullptr;
  const KShortfallCheck memory;
  Dovado::TagList tags{Dovado::TagItem(Dovado::IMG_Like, static_cast<const void*>(image))};
  // As LikeOf with no size, plus the two velocity channels.
  tags.Add(Dovado::IMG_Channel, int(Dovado::CHAN_VELX));
  tags.Add(Dovado::IMG_Channel, int(Dovado::CHAN_VELY));
  return Made(Dovado::NewImageTagList(tags), memory);
}

// Use and Recycle forward to the host and leave owns untouched, so the destructor still recycles
// an owned image after a Recycle here.
void KImage::Use() const {
  if (image) image->Use();
}

void KImage::Recycle() const {
  if (image) image->Recycle();
}

// ---------------------------------------------------------------- geometry

float KImage::PixelAspect() const { return float(image->XScale / image->YScale); }

// Pixel aspect times width over height: 1920 x 1080 at pixel aspect 1 gives about 1.78.
float KImage::FrameAspect() const { return PixelAspect() * float(width) / float(height); }

int KImage::OriginalWidth() const {
  const Dovado::TagList& attrs = image->GetAttrs();
  // The width the host records for the full-size image, or the current width when none is
  // recorded.
  return attrs.Has(Dovado::IMG_FullWidth) ? int(attrs.GetInt(Dovado::IMG_FullWidth)) : width;
}

int KImage::OriginalHeight() const {
  const Dovado::TagList& attrs = image->GetAttrs();
  return attrs.Has(Dovado::IMG_FullHeight) ? int(attrs.GetInt(Dovado::IMG_FullHeight)) : height;
}

int KImage::Scale() const {
  if (width < 1) return 1;
  // The integer ratio of full to current width: 1920 over 480 gives 4, 1920 over 700 gives 2, and
  // a smaller full width gives 1.
  return std::max(1, OriginalWidth() / width);
}

bool KImage::HasVelocity() const {
  // Both velocity channels must be present; one alone counts as none.
  return image && image->HasChannel(Dovado::CHAN_VELX) && image->HasChannel(Dovado::CHAN_VELY);
}

bool KImage::HasNormals() const {
  return image && image->HasChannel(Dovado::CHAN_NORMX) && image->HasChannel(Dovado::CHAN_NORMY) &&
         image->HasChannel(Dovado::CHAN_NORMZ);
}

// ---------------------------------------------------------------- copying and conversion

namespace {

// Converts pixel by pixel through P, so the two images may differ in depth or channel layout.
template <class P>
void CopyRow(const Dovado::Image& from, Dovado::Image& to, int y, int columns) {
  const uint8_t* in = from.GetRowPtr(y);
  uint8_t* out = to.GetRowPtr(y);
  P p;
  for (int x = 0; x < columns; ++x, in += from.PixelStride(), out += to.PixelStride()) {
    from.ReadPixel(in, p);
    to.WritePixel(out, p);
  }
}

// Whether rows of the two images hold their pixels in the same bytes: same depth, same pixel
// stride and the same further channels in the same order.
bool SameLayout(const Dovado::Image& a, const Dovado::Image& b) {
  return a.IsFloat() == b.IsFloat() && a.PixelStride() == b.PixelStride() &&
         a.GetExtraChannels() == b.GetExtraChannels();
}

}  // namespace

void KImage::CopyLineFrom(const KImage* source, int y) {
  // Missing images and rows outside either image do nothing; the narrower width limits the
  // columns, so the rest of a wider row is left untouched.
  if (!image || !source || !source->image || y < 0 || y >= height || y >= source->height) return;
  const int columns = std::min(width, source->width);
  // Equal layouts copy the row's bytes at once: reading and writing each pixel gives the same.
  if (columns > 0 && source->image != image && SameLayout(*source->image, *image))
    std::memcpy(image->GetRowPtr(y), source->image->GetRowPtr(y), size_t(columns) * size_t(image->PixelStride()));
  else if (IsFloat()) CopyRow<Dovado::FltPixel>(*source->image, *image, y, columns);
  else CopyRow<Dovado::Pixel>(*source->image, *image, y, columns);
}

void KImage::CopyFrom(const KImage* source) {
  if (!source) return;
  // Only rows both images have are copied.
  const int rows = std::min(height, source->height);
  for (int y = 0; y < rows; ++y) CopyLineFrom(source, y);
}

void KImage::ConvertSpace(int from, int to) {
  if (from == to || !image) return;
  // Numbers outside the host's HLS..LAB span are taken as RGB, so an unknown space converts from
  // or to RGB.
  auto space = [](int s) { return s >= Dovado::CS_HLS && s <= Dovado::CS_LAB ? s : int(Dovado::CS_RGB); };
  image->CSConvertTagList(space(from), space(to), Dovado::TagList());
}

// ---------------------------------------------------------------- bounds

KImageRegion KImage::BoundingBox() const {
  KImageRegion region;
  Dovado::Pixel p;
  for (int y = 0; y < height; ++y) {
    const uint8_t* at = image->GetRowPtr(y);
    for (int x = 0; x < width; ++x, at += image->PixelStride()) {
      image->ReadPixel(at, p);
      // Any pixel with non-zero alpha extends the region; pixels are read as integer pixels even
      // in float images.
      if (p.A != 0) region.Add(x, y);
    }
  }
  return region;
}

bool KImage::BoundingBox(KVector2& min, KVector2& max, KVector2&, int channel, KRange range) const {
  min.Set(FLT_MAX, FLT_MAX);
  max.Set(FLT_MIN, FLT_MIN);
  bool found = false;
  Dovado::Pixel p;
  for (int y = 0; y < height; ++y) {
    const uint8_t* at = image->GetRowPtr(y);
    for (int x = 0; x < width; ++x, at += image->PixelStride()) {
      image->ReadPixel(at, p);
      // The 16-bit channel value scaled to 0..1.
      const float v = float(PixelChannelValue(p, channel)) / 65535.0f;
      // Open below and closed above: with range 0.2..0.6, 0.2 is skipped and 0.6 counted.
      if (!(v > range.low && v <= range.high)) continue;
      // A value at the top of the range reaches the pixel's full extent, one just above the
      // bottom only its centre line.
      const float t = (v - range.low) / range.Range();
      min.Set(std::min(min.x, float(x) + 1.0f - t), std::min(min.y, float(y) + 1.0f - t));
      max.Set(std::max(max.x, float(x) + t), std::max(max.y, float(y) + t));
      found = true;
    }
  }
  if (!found) return false;
  // A pixel with v = 0.25 over range 0..1 at x = 10 gives min 10.75 and max 10.25; when no higher
  // value widens them, both meet at the midpoint 10.5.
  if (min.x > max.x) min.x = max.x = (min.x + max.x) / 2.0f;
  if (min.y > max.y) min.y = max.y = (min.y + max.y) / 2.0f;
  return true;
}
