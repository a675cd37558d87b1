/*
 * Keeps the pixels whose value in a map built from the chosen channel and seed points lies between
 * Grow Start and Grow End, softens the band's two edges, and clears every other pixel. Init orders
 * the limits and converts the limits and softnesses from fractions of the image width to pixels.
 * Step 0 of F builds the map once from the input; each later call fills one row, using the thread
 * number as y. Done and the destructor free the map.
 */
#include "KEffectGrow.h"

#include <algorithm>
#include <string>
#include <utility>

#include "KCore.h"
#include "KImage.h"

KEffectGrow::KEffectGrow() {
  parameters.AddChapter("Grow");
  parameters.AddButtonsChannel(&record.channel, 4, "Channel", KId("Chan"), 0);
  // "Channel Low", "Grow Start" and "Grow End" share an id: the host tells inputs apart by their
  // labels, which saved settings address, and no message is routed to these ids.
  parameters.AddRange(&record.range, KRange(0.01f, 1.0f), "Channel Low", "Channel High", KId("GrwS"), KId("GrwE"), 0,
                      0.0, 1.0);
  parameters.AddScrew(&growStart, 0.0f, "Grow Start", KId("GrwS"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddScrew(&growEnd, 0.5f, "Grow End", KId("GrwS"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&softnessStart, 0.01f, "Softness Start", KId("SofS"), KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddSlider(&softnessEnd, 0.01f, "Softness End", KId("SofE"), KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddChapter("Seeds");
  // Notify makes each change of the seed count reach AffectInputs, which shows that many seed
  // points and offsets.
  parameters.AddSliderInt(&record.pointCount, 1, "Seed Number", KId("SeNu"), KPFL_Notify, 1, kSeeds);
  for (int k = 0; k < kSeeds; ++k) {
    seedLabels[k] = KString(("Seed  " + std::to_string(k + 1)).c_str());
    offsetLabels[k] = KString(("Offset  " + std::to_string(k + 1)).c_str());
    // Only the first seed and its offset start out visible, which matches a seed count of 1.
    const uint32_t flags = k == 0 ? KPFL_Viewer : KPFL_Viewer | KPFL_Hidden;
    parameters.AddPoint(&record.points[k], KVector2(0.5f, 0.5f), seedLabels[k].Get(), KId("See0") + uint32_t(k), flags,
                        KPOT_Pixels);
    parameters.AddSlider(&record.startValues[k], 0.0f, offsetLabels[k].Get(), KId("Off0") + uint32_t(k),
                         KPFL_SoftMaximum | (k == 0 ? 0u : uint32_t(KPFL_Hidden)), 0.0, 1.0);
  }
}

KEffectGrow::~KEffectGrow() { KSAFE_DELETE(map); }

const char* KEffectGrow::Category() { return "Talvix\\Image"; }

const char* KEffectGrow::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Grw";
    default: return "Grow";
  }
}

KMessageList* KEffectGrow::AffectInputs(unsigned id, KParameterValue& value) {
  // Only the seed count is handled here; every other id goes to the base class. The first
  // value.number seeds and offsets are shown and the rest hidden.
  if (id != KId("SeNu")) return KEffectThreads::AffectInputs(id, value);
  auto* messages = new KMessageList;
  for (int k = 0; k < kSeeds; ++k) {
    const float shown = k < value.number ? 1.0f : 0.0f;
    messages->AddLast(new KMessage(KMT_Visible, KId("See0") + uint32_t(k), shown));
    messages->AddLast(new KMessage(KMT_Visible, KId("Off0") + uint32_t(k), shown));
  }
  return messages;
}

bool KEffectGrow::Init(KImage* image) {
  KEffectThreads::Init(image);
  KSAFE_DELETE(map);
  // Swapping keeps Start below End, so the band test in F can be non-empty.
  if (growStart > growEnd) std::swap(growStart, growEnd);
  const float w = float(width);
  // Fractions of the width become pixels: with a width of 1000, a Grow End of 0.5 becomes 500.
  growStart *= w;
  growEnd *= w;
  softnessStart *= w;
  softnessEnd *= w;
  return true;
}

void KEffectGrow::F(int step, int thread, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image) return;
  // Step 0 only builds the map from the input and the record; rows come in later steps.
  if (step == 0) {
    record.mode = 0;
    KSAFE_DELETE(map);
    map = new KImageMapFlt(in, record);
    return;
  }
  const int y = thread;
  if (!map || y < 0 || y >= map->height) return;
  for (int x = 0; x < map->width && x < out->width; ++x) {
    const float v = map->GetFlt(x, y);
    float factors[2];
    int n = 0;
    // Negative map values never count as inside. A pixel outside the band is written as a default
    // pixel, not copied.
    const bool inside = v >= 0.0f && v >= growStart && v < growEnd;
    // A linear fade over softnessEnd below End: with End 500, softness 10 and v 495, the factor is
    // 0.5. A softness of 0 never divides, because v is always below End.
    if (inside && v > growEnd - softnessEnd) factors[n++] = (growEnd - v) / softnessEnd;
    // The start edge works the same way. If the band is narrower than both softnesses, both
    // factors apply and multiply together.
    if (inside && v < growStart + softnessStart) factors[n++] = (v - growStart) / softnessStart;
    if (in->IsFloat()) {
      Dovado::FltPixel p;
      if (inside) {
        in->GetPixel(x, y, p);
        for (int i = 0; i < n; ++i) {
          p.R *= factors[i];
          p.G *= factors[i];
          p.B *= factors[i];
          p.A *= factors[i];
        }
      }
      out->SetPixel(x, y, p);
    } else {
      Dovado::Pixel p;
      if (inside) {
        in->GetPixel(x, y, p);
        // Integer channels are truncated after each factor.
        for (int i = 0; i < n; ++i) {
          const double f = double(factors[i]);
          p.R = uint32_t(double(p.R) * f);
          p.G = uint32_t(double(p.G) * f);
          p.B = uint32_t(double(p.B) * f);
          p.A = uint32_t(double(p.A) * f);
        }
      }
      out->SetPixel(x, y, p);
    }
  }
}

// The map is freed before the base class finishes the output.
void KEffectGrow::Done(KImage** out) {
  KSAFE_DELETE(map);
  KEffectThreads::Done(out);
}
