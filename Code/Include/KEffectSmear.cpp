/*
 * Init builds a table of weights from the Shape curve, or a linear ramp if there is no curve,
 * scaled so they sum to Normalize. F and FFlt then walk from each pixel along its row or column
 * and add the weighted samples, where sample 0 is the pixel itself. Walk reads m_L and the table,
 * so Init must run before any pixel is asked for.
 */
#include "KEffectSmear.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"
#include "KLookUpTable.h"
#include "KOffsets.h"

KEffectSmear::KEffectSmear() {
  parameters.AddChapter("Smear");
  parameters.AddButtons(&direction, 0, "Direction", KId("SmDi"), 0, "Horizontal", "Vertical", "[end]");
  parameters.AddSlider(&length, 0.1f, "Length", KId("SmLe"), KPFL_SoftMinimum | KPFL_SoftMaximum, -0.5, 0.5);
  parameters.AddSlider(&normalize, 1.0f, "Normalize", KId("SmNo"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddChapter("Shape");
  parameters.AddCurve(&shape, "Shape", KId("Shap"), 0, KColor(0, 0.5f, 1, 0));
}

const char* KEffectSmear::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectSmear::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Sme";
    case KPN_Help: return "Smears the image horizontally or vertically";
    default: return "Smear";
  }
}

bool KEffectSmear::Init(KImage* source) {
  KEffectPixel::Init(source);
  m_Weights.clear();
  // A zero or NaN length, or no image, returns false and leaves the table empty; a NaN fails the
  // self-comparison.
  if (length == 0.0f || !(length == length) || !source) return false;
  // A smear longer than any line an image can hold reaches nothing more.
  m_L = std::clamp(length * float(source->width), -KOffsets::kMaxLength, KOffsets::kMaxLength);
  const float span = std::fabs(m_L) + 1.0f;
  // Example: length 0.01 on a 500 pixel wide image gives m_L 5, span 6 and six weights.
  const int n = int(std::ceil(span));
  m_Weights.resize(size_t(n));
  const int c = shape ? shape->GetCount() : 0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    float w;
    if (c >= 1) {
      // Sample 0 reads the curve's last entry and later samples step back toward the first: with
      // 11 entries and six samples, k runs 10, 8, 6, 5, 3, 1.
      const int k = int(float(c - 1) - float(i) * (float(c - 1) / float(n)));
      w = shape->GetValue(k) / float(c);
    } else {
      // Without a curve the weights fall linearly: span 6 gives 6, 5, 4, 3, 2, 1, which sum to 21,
      // and Normalize 1 then scales them to 6/21 down to 1/21.
      w = span - float(i);
    }
    m_Weights[size_t(i)] = w;
    sum += w;
  }
  // Weights that sum to 0 cannot be normalised; they stay as the curve gives them.
  if (sum != 0.0) {
    const float factor = float(double(normalize) / sum);
    for (float& w : m_Weights) w *= factor;
  }
  return true;
}

int KEffectSmear::Walk(int x, int y, int& dx, int& dy) const {
  const int n = int(m_Weights.size());
  // A positive length walks left or up; a zero or negative one walks right or down.
  const bool forward = m_L <= 0.0f;
  dx = dy = 0;
  if (direction == 1) {
    dy = forward ? 1 : -1;
    // The count stops at the image edge, so near it only the first weights are used and their sum
    // falls short of Normalize.
    return std::min(forward ? height - y : y + 1, n);
  }
  dx = forward ? 1 : -1;
  return std::min(forward ? width - x : x + 1, n);
}

Dovado::Pixel KEffectSmear::F(int x, int y, KImage* in) {
  int dx, dy;
  const int m = Walk(x, y, dx, dy);
  float sum[4] = {0, 0, 0, 0};
  Dovado::Pixel p;
  for (int i = 0; i < m; ++i) {
    in->GetPixel(x + i * dx, y + i * dy, p);
    const float w = m_Weights[size_t(i)];
    sum[0] += w * float(p.R);
    sum[1] += w * float(p.G);
    sum[2] += w * float(p.B);
    sum[3] += w * float(p.A);
  }
  in->GetPixel(x, y, p);
  // Integer sums are clamped to the 16-bit range, while the float path below keeps them unclamped.
  const auto code = [](float v) { return uint32_t(v > 0.0f ? (v < 65535.0f ? v : 65535.0f) : 0.0f); };
  p.R = code(sum[0]);
  p.G = code(sum[1]);
  p.B = code(sum[2]);
  p.A = code(sum[3]);
  return p;
}

Dovado::FltPixel KEffectSmear::FFlt(int x, int y, KImage* in) {
  int dx, dy;
  const int m = Walk(x, y, dx, dy);
  float sum[4] = {0, 0, 0, 0};
  Dovado::FltPixel p;
  for (int i = 0; i < m; ++i) {
    in->GetPixel(x + i * dx, y + i * dy, p);
    const float w = m_Weights[size_t(i)];
    sum[0] += w * p.R;
    sum[1] += w * p.G;
    sum[2] += w * p.B;
    sum[3] += w * p.A;
  }
  in->GetPixel(x, y, p);
  p.R = sum[0];
  p.G = sum[1];
  p.B = sum[2];
  p.A = sum[3];
  return p;
}

void KEffectSmear::Done(KImage** destination) {
  m_Weights.clear();
  KEffectPixel::Done(destination);
}
