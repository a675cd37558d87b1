/*
 * Eats into shapes from the chosen sides, in two phases. Init measures, for every pixel, how many
 * in-range pixels run up to it from the last out-of-range pixel, walking each chosen side and
 * keeping the smallest count of any walk. F then uses that count as a distance from the edge:
 * pixels closer than the eat length are painted with the colour, solidly near the edge and mixed
 * with the original in a randomised fringe. Done frees the counts, so Init must run before any F.
 */
#include "KEffectEat.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"
#include "KRandom.h"

namespace {

// Each walk starts its counter here, and every pixel starts here before any walk. A run that
// reaches in from the image border without leaving the range therefore counts as far from any
// edge, and with no side chosen every pixel keeps this value.
constexpr uint32_t kFar = 65535;

// A count of pixels from a fraction: 0 for NaN and negatives, bounded above.
int PixelsOf(double v) {
  if (!(v > 0.0)) return 0;
  return v > 1e9 ? 1000000000 : int(v);
}

// Maps a 0 to 1 fraction onto the 16-bit channel scale, for example 0.01 × 65535 = 655.35, which
// becomes 655. The clamp to −1 and 65536 keeps a bound beyond the scale just outside every value
// from 0 to 65535. NaN fails c == c and gives 0.
int Code16(float v) {
  const double c = double(v) * 65535.0;
  if (!(c == c)) return 0;
  return int(std::clamp(c, -1.0, 65536.0));
}

}  // namespace

KEffectEat::KEffectEat() {
  parameters.AddChapter("Eat");
  parameters.AddSlider(&length, 0.01f, "Length", KId("EaLe"), KPFL_SoftMaximum, 0.0, 0.2);
  parameters.AddSlider(&noiseLength, 0.5f, "Noise length", KId("EaNL"), 0, 0.0, 1.0);
  parameters.AddButtonsChannel(&channel, 4, "Base channel", KId("EaCh"), 0);
  parameters.AddRange(&range, KRange(0.01f, 1.0f), "Eat range low", "high", KId("EaRL"), KId("EaRH"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&left, false, "Left", KId("EaSL"), 0, 4);
  parameters.AddCheckbox(&right, false, "Right", KId("EaSR"), 0, 4);
  parameters.AddCheckbox(&top, true, "Top", KId("EaST"), 0, 4);
  parameters.AddCheckbox(&bottom, false, "Bottom", KId("EaSB"), 0, 4);
  parameters.AddColor(&colour, KColor(0, 0, 0, 0), "Color", KId("EaCR"), 0);
}

const char* KEffectEat::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectEat::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Eat";
    case KPN_Help: return "Eats out the edges of an image";
    default: return "Eat";
  }
}

// Channels 0 to 3 are tested directly; any other value tests a luma built with 0.299, 0.587 and
// 0.114 weights. Both bounds are inclusive.
bool KEffectEat::InRange(const Dovado::Pixel& p) const {
  int v;
  switch (channel) {
    case 0: v = int(p.R); break;
    case 1: v = int(p.G); break;
    case 2: v = int(p.B); break;
    case 3: v = int(p.A); break;
    default: v = int(0.299f * float(p.R) + 0.587f * float(p.G) + 0.114f * float(p.B));
  }
  return m_Low <= v && v <= m_High;
}

// One walk direction over every row (or column): the counter rises over in-range pixels and
// drops to 0 on the others; each pixel keeps the smallest count of any walk.
void KEffectEat::Walk(const KImage& image, bool rows, bool forward) {
  const int lines = rows ? image.height : image.width;
  const int along = rows ? image.width : image.height;
  Dovado::Pixel p;
  for (int line = 0; line < lines; ++line) {
    uint32_t counter = kFar;
    for (int k = 0; k < along; ++k) {
      const int i = forward ? k : along - 1 - k;
      const int x = rows ? i : line, y = rows ? line : i;
      image.GetPixel(x, y, p);
      // For in, out, in, in, in the counts are 65536, 0, 1, 2, 3, so each count is the distance in
      // pixels from the last out-of-range pixel on that side.
      counter = InRange(p) ? counter + 1 : 0;
      uint32_t& d = m_Distances[size_t(y) * size_t(image.width) + size_t(x)];
      d = std::min(d, counter);
    }
  }
}

bool KEffectEat::Init(KImage* source) {
  KEffectPixel::Init(source);
  if (!source) return false;
  bool walkDown = bottom, walkUp = top;
  // Rows count upwards in the host's images: "Top" and "Bottom" trade places.
  if (settings.orientation) std::swap(walkDown, walkUp);
  // Both directions use a length based on the width. For example, 1920 × 0.01 = 19.2 gives m_D 19,
  // and 19 × 0.5 = 9.5 gives m_N 9.
  m_D = PixelsOf(double(source->width) * double(length));
  m_N = PixelsOf(double(m_D) * double(noiseLength));
  m_Low = Code16(range.low);
  m_High = Code16(range.high);
  m_Colour = colour;
  // Every pixel is filled with kFar so that the walks, which only ever lower a value, can keep the
  // minimum.
  m_Distances.assign(size_t(source->width) * size_t(source->height), kFar);
  if (left) Walk(*source, true, true);
  if (right) Walk(*source, true, false);
  if (walkDown) Walk(*source, false, true);
  if (walkUp) Walk(*source, false, false);
  return true;
}

float KEffectEat::FringeDraw(int x, int y) const {
  KRandomSeeded random(1234u + uint32_t(y) * uint32_t(width) + uint32_t(x));
  return random.Random(1.0f);
}

Dovado::Pixel KEffectEat::F(int x, int y, KImage* in) {
  Dovado::Pixel o;
  in->GetPixel(x, y, o);
  const int64_t d = m_Distances[size_t(y) * size_t(width) + size_t(x)];
  if (d >= m_D) return o;
  Dovado::Pixel out = o;
  // With m_D 19 and m_N 9, counts 0 to 10 take the solid colour, counts 11 to 18 fall in the
  // fringe, and counts from 19 on are returned untouched.
  if (d <= int64_t(m_D) - m_N) {
    out.R = uint32_t(m_Colour.r);
    out.G = uint32_t(m_Colour.g);
    out.B = uint32_t(m_Colour.b);
    out.A = uint32_t(m_Colour.a);
    return out;
  }
  // t rises across the fringe and is then scaled by the pixel's draw. For d = 15: (15 − 19 + 9) /
  // 9 = 5/9 × draw. At t = 0 mix gives the colour and at t = 1 the original.
  const float t = float(d - m_D + m_N) / float(m_N) * FringeDraw(x, y);
  const auto mix = [t](int32_t c, uint32_t v) { return uint32_t((1.0f - t) * float(c) + t * float(v)); };
  out.R = mix(m_Colour.r, o.R);
  out.G = mix(m_Colour.g, o.G);
  out.B = mix(m_Colour.b, o.B);
  out.A = mix(m_Colour.a, o.A);
  return out;
}

void KEffectEat::Done(KImage** destination) {
  // Swapping with an empty vector gives back the memory, which clear would keep.
  std::vector<uint32_t>().swap(m_Distances);
  KEffectPixel::Done(destination);
}
