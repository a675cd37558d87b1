/*
 * Removes one field of interlaced frames where there is motion, working from the current frame and
 * the frames before and after it. F runs in three steps that must come in this order. Step 0
 * writes, per row, the current colour into the work image with a motion measure as alpha. Step 1
 * blurs and levels that mask once for the whole image. The later step fades each row of the chosen
 * parity towards the mean of the rows above and below, as far as the mask says. Init picks that
 * parity and creates the work image, which Done and the destructor free.
 */
#include "KEffectSmartFieldStrobe.h"

#include <algorithm>
#include <cmath>

#include "KCore.h"
#include "KEffectMessages.h"
#include "KImage.h"

namespace {

constexpr uint32_t kAdjust = KId("TiAd"), kSpeed = KId("TiSp"), kSource = KId("TiSo");

// Channel arithmetic of the two depths: full value, |a - b|, mul(a, b) and the mean of two.
struct IntOps {
  using P = Dovado::Pixel;
  using V = uint32_t;
  static constexpr V kFull = 65535u;
  static V Diff(V a, V b) { return a > b ? a - b : b - a; }
  // Computes a * b / 65535 with rounding: 65535 * 65535 + 32768 still fits in 32 bits and gives
  // 65535, so full times full stays full.
  static V Mul(V a, V b) {
    const uint32_t p = a * b + 32768u;
    return (p + (p >> 16)) >> 16;
  }
  static V Mean(V a, V b) { return (a + b) >> 1; }
  static V Mask(V m) { return std::min(m, kFull); }
};

struct FloatOps {
  using P = Dovado::FltPixel;
  using V = float;
  static constexpr V kFull = 1.0f;
  static V Diff(V a, V b) { return std::fabs(a - b); }
  static V Mul(V a, V b) { return a * b; }
  static V Mean(V a, V b) { return (a + b) * 0.5f; }
  static V Mask(V m) { return std::min(std::max(m, 0.0f), 1.0f); }
};

template <class P>
struct OpsOf;
template <>
struct OpsOf<Dovado::Pixel> {
  using T = IntOps;
};
template <>
struct OpsOf<Dovado::FltPixel> {
  using T = FloatOps;
};

template <class P>
auto Colour(const P& a, const P& b) {
  using O = typename OpsOf<P>::T;
  return std::max(O::Diff(a.R, b.R), std::max(O::Diff(a.G, b.G), O::Diff(a.B, b.B)));
}

}  // namespace

KEffectSmartFieldStrobe::KEffectSmartFieldStrobe() {
  ImagesInitialise(3);
  parameters.AddChapter("Field Strobe");
  parameters.AddList(&strip, 2, "Strip field", KId("SmSe"), 0, "One", "Two", "Based on time (one dominant)",
                     "Based on time (two dominant)", "[end]");
  parameters.AddSlider(&classicSmart, 1.0f, "Classic                              Smart", KId("Smrt"), 0x80000000u,
                       0.0, 1.0);
  parameters.AddCheckbox(&alphaOutput, false, "Output pixel selection to alpha", KId("SmOA"), 0, 1);
  parameters.AddSlider(&blur, 0.0f, "Blur", KId("SmBl"), KPFL_SoftMaximum, 0.0, 20.0);
  parameters.AddSlider(&contractExpand, 0.0f, "Contract / Expand", KId("SmCo"), KPFL_SoftMinimum | KPFL_SoftMaximum,
                       -1.0, 1.0);
  parameters.AddSlider(&gamma, 1.0f, "Gamma", KId("SmGa"), KPFL_SoftMaximum, 0.0, 3.0);
  parameters.AddRange(&levels, KRange(0.015f, 0.15f), "Low", "High", KId("SmTL"), KId("SmTH"), 0, 0.0, 1.0);
  parameters.AddChapter("Time");
  parameters.AddButtons(&adjust, kNot, "Adjust", kAdjust, KPFL_Notify, "Not", "Time Speed", "Time Stretch", "[end]");
  parameters.AddSlider(&speed, 1.0f, "Speed", kSpeed, KPFL_SoftMaximum, 0.0, 3.0);
  parameters.AddScrew(&sourceTime, 0.0f, "Source time", kSource, KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 100.0);
}

