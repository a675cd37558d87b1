/*
 * Overlays many shifted copies of the image. Init evaluates two figures at each copy index and
 * blends their points by the morph. For each copy it stores the integer offsets around the
 * resulting pixel shift, with bilinear weights in float and 16.16 fixed point. F, for integer
 * pixels, and FFlt, for float pixels, sample every copy and combine them by average, maximum or
 * minimum. Done releases the table, so Init must precede each render.
 */
#include "KEffectDuplicate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KImage.h"
#include "KMessage.h"
#include "KWorkBound.h"

namespace {

// Integer channels summed over many copies: 64 bits, as 65535 times a large count does not fit
// in 32.
struct Sum64 {
  int64_t r = 0, g = 0, b = 0, a = 0;
};

// 2^30: offsets are held within it, well beyond any image yet well inside int.
constexpr double kFar = 1073741824.0;

// The shift table's whole part of a pixel offset, held inside what an int reaches.
int WholeShift(double v) {
  // The negated test also sends NaN to the low bound.
  if (!(v > -kFar)) return -1073741824;
  if (v > kFar) return 1073741824;
  return int(v);
}

// An offset as the table can hold it: typed values far past the sliders (an aspect of 1e308, a
// centre at infinity) make infinite offsets, held at a distance no image reaches, and NaN, as the
// saturating casts take it, as 0; the interpolation weights are then never NaN.
double HeldOffset(double v) {
  // v != v holds only for NaN.
  if (v != v) return 0.0;
  return std::min(std::max(v, -kFar), kFar);
}

// a blended toward b by m, where a weight of 0 leaves the other side out altogether: a figure
// that does not take part cannot bring in an infinity or NaN of its own.
double Blend(double a, double b, double m) {
  // Blend(1, ∞, 0) gives 1, where the plain formula would give NaN from ∞ × 0.
  if (m == 0.0) return a;
  if (m == 1.0) return b;
  return b * m + a * (1.0 - m);
}

}  // namespace

KEffectDuplicate::KEffectDuplicate() {
  parameters.AddChapter("First shape");
  parameters.AddChapter("Second shape");
  parameters.AddChapter("Duplicates");
  parameters.AddSliderInt(&copies, 16, "Number of duplicates", KId("DuSa"), KPFL_SoftMaximum, 1, 50);
  parameters.AddSlider(&morph, 0.0f, "Shape morph", KId("DuSM"), 0, 0.0, 1.0);
  parameters.AddButtons(&combine, kAverage, "Combine", KId("DuCo"), 0, "Average", "Maximum", "Minimum", "[end]");
  parameters.AddSlider(&blurSize, 0.0f, "Blur Size", KId("sBSX"), KPFL_SoftMaximum, 0.0, 100.0);
  for (int k = 0; k < 2; ++k) {
    const int n = k + 1;
    // The second figure's ids are the first's plus 1, the same rule AffectInputs matches on.
    const uint32_t i = uint32_t(k);
    KFigure& f = figures[k];
    KString* l = labels[k];
    parameters.AddChapter(k == 0 ? "First shape" : "Second shape");
    parameters.AddButtons(&f.type, KFigure::kCircle, l[0].Numbered("Shape", n, true), KId("ShS1") + i, KPFL_Notify,
                          "Circle", "Line", "Polygon", "Spiral", "[end]");
    parameters.AddSliderInt(&f.sides, 6, l[1].Numbered("Shape sides", n, true), KId("PSS1") + i, KPFL_SoftMaximum, 2,
                            20);
    parameters.AddSlider(&f.size, 0.1f, l[2].Numbered("Shape size", n, true), KId("OfS1") + i, KPFL_SoftMaximum, 0.0,
                         1.0);
    parameters.AddPoint(&f.center, KVector2(0.5f, 0.5f), l[3].Numbered("Center", n, true), KId("CeS1") + i,
                        KPFL_Viewer, KPOT_Frame);
    parameters.AddAngle(&f.angle, 0.0f, l[4].Numbered("Angle", n, true), KId("AnS1") + i,
                        KPFL_CentredAngle | KPFL_Viewer, KAT_Degrees);
    parameters.AddSlider(&f.aspect, 1.0f, l[5].Numbered("Aspect", n, true), KId("AsS1") + i, KPFL_SoftMaximum, 0.01,
                         5.0);
  }
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
}

