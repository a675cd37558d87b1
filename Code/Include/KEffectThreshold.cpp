#include "KEffectThreshold.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCheckboxColumns = 1;

// The inputs each lock shows while it is off, in the order their messages go out.
constexpr uint32_t kThresholdInputs[] = {KId("ThGr"), KId("ThBl"), KId("ThAl")};
constexpr uint32_t kSoftnessInputs[] = {KId("SoGr"), KId("SoBl"), KId("SoAl")};
constexpr uint32_t kRepeatInputs[] = {KId("ReGr"), KId("ReBl"), KId("ReAl"), KId("RePG"), KId("RePB"), KId("RePA")};

template <size_t N>
KMessageList* VisibilityOf(const uint32_t (&ids)[N], bool shown) {
  auto* messages = new KMessageList;
  for (const uint32_t id : ids) messages->AddLast(new KMessage(KMT_Visible, id, shown ? 1.0f : 0.0f));
  return messages;
}

// A saw-tooth of period 1, or with ping-pong a triangle of period 2 folded back into 0 to 1.
// For x >= 0, x - floor(x) and x - 2 floor(x / 2) are exactly fmod(x, 1) and fmod(x, 2), at a
// fraction of the cost; this runs for every channel of every pixel inside the band.
double Fold(double x, bool pingPong) {
  const bool positive = x >= 0.0;
  if (!pingPong) return positive ? x - std::floor(x) : std::fmod(x, 1.0);
  const double m = positive ? x - 2.0 * std::floor(x * 0.5) : std::fmod(x, 2.0);
  return m > 1.0 ? 2.0 - m : m;
}

// The integer part of a result on the 0 to 65535 scale. The result lies within 0 to 1 for every
// setting the inputs allow; the clamp keeps the conversion defined for anything else.
int32_t ToChannel(double result) {
  const double v = result * 65535.0;
  if (!(v > 0.0)) return 0;
  return v >= 65535.0 ? 65535 : int32_t(v);
}

}  // namespace

KEffectThreshold::KEffectThreshold() {
  constexpr uint32_t softMax = KPFL_SoftMaximum;
  parameters.AddChapter("Threshold");
  parameters.AddButtons(&channel, kLumin, "Channel used as threshold", KId("ThCh"), 0, "Red", "Green", "Blue",
                        "Alpha", "Lumin.", "Each", "[end]");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, kCheckboxColumns);
  parameters.AddCheckbox(&lockThreshold, true, "Lock threshold for all color channels", KId("ThLo"), KPFL_Notify,
                         kCheckboxColumns);
  parameters.AddSlider(&threshold[0], 0.5f, "Threshold", KId("ThRe"), 0, 0.0, 1.0);
  parameters.AddSlider(&threshold[1], 0.5f, "Threshold Green", KId("ThGr"), KPFL_Hidden, 0.0, 1.0);
  parameters.AddSlider(&threshold[2], 0.5f, "Threshold Blue", KId("ThBl"), KPFL_Hidden, 0.0, 1.0);
  parameters.AddSlider(&threshold[3], 0.5f, "Threshold Alpha", KId("ThAl"), KPFL_Hidden, 0.0, 1.0);
  parameters.AddCheckbox(&lockSoftness, true, "Lock Softness for all color channels", KId("SoLo"), KPFL_Notify,
                         kCheckboxColumns);
  parameters.AddSlider(&softness[0], 0.0f, "Softness", KId("SoRe"), softMax, 0.0, 1.0);
  parameters.AddSlider(&softness[1], 0.0f, "Softness Green", KId("SoGr"), softMax, 0.0, 1.0);
  parameters.AddSlider(&softness[2], 0.0f, "Softness Blue", KId("SoBl"), softMax, 0.0, 1.0);
  parameters.AddSlider(&softness[3], 0.0f, "Softness Alpha", KId("SoAl"), softMax, 0.0, 1.0);
  parameters.AddCheckbox(&lockRepeat, true, "Lock Repeat for all color channels", KId("ReLo"), KPFL_Notify,
                         kCheckboxColumns);
  parameters.AddSlider(&repeat[0], 1.0f, "Repeat", KId("ReRe"), softMax, 0.0, 5.0);
  parameters.AddCheckbox(&pingPong[0], true, "Ping-pong", KId("RePR"), 0, kCheckboxColumns);
  parameters.AddSlider(&repeat[1], 1.0f, "Repeat Green", KId("ReGr"), softMax | KPFL_Hidden, 0.0, 5.0);
  parameters.AddCheckbox(&pingPong[1], true, "Ping-pong Green", KId("RePG"), KPFL_Hidden, kCheckboxColumns);
  parameters.AddSlider(&repeat[2], 1.0f, "Repeat Blue", KId("ReBl"), softMax | KPFL_Hidden, 0.0, 5.0);
  parameters.AddCheckbox(&pingPong[2], true, "Ping-pong Blue", KId("RePB"), KPFL_Hidden, kCheckboxColumns);
  parameters.AddSlider(&repeat[3], 1.0f, "Repeat Alpha", KId("ReAl"), softMax | KPFL_Hidden, 0.0, 5.0);
  parameters.AddCheckbox(&pingPong[3], true, "Ping-pong Alpha", KId("RePA"), KPFL_Hidden, kCheckboxColumns);
}

