/*
 * Places a map image, or a UV ramp, into the regions of the image that hold chosen colours, in
 * four steps called in order. Step 0 chooses the region colours (typed, or the commonest runs of
 * the sorted pixel colours) and sizes rowSpans. Step 1 records, row by row, the leftmost and
 * rightmost pixel of each colour and of every visible pixel. Step 2 merges these into bounding
 * rectangles and gives each region a placement and a transform. Step 3 renders rows: matching
 * pixels get the mapped colour, and the rest are kept, cleared or given the global map. Steps 1
 * and 3 take their second argument as the row.
 */
#include "KEffectColorMap.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "KImage.h"
#include "KMessage.h"
#include "KRandom.h"

namespace {

constexpr uint32_t kSoftMax = KPFL_SoftMaximum;

// The integer part of v for a random seed; what does not fit (or is not a number) adds nothing
// rather than overflowing the conversion.
unsigned SeedPart(double v) {
  // The negated test also rejects NaN, and 3e9 adds 0 rather than overflowing.
  if (!(std::fabs(v) < double(INT_MAX))) return 0u;
  return unsigned(int(v));
}

bool Matches(const Dovado::FltPixel& p, const KColor& c, float tolerance) {
  // Alpha is not compared; each colour channel must lie within tolerance, ends included.
  return std::fabs(p.R - c.r) <= tolerance && std::fabs(p.G - c.g) <= tolerance && std::fabs(p.B - c.b) <= tolerance;
}

// One collected pixel of the automatic colour search.
struct Sample {
  float r, g, b;
};

bool Before(const Sample& a, const Sample& b) {
  // Ordered by red, then green, then blue, so colours that sort next to each other share a red
  // value or lie close in red.
  if (a.r != b.r) return a.r < b.r;
  if (a.g != b.g) return a.g < b.g;
  return a.b < b.b;
}

bool Near(const Sample& a, const Sample& b, float tolerance) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

struct Found {
  KColor color;
  double share;
};

// The list stays sorted by share, largest first; a full list gives its last place to a larger
// share only.
void Enter(std::vector<Found>& list, size_t limit, const Found& found) {
  // Limit 3 with shares .5, .3, .2 and a new .4: the .4 replaces .2 and moves up to give .5, .4,
  // .3. A share equal to the last one does not enter.
  if (list.size() < limit) {
    list.push_back(found);
  } else if (!list.empty() && found.share > list.back().share) {
    list.back() = found;
  } else {
    return;
  }
  for (size_t i = list.size() - 1; i > 0 && list[i - 1].share < list[i].share; --i) std::swap(list[i - 1], list[i]);
}

void Blend(Dovado::FltPixel& p, const KColor& c, float amount) {
  // amount 1 gives c, and 0 keeps p; alpha blends like the colours.
  const float keep = 1.0f - amount;
  p.R = amount * c.r + keep * p.R;
  p.G = amount * c.g + keep * p.G;
  p.B = amount * c.b + keep * p.B;
  p.A = amount * c.a + keep * p.A;
}

bool Finite(const KMatrix3& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

KEffectColorMap::KEffectColorMap() {
  parameters.AddChapter("Color Map");
  parameters.AddCheckbox(&preDivide, true, "Pre-Divide / Post-Multiply", KId("PDPM"), 0, 1);
  parameters.AddButtons(&mapType, kExternal, "Map Type", KId("Mapp"), KPFL_Notify, "UV", "External", "[end]");
  parameters.AddSlider(&mapAspectUV, 1.0f, "Map Aspect (UV)", KId("MapA"), kSoftMax, 0.001, 2.0);
  parameters.AddList(&outputType, kMappedColors, "Output Type", KId("Type"), 0, "Mapped Colors",
                     "Left.Right.Top.Bottom to R.G.B.A", "[end]");
  parameters.AddButtons(&mode, kManual, "Mode", KId("Mode"), KPFL_Notify, "Manual", "Automatic", "[end]");
  parameters.AddSlider(&tolerance, 0.01f, "Tolerance", KId("Tole"), kSoftMax, 0.0, 0.1);
  parameters.AddButtons(&otherPixels, kKeep, "Other Pixels", KId("Othe"), KPFL_Notify, "Keep", "Global Map", "Clear",
                        "[end]");
  parameters.AddSliderInt(&colorCount, 3, "Number of colors", KId("Coun"), KPFL_Notify, 1, kMaxColors);
  parameters.AddSlider(&pixelsMinimum, 0.01f, "Pixels Minimum", KId("AuFr"), 0, 0.0, 0.1);
  // The default lies above the slider's upper end; both are kept as they are.
  parameters.AddSlider(&opacityMinimum, 0.5f, "Opacity Minimum", KId("OpMi"), 0, 0.0, 0.1);
  // Labels are kept in members, one per slot, and the colour input takes its text from them.
  for (int n = 1; n <= kColorSlots; ++n) {
    colorLabels[n - 1].Numbered("Color", n, true);
    parameters.AddColor(&colors[n - 1], KColor(1.0f, 1.0f, 1.0f, 1.0f), colorLabels[n - 1].Get(), ColorId(n), 0);
  }

  parameters.AddChapter("Position");
  parameters.AddSlider(&sizeAbsolute, 1.0f, "Size Absolute", KId("SiAb"), kSoftMax, 0.001, 1.0);
  parameters.AddSlider(&sizeRelative, 1.0f, "Size Relative", KId("SiRe"), 0, 0.0, 1.0);
  parameters.AddSlider(&sizeMultiplier, 1.0f, "Size Multiplier", KId("SiMu"), kSoftMax, 0.001, 2.0);
  parameters.AddSlider(&sizeMinimum, 0.0f, "Size Minimum", KId("SiMi"), kSoftMax, 0.0, 0.5);
  parameters.AddSlider(&aspectMaintain, 1.0f, "Aspect Maintain", KId("AspM"), 0, 0.0, 1.0);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("Angl"), KPFL_CentredAngle | KPFL_Viewer, KAT_Radians);
  parameters.GroupStart("Randomize", KId("Rand"), 0);
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  parameters.AddCheckbox(&randomizeOnColor, true, "Randomize on Color", KId("RaCo"), 0, 1);
  parameters.AddCheckbox(&randomizeOnPosition, false, "Randomize on Position", KId("RaPo"), 0, 1);
  parameters.AddPoint(&randomOffset, KVector2(0.0f, 0.0f), "RandomOffset", KId("RaOf"), KPFL_Viewer, KPOT_Frame);
  parameters.AddAngle(&randomAngle, 0.0f, "Random Angle", KId("RaAn"), 0, KAT_Radians);
  parameters.AddSlider(&randomScale, 0.0f, "Random Scale", KId("RaSc"), kSoftMax, 0.0, 0.5);
  parameters.GroupEnd();

  parameters.AddChapter("Overlay");
  parameters.AddCheckbox(&doOverlay, false, "Do Overlay", KId("OvDo"), 0, 1);
  parameters.AddSlider(&overlay, 0.3f, "Overlay", KId("Over"), 0, 0.0, 1.0);
  parameters.AddSliderInt(&overlayEdge, 2, "Overlay Edge", KId("OvEd"), kSoftMax, 0, 10);
  // map holds the connected image or null, and Init checks it before use.
  parameters.AddImage(reinterpret_cast<void**>(&map), "Map", 2, KPFL_MainInput);
}

const char* KEffectColorMap::Category() { return "Talvix\\Image"; }

const char* KEffectColorMap::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "CMap";
    case KPN_Help: return "Place map in color regions";
    default: return "Color Map";
  }
}

