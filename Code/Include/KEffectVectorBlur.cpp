/*
 * Init sizes one weight and four channel sums per pixel, as 64-bit integers or floats to match the
 * source. In Done each source pixel adds its colour, scaled by a share f, at its own position and
 * along a symmetric line of falling weights. Write then turns the sums into pixels of a
 * destination that the row runner has already filled with a copy. In "LIC" mode no buffers are
 * made, and the copy stays.
 */
#include "KEffectVectorBlur.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"
#include "KOffsets.h"
#include "Lic/LicValues.h"

namespace {

// Rounds a 16.16 product back to 16 bits: ((x + 32768) + ((x + 32768) >> 16)) >> 16.
inline uint32_t Down16(uint64_t x) {
  const uint64_t r = x + 32768u;
  // Example: 65535 times 65535 comes back as 65535, so a full channel at full weight stays full.
  return uint32_t((r + (r >> 16)) >> 16);
}

inline uint32_t Clamp16(double v) {
  // NaN and values at or below zero give 0, and the rest truncate, so 3.7 gives 3.
  if (!(v > 0.0)) return 0;
  return v >= 65535.0 ? 65535u : uint32_t(v);
}

}  // namespace

KEffectVectorBlur::KEffectVectorBlur() {
  parameters.AddChapter("Vector Blur");
  parameters.AddSlider(&lengthMultiplier, 1.0f, "Length multiplier", KId("VeLM"), 0x800, 0.0, 10.0);
  parameters.AddCheckbox(&swap, false, "Swap X/Y", KId("Swap"), 0x0, 1);
  parameters.AddCheckbox(&invertX, false, "Invert X", KId("InvX"), 0x0, 1);
  parameters.AddCheckbox(&invertY, false, "Invert Y", KId("InvY"), 0x0, 1);
  parameters.AddSlider(&quality, 10.0f, "Quality", KId("VeQu"), 0x800, 1.0, 50.0);
  parameters.AddButtons(&apply, kVectorBlur, "Apply", KId("ViSh"), 0x80000001, "Vector blur", "LIC", "[end]");
  parameters.AddCheckbox(&normalize, true, "Normalize values", KId("ViNo"), 0x1, 1);
  parameters.AddCheckbox(&preMultiplied, true, "Image is pre-multiplied", KId("ViPM"), 0x0, 1);
  parameters.AddStandard(&multiThreading, 0, KPS_MultiThreading, 0x0);
}

const char* KEffectVectorBlur::Category() { return "Talvix\\Image Vector"; }

const char* KEffectVectorBlur::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "VBl";
    default: return "Vector Blur";
  }
}

KMessageList* KEffectVectorBlur::AffectInputs(unsigned id, KParameterValue& value) {
  uint32_t target = 0;
  bool shown = false;
  // "Normalize values" shows the pre-multiplied box only while it is on. "Apply" shows "Normalize
  // values" only for "Vector blur". Either way the caller gets a new list with one visibility
  // message.
  if (id == KId("ViNo")) {
    target = KId("ViPM");
    shown = int(value.number) == 1;
  } else if (id == KId("ViSh")) {
    target = KId("ViNo");
    shown = int(value.number) == 0;
  } else {
    return KEffectPixel::AffectInputs(id, value);
  }
  auto* m = new KMessageList;
  m->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  return m;
}

bool KEffectVectorBlur::Init(KImage* image) {
  KEffectPixel::Init(image);
  // Buffers from an earlier render are dropped first, so a failure below leaves none behind.
  FreeBuffers();
  ready = false;
  source = nullptr;
  if (!image || !image->HasVelocity()) return false;
  // With a multiplier of 1 and a full-resolution width of 1920, a velocity of 1920 gives a length
  // of one image width.
  multiplier = lengthMultiplier / float(std::max(image->OriginalWidth(), 1));
  if (apply == kVectorBlur) {
    const size_t n = size_t(image->width) * size_t(image->height);
    weights.assign(n, 0.0f);
    if (image->IsFloat()) sumsFlt.assign(4 * n, 0.0f);
    else sumsInt.assign(4 * n, 0u);
    source = image;
  } else {
    // The line integral convolution settings are made and left unused; that mode only copies.
    LicValues lic;
    (void)lic;
  }
  ready = true;
  return true;
}

void KEffectVectorBlur::FreeBuffers() {
  // Swapping with empty vectors gives back their memory, which clear would keep.
  std::vector<float>().swap(weights);
  std::vector<uint64_t>().swap(sumsInt);
  std::vector<float>().swap(sumsFlt);
}