const char* KEffectThreshold::Category() { return "Talvix\\Image Color"; }

const char* KEffectThreshold::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Thr";
    case KPN_Help: return "Clips the color in reference to the threshold";
    default: return "Threshold";
  }
}

float KEffectThreshold::EndValue(float repeatCount, bool pingPongOn) {
  if (pingPongOn) return float(Fold(repeatCount, true));
  const float m = std::fmod(repeatCount, 1.0f);
  // A whole number of saw-teeth ends at the top of the last one, not back at 0.
  return m == 0.0f && repeatCount > 0.0f ? 1.0f : m;
}

KMessageList* KEffectThreshold::AffectInputs(unsigned id, KParameterValue& value) {
  const bool shown = value.number == 0;
  if (id == KId("ReLo")) return VisibilityOf(kRepeatInputs, shown);
  if (id == KId("SoLo")) return VisibilityOf(kSoftnessInputs, shown);
  if (id == KId("ThLo")) return VisibilityOf(kThresholdInputs, shown);
  return KEffectColor::AffectInputs(id, value);
}

bool KEffectThreshold::Init(KImage* source) {
  KEffectColor::Init(source);
  bool finite = true;
  for (int c = 0; c < 4; ++c) {
    t[c] = lockThreshold ? threshold[0] : threshold[c];
    s[c] = lockSoftness ? softness[0] : softness[c];
    r[c] = lockRepeat ? repeat[0] : repeat[c];
    p[c] = lockRepeat ? pingPong[0] : pingPong[c];
    // A value that is not finite has no band and no end value: every pixel would come out NaN.
    finite = finite && std::isfinite(t[c]) && std::isfinite(s[c]) && std::isfinite(r[c]);
    h[c] = s[c] * 0.5f;
    low[c] = double(t[c]) - double(h[c]);
    high[c] = double(t[c]) + double(h[c]);
    e[c] = EndValue(r[c], p[c]);
  }
  return finite;
}

double KEffectThreshold::ValueToResult(double v, int c) const {
  double result;
  if (v <= low[c]) {
    result = 0.0;
  } else if (v >= high[c]) {
    result = e[c];
  } else {
    // Only reached inside a band of positive width, so the softness is never 0 here.
    result = Fold(double(r[c]) * (v - double(t[c]) + double(h[c])) / double(s[c]), p[c]);
  }
  return invert ? 1.0 - result : result;
}

KColor KEffectThreshold::F(const KColor& c) {
  float v[4];
  switch (channel) {
    case kRed:
    case kGreen:
    case kBlue:
    case kAlpha: std::fill(v, v + 4, c.GetChannel(channel)); break;
    case kEach:
      v[0] = c.r;
      v[1] = c.g;
      v[2] = c.b;
      v[3] = c.a;
      break;
    default: std::fill(v, v + 4, c.Brightness()); break;
  }
  return KColor(float(ValueToResult(v[0], 0)), float(ValueToResult(v[1], 1)), float(ValueToResult(v[2], 2)),
                float(ValueToResult(v[3], 3)));
}

KColor32 KEffectThreshold::F(const KColor32& c) {
  double v[4];
  switch (channel) {
    case kRed: std::fill(v, v + 4, c.r / 65535.0); break;
    case kGreen: std::fill(v, v + 4, c.g / 65535.0); break;
    case kBlue: std::fill(v, v + 4, c.b / 65535.0); break;
    case kAlpha: std::fill(v, v + 4, c.a / 65535.0); break;
    case kEach:
      v[0] = c.r / 65535.0;
      v[1] = c.g / 65535.0;
      v[2] = c.b / 65535.0;
      v[3] = c.a / 65535.0;
      break;
    default:
      std::fill(v, v + 4, ((std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2) / 65535.0);
      break;
  }
  return KColor32(ToChannel(ValueToResult(v[0], 0)), ToChannel(ValueToResult(v[1], 1)),
                  ToChannel(ValueToResult(v[2], 2)), ToChannel(ValueToResult(v[3], 3)));
}