const char* KEffectDuplicate::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectDuplicate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Dup";
    case KPN_Help: return "Makes multiple copies of an image";
    default: return "Duplicate";
  }
}

KMessageList* KEffectDuplicate::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  // Only a figure's shape choice changes visibility, showing its sides slider just for Polygon;
  // every other id gets an empty list rather than the base class's answer.
  for (uint32_t k = 0; k < 2; ++k)
    if (id == KId("ShS1") + k)
      messages->AddLast(new KMessage(KMT_Visible, KId("PSS1") + k, value.number == KFigure::kPolygon ? 1.0f : 0.0f));
  return messages;
}

bool KEffectDuplicate::Init(KImage* source) {
  KEffectImage::Init(source);
  edges = settings.edges;
  table.clear();
  if (!source) return false;
  const int64_t pixels = KWorkBound::Product(std::max(width, 1), std::max(height, 1));
  // The copy limit shrinks with the image: kMaxCopyPixels over the pixel count, never below 1 nor
  // above kMaxCopies.
  const int64_t most = std::min<int64_t>(kMaxCopies, std::max<int64_t>(kMaxCopyPixels / pixels, 1));
  if (!KWorkBound::Check(copies, most, "Duplicate", "Number of duplicates", "copies", stepFailure)) return false;
  const int N = std::max(copies, 0);
  for (KFigure& f : figures) {
    f.count = N;
    // Each figure is adjusted in place: its centre is measured from the image middle, and its
    // degrees become radians with the sign flipped.
    f.center = f.center - KVector2(0.5f, 0.5f);
    f.angle = f.angle * -0.017453292f;
  }
  table.resize(size_t(N));
  const double W = width, H = height, m = morph;
  for (int i = 0; i < N; ++i) {
    const KVector2 p1 = figures[0].Calculate(i), p2 = figures[1].Calculate(i);
    // The offset is the negated figure point in pixels. A point x of 0.1 on a width of 200 gives
    // ox = −20, so each output pixel reads 20 pixels to its left and the copy appears moved right.
    const double ox = HeldOffset(-Blend(p1.x, p2.x, m) * W);
    const double oy = HeldOffset(-Blend(p1.y, p2.y, m) * H);
    Copy& c = table[size_t(i)];
    c.lowX = WholeShift(std::floor(ox));
    c.lowY = WholeShift(std::floor(oy));
    c.highX = WholeShift(std::ceil(ox));
    c.highY = WholeShift(std::ceil(oy));
    // fx is the weight of the low column. ox = −20.25 gives lowX −21, highX −20 and fx 0.25, so
    // the nearer column −20 takes 0.75. A whole offset gives fx 0, putting all weight on w11.
    const float fx = float(std::ceil(ox) - ox), fy = float(std::ceil(oy) - oy);
    c.w00 = fx * fy;
    c.w01 = fx * (1.0f - fy);
    c.w10 = fy * (1.0f - fx);
    c.w11 = (1.0f - fy) * (1.0f - fx);
    // These are 16.16 fixed-point copies of the weights for F. Each is truncated, so together they
    // can fall slightly short of 65536.
    c.i00 = uint32_t(c.w00 * 65536.0f);
    c.i01 = uint32_t(c.w01 * 65536.0f);
    c.i10 = uint32_t(c.w10 * 65536.0f);
    c.i11 = uint32_t(c.w11 * 65536.0f);
  }
  return true;
}

