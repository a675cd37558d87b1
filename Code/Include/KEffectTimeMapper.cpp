/*
 * Builds each output row from a run of frames fetched around the current time, or around a slider
 * time. GetInputTimes and Init both go through CalculateTimes, so the frames the host delivers
 * line up with the times and frameCount that Init records. Init must succeed before any row runs.
 * It sets lastFrame, which ThreadCount and F test, and it fills every gap in frames.
 */
#include "KEffectTimeMapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KEffectMessages.h"
#include "KImage.h"

namespace {

constexpr uint32_t kMainTime = KId("TiAd"), kSource = KId("TiSo");

// The selected channel of a map pixel on the 0 to 65535 scale; the last row is the lightness.
int MapValue(const Dovado::Pixel& p, int channel) {
  switch (channel) {
    case 0: return int(p.R);
    case 1: return int(p.G);
    case 2: return int(p.B);
    case 3: return int(p.A);
    default: {
      // Lightness is the mean of the largest and smallest of R, G and B: pure red 65535, 0, 0
      // gives 32767.
      const uint32_t hi = std::max(p.R, std::max(p.G, p.B)), lo = std::min(p.R, std::min(p.G, p.B));
      return int((hi + lo) / 2);
    }
  }
}

// With f = 0 the result is frame i's value, and with f = 1 it is frame j's; the integer overload
// mixes in float and returns the result through KChannel16.
inline uint32_t Blend(float f, uint32_t j, uint32_t i) { return KChannel16(double(f * float(j) + (1.0f - f) * float(i))); }
inline float Blend(float f, float j, float i) { return f * j + (1.0f - f) * i; }

}  // namespace

KEffectTimeMapper::KEffectTimeMapper() {
  ImagesInitialise(kSlots);
  const uint32_t softBoth = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Time Mapper");
  parameters.AddButtons(&mainTime, 0, "Main Time", kMainTime, KPFL_Notify, "Flow Time", "Slider", "[end]");
  parameters.AddScrew(&sourceTime, 0.0f, "Source time", kSource, softBoth, 0.0, 100.0);
  parameters.AddSliderInt(&offsetBlack, 0, "Time offset black", KId("TiOB"), softBoth, -8, 8);
  parameters.AddSliderInt(&offsetWhite, 8, "Time offset white", KId("TiOW"), softBoth, -8, 8);
  parameters.AddCheckbox(&interpolate, true, "Interpolate between frames", KId("TiIn"), KPFL_Notify, 1);
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("TiCh"), 0);
  parameters.AddImage(reinterpret_cast<void**>(&timeMap), "Time map", 2, KPFL_MainInput);
}

const char* KEffectTimeMapper::Category() { return "Talvix\\Image"; }

const char* KEffectTimeMapper::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "TMap";
    default: return "Time Mapper";
  }
}

void KEffectTimeMapper::CalculateTimes(float* out, int& count, float base, float black, float white) {
  // One frame for each whole step between the offsets, both ends included: black 0 and white 8
  // give 9 frames, and equal offsets give 1.
  const int n = KTruncClamp(std::fabs(double(black) - double(white)), 0, kSlots - 1) + 1;
  count = n;
  // count is set even without a buffer, so a caller can ask for the count alone.
  if (!out) return;
  for (int i = 0; i < n; ++i) {
    // Counts down when black is above white, so the first slot always holds the black offset's
    // time.
    const float t = black < white ? base + black + float(i) : base + black - float(i);
    // Snaps to the nearest half frame: t = 10.3 gives floor(21.1001) * 0.5 = 10.5.
    out[i] = std::floor(2.0f * t + 0.5f + 0.0001f) * 0.5f;
  }
  for (int i = n; i < kSlots; ++i) out[i] = kNoFrame;
}

int KEffectTimeMapper::GetInputTimes(unsigned input, float time, float* out) {
  if (input != 0) return KEffectThreads::GetInputTimes(input, time, out);
  int count = 0;
  // Input 0 always reports all kSlots slots, and those past the run carry kNoFrame.
  if (out) CalculateTimes(out, count, mainTime == 1 ? sourceTime : time, float(offsetBlack), float(offsetWhite));
  return kSlots;
}

KMessageList* KEffectTimeMapper::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectThreads::AffectInputs(id, value);
  // "Source time" is shown only while "Main Time" is on its second item, the slider.
  if (id == kMainTime) KShowInput(messages, kSource, value.number == 1);
  return messages;
}

int KEffectTimeMapper::ThreadCount(int) { return lastFrame ? lastFrame->height : 0; }

bool KEffectTimeMapper::Init(KImage* source) {
  KEffectThreads::Init(source);
  lastFrame = nullptr;
  if (!timeMap || !timeMap->image || !source || !images) return false;
  CalculateTimes(times, frameCount, mainTime == 1 ? sourceTime : settings.time, float(offsetBlack),
                 float(offsetWhite));
  // A frame of another size than the output counts as missing.
  for (int i = 0; i < frameCount; ++i) {
    KImage* frame = images[i];
    frames[i] = frame && frame->image && frame->SameSize(source) ? frame : nullptr;
    if (frames[i]) lastFrame = frames[i];
  }
  // Row reads the time map at every frame pixel, so the map may not be smaller than the frames.
  if (!lastFrame || timeMap->width < lastFrame->width || timeMap->height < lastFrame->height) {
    lastFrame = nullptr;
    return false;
  }
  for (int i = 0; i < frameCount; ++i)
    if (!frames[i]) frames[i] = lastFrame;
  return true;
}

template <class P>
void KEffectTimeMapper::Row(int y, KImage* out) const {
  // In double: offsets typed at the ends of the integer range must not overflow.
  const float span = float(std::fabs(double(offsetWhite) - double(offsetBlack)));
  for (int x = 0; x < lastFrame->width; ++x) {
    Dovado::Pixel m;
    timeMap->GetPixel(x, y, m);
    // Scales the map value onto 0 to span: with span 8, a value of 32768 gives pos just over 4, so
    // frame 4 with a blend factor near 0.
    const float pos = float(MapValue(m, channel)) * span / 65535.0f;
    const int i = KTruncClamp(pos, 0, frameCount - 1);
    P a;
    frames[i]->GetPixel(x, y, a);
    if (interpolate) {
      const int j = std::min(i + 1, frameCount - 1);
      const float f = pos - float(i);
      P b;
      frames[j]->GetPixel(x, y, b);
      a.R = Blend(f, b.R, a.R);
      a.G = Blend(f, b.G, a.G);
      a.B = Blend(f, b.B, a.B);
      a.A = Blend(f, b.A, a.A);
    }
    out->SetPixel(x, y, a);
  }
}

void KEffectTimeMapper::F(int, int y, KImage*, KImage* out) {
  // The thread index is the row. After a failed Init, or for a row outside the output or the
  // frames, the output is left untouched.
  if (!lastFrame || !out || y < 0 || y >= out->height || y >= lastFrame->height) return;
  if (settings.depth == 2) Row<Dovado::FltPixel>(y, out);
  else Row<Dovado::Pixel>(y, out);
}
