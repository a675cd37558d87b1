/*
 * Adds up light rays that streak outward from a centre point. Init prepares a private source and
 * derives decay and attenuation from length, shape and exponent. The source is the input's Sobel
 * image blended back with the input when edges is above 0, otherwise a copy, and is then masked.
 * Step 0 runs as one task: Walk clears the output and visits square rings from the centre outward.
 * Each ring pixel takes a weighted, interpolated sample of the output one ring further in and adds
 * its own source value times brightness. Step 1 lays the input under the rays, one row per thread,
 * and Done frees the source.
 */
#include "KEffectMicrowaves.h"

#include <cmath>
#include <string>

#include "KCore.h"
#include "KImage.h"
#include "KRingWalk.h"

namespace {

// Four channels in the image's own units: 0..65535 codes, or float values.
struct V4 {
  double c[4] = {0, 0, 0, 0};
};

// Holds everything one walk needs so the per-pixel helpers can stay const; Cx, Cy is the ray
// centre, and integer picks the 16-bit code path over the float one.
struct Walker {
  const KImage* source;
  KImage* out;
  int w;
  int h;
  bool integer;
  double Cx;
  double Cy;
  double decay;
  double attenuation;
  bool attenuate;
  double brightness;

  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // Outside the image reads as transparent black.
  V4 Read(const KImage* image, int64_t x, int64_t y) const {
    V4 v;
    if (!Inside(x, y)) return v;
    if (integer) {
      Dovado::Pixel p;
      image->GetPixel(int(x), int(y), p);
      v.c[0] = p.R, v.c[1] = p.G, v.c[2] = p.B, v.c[3] = p.A;
    } else {
      Dovado::FltPixel p;
      image->GetPixel(int(x), int(y), p);
      v.c[0] = p.R, v.c[1] = p.G, v.c[2] = p.B, v.c[3] = p.A;
    }
    return v;
  }
  void Write(int64_t x, int64_t y, const V4& v) const {
    if (integer) {
      Dovado::Pixel p;
      // NaN (an infinite brightness times a zero weight) writes 0 like a negative value.
      const auto code = [](double c) { return !(c > 0.0) ? 0u : (c >= 65535.0 ? 65535u : uint32_t(c)); };
      p.R = code(v.c[0]), p.G = code(v.c[1]), p.B = code(v.c[2]), p.A = code(v.c[3]);
      out->SetPixel(int(x), int(y), p);
    } else {
      Dovado::FltPixel p;
      p.R = float(v.c[0]), p.G = float(v.c[1]), p.B = float(v.c[2]), p.A = float(v.c[3]);
      out->SetPixel(int(x), int(y), p);
    }
  }
  double Weight(double offset) const {
    // Square uses decay alone; Round and Axial divide by (offset² + 1)^attenuation, so a sample
    // taken further sideways counts less: offset 1 with attenuation 0.5 gives decay / √2.
    return attenuate ? decay / std::pow(offset * offset + 1.0, attenuation) : decay;
  }
  // The interpolated sample; integer images clamp and truncate it, float images clamp only the
  // column form (which removes negatives).
  V4 Lerp(const V4& a, const V4& b, double f, bool clampFloat) const {
    V4 s;
    for (int i = 0; i < 4; ++i) {
      double v = a.c[i] + (b.c[i] - a.c[i]) * f;
      if (integer) {
        v = v <= 0.0 ? 0.0 : (v >= 65535.0 ? 65535.0 : std::trunc(v));
      } else if (clampFloat) {
        v = v < 0.0 ? 0.0 : (v > 65535.0 ? 65535.0 : v);
      }
      s.c[i] = v;
    }
    return s;
  }
  void Put(int64_t x, int64_t y, const V4& s, double weight) const {
    const V4 a = Read(source, x, y);
    V4 r;
    // Each output value is the weighted inward sample plus the source pixel scaled by brightness,
    // so light builds up ring by ring.
    for (int i = 0; i < 4; ++i) r.c[i] = s.c[i] * weight + a.c[i] * brightness;
    Write(x, y, r);
  }
  void RowPixel(int64_t x, int64_t y, int64_t y2) const {
    if (!Inside(x, y)) return;
    const double dy = double(y) - Cy;
    // x2 is where the line from the centre through (x, y) crosses row y2: centre (100, 100), pixel
    // (110, 90) and y2 = 91 give 10 × 0.9 + 100 = 109; the dy = 0 case only guards the division.
    const double x2 = dy == 0.0 ? double(x) : (double(x) - Cx) * ((double(y2) - Cy) / dy) + Cx;
    const double t = std::trunc(x2);
    // Clamping before the cast keeps a huge or infinite crossing point convertible; such points
    // fall outside the image and read as black.
    const int64_t ix = int64_t(std::max(std::min(t, 1e15), -1e15));
    // Reads the output, not the source: the inner ring is already finished there, which is why the
    // walk must run in ring order on one task.
    const V4 s = Lerp(Read(out, ix, y2), Read(out, ix + 1, y2), x2 - t, false);
    Put(x, y, s, Weight(double(x) - x2));
  }
  void ColumnPixel(int64_t x, int64_t y, int64_t x2) const {
    if (!Inside(x, y)) return;
    const double dx = double(x) - Cx;
    const double y2 = dx == 0.0 ? double(y) : (double(y) - Cy) * ((double(x2) - Cx) / dx) + Cy;
    const double t = std::trunc(y2);
    const int64_t iy = int64_t(std::max(std::min(t, 1e15), -1e15));
    const V4 s = Lerp(Read(out, x2, iy), Read(out, x2, iy + 1), y2 - t, true);
    Put(x, y, s, Weight(double(y) - y2));
  }
};

}  // namespace

