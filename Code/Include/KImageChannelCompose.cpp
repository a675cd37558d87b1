// KImageChannel's composition: the coverage put into pixels with a colour or a texture,
// optionally blurred first. The row work runs on the host's worker threads (KScanToImage).
#include <algorithm>
#include <memory>
#include <vector>

#include "KImage.h"
#include "KImageChannel.h"
#include "KScanToImage.h"

namespace {

using RowJob = void (*)(Dovado::Image*, ScanToImageData*, int);

// Picks one of eight row workers from three choices: a texture or a flat colour, merging into the
// pixels or copying over them, and float or 16-bit integer pixels. Each worker is called with the
// image, the shared data and one row.
RowJob ChooseJob(bool texture, bool merge, bool flt) {
  if (texture) {
    if (merge) return flt ? ScanMergeToImage_BitmapFlt : ScanMergeToImage_Bitmap;
    return flt ? ScanCopyToImage_BitmapFlt : ScanCopyToImage_Bitmap;
  }
  if (merge) return flt ? ScanMergeToImageFlt : ScanMergeToImage;
  return flt ? ScanCopyToImageFlt : ScanCopyToImage;
}

bool Fits(const KImagePixelRegion& r, int width, int height) {
  // Comparing the size against width - r.x, rather than adding r.x + r.width, keeps the sum from
  // overflowing int for large values.
  return !r.IsEmpty() && r.x >= 0 && r.y >= 0 && r.width <= width - r.x && r.height <= height - r.y;
}

// Blur results below this count as no softness at all.
constexpr double kSoftnessFloor = 1.0 / 8388608.0;

// The blurred alpha of a mask back as coverage bytes.
std::vector<uint8_t> CoverageFromAlpha(const KImage& mask) {
  // One byte per pixel, row by row, with the mask's width as the row stride.
  std::vector<uint8_t> coverage(size_t(mask.width) * size_t(mask.height));
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      Dovado::Pixel p;
      mask.GetPixel(x, y, p);
      // Rounds 16-bit alpha to 8 bits. For example, 65535 gives (65535 + 128) / 257 = 255 and 257
      // gives 1. The min keeps larger values at 255.
      coverage[size_t(y) * size_t(mask.width) + size_t(x)] = uint8_t((std::min(p.A, 65535u) + 128u) / 257u);
    }
  return coverage;
}

void SetAlpha(Dovado::Pixel& p, uint32_t a) { p.A = a; }
// Float pixels keep alpha from 0 to 1, so the 16-bit value is scaled down.
void SetAlpha(Dovado::FltPixel& p, uint32_t a) { p.A = float(a) / 65535.0f; }

template <class P>
void AlphaFromCoverage(KImage& image, const uint8_t* coverage) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      P p;
      image.GetPixel(x, y, p);
      // Multiplying a byte by 257 maps 0..255 onto 0..65535 exactly. This undoes the rounding in
      // CoverageFromAlpha.
      SetAlpha(p, uint32_t(coverage[size_t(y) * size_t(image.width) + size_t(x)]) * 257u);
      image.SetPixel(x, y, p);
    }
}

}  // namespace

void KImageChannel::PutToImage(CombineMode mode, ChannelStyle& style) {
  if (!image || !image->image || !buffer) return;
  if (region.width < 2 || region.height < 2) return;
  // The style is taken by reference, so falling back to kind 0 for a texture with no image also
  // changes the caller's style.
  if (style.kind == 1) {
    if (!style.textureImage || !style.textureImage->image) {
      style.kind = 0;
    } else if (style.superSampling == SST_Area) {
      style.textureImage->PrepareAreaSampling();
    }
  }
  // NaN blur sizes fail both tests and are treated as no blur.
  if (!(style.blurWidth > 0.0) && !(style.blurHeight > 0.0)) {
    GenerateChannelMask(image, region, mode, style);
    return;
  }
  PutBlurred(mode, style);
}

