/*
 * Turns a clip into a loop of loopLength frames. The last dissolveLength frames of each loop are
 * cross-faded with the source frames just before the loop's start, so the final frame leads into
 * the first. GetInputTimes asks for two frames per output frame, and Init works out the weight or
 * drops out where there is nothing to blend. F and FFlt mix the two pixels, and AffectInputs keeps
 * the dissolve no longer than the loop.
 */
#include "KEffectSeamlessLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KEffectMessages.h"
#include "KImage.h"

namespace {

constexpr uint32_t kLoop = KId("TiLL"), kDissolve = KId("TiDL");
constexpr double kPi = 3.14159265358979323846;

// t' of the loop: the frame number modulo the loop length (C remainder); t itself for a loop
// length below 1.
int LoopFrame(double frame, int L) {
  const int t = KTruncClamp(frame, -2147483647, 2147483647);
  return L > 0 ? t % L : t;
}

}  // namespace

KEffectSeamlessLoop::KEffectSeamlessLoop() {
  ImagesInitialise(2);
  const uint32_t flags = KPFL_Notify | KPFL_Passive | KPFL_SoftMaximum;
  parameters.AddChapter("Seamless Loop");
  parameters.AddScrewInt(&loopLength, 100, "Loop length", kLoop, flags, 1, 1000);
  parameters.AddScrewInt(&dissolveLength, 25, "Dissolve length", kDissolve, flags, 0, 100);
  parameters.AddButtons(&fadeType, 0, "Fade type", KId("FaTy"), 0, "Linear", "Smooth", "[end]");
  parameters.AddLabel("This loop will require XXXX frames.", KId("LaRe"), KPFL_Passive);
  parameters.AddLabel("The first frame will be frame XXXX of the source.", KId("LaFi"), KPFL_Passive);
}

const char* KEffectSeamlessLoop::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectSeamlessLoop::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "SLL";
    case KPN_Help: return "Create seamlessly looping sequences easily";
    default: return "Seamless Loop";
  }
}

int KEffectSeamlessLoop::GetInputTimes(unsigned input, float time, float* times) {
  if (input != 0) return 1;
  if (!times) return 2;
  // In 64 bits: lengths typed far past their sliders must not overflow.
  const int64_t L = loopLength, D = std::min(L, int64_t(dissolveLength));
  const int64_t t = LoopFrame(std::floor(double(time) + 0.0001), loopLength);
  // With L = 100 and D = 25, loop frame t = 80 reads source frames 105 and 5. Below t = 75 the
  // second input is asked for at a time far away, and Init then does not use it.
  times[0] = float(D + t);
  times[1] = t < L - D ? 1e10f : float(D + t - L);
  return 2;
}

KMessageList* KEffectSeamlessLoop::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPixel::AffectInputs(id, value);
  if (id == kLoop) {
    lastLoop = value.number;
    loopSeen = true;
  } else if (id == kDissolve) {
    lastDissolve = value.number;
    dissolveSeen = true;
    if (!loopSeen) return messages;
  } else {
    return messages;
  }
  // The dissolve never stays longer than the loop.
  if (dissolveSeen && lastLoop < lastDissolve) {
    KSetInput(messages, kDissolve, float(lastLoop));
    lastDissolve = lastLoop;
  }
  return messages;
}

bool KEffectSeamlessLoop::Init(KImage* source) {
  KEffectPixel::Init(source);
  // Without the frame from before the loop, or with one of another size, the loop frame passes.
  if (!images || !images[1] || !images[1]->image || !images[1]->SameSize(source)) return false;
  const int64_t L = loopLength, D = std::min(L, int64_t(dissolveLength));
  const int64_t t = LoopFrame(double(settings.time) + 1.1920929e-7, loopLength);
  // Up to t = L - D the weight would be 0 or below, so the source passes unchanged; D = 0 means no
  // dissolve and never reaches the division.
  if (t <= L - D || D <= 0) return false;
  // The weight of the earlier frame rises from 0 to 1 over the dissolve. With L = 100 and D = 25,
  // t = 80 gives 5 / 25 = 0.2 and t = 99 gives 0.96 on source frame 24, just before t = 0 shows
  // source frame 25.
  double m = double(D - L + t) / double(D);
  // Smooth eases the same ramp with a half cosine that is flat at both ends.
  if (fadeType == 1) m = 0.5 - std::cos(m * kPi) * 0.5;
  mix = float(m);
  keep = 1.0f - mix;
  mix16 = KTruncClamp(double(mix) * 65536.0, 0, 65536);
  keep16 = 65536 - mix16;
  return true;
}

Dovado::Pixel KEffectSeamlessLoop::F(int x, int y, KImage* src) {
  Dovado::Pixel a, b;
  src->GetPixelB(x, y, a);
  images[1]->GetPixelB(x, y, b);
  // mix16 + keep16 is always 65536, so for channels up to 65535 the sum fits in 32 bits and the
  // shift divides by 65536.
  const auto blend = [this](uint32_t bv, uint32_t av) {
    return (bv * uint32_t(mix16) + av * uint32_t(keep16)) >> 16;
  };
  Dovado::Pixel out = a;
  out.R = blend(b.R, a.R);
  out.G = blend(b.G, a.G);
  out.B = blend(b.B, a.B);
  out.A = blend(b.A, a.A);
  return out;
}

Dovado::FltPixel KEffectSeamlessLoop::FFlt(int x, int y, KImage* src) {
  Dovado::FltPixel a, b;
  src->GetPixelB(x, y, a);
  images[1]->GetPixelB(x, y, b);
  Dovado::FltPixel out = a;
  out.R = mix * b.R + keep * a.R;
  out.G = mix * b.G + keep * a.G;
  out.B = mix * b.B + keep * a.B;
  out.A = mix * b.A + keep * a.A;
  return out;
}
