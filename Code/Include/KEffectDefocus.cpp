/*
 * Each frame runs in three steps. Init sizes the brush from the frame width and makes a square or
 * elliptical brush image unless a custom one is given. It also precomputes every source pixel's
 * bloom weight and excess and builds the window and edge offsets from the brush. F then fills one
 * row per call, and Done frees the offsets and maps. F depends on Init having run, and reads the
 * maps only for an input of the source's size.
 */
#include "KEffectDefocus.h"

#include <algorithm>
#include <cmath>

#include "KColor.h"
#include "KImage.h"
#include "KMessage.h"

KEffectDefocus::KEffectDefocus() {
  parameters.AddChapter("Defocus");
  parameters.AddSlider(&bloomLevel, 1.0f, "Bloom level", KId("BlLe"), 2048, 0.0, 5.0);
  parameters.AddSlider(&bloomStart, 0.8f, "Bloom start", KId("BlLo"), 0, 0.0, 1.0);
  parameters.AddSlider(&fullBloom, 0.9f, "Full bloom level", KId("BlHi"), 0, 0.0, 1.0);
  parameters.AddButtons(&type, kCircle, "Type", KId("Type"), 1, "Square", "Circle", "Custom", "[end]");
  parameters.AddSlider(&radius, 20.0f, "Radius", KId("Radi"), 2048, 0.0, 50.0);
  parameters.AddSlider(&aspect, 1.0f, "Aspect", KId("Aspe"), 2048, 0.00001, 5.0);
  parameters.AddImage(reinterpret_cast<void**>(&brush), "Brush", 2, 8);
}

const char* KEffectDefocus::Category() { return "Talvix\\Image"; }

const char* KEffectDefocus::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Dfc";
    case KPN_Help: return "Bright parts bloom into their surroundings in the shape of a brush";
    default: return "Defocus";
  }
}

KMessageList* KEffectDefocus::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Type")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float shown = value.number < 2 ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("Radi"), shown));
  messages->AddLast(new KMessage(KMT_Visible, KId("Aspe"), shown));
  return messages;
}

namespace {

// A half size in pixels: rounded up, NaN and negatives 0, bounded.
int HalfSize(float r) {
  // Example: 12.3 gives 13 and 5000 gives 1024.
  if (!(r > 0.0f)) return 0;
  return int(std::min(std::ceil(double(r)), double(KEffectDefocus::kMaxHalfSize)));
}

}  // namespace

KImage* KEffectDefocus::MakeBrush(const KImage& source, float rx, float ry) const {
  // The size comes from the radiusX and radiusY members Init set, not from rx and ry. A half size
  // of 13 gives 27 pixels centred at 13, and 0 still gives 3.
  const int w = std::max(2 * radiusX + 1, 3), h = std::max(2 * radiusY + 1, 3);
  KImage* image = source.LikeOf(w, h, 1.0f, 1.0f);
  if (!image || !image->image) {
    delete image;
    return nullptr;
  }
  const int cx = w / 2, cy = h / 2;
  Dovado::Pixel white;
  white.R = white.G = white.B = white.A = 65535;
  const Dovado::Pixel clear;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const float dx = float(i - cx), dy = float(j - cy);
      bool on;
      // An ellipse with a zero radius lights nothing, while the square test at 0 still lights the
      // centre. With rx = 12.3, dx = 12 is inside (144 / 151.29 < 1) and dx = 13 is outside.
      if (type == kCircle)
        on = rx > 0.0f && ry > 0.0f && dx * dx / (rx * rx) + dy * dy / (ry * ry) <= 1.0f;
      else
        on = std::fabs(dx) <= rx && std::fabs(dy) <= ry;
      image->SetPixel(i, j, on ? white : clear);
    }
  return image;
}

bool KEffectDefocus::Init(KImage* source) {
  KEffectImage::Init(source);
  edgeOffsets.reset();
  windowOffsets.reset();
  sourceWidth = source ? source->width : 0;
  sourceHeight = source ? source->height : 0;
  // Example: a 1920-wide frame with radius 20 gives rx = 1920 * 20 / 720 ≈ 53.3 and radiusX = 54;
  // ry also scales by the pixel aspect and Aspect.
  const float rx = float(sourceWidth) * radius / 720.0f;
  const float ry = pixelAspect * rx * aspect;
  radiusX = HalfSize(rx);
  radiusY = HalfSize(ry);
  // The brush image is bounded like the half sizes; the shape keeps its proportions within it.
  const float limit = float(kMaxHalfSize);
  const float shapeX = std::min(rx, limit), shapeY = std::min(ry, limit);
  int brushType = type;
  if (brushType == kCustom && !brush) brushType = kSquare;
  const KImage* kernel = brush;
  std::unique_ptr<KImage> made;
  if (brushType != kCustom) {
    // MakeBrush reads the type member, so it is switched to the brush type for the call and then
    // restored.
    const int saved = type;
    type = brushType;
    if (source) made.reset(MakeBrush(*source, shapeX, shapeY));
    type = saved;
    kernel = made.get();
  }
  // Without a source both maps are sized 0 * 0 and stay empty.
  weights.assign(size_t(sourceWidth) * size_t(sourceHeight), 0);
  excesses.assign(weights.size(), 0);
  if (source) {
    Dovado::Pixel p;
    for (int y = 0; y < sourceHeight; ++y)
      for (int x = 0; x < sourceWidth; ++x) {
        source->GetPixel(x, y, p);
        const size_t at = size_t(y) * size_t(sourceWidth) + size_t(x);
        TermsOf(p, weights[at], excesses[at]);
      }
  }
  // The window is the brush turned by 180 degrees.
  windowOffsets = std::make_unique<KOffsets>(kernel, 0, true, 0);
  edgeOffsets = std::make_unique<KOffsets>(kernel, 0, true, 1);
  return true;
}