// ---------------------------------------------------------------- inputs

void KEffectColorMap::AddColorVisibility(KMessageList* messages) const {
  for (int n = 1; n <= kColorSlots; ++n) {
    // shownMode and shownCount keep the last reported values, because each call brings only one
    // input's new value.
    const bool shown = shownMode == kManual && n <= shownCount;
    messages->AddLast(new KMessage(KMT_Visible, ColorId(n), shown ? 1.0f : 0.0f));
  }
}

KMessageList* KEffectColorMap::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  if (id == KId("Coun")) {
    shownCount = value.number;
    AddColorVisibility(messages);
  } else if (id == KId("Mode")) {
    shownMode = value.number;
    const float automatic = shownMode == kAutomatic ? 1.0f : 0.0f;
    messages->AddLast(new KMessage(KMT_Visible, KId("AuFr"), automatic));
    messages->AddLast(new KMessage(KMT_Visible, KId("OpMi"), automatic));
    AddColorVisibility(messages);
  }
  return messages;
}

bool KEffectColorMap::Init(KImage* source) {
  KEffectImage::Init(source);
  for (KColorMapRegion& r : regions) {
    r.bounds.Clear();
    r.swatch.Clear();
  }
  global.bounds.Clear();
  regionCount = 0;
  // Without a usable external map the type falls back to UV, and the sizes come from kUVMapSize.
  useMap = mapType == kExternal && map && map->width > 0 && map->height > 0;
  if (useMap) {
    mapWidth = float(map->width);
    mapHeight = float(map->height);
    mapAspect = map->FrameAspect();
  } else {
    mapType = kUV;
    mapWidth = mapHeight = kUVMapSize;
    mapAspect = mapAspectUV;
  }
  // The aspect step divides by the map aspect: one that is not a positive number keeps the
  // region's own shape, and one below the slider's end is held there.
  if (!std::isfinite(mapAspect)) mapAspect = 1.0f;
  // A zero or negative aspect is raised to 0.001.
  mapAspect = std::max(mapAspect, 0.001f);
  return true;
}

