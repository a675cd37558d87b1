/*
 * Cleans a matte image pixel by pixel, then blends it at its edge zone. CleanPixel compares each
 * channel with the neighbours' values in up to three growing rings (4, 8 and then 20 neighbours in
 * all, spaced by Size). Where the summed difference passes that pass's threshold, the channel
 * becomes the neighbours' mean. F then mixes the alpha toward the soft matte's by a weight m taken
 * from the blurred alpha and the range. It can also premultiply colour by alpha and tint by the
 * same weight. Init prepares the blurred source, the scaled thresholds and the flags, and Done
 * frees the blur.
 */
#include "KEffectMatteCleaner.h"

#include <cmath>

#include "KCore.h"
#include "KImage.h"

// Entries 0 to 3 are the direct neighbours and 4 to 7 the diagonals. Entries 8 to 19 are the 12
// pixels two steps out, leaving out the four corners.
const int KEffectMatteCleaner::OffsetX[kOffsets] = {-1, 1, 0, 0, -1, 1, -1, 1, -2, -2, -2, 2, 2, 2, -1, 0, 1, -1, 0, 1};
const int KEffectMatteCleaner::OffsetY[kOffsets] = {0, 0, -1, 1, -1, 1, 1, -1, -1, 0, 1, -1, 0, 1, -2, -2, -2, 2, 2, 2};

namespace {

// The neighbours each pass adds, and how many have been summed after it.
constexpr int kPassEnd[3] = {4, 8, 20};

}  // namespace