void KEffectVectorBlur::VectorOf(float vx, float vy, float& angle, float& length) const {
  // A vector that is not finite has no direction or length to smear along: it counts as zero.
  if (!std::isfinite(vx) || !std::isfinite(vy)) vx = vy = 0.0f;
  if (invertX) vx = -vx;
  if (invertY) vy = -vy;
  const float a = swap ? vy : vx, b = swap ? vx : vy;
  // atan keeps the angle within -pi/2 to pi/2, so opposite vectors share one line; Line paints
  // both sides anyway. A zero first part, the zero vector included, gives the vertical. Example: 3
  // and 4 give an angle of about 0.927 and a length of 5 times multiplier.
  if (a == 0.0f) angle = float(M_PI / 2.0);
  else if (b == 0.0f) angle = 0.0f;
  else angle = std::atan(b / a);
  length = KVector2(a, b).Length() * multiplier;
  if (!std::isfinite(length)) length = 0.0f;
}

void KEffectVectorBlur::GetVector(KImage* image, int x, int y, float& angle, float& length) const {
  Dovado::FltPixel p;
  image->GetPixel(x, y, p);
  VectorOf(p.VelX, p.VelY, angle, length);
}

void KEffectVectorBlur::AddPoint(int x, int y, float weight, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // Points outside the image are dropped, so a line that crosses an edge loses that part of its
  // weight.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = size_t(y) * size_t(width) + size_t(x);
  weights[i] += weight;
  uint64_t* s = &sumsInt[4 * i];
  s[0] += r;
  s[1] += g;
  s[2] += b;
  s[3] += a;
}

void KEffectVectorBlur::AddPoint(int x, int y, float weight, float r, float g, float b, float a) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = size_t(y) * size_t(width) + size_t(x);
  weights[i] += weight;
  float* s = &sumsFlt[4 * i];
  s[0] += r;
  s[1] += g;
  s[2] += b;
  s[3] += a;
}

template <class Side>
void KEffectVectorBlur::Line(int x, int y, float angle, float length, float f, Side side) {
  // Length is in image widths, so half the line in pixels is width * length / 2.
  float half = float(width) * length / 2.0f;
  // Only the part of the line that can land in the image is built: no offset reaches further
  // than the image's larger side along the line's major axis. The weights of the entries kept
  // do not depend on where the line stops.
  const float dx = std::fabs(std::cos(float(M_PI) - angle)), dy = std::fabs(std::sin(float(M_PI) - angle) * pixelAspect);
  const float major = std::max(dx, dy);
  const float reach = float(std::max(width, height) + 2);
  // Example: width 1000, height 500, length 5 and angle 0 give a half of 2500, cut to the reach of
  // 1002.
  if (major > 0.0f && half * major > reach) half = reach / major;
  KOffsets offsets(float(M_PI) - angle, half, pixelAspect, false, false);
  // Entry 0, the centre, is skipped because the caller adds it with the full share f.
  for (int i = 1; i < offsets.count; ++i) {
    const KOffset& e = offsets.entries[i];
    const float wf = float(e.weight) * f / 65535.0f;
    side(x + e.x, y + e.y, wf, e.weight);
    side(x - e.x, y - e.y, wf, e.weight);
  }
}

void KEffectVectorBlur::SplatInt(int x, int y) {
  Dovado::Pixel p;
  source->GetPixel(x, y, p);
  if (p.A == 0 && normalize) return;
  float angle = 0.0f, length = 0.0f;
  VectorOf(p.VelX, p.VelY, angle, length);
  // The share shrinks as the line grows: a width of 1000 and a length of 0.01 give f = 1/11.
  float f = 1.0f / (float(width) * length + 1.0f);
  uint32_t c[4] = {p.R, p.G, p.B, p.A};
  if (normalize && preMultiplied) {
    if (p.A > 0) {
      // Colour is un-premultiplied and capped, and f is scaled by alpha so that faint pixels weigh
      // less: R 16384 with A 32768 becomes 32767, and f about halves.
      for (int k = 0; k < 3; ++k) c[k] = uint32_t(std::min<uint64_t>(uint64_t(c[k]) * 65535u / p.A, 65535u));
      f = f * float(p.A) / 65535.0f;
    } else {
      c[0] = c[1] = c[2] = 0;
      f = 0.0f;
    }
  }
  uint32_t c0[4];
  for (int k = 0; k < 4; ++k) c0[k] = uint32_t(float(c[k]) * f);
  AddPoint(x, y, f, c0[0], c0[1], c0[2], c0[3]);
  Line(x, y, angle, length, f, [&](int px, int py, float wf, int weight) {
    const uint64_t w = uint64_t(weight);
    // The line points get the centre colour scaled by each entry weight and rounded with Down16.
    AddPoint(px, py, wf, Down16(c0[0] * w), Down16(c0[1] * w), Down16(c0[2] * w), Down16(c0[3] * w));
  });
}