void KEffectColorMap::Done(KImage** destination) {
  // Swapping with an empty vector frees the buffer's memory as well as its contents.
  std::vector<int>().swap(rowSpans);
  KEffectImage::Done(destination);
}

// ---------------------------------------------------------------- steps

void KEffectColorMap::F(int step, int thread, KImage* in, KImage* out) {
  if (!in) return;
  switch (step) {
    case 0:
      if (mode == kAutomatic) FindColorsAutomatic(in);
      else FindColorsManual();
      // The last slot holds the span of every visible pixel, for the global map. Each row keeps a
      // min and max per slot, so 480 rows with 3 colours take 480 × 4 × 2 = 3840 ints.
      spanSlots = regionCount + 1;
      rowSpans.assign(size_t(std::max(height, 0)) * size_t(spanSlots) * 2u, 0);
      break;
    case 1:
      MeasureRow(in, thread);
      break;
    case 2:
      GatherSpans();
      PlaceAll();
      break;
    case 3:
      if (out) RenderRow(in, out, thread);
      break;
    default:
      break;
  }
}

inline void KEffectColorMap::Compared(Dovado::FltPixel& p, float& a) const {
  a = p.A;
  if (preDivide) PixelPreDivide(p, a);
}

void KEffectColorMap::FindColorsManual() {
  // A count below 1 becomes 1, so manual mode always has at least one region.
  regionCount = std::clamp(colorCount, 1, kMaxColors);
  for (int i = 0; i < regionCount; ++i) regions[i].color = colors[i];
}

