/*
 * Makes an image tile by zooming it in about its centre and cross-fading each border strip with
 * the strip on the opposite side. Init fixes the zoom and centre once per request. FFlt then
 * samples the zoomed source and asks Horizontal for a weight and a partner column one width away.
 * It applies the same rule to rows, so corners mix four samples.
 */
#include "KEffectSeamless.h"

#include "KEffectMessages.h"
#include "KImage.h"

namespace {

constexpr uint32_t kLock = KId("Lock"), kFractionH = KId("FraH"), kFractionV = KId("FraV");

// Weight t goes to a and 1 - t to b; every field other than the four channels is taken from a.
Dovado::FltPixel Mix(const Dovado::FltPixel& a, const Dovado::FltPixel& b, float t) {
  Dovado::FltPixel r = a;
  r.R = t * a.R + (1.0f - t) * b.R;
  r.G = t * a.G + (1.0f - t) * b.G;
  r.B = t * a.B + (1.0f - t) * b.B;
  r.A = t * a.A + (1.0f - t) * b.A;
  return r;
}

}  // namespace

KEffectSeamless::KEffectSeamless() {
  parameters.AddChapter("Seamless");
  parameters.AddButtons(&lock, 0, "Lock", kLock, KPFL_Notify, "All Sides", "Vert./Horiz.", "[end]");
  parameters.AddSlider(&fractionH, 0.05f, "Fraction Horizontal", kFractionH, 0, 0.0, 0.5);
  parameters.AddSlider(&fractionV, 0.05f, "Fraction Vertical", kFractionV, 0, 0.0, 0.5);
}

const char* KEffectSeamless::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectSeamless::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Seam";
    case KPN_Help: return "Blends edges seamlessly";
    default: return "Seamless";
  }
}

// Lock 0 ("All Sides") hides the vertical fraction and calls the horizontal one "Fraction",
// because Init then copies it into fractionV.
KMessageList* KEffectSeamless::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPixel::AffectInputs(id, value);
  if (id != kLock) return messages;
  KShowInput(messages, kFractionV, value.number > 0);
  if (value.number == 0) {
    KRenameInput(messages, kFractionH, "Fraction");
  } else if (value.number == 1) {
    KRenameInput(messages, kFractionH, "Fraction Horizontal");
    KRenameInput(messages, kFractionV, "Fraction Vertical");
  }
  return messages;
}

bool KEffectSeamless::Init(KImage* source) {
  KEffectPixel::Init(source);
  if (lock == 0) fractionV = fractionH;
  // A zoom of 1 / (2f + 1) keeps the blended samples inside the image: f = 0.05 gives 1 / 1.1,
  // about 0.909.
  zoomH = 1.0f / (2.0f * fractionH + 1.0f);
  zoomV = 1.0f / (2.0f * fractionV + 1.0f);
  centerX = float(width) / 2.0f;
  centerY = float(height) / 2.0f;
  return source != nullptr;
}

float KEffectSeamless::Horizontal(int x, float& partnerX) const {
  partnerX = float(x);
  if (!(fractionH > 0.0f)) return 1.0f;
  const float W = float(width), u = float(x) / W;
  if (u < fractionH) {
    partnerX = float(x) + W;
    // The weight runs from 0.5 at the edge to 1 at the strip's inner end. Example with W = 1000, f
    // = 0.05 and centre 500: x = 0 gives t = 0.5 with samples at 45.5 and, from partner 1000, at
    // 954.5. x = 999 gives t = 0.51 with samples at 953.6 and, from partner -1, at 44.5, so both
    // edges show almost the same mix.
    return 0.5f * u / fractionH + 0.5f;
  }
  if (u > 1.0f - fractionH) {
    partnerX = float(x) - W;
    return 0.5f * (1.0f - u) / fractionH + 0.5f;
  }
  return 1.0f;
}

Dovado::FltPixel KEffectSeamless::FFlt(int x, int y, KImage* src) {
  Dovado::FltPixel pixel;
  const KVector2 s = Zoomed(float(x), float(y));
  src->SamplePixelB(s.x, s.y, pixel);
  float partnerX = 0.0f;
  const float t = Horizontal(x, partnerX);
  if (t != 1.0f) {
    Dovado::FltPixel partner;
    const KVector2 q = Zoomed(partnerX, float(y));
    src->SamplePixelW(q.x, q.y, partner);
    pixel = Mix(pixel, partner, t);
  }
  if (!(fractionV > 0.0f)) return pixel;
  const float H = float(height), v = float(y) / H;
  float sv = 1.0f, row = float(y);
  if (v < fractionV) {
    sv = 0.5f * v / fractionV + 0.5f;
    row = float(y) + H;
  } else if (v > 1.0f - fractionV) {
    sv = 0.5f * (1.0f - v) / fractionV + 0.5f;
    row = float(y) - H;
  }
  if (sv == 1.0f) return pixel;
  Dovado::FltPixel q;
  const KVector2 a = Zoomed(float(x), row);
  src->SamplePixelW(a.x, a.y, q);
  if (t != 1.0f) {
    Dovado::FltPixel corner;
    const KVector2 b = Zoomed(partnerX, row);
    src->SamplePixelW(b.x, b.y, corner);
    q = Mix(q, corner, t);
  }
  return Mix(pixel, q, sv);
}
