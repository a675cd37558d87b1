/*
 * Turns the current time into an attack, decay, sustain and release pulse that repeats every beat,
 * then combines it with another number. ProcessData calls Envelope with the settings' time and
 * writes the result to the output number.
 */
#include "KEffectNumberBeat.h"

#include <algorithm>
#include <cmath>

KEffectNumberBeat::KEffectNumberBeat() {
  parameters.AddChapter("Beat");
  parameters.AddButtons(&rateType, 0, "Rate type", KId("Type"), 0x1, "Frames/beat", "Beats/Minute (BPM)", "[end]");
  parameters.AddScrew(&frequency, 10.0f, "Frequency", KId("TiFr"), 0x800, 0, 100);
  parameters.AddScrew(&beatsPerMinute, 120.0f, "Beats per Minute", KId("TBPM"), 0x800, 0.0001, 240);
  parameters.AddScrew(&framesPerSecond, 25.0f, "Frames per Second", KId("TFPS"), 0x800, 0.0001, 30);
  parameters.AddScrew(&start, 0.0f, "Start time", KId("TiSt"), 0xC00, 0, 100);
  parameters.AddScrew(&end, 1000.0f, "End time", KId("TiEn"), 0xC00, 0, 1000);
  parameters.AddCheckbox(&roundEnd, true, "Round end time to full beat cycle", KId("TiER"), 0x0, 1);
  parameters.AddScrew(&attack, 2.0f, "Attack time", KId("TiAt"), 0xC00, 0, 10);
  parameters.AddScrew(&decay, 2.0f, "Decay time", KId("TiDe"), 0xC00, 0, 10);
  parameters.AddScrew(&sustain, 2.0f, "Sustain time", KId("TiSu"), 0xC00, 0, 10);
  parameters.AddScrew(&release, 2.0f, "Release time", KId("TiRe"), 0xC00, 0, 10);
  parameters.AddButtons(&interpolation, 1, "Interpolation", KId("RaIn"), 0x0, "Linear", "Ease-in, Ease-out", "[end]");
  parameters.AddChapter("Output value");
  parameters.AddSlider(&maximum, 1.0f, "Maximum value", KId("VaMa"), 0xC00, 0, 1);
  parameters.AddSlider(&sustainValue, 0.5f, "Sustain value", KId("VaSu"), 0xC00, 0, 1);
  parameters.AddSlider(&minimum, 0.0f, "Minimum value", KId("VaMi"), 0xC00, 0, 1);
  parameters.AddButtons(&combineType, 0, "How to combine value below", KId("VaCT"), 0x0, "Add", "Multiply", "Maximum",
                        "Minimum", "[end]");
  parameters.AddScrew(&combine, 0.0f, "Combine value, connect to another Beat or so)", KId("VaCo"), 0xC00, 0, 1);
}

const char* KEffectNumberBeat::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Beat";
    case KPN_Help: return "Pulse your animation in sync with the beat of your music";
    default: return "Beat";
  }
}

KMessageList* KEffectNumberBeat::AffectInputs(unsigned id, KParameterValue& value) {
  // Other ids get no messages; Rate type shows Frequency for frames per beat and the two rate
  // screws otherwise.
  if (id != KId("Type")) return nullptr;
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("TiFr"), value.number == 0 ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("TBPM"), value.number != 0 ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("TFPS"), value.number != 0 ? 1.0f : 0.0f));
  return messages;
}

float KEffectNumberBeat::Envelope(float t) {
  // Writes frequency itself: 25 frames per second at 120 BPM gives 12.5 frames per beat.
  if (rateType != 0) frequency = framesPerSecond * 60.0f / beatsPerMinute;
  // A beat without a finite positive length has no envelope: the value is 0.
  if (!(frequency > 0.0f) || !std::isfinite(frequency)) return 0.0f;
  if (roundEnd) {
    // Rounds end up to a whole number of beats after start and stores it, so later calls start
    // from the rounded end: start 0, end 1000 and frequency 30 give 34 beats and end 1020.
    float c = (end - start) / frequency;
    if (std::isfinite(c) && c > std::trunc(c)) c = std::trunc(c) + 1.0f;
    end = c * frequency + start;
  }
  float x = t - start;
  // Before start or after end the value is 0, and so is it for a NaN time.
  if (!(x >= 0.0f && end >= t)) return 0.0f;
  x = std::fmod(x, frequency);
  const float a = attack, d = decay, s = sustain, r = release;
  // Each phase is a straight line: with the defaults (2 frames each, maximum 1, sustain 0.5,
  // minimum 0), x = 1 gives 0.5, x = 3 gives 0.75, x = 5 gives 0.5, x = 7 gives 0.25, and past all
  // four phases the value is 0.
  if (a >= x && a > 0.0f) return x * (maximum - minimum) / a + minimum;
  if (d > 0.0f && a + d > x) return (x - a) * (sustainValue - maximum) / d + maximum;
  if (a + d + s > x) return sustainValue;
  if (r > 0.0f && a + d + s + r > x) return (x - a - d - s) * (minimum - sustainValue) / r + sustainValue;
  return 0.0f;
}

void KEffectNumberBeat::ProcessData() {
  const float value = Envelope(settings.time);
  // Add, Multiply, Maximum or Minimum with the combine input; any other type passes the pulse
  // through.
  switch (combineType) {
    case 0: number = value + combine; break;
    case 1: number = value * combine; break;
    case 2: number = std::max(value, combine); break;
    case 3: number = std::min(value, combine); break;
    default: number = value; break;
  }
}
