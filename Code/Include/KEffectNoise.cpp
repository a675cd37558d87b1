/*
 * Produces noise values, mostly in 0..1, and replaces, adds to or subtracts them from each
 * channel. FFlt picks the noise by base. PositionNoise seeds a generator from the pixel's block or
 * grid cell. ColourNoise seeds one from the pixel's channel values, or uses a fixed hash instead.
 * AffectInputs keeps the last Base, Count and Colors values so it can recompute every dependent
 * input's visibility when any one of them changes.
 */
#include "KEffectNoise.h"

#include <cmath>
#include <cstdint>

#include "KImage.h"
#include "KRandom.h"

namespace {

constexpr uint32_t kColourId = KId("ColR");
// Colour k has the id kColourId + 256 × k; the constructor and AffectInputs use the same formula.
constexpr uint32_t kColourStep = 256;

// Keeps the fractional part in [0, 1), also for negatives: −0.25 gives 0.75.
float Frac(float w) { return w - std::floor(w); }

float Hash(float u) { return std::sin(std::cos(u * 12.13f) * 19.123f) * 17.321f; }

// A seed plus a value scaled to 16 bits; values outside 0..1 (float images) and NaN stay defined.
unsigned SeedOf(int64_t seed, float v) {
  double scaled = 65535.0 * double(v);
  if (!(scaled == scaled)) scaled = 0.0;
  if (scaled > 2e9) scaled = 2e9;
  if (scaled < -2e9) scaled = -2e9;
  // Seed 10 and v 0.5 give 10 + 32767 = 32777; the ±2e9 clamp keeps the sum inside int64, and the
  // casts wrap negatives into unsigned.
  return unsigned(uint64_t(seed + int64_t(scaled)));
}

}  // namespace

KEffectNoise::KEffectNoise() {
  parameters.AddChapter("Noise");
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  parameters.AddSliderSeed(&seedOffset, "Random Seed Offset", KId("SeOf"), 0);
  parameters.AddButtons(&base, kPosition, "Base", KId("Base"), KPFL_Notify, "Position", "Color", "[end]");
  parameters.AddButtons(&combine, kReplace, "How to combine", KId("Comb"), 0, "Replace", "Add", "Substract", "[end]");
  parameters.AddButtons(&channel, kLumin, "Channel used", KId("Chan"), KPFL_Notify, "Red", "Green", "Blue", "Alpha",
                        "Lumin.", "Each", "[end]");
  parameters.AddButtons(&noiseType, kHash, "Noise Type", KId("NoiT"), 0, "Random", "Hash", "[end]");
  parameters.AddButtons(&size, kPixel, "Size", KId("Size"), 0, "Pixel", "Grid", "[end]");
  parameters.AddSliderInt(&sizeX, 1, "Size X", KId("SizX"), KPFL_SoftMaximum, 1, 32);
  parameters.AddSliderInt(&sizeY, 1, "Size Y", KId("SizY"), KPFL_SoftMaximum, 1, 32);
  parameters.AddButtons(&colorsType, 0, "Colors", KId("Type"), KPFL_Notify, "Random", "Selected", "[end]");
  parameters.AddSliderInt(&colorCount, 3, "Number of colors", KId("Coun"), KPFL_Notify, 1, 63);
  for (int k = 0; k < kColours; ++k)
    parameters.AddColor(&colours[k], KColor(1, 1, 1, 1), m_Labels[k].Numbered("Color", k + 1, true),
                        kColourId + kColourStep * uint32_t(k), 0);
}

const char* KEffectNoise::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectNoise::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Nse";
    default: return "Noise";
  }
}

