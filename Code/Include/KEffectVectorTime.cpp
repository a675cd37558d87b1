/*
 * Builds each row of a retimed frame from two input frames, at the source time and one frame
 * later. Init must run first: it fixes the fraction of the source time, the integer dissolve
 * weights and the pixel scale. Row then reads both frames, moves them along their interpolated
 * velocity to that instant and blends them.
 */
#include "KEffectVectorTime.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"

namespace {

// Rounds a 16.16 product back to 16 bits.
inline uint32_t Down16(uint32_t n) {
  // Adding half before the shift rounds the result. For 65535 × 65535 = 4294836225 it gives 65535,
  // so a full weight keeps a full value full, and the sums stay inside 32 bits.
  const uint32_t r = n + 32768u;
  return (r + (r >> 16)) >> 16;
}

// Init sets w1 to 65535 − w0, so the two rounded terms cover the full range. The float overload
// uses the same weights as fractions of 65535.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w0, uint32_t w1) { return Down16(a * w0) + Down16(b * w1); }
inline float Blend(float a, float b, uint32_t w0, uint32_t w1) {
  return a * (float(w0) / 65535.0f) + b * (float(w1) / 65535.0f);
}

}  // namespace

KEffectVectorTime::KEffectVectorTime() {
  ImagesInitialise(2);
  parameters.AddChapter("Vector Time");
  parameters.AddButtons(&adjust, kNot, "Adjust", KId("TiAd"), 0x1, "Not", "Time Speed", "Time Stretch", "[end]");
  parameters.AddSlider(&speed, 1.0f, "Speed", KId("TiSp"), 0x800, 0.0, 3.0);
  parameters.AddScrew(&sourceTime, 0.0f, "Source time", KId("TiSo"), 0xc00, 0.0, 100.0);
}

const char* KEffectVectorTime::Category() { return "Talvix\\Image Vector"; }

const char* KEffectVectorTime::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "VTi";
    default: return "Vector Time";
  }
}

float KEffectVectorTime::SourceTime(float time) const {
  switch (adjust) {
    case kTimeSpeed: return time * speed;
    case kTimeStretch: return sourceTime;
    default: return time;
  }
}

// Input 0 needs two frames, the source time and one frame later; any other input needs one. A null
// times array only asks for the count.
int KEffectVectorTime::GetInputTimes(unsigned input, float time, float* times) {
  if (input != 0) return 1;
  if (times) {
    const float t = SourceTime(time);
    times[0] = t;
    times[1] = t + 1.0f;
  }
  return 2;
}

KMessageList* KEffectVectorTime::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("TiAd")) return KEffectThreads::AffectInputs(id, value);
  const int v = int(value.number);
  auto* m = new KMessageList;
  m->AddLast(new KMessage(KMT_Visible, KId("TiSp"), v == kTimeSpeed ? 1.0f : 0.0f));
  m->AddLast(new KMessage(KMT_Visible, KId("TiSo"), v == kTimeStretch ? 1.0f : 0.0f));
  return m;
}

bool KEffectVectorTime::Init(KImage* image) {
  KEffectThreads::Init(image);
  if (adjust == kNot || !image || !image->image) return false;
  // A frame of another size than the one rendered counts as missing.
  for (int i = 0; i < 2; ++i)
    if (!images[i] || !images[i]->image || !images[i]->SameSize(image)) return false;
  const float t = SourceTime(settings.time);
  velocityFactor = 1.0f;
  // Speed is held at or above 1.1920929e-7, so a speed of 0 gives a large finite factor and not a
  // division by zero. With speed 2 the written velocities are halved.
  if (adjust == kTimeSpeed) velocityFactor = 1.0f / std::max(speed, 1.1920929e-7f);
  hasVectors = image->HasVelocity() && images[1]->HasVelocity();
  k = 1.0f / float(image->Scale());
  phase = t - std::floor(t);
  // A time that is not a number dissolves nothing: frame T alone.
  if (!(phase >= 0.0f && phase < 1.0f)) phase = 0.0f;
  phaseRest = 1.0f - phase;
  // Example: source time 2.25 gives phase 0.25 and weight 49151.25, so w0 is 49151 for the earlier
  // frame and w1 is 16384 for the later one. At phase 0, w0 is 65535 and w1 is 0, so the earlier
  // frame stands alone.
  const float weight = (1.0f - phase) * 65535.0f;
  w0 = weight >= 65535.0f ? 65535u : uint32_t(weight);
  w1 = 65535u - w0;
  return true;
}

void KEffectVectorTime::F(int, int y, KImage* source, KImage* destination) {
  if (!source || !destination || y < 0 || y >= destination->height || y >= source->height) return;
  if (destination->IsFloat()) Row<Dovado::FltPixel>(y, destination);
  else Row<Dovado::Pixel>(y, destination);
}

template <class P>
void KEffectVectorTime::Row(int y, KImage* destination) const {
  const KImage& earlier = *images[0];
  const KImage& later = *images[1];
  const int w = std::min(destination->width, earlier.width);
  P a, b, out;
  for (int x = 0; x < w; ++x) {
    earlier.GetPixel(x, y, a);
    later.GetPixel(x, y, b);
    float vx = 0.0f, vy = 0.0f;
    if (hasVectors) {
      // The velocity is the phase-weighted mix of both frames' vectors. The earlier frame is read
      // a phase of a step back and the later one the rest of the step forward. For example, at
      // phase 0.25 with k·vx = 8, the earlier frame is read at x − 2 and the later at x + 6.
      vx = a.VelX * phaseRest + b.VelX * phase;
      vy = a.VelY * phaseRest + b.VelY * phase;
      const float ax = float(x) - phase * k * vx, ay = float(y) - phase * k * vy;
      earlier.SamplePixelD(ax, ay, a);
      later.SamplePixelD(ax + k * vx, ay + k * vy, b);
    }
    out = a;
    out.R = Blend(a.R, b.R, w0, w1);
    out.G = Blend(a.G, b.G, w0, w1);
    out.B = Blend(a.B, b.B, w0, w1);
    out.A = Blend(a.A, b.A, w0, w1);
    out.VelX = vx * velocityFactor;
    out.VelY = vy * velocityFactor;
    destination->SetPixel(x, y, out);
  }
}
