/*
 * Each frame runs in stages that share member state. GetInputTimes names the times whose frames
 * fill the image slots, with slot 0 as the current time. Init checks those frames, resamples any
 * of another size and keeps pointers to the ones the reference mode needs. The pixel pass then
 * writes that reference into the destination. Done reads it back, overwrites it with the corrected
 * current frame and drops the per-frame pointers.
 */
#include "KEffectDeflicker.h"

#include <algorithm>
#include <cmath>

#include "KCore.h"
#include "KImage.h"

namespace {

constexpr float kNoFrame = 1.0e10f;
// Floor for "Detail" before it divides 100, so a zero or negative detail still gives a finite blur
// radius.
constexpr float kNoBlurBelow = 0.0001f;

int Clamped(int v, int high) { return v < 0 ? 0 : (v > high ? high : v); }

// The remainder of a by b in 0 to b.
double PositiveRemainder(double a, double b) {
  // Example: a = -3, b = 25 gives floor(-0.12) = -1 and r = -3 + 25 = 22. A result that rounding
  // pushes to b, or a NaN, comes back as 0.
  const double r = a - b * std::floor(a / b);
  return r >= 0.0 && r < b ? r : 0.0;
}

// These overloads let Reference blend in float for both integer and float pixel channels.
float Channel(uint32_t v) { return float(v); }
float Channel(float v) { return v; }

}  // namespace

KEffectDeflicker::KEffectDeflicker() {
  ImagesInitialise(kSlots);
  parameters.AddChapter("Deflicker");
  parameters.AddButtons(&reference, kFixedTime, "Reference", KId("Refe"), KPFL_Notify, "Fixed Time", "Time Steps",
                        "Average", "External", "[end]");
  parameters.AddSlider(&referenceTime, 0.0f, "Reference Time", KId("ReTi"), KPFL_SoftMinimum | KPFL_SoftMaximum, 0.0,
                       10.0);
  parameters.AddScrew(&timeStep, 25.0f, "Time Step", KId("TiSt"), KPFL_SoftMaximum | KPFL_Hidden, 2.0, 25.0);
  parameters.AddSliderInt(&framesBefore, 4, "Frames before", KId("FrBe"), KPFL_Hidden, 0, 64);
  parameters.AddSliderInt(&framesAfter, 4, "Frames After", KId("FrAf"), KPFL_Hidden, 0, 64);
  parameters.AddButtons(&type, kGlobal, "Type", KId("Type"), KPFL_Notify, "Global", "Zoned", "[end]");
  parameters.AddButtons(&basedOn, 0, "Based On", KId("Base"), KPFL_Notify, "All", "Rectangle", "[end]");
  parameters.AddPoint(&referenceCentre, KVector2(0.5f, 0.5f), "Rectangle Reference", KId("RReC"), KPFL_Viewer,
                      KPOT_Frame);
  parameters.AddScrew(&referenceWidth, 0.5f, "Rectangle Reference Width", KId("RReW"),
                      KPFL_RectangleWidth | KPFL_Viewer, 0.0, 1.0);
  parameters.AddScrew(&referenceHeight, 0.5f, "Rectangle Reference Height", KId("RReH"),
                      KPFL_RectangleHeight | KPFL_Viewer, 0.0, 1.0);
  parameters.AddCheckbox(&lock, true, "Lock Correcting to Reference Rectangle", KId("BasL"), KPFL_Notify, 1);
  parameters.AddPoint(&correctingCentre, KVector2(0.5f, 0.5f), "Rectangle Correcting Center", KId("RCoC"), KPFL_Viewer,
                      KPOT_Frame);
  parameters.AddScrew(&correctingWidth, 0.5f, "Rectangle Correcting Width", KId("RCoW"),
                      KPFL_RectangleWidth | KPFL_Viewer, 0.0, 1.0);
  parameters.AddScrew(&correctingHeight, 0.5f, "Rectangle Correcting Height", KId("RCoH"),
                      KPFL_RectangleHeight | KPFL_Viewer, 0.0, 1.0);
  parameters.AddButtons(&operation, kMultiply, "Operation", KId("Oper"), 0, "Add", "Multiply", "[end]");
  parameters.AddSlider(&detail, 1.0f, "Detail", KId("Deta"), KPFL_SoftMaximum, 0.01, 10.0);
  parameters.AddImage(reinterpret_cast<void**>(&referenceImage), "Reference image", 2, KPFL_MainInput);
}

KEffectDeflicker::~KEffectDeflicker() { KSAFE_DELETE(m_Blurred); }