KMessageList* KEffectNoise::AffectInputs(unsigned id, KParameterValue& value) {
  // The three notifying inputs are cached because each call brings only one value; any other id
  // goes to the base class.
  if (id == KId("Base")) m_CachedBase = value.number;
  else if (id == KId("Coun")) m_CachedCount = value.number;
  else if (id == KId("Type")) m_CachedColors = value.number;
  else return KEffectPixel::AffectInputs(id, value);
  const bool colour = m_CachedBase == kColor, position = m_CachedBase == kPosition;
  const bool selected = position && m_CachedColors == 1;
  auto* messages = new KMessageList;
  const auto show = [messages](uint32_t target, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  };
  show(KId("Chan"), colour);
  show(KId("NoiT"), colour);
  for (const uint32_t target : {KId("Size"), KId("SizX"), KId("SizY"), KId("Type")}) show(target, position);
  show(KId("Coun"), selected);
  // Colour inputs show only for Position base with Selected colours, and only the first
  // Number-of-colors of them.
  for (int k = 0; k < kColours; ++k) show(kColourId + kColourStep * uint32_t(k), selected && k < m_CachedCount);
  return messages;
}

void KEffectNoise::PositionNoise(int x, int y, float n[4]) const {
  // Typed sizes of 0 or below count as 1; the grid keeps at least one cell.
  const int64_t sx = sizeX < 1 ? 1 : sizeX, sy = sizeY < 1 ? 1 : sizeY;
  int64_t cx, cy;
  if (size == kGrid) {
    // Grid mode splits the frame into sx by sy cells: width 1920, sx 4 and x 1000 give cell 4000 /
    // 1920 = 2.
    cx = int64_t(x) * sx / (width > 0 ? width : 1);
    cy = int64_t(y) * sy / (height > 0 ? height : 1);
  } else {
    cx = x / sx;
    cy = y / sy;
  }
  // The pixel's own generator, seeded as the shared one would be: its draws stay whole.
  KRandomSeeded random(unsigned(uint64_t(cx + cy * width + seed)));
  if (colorsType == 1) {
    // colorCount is pulled into 1..64 so the pick stays inside colours.
    const int count = colorCount < 1 ? 1 : (colorCount > kColours ? kColours : colorCount);
    const KColor& c = colours[random.RandomInt(count)];
    n[0] = c.r;
    n[1] = c.g;
    n[2] = c.b;
    n[3] = c.a;
    return;
  }
  for (int i = 0; i < 4; ++i) n[i] = random.Random(1.0f);
}

void KEffectNoise::ColourNoise(const Dovado::FltPixel& p, float n[4]) const {
  float v[4];
  switch (channel) {
    case 0: v[0] = v[1] = v[2] = v[3] = p.R; break;
    case 1: v[0] = v[1] = v[2] = v[3] = p.G; break;
    case 2: v[0] = v[1] = v[2] = v[3] = p.B; break;
    case 3: v[0] = v[1] = v[2] = v[3] = p.A; break;
    case kEach:
      v[0] = p.R;
      v[1] = p.G;
      v[2] = p.B;
      v[3] = p.A;
      break;
    // Lumin and any unknown channel use lightness, the mean of the largest and smallest of R, G
    // and B.
    default: {
      const float hi = std::fmax(p.R, std::fmax(p.G, p.B)), lo = std::fmin(p.R, std::fmin(p.G, p.B));
      v[0] = v[1] = v[2] = v[3] = (hi + lo) / 2.0f;
    }
  }
  for (int i = 0; i < 4; ++i) {
    // Channel i uses seed + i × seedOffset; with offset 0 and one shared value, all four channels
    // get the same noise.
    const int64_t s = int64_t(seed) + int64_t(i) * seedOffset;
    if (noiseType == kHash) {
      n[i] = Frac(Hash(float(s) + v[i]));
    } else {
      KRandomSeeded random(SeedOf(s, v[i]));
      n[i] = random.Random(1.0f);
    }
  }
}

Dovado::FltPixel KEffectNoise::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  float n[4];
  if (base == kColor) ColourNoise(p, n);
  else PositionNoise(x, y, n);
  float* const channels[4] = {&p.R, &p.G, &p.B, &p.A};
  for (int i = 0; i < 4; ++i) {
    // No clamp: Add and Subtract can leave a channel outside 0..1; any other combine value returns
    // the pixel unchanged.
    if (combine == kReplace) *channels[i] = n[i];
    else if (combine == kAdd) *channels[i] += n[i];
    else if (combine == kSubtract) *channels[i] -= n[i];
  }
  return p;
}