// Blur sizes count in 720ths of the image width, scaled from the region to the whole image.
void KImageChannel::PutBlurred(CombineMode mode, ChannelStyle& style) {
  const double regionWidth = region.width, imageWidth = image->width;
  // For example, blurWidth 7.2, image width 1920 and region width 960 give 7.2 * 1920 / 960 / 720
  // = 0.02.
  const double bx = style.blurWidth * imageWidth / regionWidth / 720.0;
  const double by = style.blurHeight * imageWidth / regionWidth / 720.0;
  const std::unique_ptr<KImage> mask(image->LikeOf(region.width, region.height, -1.0f, -1.0f));
  if (!mask) return;
  // The mask is drawn fully opaque so that it holds pure coverage. The caller's style, with its
  // own alpha and opacity, is applied afterwards.
  ChannelStyle work = style;
  work.color16[3] = 65535;
  work.color[3] = 1.0f;
  work.opacity = 1.0f;
  double softness = 1.0 - style.blurSoftness;
  // NaN also fails the test. For example, a blurSoftness of 1 gives 0.
  if (!(softness >= kSoftnessFloor)) softness = 0.0;
  const KImagePixelRegion whole(0, 0, region.width, region.height);

  if (style.blurWhole || style.kind == 0 || style.kind == 2) {
    GenerateChannelMask(mask.get(), whole, CM_Copy, work);
    const std::unique_ptr<KImage> blurred(mask->BlurOf(bx, by, style.blurType, 15, style.blurAmount, softness));
    if (blurred) CombineImages(image, blurred.get(), region, mode, style);
    return;
  }
  // A texture is not blurred itself: it is composed through the blurred coverage.
  work.kind = 0;
  GenerateChannelMask(mask.get(), whole, CM_Copy, work);
  const std::unique_ptr<KImage> blurred(mask->BlurOf(bx, by, style.blurType, 8, style.blurAmount, softness));
  if (!blurred || !blurred->SameSize(mask.get())) return;
  const std::vector<uint8_t> coverage = CoverageFromAlpha(*blurred);
  ComposeRows(image, region, mode, style, coverage.data(), true);
}

void KImageChannel::GenerateChannelMask(KImage* destination, KImagePixelRegion r, CombineMode mode,
                                        ChannelStyle& style) {
  ComposeRows(destination, r, mode, style, buffer, false);
}

void KImageChannel::ComposeRows(KImage* destination, const KImagePixelRegion& r, CombineMode mode, ChannelStyle& style,
                                const uint8_t* coverage, bool graded) {
  if (!image || !destination || !destination->image || !coverage) return;
  if (!Fits(r, destination->width, destination->height) || r.width > width || r.height > height) return;
  ScanToImageData d;
  // Blurred coverage is graded even where the scan was not.
  d.subSampling = graded ? std::max(2, subSamplingX) : std::min(subSamplingX, subSamplingY);
  d.coverage = coverage;
  d.coverageWidth = width;
  d.pixelAspect = double(image->xScale) / double(image->yScale);
  d.imageWidth = image->width;
  d.imageHeight = image->height;
  std::copy(style.color16, style.color16 + 4, d.color16);
  std::copy(style.color, style.color + 4, d.color);
  d.texture = style.textureImage;
  d.superSampling = style.superSampling;
  d.edgeMode = style.edgeMode;
  d.opacity16 = KColor32::FromFloat(style.opacity);
  d.opacity = UnitOpacity(style.opacity);
  d.channelRegion = region;
  d.destinationRegion = r;
  const bool texture = style.kind == 1;
  if (texture) d.textureMatrix = style.GetImageTransformInverse();
  // Takes the float path when either the destination or the colour cannot be held in 16-bit
  // integers.
  const bool flt = destination->IsFloat() || ColorNeedsFloat(style.color);
  // Runs one job per row of r, r.height jobs in all, on the worker threads.
  destination->image->DoMultiProcess(ChooseJob(texture, mode != CM_Copy, flt), &d, r.height);
}

void KImageChannel::CopyToAlpha() {
  if (!buffer || !image || !image->image) return;
  // The buffer is read in image order, which only a channel over the whole image matches.
  if (region.x != 0 || region.y != 0 || width != image->width || height != image->height) return;
  if (image->IsFloat()) {
    AlphaFromCoverage<Dovado::FltPixel>(*image, buffer);
  } else {
    AlphaFromCoverage<Dovado::Pixel>(*image, buffer);
  }
}
