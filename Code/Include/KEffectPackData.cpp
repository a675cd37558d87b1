/*
 * Packing engine. Init frees the last maps and builds an occupancy map from the chosen channel,
 * with a pixel order from the seed. It then takes available pixels one by one, asking the map for
 * the largest shape of the kept type that fits in the size range there. AddShape records each
 * placed shape with its position, size in widths and image colour. Grow later applies the grow
 * table, multiply, add and aspect, and picks the colours. Done frees the maps.
 */
#include "KEffectPackData.h"

#include <algorithm>
#include <cmath>

#include "KCore.h"
#include "KImage.h"
#include "KParameterList.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Spans of the pixel grid from the first pixel to the last; one pixel wide or high counts as 1.
int Span(int n) { return std::max(n - 1, 1); }

int TruncToInt(double v) {
  // NaN gives 0, values at or below -2^31 give -2147483647 and values at or above 2147483647 give
  // 2147483647; others truncate toward zero, so -3.7 gives -3.
  if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647;
  if (v >= 2147483647.0) return 2147483647;
  return int(std::trunc(v));
}
}  // namespace

void KEffectPackData::ParameterListAdd(KParameterList& list) {
  occupancy = nullptr;
  list.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  list.AddButtonsChannel(&channel, 3, "Channel", KId("cCha"), 0);
  list.AddButtons(&shapeType, kCircle, "Shape Type", KId("Shap"), KPFL_Notify, "Circle", "Square", "Diamond", "Shape",
                  "[end]");
  list.AddSliderInt(&maximumElements, 1000, "Maximum Elements", KId("ElMa"), KPFL_SoftMaximum, 1, 10000);
  list.AddSlider(&sizeMinimum, 0.0f, "Size Minimum", KId("MinS"), KPFL_SoftMaximum, 0.0, 0.02);
  list.AddCheckbox(&sizeMinimumMapped, false, "Size Minimum Mapped", KId("MinM"), KPFL_Hidden, 1);
  list.AddSlider(&sizeMaximum, 0.1f, "Size Maximum", KId("MaxS"), KPFL_SoftMaximum, 0.0, 1.0);
  list.AddCheckbox(&sizeMaximumMapped, false, "Size Maximum Mapped", KId("MaxM"), KPFL_Hidden, 1);
  list.AddSlider(&sizeMultiply, 1.0f, "Size Multiply", KId("MulS"), KPFL_SoftMaximum, 0.01, 2.0);
  list.AddSlider(&sizeAdd, 0.0f, "Size Add", KId("AddS"), KPFL_SoftMinimum | KPFL_SoftMaximum, -0.01, 0.01);
  list.AddAngle(&jitterAngle, 0.0f, "Jitter Angle ", KId("JAng"), 0, KAngleType(0));
  list.AddSliderInt(&jitterAngleStep, 0, "Jitter Angle Step", KId("JAnS"), KPFL_SoftMaximum, 0, 8);
  list.AddButtons(&aspectType, kConstant, "Aspect type", KId("AsTy"), KPFL_Notify | KPFL_Hidden, "Constant",
                  "Spherical Map", "[end]");
  list.AddSlider(&aspect, 1.0f, "Aspect", KId("Aspe"), KPFL_SoftMaximum, 0.001, 5.0);
  list.AddChapter("Color");
  list.AddButtons(&colourMode, kSolid, "Shape color", KId("cShC"), KPFL_Notify, "Solid", "Image", "External", "[end]");
  list.AddColor(&shapeColour, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Shape Color", KId("TLRd"), 0);
  list.AddButtons(&overlapMode, 0, "Overlap", KId("cOve"), 0, "Maximum", "Add", "Multiply", "Screen", "[end]");
  list.AddChapter("Range");
  grow.ParameterListAdd(list);
  list.AddStandard(&superSampling, 1, KPS_SuperSampling, 0);
  list.AddImage(reinterpret_cast<void**>(&shapeImage), "Shape", 2, KPFL_MainInput);
  list.AddImage(reinterpret_cast<void**>(&colourMapImage), "Color Map", 3, KPFL_MainInput);
}

float KEffectPackData::ChannelValue(KImage* image, const KVector2i& p) const {
  Dovado::FltPixel f;
  image->GetPixel(p.x, p.y, f);
  switch (channel) {
    case 0: return f.R;
    case 1: return f.G;
    case 2: return f.B;
    case 3: return f.A;
    default: return 0.299f * f.R + 0.587f * f.G + 0.114f * f.B;
  }
}

void KEffectPackData::Init(KImage* image) {
  Done();
  items.clear();
  m_ShapeType = shapeType;
  const int w = image->width, h = image->height;
  order.SetSize(w, h, seed);
  occupancy = new KImageMap(w, h);
  occupancy->SetImage(image, channel, KRange(0.0f, 0.5f));

  if (m_ShapeType == kShapeImage) {
    if (shapeImage && shapeImage->image && shapeImage->width > 0 && shapeImage->height > 0) {
      shapeMap = new KImageMap(shapeImage->width, shapeImage->height);
      const int footprint = shapeMap->SetImage(shapeImage, 3, KRange(0.5f, 1.0f));
      // A footprint of at most height / 200 pixels falls back to circles. For a 400-row shape that
      // is 2 or fewer, and for one under 200 rows only an empty footprint falls back.
      if (footprint <= shapeImage->height / 200) {
        KSAFE_DELETE(shapeMap);
        m_ShapeType = kCircle;
      }
    } else {
      m_ShapeType = kCircle;
    }
  }
  // A shape type outside 0 to 3 is drawn as circles.
  if (m_ShapeType < kCircle || m_ShapeType > kShapeImage) m_ShapeType = kCircle;
  // The maps stay allocated on this early return until Done.
  if (maximumElements <= 0 || w < 1 || h < 1) return;

  const bool mapped = sizeMinimumMapped || sizeMaximumMapped;
  int count = 0;
  KVector2i p;
  // Every pass takes one pixel of the order, so the loop ends within the pixel count.
  while (occupancy->NextAvailable(p, &order)) {
    // Sizes are pixels taken from fractions of the width: sizeMaximum 0.1 at width 640 gives 64.
    int lo = TruncToInt(double(sizeMinimum) * w);
    int hi = TruncToInt(double(sizeMaximum) * w);
    if (mapped) {
      const float v = ChannelValue(image, p);
      // A mapped bound scales by the channel value at the pixel: lo = 10 with value 0.5 gives 5.
      if (sizeMinimumMapped) lo = TruncToInt(double(lo) * v);
      if (sizeMaximumMapped) hi = TruncToInt(double(v) * hi);
    }
    float a = aspect;
    // Spherical aspect follows the sine of the row's angle: 0 at the first and last rows and the
    // full aspect mid-image (row 50 of 101 gives sin(pi/2) = 1).
    if (aspectType == kSpherical) a = aspect * std::sin(float(p.y) * kPi / float(Span(h)));
    const KRangeInt sizes(lo, hi);
    int r;
    switch (m_ShapeType) {
      case kSquare: r = occupancy->ScanSquare(p, sizes, a, true); break;
      case kDiamond: r = occupancy->ScanDiamond(p, sizes, a, true); break;
      case kShapeImage: r = occupancy->ScanImage(p, sizes, a, shapeMap, true); break;
      default: r = occupancy->ScanCircle(p, sizes, a, true); break;
    }
    // Only pixels where a shape fit count toward maximumElements.
    if (r > 0) {
      AddShape(image, p, r);
      if (++count >= maximumElements) break;
    }
  }
}

void KEffectPackData::AddShape(KImage* image, const KVector2i& pixel, int radius) {
  const int sw = Span(image->width), sh = Span(image->height);
  KEffectPackShape item;
  item.position = KVector2(float(pixel.x) / float(sw), float(pixel.y) / float(sh));
  // Both components are in widths here; Grow recomputes y from x.
  item.size = KVector2(float(radius) / float(sw), float(radius) / float(sw));
  // The position is turned back into a clamped pixel to read the item's colour.
  const int x = std::min(std::max(TruncToInt(double(sw) * item.position.x), 0), image->width - 1);
  const int y = std::min(std::max(TruncToInt(double(sh) * item.position.y), 0), image->height - 1);
  Dovado::FltPixel f;
  image->GetPixel(x, y, f);
  item.colour = KColor(f.R, f.G, f.B, f.A);
  items.push_back(item);
}

void KEffectPackData::Grow(float frameAspect) {
  const int n = int(items.size());
  if (n < 1) return;
  const KGrow table(n, grow);
  for (int i = 0; i < n; ++i) {
    KEffectPackShape& item = items[size_t(i)];
    float gOut, gIn;
    table.Get(i, gOut, gIn);
    // The factor is the smaller of the grow-in value and one minus the grow-out value: gIn 0.8 and
    // gOut 0.1 give 0.8.
    const float f = std::min(gIn, 1.0f - gOut);
    // sizeAdd is applied after the multiply and may be negative.
    item.size.x = f * sizeMultiply * item.size.x + sizeAdd;
    item.size.y = item.size.x * frameAspect * aspect;
    if (aspectType == kSpherical) item.size.y *= std::sin(item.position.y * kPi);
    // Only "Image" keeps the sampled colour; "Solid" and "External" both take shapeColour.
    if (colourMode != kImage) item.colour = shapeColour;
  }
}

// Called from Init and the destructor too; the item list is left as it is.
void KEffectPackData::Done() {
  KSAFE_DELETE(occupancy);
  KSAFE_DELETE(shapeMap);
}