Dovado::Pixel KEffectDuplicate::F(int x, int y, KImage* in) {
  const bool minimum = combine == kMinimum, maximum = combine == kMaximum;
  Sum64 acc;
  // Minimum starts at the top of the scale so the first copy sets it; with an empty table it stays
  // there, while average and maximum give 0.
  if (minimum) acc.r = acc.g = acc.b = acc.a = 65535;
  for (const Copy& c : table) {
    Dovado::Pixel C;
    in->GetSample(x + c.lowX, y + c.lowY, C, edges);
    // interpolate is inherited; only 1 blends the four neighbours, otherwise the floor sample
    // alone stands for the copy.
    if (interpolate == 1) {
      Dovado::Pixel P01, P10, P11;
      in->GetSample(x + c.lowX, y + c.highY, P01, edges);
      in->GetSample(x + c.highX, y + c.lowY, P10, edges);
      in->GetSample(x + c.highX, y + c.highY, P11, edges);
      // The shift by 16 removes the fixed-point scale of the weights.
      C.R = (C.R * c.i00 + P01.R * c.i01 + P10.R * c.i10 + P11.R * c.i11) >> 16;
      C.G = (C.G * c.i00 + P01.G * c.i01 + P10.G * c.i10 + P11.G * c.i11) >> 16;
      C.B = (C.B * c.i00 + P01.B * c.i01 + P10.B * c.i10 + P11.B * c.i11) >> 16;
      C.A = (C.A * c.i00 + P01.A * c.i01 + P10.A * c.i10 + P11.A * c.i11) >> 16;
    }
    if (minimum) {
      acc.r = std::min<int64_t>(acc.r, C.R);
      acc.g = std::min<int64_t>(acc.g, C.G);
      acc.b = std::min<int64_t>(acc.b, C.B);
      acc.a = std::min<int64_t>(acc.a, C.A);
    } else if (maximum) {
      acc.r = std::max<int64_t>(acc.r, C.R);
      acc.g = std::max<int64_t>(acc.g, C.G);
      acc.b = std::max<int64_t>(acc.b, C.B);
      acc.a = std::max<int64_t>(acc.a, C.A);
    } else {
      acc.r += C.R;
      acc.g += C.G;
      acc.b += C.B;
      acc.a += C.A;
    }
  }
  // The average divides the 64-bit sums once, after every copy, and the empty check avoids
  // dividing by zero.
  if (!minimum && !maximum && !table.empty()) {
    const double n = double(table.size());
    acc.r = int64_t(double(acc.r) / n);
    acc.g = int64_t(double(acc.g) / n);
    acc.b = int64_t(double(acc.b) / n);
    acc.a = int64_t(double(acc.a) / n);
  }
  Dovado::Pixel p;
  p.R = uint32_t(acc.r);
  p.G = uint32_t(acc.g);
  p.B = uint32_t(acc.b);
  p.A = uint32_t(acc.a);
  return p;
}

Dovado::FltPixel KEffectDuplicate::FFlt(int x, int y, KImage* in) {
  const bool minimum = combine == kMinimum, maximum = combine == kMaximum;
  Dovado::FltPixel acc;
  // Above every float channel, so that the first copy sets the minimum.
  if (minimum) acc.R = acc.G = acc.B = acc.A = 65535.0f;
  for (const Copy& c : table) {
    Dovado::FltPixel C;
    in->GetSample(x + c.lowX, y + c.lowY, C, edges);
    if (interpolate == 1) {
      Dovado::FltPixel P01, P10, P11;
      in->GetSample(x + c.lowX, y + c.highY, P01, edges);
      in->GetSample(x + c.highX, y + c.lowY, P10, edges);
      in->GetSample(x + c.highX, y + c.highY, P11, edges);
      C.R = C.R * c.w00 + P01.R * c.w01 + P10.R * c.w10 + P11.R * c.w11;
      C.G = C.G * c.w00 + P01.G * c.w01 + P10.G * c.w10 + P11.G * c.w11;
      C.B = C.B * c.w00 + P01.B * c.w01 + P10.B * c.w10 + P11.B * c.w11;
      C.A = C.A * c.w00 + P01.A * c.w01 + P10.A * c.w10 + P11.A * c.w11;
    }
    if (minimum) {
      acc.R = std::min(acc.R, C.R);
      acc.G = std::min(acc.G, C.G);
      acc.B = std::min(acc.B, C.B);
      acc.A = std::min(acc.A, C.A);
    } else if (maximum) {
      acc.R = std::max(acc.R, C.R);
      acc.G = std::max(acc.G, C.G);
      acc.B = std::max(acc.B, C.B);
      acc.A = std::max(acc.A, C.A);
    } else {
      acc.R += C.R;
      acc.G += C.G;
      acc.B += C.B;
      acc.A += C.A;
    }
  }
  if (!minimum && !maximum && !table.empty()) {
    const float n = float(table.size());
    acc.R /= n;
    acc.G /= n;
    acc.B /= n;
    acc.A /= n;
  }
  return acc;
}

void KEffectDuplicate::Done(KImage** destination) {
  // Swapping with an empty vector frees the table's storage, not just its elements.
  std::vector<Copy>().swap(table);
  KEffectImage::Done(destination);
}
