/*
 * Turns each channel of the image into contour lines. Init blurs the source by the chosen width
 * and converts the thresholds and level counts to steps on the 0 to 65535 scale. For each output
 * pixel, Lines samples the blurred copy at two points a width apart vertically and two apart
 * horizontally. A channel is set when either pair falls on opposite sides of a band boundary. Both
 * F variants go through the same integer test, so float and integer images give the same lines.
 * Done and the destructor free the blurred copy.
 */
#include "KEffectContour.h"

#include <cmath>
#include <cstdlib>

#include "KCore.h"
#include "KEffectMessages.h"
#include "KImage.h"

namespace {

constexpr uint32_t kLockWidth = KId("CoWL"), kWidth = KId("CoWH"), kWidthVertical = KId("CoWV");
constexpr uint32_t kLockThreshold = KId("CoTL"), kLockLevels = KId("CoLL");
constexpr uint32_t kThresholds[] = {KId("CoTR"), KId("CoTG"), KId("CoTB"), KId("CoTA")};
constexpr uint32_t kLevels[] = {KId("CoLR"), KId("CoLG"), KId("CoLB"), KId("CoLA")};

// BlurOf takes 720ths of the image width.
constexpr double kBlurUnits = 720.0;

// The switch on n mod 4 picks one of four linear pieces. With L 10: a 5 gives 5s, a 15 gives 5s, a
// 25 gives -5s and a 35 gives -5s. The sign therefore flips only at a = 0, 20, 40…, the even
// multiples of L.
template <class T>
T Band(T a, T n, T L, T s) {
  switch (int(std::fmod(double(n), 4.0))) {
    case 0: return s * (a - n * L);
    case 1: return s * ((n + 1) * L - a);
    case 2: return s * (n * L - a);
    default: return s * (a - (n + 1) * L);
  }
}

}  // namespace

KEffectContour::KEffectContour() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Contour");
  // The three lock checkboxes notify, so AffectInputs can rename the first input and hide or show
  // the others.
  parameters.AddCheckbox(&lockWidth, true, "Lock horizontal and vertical width", kLockWidth, KPFL_Notify, 1);
  parameters.AddSlider(&width, 0.01f, "Width", kWidth, KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddSlider(&widthVertical, 0.01f, "Width Vertical", kWidthVertical, KPFL_SoftMaximum, 0.0,
                       0.1);
  parameters.AddCheckbox(&lockThreshold, true, "Lock threshold for all channels", kLockThreshold, KPFL_Notify, 1);
  parameters.AddScrew(&threshold[0], 0.5f, "Threshold", kThresholds[0], soft, 0.0, 1.0);
  parameters.AddScrew(&threshold[1], 0.5f, "Threshold Green", kThresholds[1], soft | KPFL_Hidden, 0.0, 1.0);
  parameters.AddScrew(&threshold[2], 0.5f, "Threshold Blue", kThresholds[2], soft | KPFL_Hidden, 0.0, 1.0);
  parameters.AddScrew(&threshold[3], 0.5f, "Threshold Alpha", kThresholds[3], soft | KPFL_Hidden, 0.0, 1.0);
  parameters.AddCheckbox(&lockLevels, true, "Lock levels for all channels", kLockLevels, KPFL_Notify, 1);
  parameters.AddSlider(&levels[0], 5.0f, "Levels", kLevels[0], KPFL_SoftMaximum, 0.0, 20.0);
  parameters.AddSlider(&levels[1], 5.0f, "Levels Green", kLevels[1], KPFL_SoftMaximum | KPFL_Hidden, 0.0, 20.0);
  parameters.AddSlider(&levels[2], 5.0f, "Levels Blue", kLevels[2], KPFL_SoftMaximum | KPFL_Hidden, 0.0, 20.0);
  parameters.AddSlider(&levels[3], 5.0f, "Levels Alpha", kLevels[3], KPFL_SoftMaximum | KPFL_Hidden, 0.0, 20.0);
}

KEffectContour::~KEffectContour() { KSAFE_DELETE(blurred); }

const char* KEffectContour::Category() { return "Talvix\\Image Position"; }

const char* KEffectContour::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Ctr";
    case KPN_Help: return "Draws a nice, anti-aliased contour around an image";
    default: return "Contour";
  }
}

// The base class's messages come first. A nonzero value means the lock was switched on, which
// hides the per-channel inputs and gives the shared one its short label.
KMessageList* KEffectContour::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPosition::AffectInputs(id, value);
  const bool locked = value.number != 0;
  if (id == kLockWidth) {
    KRenameInput(messages, kWidth, locked ? "Width" : "Width Horizontal");
    KShowInput(messages, kWidthVertical, !locked);
  } else if (id == kLockThreshold) {
    KRenameInput(messages, kThresholds[0], locked ? "Threshold" : "Threshold Red");
    for (int c = 1; c < 4; ++c) KShowInput(messages, kThresholds[c], !locked);
  } else if (id == kLockLevels) {
    KRenameInput(messages, kLevels[0], locked ? "Levels" : "Levels Red");
    for (int c = 1; c < 4; ++c) KShowInput(messages, kLevels[c], !locked);
  }
  return messages;
}