const char* KEffectDeflicker::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectDeflicker::Name(KProcessNameType which) { return which == KPN_ShortName ? "Dfl" : "Deflicker"; }

double KEffectDeflicker::ReducedReference(double r, double& s) {
  // A step that is not positive would never bring the time down; it counts as one frame.
  if (!(s > 0.0) || !std::isfinite(s)) s = 1.0;
  if (!std::isfinite(r)) return 0.0;
  // As many whole steps as "while r > 0: r -= s" takes, without the loop.
  if (r > 0.0) r -= s * std::ceil(r / s);
  return r;
}

int KEffectDeflicker::GetInputTimes(unsigned input, float t, float* times) {
  // Any input but 0 reports one time and leaves the array untouched; for input 0 a null array is a
  // count query.
  if (input != 0) return 1;
  if (!times) return kSlots;
  std::fill(times, times + kSlots, kNoFrame);
  times[0] = t;
  switch (reference) {
    case kFixedTime: times[1] = referenceTime; break;
    case kTimeSteps: {
      double s = timeStep;
      const double r = ReducedReference(referenceTime, s);
      // Example: t = 70, reference time 10, step 25 gives r = -15 and m = PositiveRemainder(85,
      // 25) = 10. Slot 1 then asks for 60 and slot 2 for 85, the key times on either side of t.
      // When t lies on a key time, m is 0 and slot 1 is t itself.
      const double m = PositiveRemainder(double(t) - r, s);
      times[1] = float(double(t) - m);
      times[2] = float(double(t) - m + s);
      break;
    }
    case kAverage: {
      // After is capped first so after + before never exceeds the kSlots - 1 slots behind slot 0.
      // With 4 and 4, slots 1 to 4 hold t + 1 to t + 4 and slots 5 to 8 hold t - 1 to t - 4.
      const int after = Clamped(framesAfter, kSlots - 1);
      const int before = Clamped(framesBefore, kSlots - 1 - after);
      for (int i = 1; i <= after; ++i) times[i] = t + float(i);
      for (int i = 1; i <= before; ++i) times[after + i] = t - float(i);
      break;
    }
    default: break;
  }
  return kSlots;
}

// Returns a new list the caller owns. The reference rectangle and lock checkbox are shown only
// when global and rectangle both hold. The correcting rectangle also needs the cached lock off.
KMessageList* KEffectDeflicker::RectangleMessages(bool global, bool rectangle, bool operationShown) const {
  auto* messages = new KMessageList;
  const auto show = [messages](uint32_t id, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, id, shown ? 1.0f : 0.0f));
  };
  const bool reference = global && rectangle;
  for (const uint32_t id : {KId("RReC"), KId("RReW"), KId("RReH"), KId("BasL")}) show(id, reference);
  for (const uint32_t id : {KId("RCoC"), KId("RCoW"), KId("RCoH")}) show(id, reference && !m_Lock);
  if (operationShown) show(KId("Oper"), global);
  return messages;
}

KMessageList* KEffectDeflicker::AffectInputs(unsigned id, KParameterValue& value) {
  const int v = value.number;
  if (id == KId("BasL")) {
    m_Lock = v == 1;
    auto* messages = new KMessageList;
    const bool shown = m_Type == kGlobal && m_BasedOn == 1 && !m_Lock;
    for (const uint32_t target : {KId("RCoC"), KId("RCoW"), KId("RCoH")})
      messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
    return messages;
  }
  if (id == KId("Base")) {
    m_BasedOn = v;
    // The rectangles follow the choice itself here, whatever the type.
    auto* messages = RectangleMessages(true, v == 1, false);
    // Passing false kept RectangleMessages from adding an "Oper" message, so this is the only one
    // in the list.
    messages->AddLast(new KMessage(KMT_Visible, KId("Oper"), v == 1 ? 1.0f : 0.0f));
    return messages;
  }
  if (id == KId("Refe")) {
    auto* messages = new KMessageList;
    // Values 0 and 1 (Fixed Time, Time Steps) show Reference Time, and only 1 shows Time Step.
    // Only 2 (Average) shows both frame counts, and External (3) hides all four.
    messages->AddLast(new KMessage(KMT_Visible, KId("ReTi"), v < 2 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("TiSt"), v == 1 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("FrBe"), v == 2 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("FrAf"), v == 2 ? 1.0f : 0.0f));
    return messages;
  }
  if (id == KId("Type")) {
    m_Type = v;
    const bool global = v == 0;
    auto* messages = new KMessageList;
    messages->AddLast(new KMessage(KMT_Visible, KId("Base"), global ? 1.0f : 0.0f));
    KMessageList* rest = RectangleMessages(global, m_BasedOn == 1, true);
    while (KListItem* m = rest->RemoveFirst()) messages->AddLast(m);
    delete rest;
    messages->AddLast(new KMessage(KMT_Visible, KId("Deta"), v == 1 ? 1.0f : 0.0f));
    return messages;
  }
  return KEffectPixel::AffectInputs(id, value);
}