void KEffectColorMap::FindColorsAutomatic(const KImage* in) {
  std::vector<Sample> samples;
  samples.reserve(size_t(in->width) * size_t(in->height));
  for (int y = 0; y < in->height; ++y)
    for (int x = 0; x < in->width; ++x) {
      Dovado::FltPixel p;
      in->GetPixel(x, y, p);
      // The negated test also drops pixels whose alpha is NaN.
      if (!(p.A > opacityMinimum)) continue;
      // The alpha that PixelPreDivide reports is not needed here.
      if (preDivide && p.A > 0.0f) {
        float a = 0.0f;
        PixelPreDivide(p, a);
      }
      // A colour that is not a number has no place in the sorted order, nor in any run.
      if (!std::isfinite(p.R) || !std::isfinite(p.G) || !std::isfinite(p.B)) continue;
      samples.push_back({p.R, p.G, p.B});
    }
  std::sort(samples.begin(), samples.end(), Before);

  std::vector<Found> list;
  const size_t limit = size_t(std::clamp(colorCount, 1, kMaxColors));
  const double total = double(samples.size());
  // A run grows while later samples stay within tolerance of its first sample, not of its
  // neighbour. With 1000 samples, a run of 30 has share 0.03 and enters when Pixels Minimum is
  // 0.01. With no samples the loop does nothing and regionCount becomes 0.
  for (size_t start = 0; start < samples.size();) {
    size_t end = start + 1;
    while (end < samples.size() && Near(samples[end], samples[start], tolerance)) ++end;
    const double share = double(end - start) / total;
    if (share >= pixelsMinimum) {
      const Sample& s = samples[start];
      // The run's colour is its first sample, the lowest in sort order.
      Enter(list, limit, {KColor(s.r, s.g, s.b, 1.0f), share});
    }
    start = end;
  }

  regionCount = int(list.size());
  for (int i = 0; i < regionCount; ++i) {
    regions[i].color = list[size_t(i)].color;
    // Found colours are written back into the colour inputs as well.
    colors[i] = list[size_t(i)].color;
  }
}

void KEffectColorMap::MeasureRow(const KImage* in, int y) {
  // Rows outside the input or the effect's height are left as step 0 zeroed them.
  if (y < 0 || y >= in->height || y >= height) return;
  int* spans = rowSpans.data() + size_t(y) * size_t(spanSlots) * 2u;
  for (int s = 0; s < spanSlots; ++s) {
    // A minimum above the maximum marks an empty slot, which GatherSpans skips.
    spans[2 * s] = INT_MAX;
    spans[2 * s + 1] = INT_MIN;
  }
  auto extend = [spans](int slot, int x) {
    spans[2 * slot] = std::min(spans[2 * slot], x);
    spans[2 * slot + 1] = std::max(spans[2 * slot + 1], x);
  };
  for (int x = 0; x < in->width; ++x) {
    Dovado::FltPixel p;
    in->GetPixel(x, y, p);
    float a = 0.0f;
    Compared(p, a);
    if (a > 0.0f) extend(spanSlots - 1, x);
    // The region rectangles take pixels of any alpha; the first matching colour has the pixel.
    for (int i = 0; i < regionCount; ++i)
      if (Matches(p, regions[i].color, tolerance)) {
        extend(i, x);
        break;
      }
  }
}

void KEffectColorMap::GatherSpans() {
  const int rows = std::max(height, 0);
  // Returns when step 0 has not sized the buffer for this height.
  if (rowSpans.size() < size_t(rows) * size_t(spanSlots) * 2u) return;
  for (int y = 0; y < rows; ++y) {
    const int* spans = rowSpans.data() + size_t(y) * size_t(spanSlots) * 2u;
    for (int s = 0; s < spanSlots; ++s) {
      if (spans[2 * s] > spans[2 * s + 1]) continue;
      // Slots past the colours, that is the last one, belong to the global region.
      KColorMapRect& r = s < regionCount ? regions[s].bounds : global.bounds;
      // Adding both ends of the row's span grows the rectangle to cover it.
      r.Add(spans[2 * s], y);
      r.Add(spans[2 * s + 1], y);
    }
  }
}