void KEffectVectorBlur::SplatFlt(int x, int y) {
  Dovado::FltPixel p;
  source->GetPixel(x, y, p);
  if (p.A == 0.0f && normalize) return;
  float angle = 0.0f, length = 0.0f;
  VectorOf(p.VelX, p.VelY, angle, length);
  float f = 1.0f / (float(width) * length + 1.0f);
  float c[4] = {p.R, p.G, p.B, p.A};
  if (normalize && preMultiplied) {
    if (p.A > 0.0f) {
      for (int k = 0; k < 3; ++k) c[k] /= p.A;
      // Alpha here is on the 0 to 1 scale. A negative alpha gives no share.
      f *= p.A;
    } else {
      c[0] = c[1] = c[2] = 0.0f;
      f = 0.0f;
    }
  }
  float c0[4];
  for (int k = 0; k < 4; ++k) c0[k] = c[k] * f;
  AddPoint(x, y, f, c0[0], c0[1], c0[2], c0[3]);
  Line(x, y, angle, length, f, [&](int px, int py, float wf, int weight) {
    const float w = float(weight) / 65535.0f;
    AddPoint(px, py, wf, c0[0] * w, c0[1] * w, c0[2] * w, c0[3] * w);
  });
}

void KEffectVectorBlur::WriteInt(KImage& d) const {
  Dovado::Pixel p;
  for (int y = 0; y < std::min(height, d.height); ++y)
    for (int x = 0; x < std::min(width, d.width); ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      const uint64_t* s = &sumsInt[4 * i];
      const float w = weights[i];
      // The pixel is read first, so fields other than the four channels keep what the row runner
      // copied.
      d.GetPixel(x, y, p);
      uint32_t* out[4] = {&p.R, &p.G, &p.B, &p.A};
      if (!normalize) {
        for (int k = 0; k < 4; ++k) *out[k] = Clamp16(double(s[k]));
      } else if (preMultiplied) {
        // Alpha is the clamped alpha sum, not divided by the weight. The colours are the weighted
        // mean multiplied again by that alpha.
        p.A = Clamp16(double(s[3]));
        for (int k = 0; k < 3; ++k)
          *out[k] = p.A != 0 && w > 0.0f ? uint32_t(uint64_t(Clamp16(double(float(s[k]) / w))) * p.A / 65535u) : 0u;
      } else {
        // A pixel no line reached has weight 0 and becomes 0.
        for (int k = 0; k < 4; ++k) *out[k] = w > 0.0f ? Clamp16(double(float(s[k]) / w)) : 0u;
      }
      d.SetPixel(x, y, p);
    }
}

void KEffectVectorBlur::WriteFlt(KImage& d) const {
  Dovado::FltPixel p;
  for (int y = 0; y < std::min(height, d.height); ++y)
    for (int x = 0; x < std::min(width, d.width); ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      const float* s = &sumsFlt[4 * i];
      const float w = weights[i];
      d.GetPixel(x, y, p);
      float* out[4] = {&p.R, &p.G, &p.B, &p.A};
      if (!normalize) {
        for (int k = 0; k < 4; ++k) *out[k] = s[k];
      } else if (preMultiplied) {
        p.A = std::min(s[3], 1.0f);
        for (int k = 0; k < 3; ++k) *out[k] = p.A != 0.0f && w > 0.0f ? s[k] / w * p.A : 0.0f;
      } else {
        for (int k = 0; k < 4; ++k) *out[k] = w > 0.0f ? s[k] / w : 0.0f;
      }
      d.SetPixel(x, y, p);
    }
}

void KEffectVectorBlur::Done(KImage** destination) {
  KImage* d = destination ? *destination : nullptr;
  if (ready && apply == kVectorBlur && source && d && d->image) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (source->IsFloat()) SplatFlt(x, y);
        else SplatInt(x, y);
      }
    // The sums are written only when the destination matches the source in being float or integer.
    // Otherwise the destination keeps the copy.
    if (d->IsFloat() == source->IsFloat()) {
      if (d->IsFloat()) WriteFlt(*d);
      else WriteInt(*d);
    }
  }
  // Freed and reset on every path, including after a failed Init.
  FreeBuffers();
  ready = false;
  source = nullptr;
  KEffectPixel::Done(destination);
}

Dovado::Pixel KEffectVectorBlur::F(int x, int y, KImage* in) {
  // In vector-blur mode Done later replaces the four channels of this copy.
  Dovado::Pixel p;
  in->GetPixel(x, y, p);
  return p;
}

Dovado::FltPixel KEffectVectorBlur::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  return p;
}
