/*
 * Seeded random number effect: the constructor registers the inputs, AffectInputs hides the period
 * and interpolation inputs while "every frame" is checked, and ProcessData gives ValueAt at the
 * current time. ValueAt draws a value from KRandomTimeSeed for the time and seed, then maps it
 * onto the minimum to maximum range.
 */
#include "KEffectNumberRandom.h"

#include <cmath>

#include "KRandom.h"

KEffectNumberRandom::KEffectNumberRandom() {
  parameters.AddChapter("Value");
  parameters.AddSlider(&minimum, 0.0f, "Minimum value", KId("RaMi"), 0xC00, 0, 1);
  parameters.AddSlider(&maximum, 1.0f, "Maximum value", KId("RaMa"), 0xC00, 0, 1);
  parameters.AddSliderInt(&seed, 1234, "Seed", KId("RaSe"), 0xC00, 0, 10000);
  parameters.AddCheckbox(&everyFrame, true, "New value for every field/frame", KId("RaEv"), 0x1, 1);
  parameters.AddSlider(&period, 5.0f, "New value every ... frames", KId("RaFr"), 0x800, 0.00001, 25);
  parameters.AddList(&interpolation, 1, "Interpolation", KId("RaIn"), 0x0, "Step", "Linear", "Ease-in, Ease-out",
                     "[end]");
}

const char* KEffectNumberRandom::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Rnd";
    case KPN_Help: return "Random Number";
    default: return "Random";
  }
}

KMessageList* KEffectNumberRandom::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("RaEv")) return nullptr;
  auto* messages = new KMessageList;
  // A checked box (nonzero) hides the period and interpolation inputs, and an unchecked one shows
  // them; any other id returns nullptr and changes no input.
  const float shown = value.number == 0 ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("RaFr"), shown));
  messages->AddLast(new KMessage(KMT_Visible, KId("RaIn"), shown));
  return messages;
}

float KEffectNumberRandom::ValueAt(float t) const {
  const unsigned s = unsigned(seed);
  float v = 0.0f;
  const float p = period;
  // A period that is no finite positive number of frames gives a new value every frame.
  if (everyFrame || !(p > 0.0f) || !std::isfinite(p)) {
    v = KRandomTimeSeed(t, s);
  } else {
    // The period's start at or before t, also for negative times.
    const float t0 = p * std::floor(t / p);
    const float first = KRandomTimeSeed(t0, s);
    if (interpolation == 0) {
      v = first;
    } else {
      const float second = KRandomTimeSeed(t0 + p, s);
      // u runs from 0 at t0 toward 1 at the next draw; t = 12, p = 5 gives u = 0.4, so the weight
      // is 0.4 when linear and 0.5 - 0.5 cos(0.4 pi), about 0.345, with easing.
      const float u = (t - t0) / p;
      const float w = interpolation == 2 ? 0.5f - 0.5f * std::cos(3.14159265358979f * u) : u;
      v = first * (1.0f - w) + second * w;
    }
  }
  // Linear map: v = 0 gives minimum and v = 1 gives maximum; a minimum above the maximum makes the
  // map run downward.
  return minimum + (maximum - minimum) * v;
}

void KEffectNumberRandom::ProcessData() { number = ValueAt(settings.time); }
