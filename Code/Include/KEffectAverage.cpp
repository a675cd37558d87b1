/*
 * Averages a run of input frames at each pixel. GetInputTimes fills kSlots time slots for input 0:
 * the forward run from the base time comes first, then the backward run, and every other slot gets
 * kNoFrame. Init then keeps the slots that hold an image of the source's size and picks the
 * divisor. F and FFlt share Mean, which sums the kept frames and divides.
 */
#include "KEffectAverage.h"

#include <algorithm>

#include "KImage.h"

namespace {

// The time written into every slot the run does not use.
constexpr float kNoFrame = 1.0e10f;

// Counts typed below the least count as it; the slots bound the rest.
int Clamped(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

KEffectAverage::KEffectAverage() {
  ImagesInitialise(kSlots);
  parameters.AddChapter("Average");
  parameters.AddButtons(&mainTime, kFlowTime, "Main Time", KId("TiAd"), KPFL_Notify, "Flow Time", "Time Speed",
                        "Time Stretch", "[end]");
  parameters.AddSlider(&speed, 1.0f, "Speed", KId("TiSp"), KPFL_SoftMaximum, 0.0001, 32.0);
  parameters.AddScrew(&sourceTime, 0.0f, "Source time", KId("TiSo"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0, 100.0);
  parameters.AddSliderInt(&frames, 8, "Number of frames", KId("NuFr"), 0, 1, 64);
  parameters.AddSliderInt(&framesBefore, 0, "Number of frames before", KId("NuFB"), 0, 0, 64);
  parameters.AddSliderInt(&step, 1, "Frames step", KId("FrSt"), KPFL_SoftMaximum, 1, 16);
  parameters.AddCheckbox(&includeCurrent, true, "Include current frame", KId("Curr"), 0, 1);
  parameters.AddButtons(&missing, kBlack, "Non-existing frames", KId("NoEx"), KPFL_Notify, "Black", "Ignore", "[end]");
}

const char* KEffectAverage::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectAverage::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Avr";
    default: return "Average";
  }
}

// Input 0 wants kSlots times and other inputs want one; a null array only asks for the count.
// Example: base 10, frames 3, framesBefore 2 and step 2 give 10, 12 and 14 in slots 0 to 2, and 8
// and 6 in slots 3 and 4.
int KEffectAverage::GetInputTimes(unsigned input, float time, float* times) {
  if (input != 0) return 1;
  if (!times) return kSlots;
  // Time Speed scales the host time, Time Stretch uses the fixed "Source time", and Flow Time
  // passes the host time through.
  const float base = mainTime == kTimeSpeed ? time * speed : (mainTime == kTimeStretch ? sourceTime : time);
  const int after = Clamped(frames, 1, kSlots);  // slot 0 holds the base frame
  // The backward run gets only the slots the forward run leaves, so both runs fit in kSlots.
  const int before = Clamped(framesBefore, 0, kSlots - after);
  std::fill(times, times + kSlots, kNoFrame);
  for (int j = 0; j < after; ++j) times[j] = base + float(j) * float(step);
  for (int k = 0; k < before; ++k) times[after + k] = base - float(k + 1) * float(step);
  return kSlots;
}

KMessageList* KEffectAverage::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("TiAd")) return KEffectPixel::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("TiSp"), value.number == kTimeSpeed ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("TiSo"), value.number == kTimeStretch ? 1.0f : 0.0f));
  return messages;
}

bool KEffectAverage::Init(KImage* source) {
  KEffectPixel::Init(source);
  // These clamps match GetInputTimes, so the slot indices here line up with the times that were
  // asked for.
  const int after = Clamped(frames, 1, kSlots);  // slot 0 holds the base frame
  const int last = after + Clamped(framesBefore, 0, kSlots - after);
  m_Count = 0;
  const int first = includeCurrent ? 0 : 1;
  for (int i = first; i < last; ++i)
    if (images[i] && images[i]->SameSize(source)) m_Frames[m_Count++] = images[i];
  if (m_Count == 0) return false;
  // Ignore divides by the frames found; Black divides by every slot in the run, so each absent
  // frame counts as zero. Example: 8 slots with 6 found give a divisor of 6 or 8.
  m_Divisor = missing == kIgnore ? m_Count : last - first;
  return true;
}

// The mean of the frames at (x, y): integer sums for 16-bit pixels (at most 129 frames of 65535
// fit 32 bits), float sums for float ones; the further channels come from the current frame.
template <class Pixel, class Sum>
Pixel KEffectAverage::Mean(int x, int y, KImage* in) const {
  Sum sum[4] = {0, 0, 0, 0};
  Pixel p;
  for (int i = 0; i < m_Count; ++i) {
    m_Frames[i]->GetPixel(x, y, p);
    sum[0] += p.R;
    sum[1] += p.G;
    sum[2] += p.B;
    sum[3] += p.A;
  }
  // The current frame's pixel keeps any further channels; its R, G, B and A are overwritten below.
  in->GetPixel(x, y, p);
  const Sum d = Sum(m_Divisor);
  p.R = sum[0] / d;
  p.G = sum[1] / d;
  p.B = sum[2] / d;
  p.A = sum[3] / d;
  return p;
}

Dovado::Pixel KEffectAverage::F(int x, int y, KImage* in) { return Mean<Dovado::Pixel, uint32_t>(x, y, in); }

Dovado::FltPixel KEffectAverage::FFlt(int x, int y, KImage* in) { return Mean<Dovado::FltPixel, float>(x, y, in); }
