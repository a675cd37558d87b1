#include "KEffectMatchColor.h"

#include <cmath>

#include "KMessage.h"
#include "KString.h"

namespace {

float& Channel(KColor& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : c.b); }
float Channel(const KColor& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : c.b); }

float Mean(const KColor& c) { return (c.r + c.g + c.b) / 3.0f; }

bool Finite(const KColor& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b); }

// A mapped value on the integer scale: its integer part times 65536, held to 0..65535.
int32_t TableValue(float mapped) {
  const double v = double(mapped) * 65536.0;
  if (!(v > 0.0)) return 0;
  if (v >= 65535.0) return 65535;
  return int32_t(v);
}

}  // namespace

KEffectMatchColor::KEffectMatchColor() {
  static const char* const kMatchLabels[kPairs] = {"Shadows match", "Midtones match", "Highlights match"};
  parameters.AddChapter("Match Color");
  parameters.AddButtons(&numberOfColors, kLowMidAndHigh, "Number of colors", KId("CoNu"), KPFL_Notify, "Single",
                        "Low and High", "Low, Mid && High", "[end]");
  KString label;
  for (int i = 0; i < kPairs; ++i) {
    const float grey = float(i) * 0.5f;
    const KColor preset(grey, grey, grey, 0.0f);
    parameters.AddButtons(&matchType[i], kFullColor, kMatchLabels[i], KId("CTy0") + uint32_t(i), 0, "Full color",
                          "Color tint", "Luminance", "[end]");
    parameters.AddColor(&whatItIs[i], preset, label.Numbered("What it is", i + 1, true), KId("CSR0") + uint32_t(i),
                        0);
    parameters.AddColor(&whatItShouldBe[i], preset, label.Numbered("What it should be", i + 1, true),
                        KId("CDR0") + uint32_t(i), 0);
  }
}

KEffectMatchColor::~KEffectMatchColor() {
  delete[] table;
  table = nullptr;
}

const char* KEffectMatchColor::Category() { return "Talvix\\Image Color"; }

const char* KEffectMatchColor::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "MaC";
    case KPN_Help: return "Color matching";
    default: return "Match Color";
  }
}

KMessageList* KEffectMatchColor::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("CoNu")) return KEffectColor::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float midtones = value.number >= 2 ? 1.0f : 0.0f;
  const float highlights = value.number >= 1 ? 1.0f : 0.0f;
  for (const uint32_t pairId : {KId("CTy1"), KId("CSR1"), KId("CDR1")})
    messages->AddLast(new KMessage(KMT_Visible, pairId, midtones));
  for (const uint32_t pairId : {KId("CTy2"), KId("CSR2"), KId("CDR2")})
    messages->AddLast(new KMessage(KMT_Visible, pairId, highlights));
  return messages;
}

bool KEffectMatchColor::Init(KImage* source) {
  KEffectColor::Init(source);
  // The tool writes the targets afresh before every request, so they are rewritten in place. A
  // choice no item stands for (set by a script) is held to the nearest item.
  const int choice =
      numberOfColors < kSingle ? kSingle : (numberOfColors > kLowMidAndHigh ? kLowMidAndHigh : numberOfColors);
  numberOfColors = choice + 1;
  delete[] table;
  table = nullptr;
  if (!ColoursAreFinite()) return false;
  AdjustTargets();
  DeriveCurves();
  if (settings.depth != 2) BuildTable();
  return true;
}

void KEffectMatchColor::Done(KImage** destination) {
  delete[] table;
  table = nullptr;
  KEffectColor::Done(destination);
}

// A colour that is not a number would turn every pixel into NaN on the float path and leave the
// integer table undefined.
bool KEffectMatchColor::ColoursAreFinite() const {
  for (int i = 0; i < kPairs; ++i)
    if (!Finite(whatItIs[i]) || !Finite(whatItShouldBe[i])) return false;
  return true;
}

// "Color tint" keeps the target's tint at the source's brightness; "Luminance" keeps the source's
// colour at the target's brightness.
void KEffectMatchColor::AdjustTargets() {
  for (int i = 0; i < kPairs; ++i) {
    const KColor& s = whatItIs[i];
    KColor& t = whatItShouldBe[i];
    const float d = Mean(t) - Mean(s);
    if (matchType[i] == kColorTint) {
      t.r -= d;
      t.g -= d;
      t.b -= d;
    } else if (matchType[i] == kLuminance) {
      t.r = s.r + d;
      t.g = s.g + d;
      t.b = s.b + d;
    }
  }
}

void KEffectMatchColor::DeriveCurves() {
  sourceSpan = whatItIs[2] - whatItIs[0];
  targetSpan = whatItShouldBe[2] - whatItShouldBe[0];
  threePairs = numberOfColors == 3;
  for (int c = 0; c < 3; ++c) {
    const float s0 = Channel(whatItIs[0], c), s1 = Channel(whatItIs[1], c), s2 = Channel(whatItIs[2], c);
    const float t0 = Channel(whatItShouldBe[0], c), t1 = Channel(whatItShouldBe[1], c);
    const float t2 = Channel(whatItShouldBe[2], c);
    const float S = Channel(sourceSpan, c), T = Channel(targetSpan, c);
    float g = 1.0f;
    if (T != 0.0f && S != 0.0f && t0 < t1 && t1 < t2 && s0 < s1 && s1 < s2)
      g = std::log((t1 - t0) / T) / std::log((s1 - s0) / S);
    // A midtone that rounds onto an outer colour gives a logarithm of 0: a straight line instead.
    gamma[c] = std::isfinite(g) && g > 0.0f ? g : 1.0f;
    // Equal outer source colours leave no finite ratio: such a channel is only shifted, so that
    // the shadows pair still matches.
    const float r = T / S;
    Channel(ratio, c) = numberOfColors == 1 || S == 0.0f || !std::isfinite(r) ? 1.0f : r;
  }
}

float KEffectMatchColor::Map(int c, float v) const {
  const float d = v - Channel(whatItIs[0], c);
  // Where the outer source colours are equal the quotient has no finite value, and the channel
  // takes the straight line that Init gave it.
  const float u = d / Channel(sourceSpan, c);
  if (threePairs && d > 0.0f && std::isfinite(u)) {
    // The power 1 is exact without the call.
    const float curved = gamma[c] == 1.0f ? u : std::pow(u, gamma[c]);
    return curved * Channel(targetSpan, c) + Channel(whatItShouldBe[0], c);
  }
  return d * Channel(ratio, c) + Channel(whatItShouldBe[0], c);
}

// Channel values x / 65536 (not x / 65535) through the three curves, once per render.
void KEffectMatchColor::BuildTable() {
  table = new Entry[kTableSize];
  for (int x = 0; x < kTableSize; ++x) {
    const float v = float(x) * (1.0f / 65536.0f);
    table[x] = Entry{TableValue(Map(0, v)), TableValue(Map(1, v)), TableValue(Map(2, v))};
  }
}

KColor KEffectMatchColor::F(const KColor& c) { return KColor(Map(0, c.r), Map(1, c.g), Map(2, c.b), c.a); }

KColor32 KEffectMatchColor::F(const KColor32& c) {
  if (!table) return c;
  // The runner hands channels from 0 to 65535; anything else is held to the table's ends.
  auto index = [](int32_t v) { return v < 0 ? 0 : (v >= kTableSize ? kTableSize - 1 : v); };
  return KColor32(table[index(c.r)].r, table[index(c.g)].g, table[index(c.b)].b, c.a);
}