KEffectMicrowaves::KEffectMicrowaves() {
  parameters.AddChapter("Microwave");
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Frame);
  parameters.AddSlider(&blendOriginal, 1.0f, "Blend original", KId("ExBl"), 0, 0.0, 1.0);
  parameters.AddSlider(&brightness, 0.05f, "Brightness", KId("ExGa"), KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddSlider(&edges, 0.0f, ("Full" + std::string(52, ' ') + "edges").c_str(), KId("ExEd"), 0, 0.0, 1.0);
  parameters.AddSlider(&length, 0.5f, "Length", KId("Leng"), 0, 0.0, 1.0);
  parameters.AddButtons(&shape, kSquare, "Shape", KId("Shap"), KPFL_Notify, "Square", "Round", "Axial", "[end]");
  parameters.AddSlider(&exponent, 2.0f, "Exponent", KId("Expo"), KPFL_SoftMaximum | KPFL_Hidden, 0.0, 100.0);
  parameters.AddMatte(reinterpret_cast<void**>(&mask), "Microwaves Mask", KId("MMat"), 0);
}

KEffectMicrowaves::~KEffectMicrowaves() { KSAFE_DELETE(source); }

const char* KEffectMicrowaves::Category() { return "Talvix\\Image"; }

const char* KEffectMicrowaves::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Mic";
    default: return "Microwaves";
  }
}

KMessageList* KEffectMicrowaves::AffectInputs(unsigned id, KParameterValue& value) {
  // Only Shape changes other inputs: Exponent is shown just for Axial.
  if (id != KId("Shap")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("Expo"), value.number == kAxial ? 1.0f : 0.0f));
  return messages;
}

bool KEffectMicrowaves::Init(KImage* image) {
  KEffectThreads::Init(image);
  KSAFE_DELETE(source);
  const double t = std::pow(1.0 - double(length), 10.0);
  // Length 0.5 gives t = 0.5^10 ≈ 0.00098; Round uses t / 1.5 as the exponent, the other shapes 1
  // / exponent (0.5 by default).
  attenuation = float(shape == kRound ? t / 1.5 : 1.0 / double(exponent));
  // Decay nears 1 as length grows: with t ≈ 0.00098 and width 1920 it is about 0.99963 per ring; a
  // width of 0 or less gives 0, so no light is carried inward.
  decay = width > 0 ? float(std::pow(1.0 - t, 720.0 / width)) : 0.0f;
  if (!image || !image->image) return true;
  if (edges > 0.0f) {
    source = image->SobelOf();
    if (source) source->BlendWith(image, 1.0f - edges);
  } else {
    source = image->CopyOf();
  }
  if (source && mask && mask->image) source->ApplyMask(mask, false);
  return true;
}