bool KEffectDeflicker::Init(KImage* source) {
  KEffectPixel::Init(source);
  // Clears what the previous frame left, so a false return below leaves no stale pointers behind.
  KSAFE_DELETE(m_Blurred);
  m_Slot1 = m_Slot2 = m_External = nullptr;
  m_NeighbourCount = 0;
  m_Resampled.clear();
  KImage* current = images[0];
  if (!current || !current->SameSize(source)) return false;
  // A reference of another size is resampled to the frame's size, so every pixel has its own.
  const auto usable = [this, source](KImage* frame) -> KImage* {
    if (!frame || frame->SameSize(source)) return frame;
    // A failed resize gives nullptr, which each mode treats as a missing frame. Resampled images
    // live in m_Resampled until the next Init or Done.
    KImage* resampled = frame->ResizeOf(source->width, source->height);
    if (resampled) m_Resampled.emplace_back(resampled);
    return resampled;
  };
  switch (reference) {
    case kFixedTime:
      m_Slot1 = usable(images[1]);
      if (!m_Slot1) return false;
      break;
    case kTimeSteps: {
      m_Slot1 = usable(images[1]);
      m_Slot2 = usable(images[2]);
      if (!m_Slot1 && !m_Slot2) return false;
      // The same reduced reference as the frames asked for: the weight lies in 0 to 1.
      double s = timeStep;
      const double r = ReducedReference(referenceTime, s);
      // With the GetInputTimes example (time 70, r = -15, s = 25) the weight is 10 / 25 = 0.4.
      // Reference then mixes 0.6 of the frame at 60 with 0.4 of the frame at 85. This reads
      // settings.time where GetInputTimes used its t argument.
      m_Weight = float(PositiveRemainder(double(settings.time) - r, s) / s);
      break;
    }
    case kAverage: {
      const int after = Clamped(framesAfter, kSlots - 1);
      // This is the same count GetInputTimes filled. Frames that did not arrive are skipped, and
      // m_NeighbourCount counts only those kept.
      const int last = after + Clamped(framesBefore, kSlots - 1 - after);
      for (int i = 1; i <= last; ++i)
        if (KImage* frame = usable(images[i])) m_Neighbours[m_NeighbourCount++] = frame;
      if (m_NeighbourCount == 0) return false;
      break;
    }
    case kExternal:
      m_External = usable(referenceImage);
      if (!m_External) return false;
      break;
    default: return false;
  }
  // Example: detail 1 gives 100, detail 10 gives 10, and detail 0 or below gives 1000000. A NaN
  // detail comes through std::max and makes the radius NaN, which the next line replaces with that
  // largest radius.
  m_ZoneBlur = 100.0f / std::max(detail, kNoBlurBelow);
  if (!(m_ZoneBlur == m_ZoneBlur)) m_ZoneBlur = 100.0f / kNoBlurBelow;
  if (type == kZoned) {
    // The current frame is blurred once here. Done blurs the reference with the same arguments, so
    // the two blurs compare like with like.
    m_Blurred = current->BlurOf(m_ZoneBlur, m_ZoneBlur, 4, 15, 1.0, 1.0);
    if (!m_Blurred) return false;
  }
  return true;
}

template <class P>
P KEffectDeflicker::Reference(int x, int y) const {
  P out;
  switch (reference) {
    case kFixedTime: m_Slot1->GetPixel(x, y, out); break;
    case kTimeSteps:
      if (m_Slot1 && m_Slot2) {
        P a, b;
        m_Slot1->GetPixel(x, y, a);
        m_Slot2->GetPixel(x, y, b);
        const float w = m_Weight;
        out = a;
        out.R = decltype(out.R)(Channel(b.R) * w + Channel(a.R) * (1.0f - w));
        out.G = decltype(out.G)(Channel(b.G) * w + Channel(a.G) * (1.0f - w));
        out.B = decltype(out.B)(Channel(b.B) * w + Channel(a.B) * (1.0f - w));
        out.A = decltype(out.A)(Channel(b.A) * w + Channel(a.A) * (1.0f - w));
      } else {
        (m_Slot1 ? m_Slot1 : m_Slot2)->GetPixel(x, y, out);
      }
      break;
    case kAverage: {
      // Sums stay in the channel type, so for integer pixels the division truncates: neighbours
      // 10, 11 and 11 give 32 / 3 = 10.
      decltype(out.R) sum[4] = {0, 0, 0, 0};
      P p;
      for (int i = 0; i < m_NeighbourCount; ++i) {
        m_Neighbours[i]->GetPixel(x, y, p);
        if (i == 0) out = p;
        sum[0] += p.R;
        sum[1] += p.G;
        sum[2] += p.B;
        sum[3] += p.A;
      }
      const auto n = decltype(out.R)(m_NeighbourCount);
      out.R = sum[0] / n;
      out.G = sum[1] / n;
      out.B = sum[2] / n;
      out.A = sum[3] / n;
      break;
    }
    default: m_External->GetPixel(x, y, out); break;
  }
  return out;
}