KEffectSmartFieldStrobe::~KEffectSmartFieldStrobe() { KSAFE_DELETE(work); }

const char* KEffectSmartFieldStrobe::Category() { return "Talvix\\Image"; }

const char* KEffectSmartFieldStrobe::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "SFS";
    case KPN_Help: return "Smart Field Strobe tries to detect motion and only removes fields where there is.";
    default: return "Smart Field Strobe";
  }
}

float KEffectSmartFieldStrobe::SourceTime(float t) const {
  if (adjust == kTimeStretch) return sourceTime;
  if (adjust == kTimeSpeed) return t * speed;
  return t;
}

// Asks for the current, previous and next whole frame of the source time; the small offset makes a
// time just below a whole number count as that number.
int KEffectSmartFieldStrobe::GetInputTimes(unsigned input, float time, float* times) {
  if (input != 0) return 1;
  if (!times) return 3;
  const float t = SourceTime(time);
  times[0] = std::floor(t + 0.0001f);
  times[1] = std::floor(t - 1.0f + 0.0001f);
  times[2] = std::floor(t + 1.0f + 0.0001f);
  return 3;
}

KMessageList* KEffectSmartFieldStrobe::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectThreads::AffectInputs(id, value);
  if (id == kAdjust) {
    KShowInput(messages, kSpeed, value.number == kTimeSpeed);
    KShowInput(messages, kSource, value.number == kTimeStretch);
  }
  return messages;
}

bool KEffectSmartFieldStrobe::Init(KImage* source) {
  KEffectThreads::Init(source);
  if (!images || !images[0] || !images[0]->image) return false;
  // The rows of "Strip field" are used exchanged in pairs.
  static const int kExchanged[4] = {1, 0, 3, 2};
  const int chosen = kExchanged[std::min(std::max(strip, 0), 3)];
  double whole = 0.0;
  const double fraction = std::modf(double(SourceTime(settings.time)) + 0.0001, &whole);
  // The time-based rows choose the parity from the fractional part of the source time: one
  // dominant replaces odd rows from half a frame on and even rows before that. strip now holds the
  // row parity that Strobe replaces.
  if (chosen == 3) strip = fraction >= 0.5 ? 1 : 0;
  else if (chosen == 2) strip = fraction >= 0.5 ? 0 : 1;
  else strip = chosen;
  // Levels are given in channel units: the defaults give 983 and 9830.
  low32 = KTruncClamp(double(levels.low) * 65535.0, -(1 << 30), 1 << 30);
  high32 = KTruncClamp(double(levels.high) * 65535.0, -(1 << 30), 1 << 30);
  // Neighbours of another size than the current frame count as missing.
  for (int i = 1; i < 3; ++i)
    if (images[i] && !images[i]->SameSize(images[0])) KSAFE_DELETE(images[i]);
  // The output is the current frame's size: a current frame of another size cannot be strobed.
  if (!source || !images[0]->SameSize(source)) return false;
  KSAFE_DELETE(work);
  // work becomes a new image like the source on each request.
  work = source->LikeOf(-1, -1, -1.0f, -1.0f);
  return work != nullptr;
}

template <class P>
void KEffectSmartFieldStrobe::Motion(int y) {
  using O = typename OpsOf<P>::T;
  const KImage* previous = images[1];
  const KImage* next = images[2];
  for (int x = 0; x < width; ++x) {
    P c, p, n;
    images[0]->GetPixel(x, y, c);
    if (previous) previous->GetPixel(x, y, p);
    if (next) next->GetPixel(x, y, n);
    // With both neighbours the larger motion counts; with neither, every pixel is marked as fully
    // moving, so the whole field is replaced.
    if (previous && next) c.A = std::max(Colour(c, p), Colour(c, n));
    else if (previous) c.A = Colour(c, p);
    else if (next) c.A = Colour(c, n);
    else c.A = O::kFull;
    work->SetPixel(x, y, c);
  }
}