bool KEffectContour::Init(KImage* source) {
  if (!KEffectPosition::Init(source) || !source) return false;
  // Under the lock, the red threshold stands for all four channels.
  if (lockThreshold) threshold[1] = threshold[2] = threshold[3] = threshold[0];
  // Thresholds move to the integer pixel scale, where 0.5 becomes about 32768. The clamp keeps
  // out-of-range slider values within int.
  for (int c = 0; c < 4; ++c) threshold32[c] = KTruncClamp(65535.0 * double(threshold[c]), -(1 << 30), 1 << 30);
  // Five levels give a step of 0.2, about 13107 on the integer scale. Zero or negative levels give
  // step 0, which Apply treats without dividing.
  const auto stepOf = [](float n) { return n > 0.0f ? 1.0f / n : 0.0f; };
  step[0] = stepOf(levels[0]);
  for (int c = 1; c < 4; ++c) step[c] = lockLevels ? step[0] : stepOf(levels[c]);
  for (int c = 0; c < 4; ++c) step32[c] = KTruncClamp(65535.0 * double(step[c]), 0, 1 << 30);
  const float vertical = lockWidth ? width : widthVertical;
  KSAFE_DELETE(blurred);
  // The widths are fractions of the image width, converted to BlurOf's 720ths; 0.01 becomes 7.2.
  blurred = source->BlurOf(double(width) * kBlurUnits, double(vertical) * kBlurUnits, 4, 15, 1.0, 1.0);
  if (!blurred) return false;
  // These factors convert pos into blurred-image pixel coordinates. The y factor includes
  // frameAspect.
  blurWidth = float(blurred->width);
  blurHeight = float(blurred->height) * frameAspect;
  // The samples are taken half a width either side of pos, so each pair lies a full width apart.
  halfWidth = width / 2.0f;
  halfHeight = vertical / 2.0f;
  return true;
}

void KEffectContour::Done(KImage** destination) {
  KSAFE_DELETE(blurred);
  KEffectPosition::Done(destination);
}

int64_t KEffectContour::Apply(int64_t v, int64_t t, int64_t L) {
  const int64_t d = v - t;
  const int64_t s = d < 0 ? -1 : 1;
  const int64_t a = d < 0 ? -d : d;
  // With L 0, n is forced to 1 and Band returns -s·a, a sign-flipped difference that crosses zero
  // only at the threshold.
  const int64_t n = L != 0 ? a / L : 1;
  return Band<int64_t>(a, n, L, s);
}

float KEffectContour::Apply(float v, float t, float L) {
  const float d = v - t;
  const float s = d < 0.0f ? -1.0f : 1.0f;
  const float a = std::fabs(d);
  // floor makes n match the integer version's division.
  const float n = L != 0.0f ? std::floor(a / L) : 1.0f;
  return Band<float>(a, n, L, s);
}

int KEffectContour::Lines(const KVector2& pos) const {
  Dovado::Pixel top, bottom, left, right;
  blurred->SamplePixelD(pos.x * blurWidth, (pos.y - halfHeight) * blurHeight, top);
  blurred->SamplePixelD(pos.x * blurWidth, (pos.y + halfHeight) * blurHeight, bottom);
  blurred->SamplePixelD((pos.x - halfWidth) * blurWidth, pos.y * blurHeight, left);
  blurred->SamplePixelD((pos.x + halfWidth) * blurWidth, pos.y * blurHeight, right);
  const uint32_t* const t[4] = {&top.R, &top.G, &top.B, &top.A};
  const uint32_t* const b[4] = {&bottom.R, &bottom.G, &bottom.B, &bottom.A};
  const uint32_t* const l[4] = {&left.R, &left.G, &left.B, &left.A};
  const uint32_t* const r[4] = {&right.R, &right.G, &right.B, &right.A};
  int bits = 0;
  for (int c = 0; c < 4; ++c) {
    // A sample counts as above when its band value is positive. Zero, exactly on a boundary,
    // counts as below.
    const auto above = [&](uint32_t v) { return Apply(int64_t(v), threshold32[c], step32[c]) > 0; };
    if (above(*t[c]) != above(*b[c]) || above(*l[c]) != above(*r[c])) bits |= 1 << c;
  }
  return bits;
}

// Each channel is fully on or fully off, depending on its bit from Lines.
Dovado::Pixel KEffectContour::F(Dovado::Pixel& in, KVector2& pos) {
  const int bits = Lines(pos);
  Dovado::Pixel out = in;
  out.R = bits & 1 ? 65535u : 0u;
  out.G = bits & 2 ? 65535u : 0u;
  out.B = bits & 4 ? 65535u : 0u;
  out.A = bits & 8 ? 65535u : 0u;
  return out;
}

Dovado::FltPixel KEffectContour::F(Dovado::FltPixel& in, KVector2& pos) {
  const int bits = Lines(pos);
  Dovado::FltPixel out = in;
  out.R = bits & 1 ? 1.0f : 0.0f;
  out.G = bits & 2 ? 1.0f : 0.0f;
  out.B = bits & 4 ? 1.0f : 0.0f;
  out.A = bits & 8 ? 1.0f : 0.0f;
  return out;
}