void KEffectColorMap::PlaceAll() {
  for (int i = 0; i < regionCount; ++i) {
    KColorMapRegion& r = regions[i];
    // The seed is the base seed plus a colour part and/or a position part, so a colour keeps its
    // draws. Red (1, 0, 0) adds 50.
    unsigned s = unsigned(seed);
    if (randomizeOnColor) s += SeedPart(50.0 * r.color.r + 53.0 * r.color.g + 57.0 * r.color.b);
    if (randomizeOnPosition && !r.bounds.empty)
      s += SeedPart(r.bounds.xMin + r.bounds.xMax + r.bounds.yMin + r.bounds.yMax);
    KRandomSeed(s);
    // The draw order (angle, scale, then two offset draws) fixes which values a seed gives each
    // setting.
    const float angleOffset = KRandom(-randomAngle, randomAngle);
    // Random Scale 0.2 draws a factor between 0.8 and 1.2, and the lower end never goes below 0.
    const float factor = KRandom(std::max(1.0f - randomScale, 0.0f), 1.0f + randomScale);
    // The offset keeps its two draws in the sequence; no placement moves by it.
    KRandom(-randomOffset.y, randomOffset.y);
    KRandom(-randomOffset.x, randomOffset.x);
    Place(r, factor, angleOffset - angle);
    // Swatches are 10 pixels square and set side by side: region 0 spans x 10..20, region 1 spans
    // x 22..32, all at y 10..20.
    r.swatch = KColorMapRect::Of(10.0 + 12.0 * i, 20.0 + 12.0 * i, 10.0, 20.0);
  }
  // The global region is neither randomized nor turned.
  Place(global, 1.0f, 0.0f);
}

void KEffectColorMap::Place(KColorMapRegion& region, float factor, float rotation) const {
  // Every early return below leaves the bounds as placement with an identity transform.
  region.placement = region.bounds;
  region.transform.Identity();
  const KColorMapRect& b = region.bounds;
  // A region no wider than one pixel, or one whose width is not a number, is not placed.
  if (!(b.Width() > 1.0)) return;

  const double cx = 0.5 * (b.xMin + b.xMax), cy = 0.5 * (b.yMin + b.yMax);
  const double w = b.Width();
  // A region one row high would give a placement of no height and a transform dividing by it:
  // such a region is taken as one pixel high.
  const double h = std::max(b.Height(), 1.0);
  const double e = w / h;
  const double m = aspectMaintain;
  double pw = w, ph = h;
  // Only the side that makes the region narrower than the map grows. With w 200, h 100 (e = 2),
  // map aspect 1 and Aspect Maintain 1, the height becomes 200, the map's shape; with Aspect
  // Maintain 0 it stays 100.
  if (mapAspect <= e) ph = (1.0 - m + e * m / mapAspect) * h;
  else pw = (1.0 - m + mapAspect * m / e) * w;

  // Blends the absolute size (the map's width over the region's) with the region's own size by
  // Size Relative. For example, map width 512, region width 256, Size Absolute 1 and Size Relative
  // 0 give s = 2, a placement 512 pixels wide; Size Minimum sets a floor of the same form.
  double s = ((1.0 - sizeRelative) * (mapWidth * sizeAbsolute / w) + sizeRelative) * sizeMultiplier;
  s = std::max(s, double(mapWidth) * sizeMinimum / w);
  s *= factor;
  pw *= s;
  ph *= s;
  // Settings that are not numbers, or that make a placement too large for the float transform,
  // keep the rectangle as placement with no transform.
  constexpr double kFar = 1e30;
  if (!(pw < kFar) || !(ph < kFar)) return;
  // A size of 0 would divide by 0 below: a placement is at least one pixel each way.
  pw = std::max(pw, 1.0);
  ph = std::max(ph, 1.0);

  // The placement stays centred on the region's centre.
  const KColorMapRect p = KColorMapRect::Of(cx - 0.5 * pw, cx + 0.5 * pw, cy - 0.5 * ph, cy + 0.5 * ph);
  KMatrix3 t;
  // Takes an image position to map pixels: the placement's corner to the origin, its size to the
  // map's size, then a turn by rotation about the map's centre.
  t.Move(float(-p.xMin), float(-p.yMin));
  t.Scale(float(mapWidth / pw), float(mapHeight / ph));
  t.Move(-0.5f * mapWidth, -0.5f * mapHeight);
  t.Rotate(rotation);
  t.Move(0.5f * mapWidth, 0.5f * mapHeight);
  // A transform with infinite or NaN entries is dropped, and the bounds stay the placement.
  if (!Finite(t)) return;
  region.placement = p;
  region.transform = t;
}

