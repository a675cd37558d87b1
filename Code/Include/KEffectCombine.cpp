/*
 * Blends each input pixel with the same pixel of a second image resized to the input's size. The
 * result is a weighted sum of three blends, the second image over the input, the input over the
 * second image, and an alpha-weighted average, divided by the total weight. Init computes that
 * total and the resized copy, FFlt reads both for every pixel, and Done and the destructor free
 * the copy. FFlt reads m_Resized without a check, so it relies on Init having returned true.
 */
#include "KEffectCombine.h"

#include <cmath>

#include "KCore.h"
#include "KImage.h"

KEffectCombine::KEffectCombine() {
  constexpr uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Combine");
  parameters.AddSlider(&additive, 1.0f, "Substractive/Additive", KId("Addi"), soft, 0.0, 1.0);
  parameters.AddButtons(&sumOfFractions, 0, "Sum Of Fractions", KId("SumF"), 0, "Signed", "Absolute", "[end]");
  parameters.AddSlider(&merge, 1.0f, "Fraction Merge", KId("FMrg"), soft, 0.0, 1.0);
  parameters.AddSlider(&mergeUnder, 0.0f, "Fraction Merge Under", KId("FMrU"), soft, 0.0, 1.0);
  parameters.AddSlider(&average, 0.0f, "Fraction Average", KId("FAvr"), soft, 0.0, 1.0);
  parameters.AddImage(reinterpret_cast<void**>(&combineImage), "Combine image", 2, KPFL_MainInput);
}

KEffectCombine::~KEffectCombine() { KSAFE_DELETE(m_Resized); }

const char* KEffectCombine::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectCombine::Name(KProcessNameType which) { return which == KPN_ShortName ? "Com" : "Combine"; }

bool KEffectCombine::Init(KImage* source) {
  KEffectPixel::Init(source);
  KSAFE_DELETE(m_Resized);
  // With "Absolute" (1) the weights' magnitudes are summed, so merge 1 with average -1 gives 2;
  // the signed sum of the same weights is 0, which makes Init fail below.
  m_Total = sumOfFractions == 1 ? std::fabs(merge) + std::fabs(mergeUnder) + std::fabs(average)
                                : merge + mergeUnder + average;
  // A zero or non-finite total would make FFlt's final divisions meaningless, so the render is
  // refused instead.
  if (!combineImage || !source || m_Total == 0.0f || !std::isfinite(m_Total)) return false;
  m_Resized = combineImage->ResizeOf(source->width, source->height);
  return m_Resized != nullptr;
}

Dovado::FltPixel KEffectCombine::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel t, c;
  in->GetPixel(x, y, t);
  m_Resized->GetPixel(x, y, c);
  const float aT = t.A, aC = c.A;
  // Below 1, the second image's colour is scaled by k, which runs from its alpha (additive 0) to 1
  // (additive 1); alpha 0.5 with additive 0 gives k 0.5.
  if (additive < 1.0f) {
    const float k = aC * (1.0f - additive) + additive;
    c.R *= k;
    c.G *= k;
    c.B *= k;
  }
  // The union alpha of both pixels, shared by all three terms; alphas 0.5 and 0.5 give 0.75.
  const float a = 1.0f - (1.0f - aT) * (1.0f - aC);
  Dovado::FltPixel out = t;
  float r = 0.0f, g = 0.0f, b = 0.0f, alpha = 0.0f;
  if (merge != 0.0f) {
    r += merge * (c.R + (1.0f - aC) * t.R);
    g += merge * (c.G + (1.0f - aC) * t.G);
    b += merge * (c.B + (1.0f - aC) * t.B);
    alpha += merge * a;
  }
  if (mergeUnder != 0.0f) {
    r += mergeUnder * (t.R + (1.0f - aT) * c.R);
    g += mergeUnder * (t.G + (1.0f - aT) * c.G);
    b += mergeUnder * (t.B + (1.0f - aT) * c.B);
    alpha += mergeUnder * a;
  }
  // When both pixels are fully transparent the average has no weight to divide by, so the term is
  // skipped.
  if (average != 0.0f && aT + aC > 0.0f) {
    const float w = a * average;
    const float k = w / (aT + aC);
    r += k * (c.R + t.R);
    g += k * (c.G + t.G);
    b += k * (c.B + t.B);
    alpha += w;
  }
  // Normalising by the total weight means merge 1 alone yields the plain over blend, and equal
  // merge and average weights yield their midpoint.
  out.R = r / m_Total;
  out.G = g / m_Total;
  out.B = b / m_Total;
  out.A = alpha / m_Total;
  return out;
}

void KEffectCombine::Done(KImage** destination) {
  KSAFE_DELETE(m_Resized);
  KEffectPixel::Done(destination);
}