void KEffectDefocus::TermsOf(const Dovado::Pixel& p, int32_t& weight, int32_t& excess) const {
  weight = excess = 0;
  const KColor32 c(p);
  const float L = float(c.Luminance()) / 65536.0f;
  if (!(L > bloomStart)) return;
  // Example: start 0.8, full 0.9 and L = 0.85 give w = 0.5, weight 8388608 and excess about
  // 838861. When full bloom is at or below the start, any L above the start takes the first
  // branch, so the division never sees a zero width.
  const float w = L > fullBloom ? 1.0f : (L - bloomStart) / (fullBloom - bloomStart);
  weight = int32_t(std::llround(double(w) * double(kOne)));
  excess = int32_t(std::llround(double(L - bloomStart) * double(kOne)));
}

void KEffectDefocus::Accumulate(Sums& s, const KImage& in, int x, int y, int sign) const {
  // The maps hold the terms of the source Init saw; another image's pixels give theirs here.
  Dovado::Pixel p;
  int64_t weight = 0, excess = 0;
  if (in.width == sourceWidth && in.height == sourceHeight) {
    const size_t at = size_t(y) * size_t(sourceWidth) + size_t(x);
    weight = weights[at];
    excess = excesses[at];
    if (weight == 0 && excess == 0) return;
    in.GetPixel(x, y, p);
  } else {
    in.GetPixel(x, y, p);
    int32_t w = 0, e = 0;
    TermsOf(p, w, e);
    weight = w;
    excess = e;
    if (weight == 0 && excess == 0) return;
  }
  // The same pixel always gives the same integers, so subtracting it undoes adding it exactly.
  s.weight += sign * weight;
  s.excess += sign * excess;
  s.r += sign * weight * int64_t(p.R);
  s.g += sign * weight * int64_t(p.G);
  s.b += sign * weight * int64_t(p.B);
  s.a += sign * weight * int64_t(p.A);
}

void KEffectDefocus::F(int, int y, KImage* in, KImage* out) {
  if (!in || !out || !windowOffsets || !edgeOffsets) return;
  const int w = std::min(in->width, out->width), h = in->height;
  if (w <= 0 || y < 0 || y >= h || y >= out->height) return;
  // Clamped reads repeat the border pixels beyond the edges.
  const auto add = [&](Sums& s, int x, int yy, int sign) {
    Accumulate(s, *in, std::clamp(x, 0, in->width - 1), std::clamp(yy, 0, h - 1), sign);
  };
  Sums s;
  for (int i = 0; i < windowOffsets->count; ++i) {
    const KOffset& e = windowOffsets->entries[i];
    // These calls seed the sums with the window one column left of x = 0. Each column below then
    // adds entering pixels and subtracts leaving ones as the window moves right.
    add(s, -1 + e.x, y + e.y, 1);
  }
  Dovado::Pixel c;
  for (int x = 0; x < w; ++x) {
    in->GetPixel(x, y, c);
    for (int i = 0; i < edgeOffsets->count; ++i) {
      const KOffset& e = edgeOffsets->entries[i];
      add(s, x + e.x, y + e.y, e.negative ? -1 : 1);
    }
    Dovado::Pixel o = c;
    if (s.weight > 0) {
      // Example: one bright neighbour with weight 0.5 and excess 0.05 (in kOne units) at bloom
      // level 1 gives b = 0.1. That yields 0.1 of the neighbourhood average plus 0.9 of the
      // centre. A higher level can push b past 1, hence the clamp.
      const double b = double(s.excess) * double(bloomLevel) / double(s.weight);
      const auto blend = [&](int64_t sum, uint32_t centre) {
        // Integer division of the weighted sum by the total weight gives the average channel
        // value, truncated.
        const double a = double(sum / s.weight);
        const double v = a * b + double(centre) * (1.0 - b);
        return uint32_t(std::clamp(v, 0.0, 65535.0));
      };
      o.R = blend(s.r, c.R);
      o.G = blend(s.g, c.G);
      o.B = blend(s.b, c.B);
    }
    // Alpha is always the centre pixel's; only R, G and B are blended.
    out->SetPixel(x, y, o);
  }
}

void KEffectDefocus::Done(KImage** destination) {
  edgeOffsets.reset();
  windowOffsets.reset();
  // Assigning empty vectors releases their storage, not just their contents.
  weights = std::vector<int32_t>();
  excesses = std::vector<int32_t>();
  KEffectImage::Done(destination);
}
