#pragma once
// Putting coverage into pixels. One composition hands one row job per destination row to the
// host's worker threads; every job writes only its own row, reads only its own coverage row,
// and reads the shared record, the texture and its matrix without changing them.
//
// Integer jobs work on 16-bit premultiplied pixels with the rounded division by 65535; a
// coverage byte c counts as c x 257. The colour's alpha sets only the alpha that is written:
// the old pixel keeps the share 1 - coverage x opacity whatever the colour's alpha.
#include <Dovado/Image.h>

#include <cstdint>

#include "KImageChannel.h"
#include "KImagePixelRegion.h"
#include "KStyle.h"
#include "KVector.h"

class KImage;

struct ScanToImageData {
  int subSampling = 8;  // 1 reads coverage as covered or not
  const uint8_t* coverage = nullptr;
  int coverageWidth = 0;
  double pixelAspect = 1.0;
  int imageWidth = 0;
  int imageHeight = 0;
  uint16_t color16[4] = {0, 0, 0, 0};
  float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  KImage* texture = nullptr;
  int superSampling = SST_Point;
  int edgeMode = Dovado::EM_Wrap;
  KMatrix4 textureMatrix;
  int opacity16 = 65535;
  float opacity = 1.0f;  // the same, for the float jobs
  KImagePixelRegion channelRegion;      // texture coordinates count from it
  KImagePixelRegion destinationRegion;  // its height is the number of row jobs
};

// Opacity counts from 0 to 1; NaN composes nothing.
inline float UnitOpacity(float opacity) { return opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f; }

// A colour that 16 bits cannot hold: composing then works in float pixels.
inline bool ColorNeedsFloat(const float* color) {
  for (int k = 0; k < 4; ++k)
    if (color[k] < 0.0f || color[k] > 1.0f) return true;
  return false;
}

// The row jobs: colour on integer and on float pixels, then texture on both.
void ScanCopyToImage(Dovado::Image* image, ScanToImageData* data, int row);
void ScanMergeToImage(Dovado::Image* image, ScanToImageData* data, int row);
void ScanCopyToImageFlt(Dovado::Image* image, ScanToImageData* data, int row);
void ScanMergeToImageFlt(Dovado::Image* image, ScanToImageData* data, int row);
void ScanCopyToImage_Bitmap(Dovado::Image* image, ScanToImageData* data, int row);
void ScanMergeToImage_Bitmap(Dovado::Image* image, ScanToImageData* data, int row);
void ScanCopyToImage_BitmapFlt(Dovado::Image* image, ScanToImageData* data, int row);
void ScanMergeToImage_BitmapFlt(Dovado::Image* image, ScanToImageData* data, int row);

// The texture at image texture coordinates (u, v), mapped by m into the texture's unit square;
// width and height are those of the image being composed. Sampling types and edge modes
// outside 0 .. 2 give transparent black.
Dovado::Pixel GetImagePixelValueAt(double u, double v, const KMatrix4& m, const KImage* texture, SuperSamplingType type,
                                   Dovado::EdgeModes edges, double width, double height);
Dovado::FltPixel GetImageFltPixelValueAt(double u, double v, const KMatrix4& m, const KImage* texture,
                                         SuperSamplingType type, Dovado::EdgeModes edges, double width, double height);

// Composes a rendered (and blurred) source, pixel (c, r), into destination pixel
// (region.x + c, region.y + r) with the style's opacity and colour alpha. Pixels that fall
// outside the destination are left out.
void CombineImages(KImage* destination, const KImage* source, KImagePixelRegion region, CombineMode mode,
                   const ChannelStyle& style);