void KEffectSmartFieldStrobe::Mask() {
  if (blur > 0.0f) {
    // Quick settings pass 1 instead of 4 to the blur.
    KImage* blurred = work->BlurOf(blur, blur, settings.quick ? 1 : 4, 8, 1.0, 1.0);
    if (blurred) ImageReplace(&work, blurred);
  }
  // Levels runs only when some input differs from a neutral setting, and the default low and high
  // levels already do.
  if (contractExpand != 0.0f || gamma != 1.0f || low32 != 0 || high32 != 65535)
    work->Levels(contractExpand, gamma, low32, high32, 3, 3);
}

template <class P>
void KEffectSmartFieldStrobe::Strobe(int y, KImage* in, KImage* out) const {
  using O = typename OpsOf<P>::T;
  // Rows of the other parity are copied unchanged; when the selection goes to alpha, their alpha
  // is set to 0 to mark them as not replaced.
  if (y % 2 != strip) {
    out->CopyLineFrom(in, y);
    if (!alphaOutput) return;
    for (int x = 0; x < width; ++x) {
      P c;
      out->GetPixel(x, y, c);
      c.A = 0;
      out->SetPixel(x, y, c);
    }
    return;
  }
  // Edge rows use themselves as the missing neighbour: y = 0 takes rows 0 and 1.
  const int up = std::max(y, 1) - 1, down = std::min(y + 1, height - 1);
  for (int x = 0; x < width; ++x) {
    P C, U, D, m0, m1, m2;
    images[0]->GetPixel(x, y, C);
    images[0]->GetPixel(x, up, U);
    images[0]->GetPixel(x, down, D);
    work->GetPixel(x, y, m0);
    work->GetPixel(x, up, m1);
    work->GetPixel(x, down, m2);
    // The mask is the largest value among this row and its two neighbours, so motion in a
    // neighbouring row also counts.
    const typename O::V m = O::Mask(std::max(m0.A, std::max(m1.A, m2.A)));
    const typename O::V keep = O::kFull - m;
    P r = C;
    // Each channel fades from the current pixel at mask 0 to the mean of the rows above and below
    // at full mask.
    r.R = O::Mul(C.R, keep) + O::Mul(O::Mean(U.R, D.R), m);
    r.G = O::Mul(C.G, keep) + O::Mul(O::Mean(U.G, D.G), m);
    r.B = O::Mul(C.B, keep) + O::Mul(O::Mean(U.B, D.B), m);
    r.A = alphaOutput ? m : O::Mul(C.A, keep) + O::Mul(O::Mean(U.A, D.A), m);
    out->SetPixel(x, y, r);
  }
}

void KEffectSmartFieldStrobe::F(int step, int thread, KImage* in, KImage* out) {
  // Depth 2 selects the float pixel path.
  const bool floats = settings.depth == 2;
  // Step 1 works on the whole image and ignores the thread index; the other steps treat thread as
  // the row to process.
  if (step == 1) {
    Mask();
    return;
  }
  if (thread < 0 || thread >= height) return;
  if (step == 0) {
    if (floats) Motion<Dovado::FltPixel>(thread);
    else Motion<Dovado::Pixel>(thread);
  } else if (in && out) {
    if (floats) Strobe<Dovado::FltPixel>(thread, in, out);
    else Strobe<Dovado::Pixel>(thread, in, out);
  }
}

void KEffectSmartFieldStrobe::Done(KImage** destination) {
  KSAFE_DELETE(work);
  KEffectThreads::Done(destination);
}
