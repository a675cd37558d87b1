/*
 * Blurs streaks outward from a centre point by walking square rings around it. Each ring pixel is
 * blended with the interpolated value where the ray from the centre crosses the neighbouring ring,
 * and that value is read from out, so blends carry from ring to ring. Walker holds the images, the
 * held centre and the weights, and does the sampling and blending. F copies in to out, walks
 * outward from ring.first to ring.last with the base read from in, then walks back toward the
 * centre taking samples from the ring outside and the base from out. Init must run before F, since
 * F reads decay and attenuation.
 */
#include "KEffectFlur.h"

#include <cmath>

#include "KImage.h"
#include "KRingWalk.h"

namespace {

struct Walker {
  KImage* in;
  KImage* out;
  int w;
  int h;
  double Cx;
  double Cy;
  double decay;
  double attenuation;
  bool attenuate;

  int ClampX(int64_t x) const { return int(x < 0 ? 0 : (x >= w ? w - 1 : x)); }
  int ClampY(int64_t y) const { return int(y < 0 ? 0 : (y >= h ? h - 1 : y)); }
  // With attenuate on, the weight falls with the distance between the pixel and its sample: at
  // decay 0.96 and attenuation 0.5, an offset of 1 gives 0.96/√2 ≈ 0.68. Without it, every pixel
  // gets decay.
  double Weight(double offset) const {
    return attenuate ? decay / std::pow(offset * offset + 1.0, attenuation) : decay;
  }
  // Clamping before the cast keeps blends from wrapping the 16-bit channels.
  static uint32_t Clamp16(double v) { return v <= 0.0 ? 0u : (v >= 65535.0 ? 65535u : uint32_t(v)); }
  static void Lerp(const Dovado::Pixel& a, const Dovado::Pixel& b, double f, Dovado::Pixel& s) {
    s.R = Clamp16(a.R + (double(b.R) - a.R) * f);
    s.G = Clamp16(a.G + (double(b.G) - a.G) * f);
    s.B = Clamp16(a.B + (double(b.B) - a.B) * f);
    s.A = Clamp16(a.A + (double(b.A) - a.A) * f);
  }
  // The sample of row y2 on the ray from the centre through (x, y), and its weight.
  double FromRow(int64_t x, int64_t y, int64_t y2, Dovado::Pixel& s) const {
    const double dy = double(y) - Cy;
    // The pixel's offset from the centre is scaled by the ratio of row distances. With the centre
    // at (10, 10), pixel (20, 20) and row 19, x2 = 10 + 10·9/10 = 19. On the centre's own row the
    // pixel's x is kept.
    const double x2 = dy == 0.0 ? double(x) : (double(x) - Cx) * ((double(y2) - Cy) / dy) + Cx;
    const double t = std::trunc(x2);
    Dovado::Pixel a, b;
    const int64_t ix = int64_t(t);
    out->GetPixel(ClampX(ix), ClampY(y2), a);
    out->GetPixel(ClampX(ix + 1), ClampY(y2), b);
    Lerp(a, b, x2 - t, s);
    // In the example above the offset is 1; on the vertical line through the centre it is 0.
    return Weight(double(x) - x2);
  }
  double FromColumn(int64_t x, int64_t y, int64_t x2, Dovado::Pixel& s) const {
    const double dx = double(x) - Cx;
    const double y2 = dx == 0.0 ? double(y) : (double(y) - Cy) * ((double(x2) - Cx) / dx) + Cy;
    const double t = std::trunc(y2);
    Dovado::Pixel a, b;
    const int64_t iy = int64_t(t);
    out->GetPixel(ClampX(x2), ClampY(iy), a);
    out->GetPixel(ClampX(x2), ClampY(iy + 1), b);
    Lerp(a, b, y2 - t, s);
    return Weight(double(y) - y2);
  }
  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // out(p) = sample x weight + base x (1 - weight), base read from in (outward) or out (inward).
  void Put(int64_t x, int64_t y, const Dovado::Pixel& s, double weight, bool fromIn) const {
    // Outward, the base is the untouched source pixel; inward, it is the value the outward walk
    // left in out.
    Dovado::Pixel a;
    (fromIn ? in : out)->GetPixel(int(x), int(y), a);
    const auto mix = [weight](uint32_t base, uint32_t sample) {
      return Clamp16(double(sample) * weight + double(base) * (1.0 - weight));
    };
    a.R = mix(a.R, s.R);
    a.G = mix(a.G, s.G);
    a.B = mix(a.B, s.B);
    a.A = mix(a.A, s.A);
    out->SetPixel(int(x), int(y), a);
  }
  void RowPixel(int64_t x, int64_t y, int64_t y2, bool fromIn) const {
    if (!Inside(x, y)) return;
    Dovado::Pixel s;
    const double weight = FromRow(x, y, y2, s);
    Put(x, y, s, weight, fromIn);
  }
  void ColumnPixel(int64_t x, int64_t y, int64_t x2, bool fromIn) const {
    if (!Inside(x, y)) return;
    Dovado::Pixel s;
    const double weight = FromColumn(x, y, x2, s);
    Put(x, y, s, weight, fromIn);
  }
};

}  // namespace