// ---------------------------------------------------------------- pixels

inline int KEffectColorMap::RegionAt(const Dovado::FltPixel& p, float a, int x, int y) const {
  if (!(a > 0.0f)) return -1;
  // A transparent pixel matches nothing. Low alpha widens the tolerance: 0.01 at alpha 0.5 becomes
  // 0.02. The first region whose bounds hold the pixel and whose colour matches wins.
  const float t = tolerance / a;
  for (int i = 0; i < regionCount; ++i)
    if (regions[i].bounds.Contains(x, y) && Matches(p, regions[i].color, t)) return i;
  return -1;
}

inline void KEffectColorMap::Mapped(const KMatrix3& transform, int x, int y, Dovado::FltPixel& p) const {
  const KVector2 uv = transform * KVector2(float(x), float(y));
  if (useMap) {
    Dovado::FltPixel q;
    map->SamplePixelW(uv.x, uv.y, q);
    p.R = q.R;
    p.G = q.G;
    p.B = q.B;
    p.A = q.A;
  } else {
    // UV output is the normalized map position: uv (256, 128) on a 512 map gives R 0.5 and G 0.25.
    p.R = uv.x / mapWidth;
    p.G = uv.y / mapHeight;
    p.B = 0.0f;
    p.A = 1.0f;
  }
}

void KEffectColorMap::Overlay(Dovado::FltPixel& p, int x, int y) const {
  const double edge = double(overlayEdge);
  for (int i = 0; i < regionCount; ++i) {
    const KColorMapRegion& r = regions[i];
    // A pixel inside both the bounds and the placement's border is blended twice.
    if (r.bounds.Contains(x, y)) Blend(p, r.color, overlay);
    if (r.placement.InBorder(x, y, edge)) Blend(p, r.color, overlay);
    // Swatches replace the pixel outright, and later regions draw over earlier ones.
    if (r.swatch.Contains(x, y)) {
      p.R = r.color.r;
      p.G = r.color.g;
      p.B = r.color.b;
      p.A = r.color.a;
    }
  }
}

void KEffectColorMap::RenderRow(const KImage* in, KImage* out, int y) const {
  if (y < 0 || y >= in->height || y >= out->height) return;
  const int columns = std::min(in->width, out->width);
  const bool overlaid = doOverlay && overlay > 0.0f && regionCount > 0;
  for (int x = 0; x < columns; ++x) {
    Dovado::FltPixel source;
    in->GetPixel(x, y, source);
    Dovado::FltPixel p = source;
    float a = 0.0f;
    Compared(p, a);
    const int i = RegionAt(p, a, x, y);
    bool mapped = true;
    Dovado::FltPixel result = source;
    // Writes the region's bounds, in pixels, as channel values: R xMin, G xMax, B yMax, A yMin.
    if (i >= 0 && outputType == kLRTB) {
      const KColorMapRect& b = regions[i].bounds;
      result.R = float(b.xMin);
      result.G = float(b.xMax);
      result.B = float(b.yMax);
      result.A = float(b.yMin);
    } else if (i >= 0) {
      Mapped(regions[i].transform, x, y, result);
    } else if (outputType == kLRTB || otherPixels == kClear) {
      result.R = result.G = result.B = result.A = 0.0f;
      mapped = false;
    } else if (otherPixels == kGlobalMap && a > 0.0f) {
      Mapped(global.transform, x, y, result);
    } else {
      // Kept as it came in: the round trip through un-premultiplying would lose what a
      // transparent pixel holds.
      mapped = false;
    }
    // Mapped results take the source pixel's alpha, the alpha channel included; cleared and kept
    // pixels are not multiplied.
    if (preDivide && mapped) {
      PixelPostMultiply(result, a);
      result.A *= a;
    }
    if (overlaid) Overlay(result, x, y);
    out->SetPixel(x, y, result);
  }
}