// The pixel pass writes the reference itself; the input image argument is not read, and Done does
// the correcting.
Dovado::Pixel KEffectDeflicker::F(int x, int y, KImage*) { return Reference<Dovado::Pixel>(x, y); }

Dovado::FltPixel KEffectDeflicker::FFlt(int x, int y, KImage*) { return Reference<Dovado::FltPixel>(x, y); }

namespace {

// Every pixel of out = current - blurredCurrent + blurredReference; integer images clamp.
void ApplyZones(KImage& out, const KImage& current, const KImage& blurredCurrent, const KImage& blurredReference) {
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      if (out.IsFloat()) {
        Dovado::FltPixel c, b, r;
        current.GetPixel(x, y, c);
        blurredCurrent.GetPixel(x, y, b);
        blurredReference.GetPixel(x, y, r);
        c.R += r.R - b.R;
        c.G += r.G - b.G;
        c.B += r.B - b.B;
        c.A += r.A - b.A;
        out.SetPixel(x, y, c);
      } else {
        Dovado::Pixel c, b, r;
        current.GetPixel(x, y, c);
        blurredCurrent.GetPixel(x, y, b);
        blurredReference.GetPixel(x, y, r);
        const auto mix = [](uint32_t cv, uint32_t bv, uint32_t rv) {
          // Example: current 30000, blurred current 32000 and blurred reference 36000 give 34000;
          // results outside 0 to 65535 are held at those bounds.
          return uint32_t(std::clamp<int64_t>(int64_t(cv) - int64_t(bv) + int64_t(rv), 0, 65535));
        };
        c.R = mix(c.R, b.R, r.R);
        c.G = mix(c.G, b.G, r.G);
        c.B = mix(c.B, b.B, r.B);
        c.A = mix(c.A, b.A, r.A);
        out.SetPixel(x, y, c);
      }
    }
}

}  // namespace

void KEffectDeflicker::Done(KImage** destination) {
  // The destination holds the reference from the pixel pass, so it is read before being
  // overwritten.
  KImage* out = destination ? *destination : nullptr;
  KImage* current = images[0];
  // Without a destination or current frame, or with a size mismatch, the destination is left
  // holding the reference.
  if (out && current && current->SameSize(out)) {
    if (type == kZoned) {
      // Taking away the current frame's blur and adding the reference's keeps the current frame's
      // fine detail under the reference's local brightness.
      KImage* blurredReference = out->BlurOf(m_ZoneBlur, m_ZoneBlur, 4, 15, 1.0, 1.0);
      if (blurredReference && m_Blurred) ApplyZones(*out, *current, *m_Blurred, *blurredReference);
      delete blurredReference;
    } else {
      const int area = basedOn == 1 ? 1 : 0;
      const KColor rf = out->GetSamples(0, area, referenceCentre, referenceWidth, referenceHeight, nullptr);
      // With the lock on, both frames are measured in the reference rectangle; otherwise the
      // current frame is measured in the correcting one.
      const KColor c = lock ? current->GetSamples(0, area, referenceCentre, referenceWidth, referenceHeight, nullptr)
                            : current->GetSamples(0, area, correctingCentre, correctingWidth, correctingHeight, nullptr);
      // The reference samples must be taken before this copy replaces the destination's pixels.
      out->CopyFrom(current);
      if (operation == kAdd) {
        out->Add(rf - c);
      } else {
        KColor factor = rf;
        // Example: a reference sample of 0.6 over a current sample of 0.5 gives a factor of 1.2.
        factor /= c;
        out->Multiply(factor);
      }
    }
  }
  KSAFE_DELETE(m_Blurred);
  m_Slot1 = m_Slot2 = m_External = nullptr;
  m_NeighbourCount = 0;
  m_Resampled.clear();
  KEffectPixel::Done(destination);
}