KEffectMatteCleaner::KEffectMatteCleaner() {
  parameters.AddChapter("Clean");
  parameters.AddCheckbox(&clean, true, "Clean Main Matte", KId("ClMa"), 0, 1);
  parameters.AddSlider(&thresholds[0], 0.5f, "Threshold Rough", KId("Thr0"), 0, 0.0, 1.0);
  parameters.AddSlider(&thresholds[1], 0.75f, "Threshold Normal", KId("Thr1"), 0, 0.0, 1.0);
  parameters.AddSlider(&thresholds[2], 1.0f, "Threshold Fine", KId("Thr2"), 0, 0.0, 1.0);
  parameters.AddSliderInt(&size, 1, "Size", KId("Size"), 0, 1, 6);
  parameters.AddChapter("Combine");
  parameters.AddSlider(&edgeWidth, 2.0f, "Edge Width", KId("EdWi"), 0, 0.0, 15.0);
  parameters.AddRange(&range, KRange(0.25f, 0.75f), "Red Low", "Red High", KId("RanL"), KId("RanH"), 0, 0.0, 1.0);
  parameters.AddSlider(&softness, 0.25f, "Softness", KId("Soft"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&postMultiply, false, "Post-Multiply Image", KId("PoMu"), 0, 1);
  parameters.AddCheckbox(&overlay, false, "Visual Overlay Edge (Disable for final render)", KId("Over"), 0, 1);
  parameters.AddColor(&overlayColour, KColor(1, 0, 0, 0.75f), "Color", KId("OCol"), 0);
  parameters.AddImage(reinterpret_cast<void**>(&softMatte), "Image With Soft Matte", 2, KPFL_MainInput);
}

KEffectMatteCleaner::~KEffectMatteCleaner() { KSAFE_DELETE(m_Blurred); }

const char* KEffectMatteCleaner::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectMatteCleaner::Name(KProcessNameType which) {
  return which == KPN_ShortName ? "MCl" : "Matte Cleaner";
}

bool KEffectMatteCleaner::Init(KImage* source) {
  KEffectPixel::Init(source);
  KSAFE_DELETE(m_Blurred);
  if (!source) return false;
  // With every threshold at 1 no pass can replace anything, since a pass's summed difference never
  // exceeds its count of neighbours. Cleaning is skipped then.
  m_Clean = clean && !(thresholds[0] == 1.0f && thresholds[1] == 1.0f && thresholds[2] == 1.0f);
  // The soft matte is used only at the source's size, since F reads it at the same coordinates.
  m_UseSoft = softMatte && softMatte->SameSize(source);
  // Thresholds are per neighbour: a pass compares the summed difference with threshold ×
  // neighbours read so far. For example, the rough pass at 0.5 compares with 0.5 × 4 = 2.
  for (int i = 0; i < 3; ++i) m_Scaled[i] = thresholds[i] * float(kPassEnd[i]);
  // F reads the edge zone from this blur's alpha, and Init fails when the blur cannot be made.
  m_Blurred = source->BlurOf(edgeWidth, -1.0, 4, 15, 1.0, 1.0);
  m_Overlay = overlayColour;
  return m_Blurred != nullptr;
}

void KEffectMatteCleaner::CleanPixel(int x, int y, const KImage& in, Dovado::Pixel& o) const {
  const double c[4] = {o.R / 65535.0, o.G / 65535.0, o.B / 65535.0, o.A / 65535.0};
  double d[4] = {0, 0, 0, 0}, s[4] = {0, 0, 0, 0};
  int n = 0;
  // A typed size of 0 or below looks at the nearest ring; sizes far past the image read black.
  const int64_t step = size < 1 ? 1 : size;
  uint32_t* const out[4] = {&o.R, &o.G, &o.B, &o.A};
  // The rough pass always runs, and a later pass runs only while its own or a finer threshold is
  // below 1. The loop stops at the first pass that does not run.
  const bool runs[3] = {true, thresholds[1] < 1.0f || thresholds[2] < 1.0f, thresholds[2] < 1.0f};
  int entry = 0;
  for (int pass = 0; pass < 3 && runs[pass]; ++pass) {
    // entry carries over between passes, so each pass adds its new ring to the d, s and n of the
    // passes before.
    for (; entry < kPassEnd[pass]; ++entry) {
      // Offsets are scaled by the size, so size 2 reads the direct neighbours two pixels away. The
      // 64-bit arithmetic keeps large sizes from overflowing.
      const int64_t sx = x + OffsetX[entry] * step, sy = y + OffsetY[entry] * step;
      Dovado::Pixel p;
      const bool inside = sx >= 0 && sy >= 0 && sx < in.width && sy < in.height;
      if (inside) in.GetPixel(int(sx), int(sy), p);
      // Neighbours outside the image count as black and transparent, so near the borders they
      // raise d and pull the mean down.
      const double v[4] = {inside ? p.R / 65535.0 : 0.0, inside ? p.G / 65535.0 : 0.0, inside ? p.B / 65535.0 : 0.0,
                           inside ? p.A / 65535.0 : 0.0};
      for (int k = 0; k < 4; ++k) {
        d[k] += std::fabs(v[k] - c[k]);
        s[k] += v[k];
      }
      ++n;
    }
    // Channels are replaced independently, and d is always measured against the original values in
    // c. A later pass with more neighbours can overwrite what an earlier one set.
    for (int k = 0; k < 4; ++k)
      if (d[k] > m_Scaled[pass]) *out[k] = uint32_t(s[k] * 65535.0 / n);
  }
}

Dovado::Pixel KEffectMatteCleaner::F(int x, int y, KImage* in) {
  Dovado::Pixel o;
  in->GetPixelB(x, y, o);
  if (m_Clean) CleanPixel(x, y, *in, o);
  Dovado::Pixel b;
  m_Blurred->GetPixel(x, y, b);
  const float m = range.IsIn(float(b.A) / 65535.0f, softness);
  if (m_UseSoft) {
    Dovado::Pixel soft;
    softMatte->GetPixel(x, y, soft);
    // m = 0 keeps the cleaned alpha and m = 1 takes the soft matte's; m = 0.5 gives their average.
    o.A = uint32_t(double(o.A) * (1.0 - m) + double(soft.A) * m);
  }
  if (postMultiply) {
    // Premultiplies by the final alpha, which is why this comes after the soft-matte mix. 64-bit
    // products keep 65535 × 65535 from overflowing.
    o.R = uint32_t(KColor32::Div65535(int64_t(o.R) * o.A));
    o.G = uint32_t(KColor32::Div65535(int64_t(o.G) * o.A));
    o.B = uint32_t(KColor32::Div65535(int64_t(o.B) * o.A));
  }
  if (overlay) {
    // The overlay colour's alpha scales the tint: at the default 0.75, a pixel with m = 1 is 75%
    // overlay colour.
    const float w = m * overlayColour.a;
    o.R = uint32_t(float(m_Overlay.r) * w + float(o.R) * (1.0f - w));
    o.G = uint32_t(float(m_Overlay.g) * w + float(o.G) * (1.0f - w));
    o.B = uint32_t(float(m_Overlay.b) * w + float(o.B) * (1.0f - w));
  }
  return o;
}

// The blurred copy is freed so that none is kept between renders.
void KEffectMatteCleaner::Done(KImage** destination) {
  KSAFE_DELETE(m_Blurred);
  KEffectPixel::Done(destination);
}