KEffectFlur::KEffectFlur() {
  parameters.AddChapter("Flur");
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Frame);
  parameters.AddSlider(&length, 0.2f, "Length", KId("Leng"), 0, 0.0, 1.0);
  parameters.AddButtons(&shape, kSquare, "Shape", KId("Shap"), KPFL_Notify, "Square", "Round", "Axial", "[end]");
  parameters.AddSlider(&exponent, 2.0f, "Exponent", KId("Expo"), KPFL_SoftMaximum | KPFL_Hidden, 0.0, 100.0);
}

const char* KEffectFlur::Category() { return "Talvix\\Image"; }

const char* KEffectFlur::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Flr";
    default: return "Flur";
  }
}

KMessageList* KEffectFlur::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Shap")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  // Exponent is shown only for Axial, the one shape whose attenuation reads it. Every other id
  // goes to the base class.
  messages->AddLast(new KMessage(KMT_Visible, KId("Expo"), value.number == kAxial ? 1.0f : 0.0f));
  return messages;
}

bool KEffectFlur::Init(KImage* image) {
  KEffectThreads::Init(image);
  // With length 0.2, t = 0.8^10 ≈ 0.107, so Round uses attenuation ≈ 0.072 and Axial uses
  // 1/exponent = 0.5. At width 1920, decay = 1 − 0.375·0.107 ≈ 0.96; longer lengths shrink t and
  // bring decay toward 1.
  const double t = std::pow(1.0 - double(length), 10.0);
  attenuation = float(shape == kRound ? t / 1.5 : 1.0 / double(exponent));
  // Below 720 pixels wide the decay turns negative for short lengths; kept as the tool has it.
  decay = width > 0 ? float(1.0 - (720.0 / width) * t) : 1.0f;
  return true;
}

void KEffectFlur::F(int, int, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image) return;
  const int w = std::min(in->width, out->width), h = std::min(in->height, out->height);
  if (w < 1 || h < 1) return;
  // Every sample is read from out, so out must hold the source before the walk starts.
  for (int y = 0; y < h; ++y) out->CopyLineFrom(in, y);
  const KRingWalk ring((w - 1) * double(centre.x), (h - 1) * double(centre.y), w, h);
  const Walker k{in, out, w, h, ring.heldX, ring.heldY, decay, attenuation, shape == kRound || shape == kAxial};
  const int64_t cx = ring.cx, cy = ring.cy;
  // The sides of ring r sample ring r − 1, which is already blended, so the streak builds up ring
  // by ring.
  for (int64_t r = ring.first; r <= ring.last; ++r) {
    for (int64_t x = std::max<int64_t>(cx - r + 1, 0); x < std::min<int64_t>(cx + r, w); ++x) {
      k.RowPixel(x, cy - r, cy - r + 1, true);
      k.RowPixel(x, cy + r, cy + r - 1, true);
    }
    for (int64_t y = std::max<int64_t>(cy - r + 1, 0); y < std::min<int64_t>(cy + r, h); ++y) {
      k.ColumnPixel(cx - r, y, cx - r + 1, true);
      k.ColumnPixel(cx + r, y, cx + r - 1, true);
    }
    const int64_t xs[4] = {cx - r, cx + r, cx - r, cx + r}, ys[4] = {cy - r, cy - r, cy + r, cy + r};
    for (int c = 0; c < 4; ++c) {
      const int64_t toward = xs[c] < cx ? xs[c] + 1 : xs[c] - 1, towardY = ys[c] < cy ? ys[c] + 1 : ys[c] - 1;
      // Corners alternate with the ring's parity between the column and the row one step inward.
      if (r % 2 == 1) {
        k.ColumnPixel(xs[c], ys[c], toward, true);
      } else {
        k.RowPixel(xs[c], ys[c], towardY, true);
      }
    }
  }
  // Inward from the outermost ring down to the centre row and column.
  for (int64_t r = ring.last; r >= std::max<int64_t>(ring.first - 1, 0); --r) {
    // e moves each side's span by one pixel with the ring's parity, which changes which end of
    // every row and column is included.
    const int64_t e = r % 2 == 0 ? 1 : 0;
    for (int64_t x = std::max<int64_t>(cx - r + e, 0); x < std::min<int64_t>(cx + r + e, w); ++x) {
      k.RowPixel(x, cy - r, cy - r - 1, false);
      k.RowPixel(x, cy + r, cy + r + 1, false);
    }
    for (int64_t y = std::max<int64_t>(cy - r + (1 - e), 0); y < std::min<int64_t>(cy + r + (1 - e), h); ++y) {
      k.ColumnPixel(cx - r, y, cx - r - 1, false);
      k.ColumnPixel(cx + r, y, cx + r + 1, false);
    }
  }
}
