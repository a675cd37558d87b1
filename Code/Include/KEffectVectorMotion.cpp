/*
 * Writes tracked motion into the velocity channels of a copy of the current frame. Init builds a
 * KTracking on the current frame, finds and filters patterns, and tracks them toward the previous
 * and/or next frame. The tracker is owned here and deleted on the next Init, in Done and in the
 * destructor. F runs in two passes: pass 0 fills every step-th row by sampling the tracker every
 * step pixels and interpolating between, and pass 1 fills the other rows from grid rows already in
 * the destination, so all of pass 0 must finish first.
 */
#include "KEffectVectorMotion.h"

#include <algorithm>

#include "KCore.h"
#include "KImage.h"

KEffectVectorMotion::KEffectVectorMotion() {
  ImagesInitialise(3);
  parameters.AddChapter("Vector Motion");
  parameters.AddButtons(&direction, kBoth, "Motion analysis direction", KId("MoDi"), 0x0, "Backward", "Both",
                        "Forward", "[end]");
  parameters.AddSlider(&edgeThreshold, 0.1f, "Edge threshold to locate points to track", KId("MoEd"), 0x80000000,
                       0.0, 1.0);
  parameters.AddSlider(&edgeSeparation, 0.02f, "Edge separation", KId("MoRW"), 0x800, 0.0, 0.05);
  parameters.AddSlider(&maximumDistance, 0.05f, "Maximum motion distance", KId("MoSW"), 0x800, 0.0, 0.1);
  parameters.AddSlider(&fractionToTrack, 1.0f, "Percentage of points to track", KId("MoTP"), 0x80000000, 0.0, 1.0);
  parameters.AddSlider(&minimumMatch, 0.5f, "Minimum match level to allow tracked points", KId("MoMM"), 0x80000000,
                       0.0, 1.0);
  parameters.AddSlider(&influenceRadius, 1.5f, "Motion influence radius on other points", KId("MoRa"), 0x800, 0.0,
                       15.0);
  parameters.AddStandard(&underSample, 1, KPS_UnderSample, 0x0);
}

KEffectVectorMotion::~KEffectVectorMotion() { KSAFE_DELETE(tracker); }

const char* KEffectVectorMotion::Category() { return "Talvix\\Image Vector"; }

const char* KEffectVectorMotion::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "VMo";
    default: return "Vector Motion";
  }
}

// Input 0 is read at time, time - 1 and time + 1, in that order of slots. With a null array only
// the count of 3 is returned.
int KEffectVectorMotion::GetInputTimes(unsigned input, float time, float* times) {
  if (input != 0) return KEffectThreads::GetInputTimes(input, time, times);
  if (times) {
    times[0] = float(double(time));
    times[1] = float(double(time) - 1.0);
    times[2] = float(double(time) + 1.0);
  }
  return 3;
}

bool KEffectVectorMotion::GetFlag(KProcessFlag flag) {
  return flag == KPF_Velocity ? true : KEffectThreads::GetFlag(flag);
}

// Returns null when there is no image array, when the slot is past imageCount, or when the frame
// has no pixel data.
KImage* KEffectVectorMotion::Slot(int slot) const {
  KImage* frame = images && slot < imageCount ? images[slot] : nullptr;
  return frame && frame->image ? frame : nullptr;
}

bool KEffectVectorMotion::Init(KImage* image) {
  KEffectThreads::Init(image);
  KSAFE_DELETE(tracker);
  if (!Slot(kCurrent) || !image || !image->image) return false;
  tracker = new KTracking(image);
  tracker->edgeThreshold = edgeThreshold;
  tracker->margin = edgeSeparation;
  tracker->separation = edgeSeparation;
  tracker->fractionToTrack = fractionToTrack;
  tracker->searchRangeX = maximumDistance;
  tracker->searchRangeY = maximumDistance;
  tracker->matchTolerance = minimumMatch;
  tracker->influencePower = influenceRadius;
  // The grid spacing is the under-sample factor, at least 1, and at least 4 for quick renders:
  // under-sample 2 in a quick render gives 4.
  step = std::max(settings.underSample, 1);
  if (settings.quick) step = std::max(step, 4);
  tracker->pixelAspect = image->PixelAspect();
  scale = float(image->Scale());
  tracker->FindPatterns();
  tracker->PreFilterPatterns();
  // Backward tracks only toward the previous frame, Forward only toward the next, and Both toward
  // each; a missing frame is passed as null.
  KImage* previous = direction == kForward ? nullptr : Slot(kPrevious);
  KImage* next = direction == kBackward ? nullptr : Slot(kNext);
  tracker->TrackPatterns(previous, next);
  return true;
}

void KEffectVectorMotion::Done(KImage** destination) {
  KSAFE_DELETE(tracker);
  KEffectThreads::Done(destination);
}

// The tracker's vector is multiplied by the image scale; without a tracker the vector is zero.
KVector2 KEffectVectorMotion::V(int x, int y) const {
  const KVector2 v = tracker ? tracker->Evaluate(x, y) : KVector2(0.0f, 0.0f);
  return KVector2(v.x * scale, v.y * scale);
}

void KEffectVectorMotion::F(int pass, int y, KImage* source, KImage* destination) {
  if (!source || !destination || y < 0 || y >= destination->height || y >= source->height) return;
  const bool flt = source->IsFloat();
  if (pass == 0 && y % step == 0) {
    if (flt) GridRow<Dovado::FltPixel>(y, source, destination);
    else GridRow<Dovado::Pixel>(y, source, destination);
  }
  if (pass == 1 && y % step != 0) {
    if (flt) BetweenRow<Dovado::FltPixel>(y, source, destination);
    else BetweenRow<Dovado::Pixel>(y, source, destination);
  }
}

template <class P>
void KEffectVectorMotion::GridRow(int y, KImage* source, KImage* destination) const {
  const int w = std::min(source->width, destination->width);
  KVector2 left, right = V(0, y), v;
  P p;
  for (int x = 0; x < w; ++x) {
    const int r = x % step;
    if (r == 0) {
      v = right;
      left = right;
      right = V(x + step, y);
    } else {
      const float f = float(r) / float(step);
      v = KVector2(right.x * f + left.x * (1.0f - f), right.y * f + left.y * (1.0f - f));
    }
    source->GetPixel(x, y, p);
    p.VelX = v.x;
    p.VelY = v.y;
    destination->SetPixel(x, y, p);
  }
}

template <class P>
void KEffectVectorMotion::BetweenRow(int y, KImage* source, KImage* destination) const {
  const int w = std::min(source->width, destination->width);
  const int r = y % step, y0 = y - r;
  // Past the last grid row both reads fall on the row above, so the blend keeps its velocity.
  const int y1 = y0 + step < destination->height ? y0 + step : y0;
  const float f = float(r) / float(step);
  P p, above, below;
  for (int x = 0; x < w; ++x) {
    destination->GetPixel(x, y0, above);
    destination->GetPixel(x, y1, below);
    source->GetPixel(x, y, p);
    p.VelX = below.VelX * f + above.VelX * (1.0f - f);
    p.VelY = below.VelY * f + above.VelY * (1.0f - f);
    destination->SetPixel(x, y, p);
  }
}