void KEffectMicrowaves::Walk(KImage* out) {
  // Cleared first because rays read back from the output, and pixels not yet written must count as
  // zero.
  out->Clear();
  if (!source || !source->image) return;
  // The walk covers only the area both images share, so every read and write stays inside both.
  const int w = std::min(out->width, source->width), h = std::min(out->height, source->height);
  if (w < 1 || h < 1) return;
  const KRingWalk ring(double(w) * centre.x, double(h) * centre.y, w, h);
  const Walker k{source, out, w, h, !out->IsFloat(), ring.heldX, ring.heldY, decay,
                 attenuation, shape == kRound || shape == kAxial, brightness};
  const int64_t cx = ring.cx, cy = ring.cy;
  // The centre pixel has no inner neighbour and keeps just its scaled source value.
  if (k.Inside(cx, cy)) {
    V4 v = k.Read(source, cx, cy);
    for (double& c : v.c) c *= brightness;
    k.Write(cx, cy, v);
  }
  for (int64_t r = ring.first; r <= ring.last; ++r) {
    // Top and bottom rows of the ring without their corners; the loop below takes the sides, and
    // the four corners go through the column form.
    for (int64_t x = std::max<int64_t>(cx - r + 1, 0); x < std::min<int64_t>(cx + r, w); ++x) {
      k.RowPixel(x, cy - r, cy - r + 1);
      k.RowPixel(x, cy + r, cy + r - 1);
    }
    for (int64_t y = std::max<int64_t>(cy - r + 1, 0); y < std::min<int64_t>(cy + r, h); ++y) {
      k.ColumnPixel(cx - r, y, cx - r + 1);
      k.ColumnPixel(cx + r, y, cx + r - 1);
    }
    k.ColumnPixel(cx - r, cy - r, cx - r + 1);
    k.ColumnPixel(cx + r, cy - r, cx + r - 1);
    k.ColumnPixel(cx - r, cy + r, cx - r + 1);
    k.ColumnPixel(cx + r, cy + r, cx + r - 1);
  }
}

void KEffectMicrowaves::Blend(int y, KImage* in, KImage* out) const {
  if (y < 0 || y >= out->height || y >= in->height) return;
  const int w = std::min(in->width, out->width);
  const bool dim = blendOriginal < 1.0f;
  if (out->IsFloat()) {
    Dovado::FltPixel s, o;
    for (int x = 0; x < w; ++x) {
      in->GetPixel(x, y, s);
      out->GetPixel(x, y, o);
      // Float images add the input weighted by what the rays leave transparent (1 − alpha), scaled
      // by blendOriginal when it is below 1.
      const float f = dim ? blendOriginal : 1.0f, k = 1.0f - o.A;
      o.R += s.R * f * k;
      o.G += s.G * f * k;
      o.B += s.B * f * k;
      o.A += s.A * f * k;
      out->SetPixel(x, y, o);
    }
    return;
  }
  Dovado::Pixel s, o;
  // Integer over: on + under × (65535 − alpha) / 65535 using a rounded divide-by-65535 shift;
  // under 65535 at alpha 0 gives 65535.
  const auto over = [](uint32_t on, uint32_t under, uint32_t alpha) {
    const int64_t v = int64_t(under) * (65535 - int64_t(alpha));
    const int64_t r = int64_t(on) + ((v + 32768 + ((v + 32768) >> 16)) >> 16);
    return uint32_t(std::min<int64_t>(std::max<int64_t>(r, 0), 65535));
  };
  for (int x = 0; x < w; ++x) {
    in->GetPixel(x, y, s);
    out->GetPixel(x, y, o);
    if (dim) {
      s.R = uint32_t(s.R * double(blendOriginal));
      s.G = uint32_t(s.G * double(blendOriginal));
      s.B = uint32_t(s.B * double(blendOriginal));
      s.A = uint32_t(s.A * double(blendOriginal));
    }
    const uint32_t a = o.A;
    o.R = over(o.R, s.R, a);
    o.G = over(o.G, s.G, a);
    o.B = over(o.B, s.B, a);
    o.A = over(o.A, s.A, a);
    out->SetPixel(x, y, o);
  }
}

void KEffectMicrowaves::F(int step, int thread, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image) return;
  // Step 1 has one thread per row, so thread is the row; a blendOriginal of 0 or less leaves the
  // rays alone.
  if (step == 0) {
    Walk(out);
  } else if (blendOriginal > 0.0f) {
    Blend(thread, in, out);
  }
}

void KEffectMicrowaves::Done(KImage** out) {
  KSAFE_DELETE(source);
  KEffectThreads::Done(out);
}
