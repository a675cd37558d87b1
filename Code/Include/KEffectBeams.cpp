/*
 * Draws light streaks. Init builds the per-render state, and Release frees it at the start of
 * Init, in Done and in the destructor. That state is the fade table, the light source image (edges
 * or a copy, masked), the offset line or angle table, and the source's bounding box in normalised
 * units. F finds each pixel's direction and length, skips pixels whose streak misses the box, and
 * walks the offsets to sum alpha-weighted, faded light. It then lays that light over the original,
 * scaled by blendOriginal.
 */
#include "KEffectBeams.h"

#include <algorithm>
#include <cmath>

#include "KCore.h"
#include "KImage.h"
#include "KLookUpTable.h"
#include "KMemory.h"
#include "KOffsets.h"
#include "KOffsetsTable.h"

namespace {

constexpr int64_t kMaxChannel = 65535;
// A gathered weight this large already saturates every channel; holding weights and sums below
// it keeps the 64-bit sums from overflowing on typed brightness far above 1.
constexpr double kMaxWeight = 2147483648.0;
// Caps the gathered alpha before it multiplies the solid colour.
constexpr int64_t kMaxAlpha = int64_t(1) << 32;

int64_t Div(int64_t t) { return KColor32::Div65535(t); }

// Clamps a 64-bit value into the 16-bit range 0 to 65535.
uint32_t Channel(int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, kMaxChannel)); }

}  // namespace

KEffectBeams::KEffectBeams() {
  parameters.AddChapter("Beams");
  parameters.AddSlider(&blendOriginal, 1.0f, "Blend Original", KId("ExBl"), 0, 0.0, 1.0);
  parameters.AddSlider(&brightness, 0.05f, "Brightness", KId("ExGa"), KPFL_SoftMaximum, 0.0, 0.1);
  parameters.AddSlider(&edges, 1.0f,
                       "Full                                                    edges", KId("ExEd"), 0, 0.0, 1.0);
  parameters.AddButtons(&perspective, kRadial, "Perspective Type", KId("ExPe"), KPFL_Notify, "Parallel", "Radial",
                        "[end]");
  parameters.AddAngle(&angle, 45.0f, "Angle", KId("ExAn"), 0, KAT_Radians);
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("ExCe"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddSlider(&length, 0.5f, "Length", KId("ExLe"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&adapt, 1.0f, "Adapt Length To Perspective", KId("ExLA"), 0, 0.0, 1.0);
  parameters.AddSlider(&quality, 10.0f, "Quality", KId("ExQu"), KPFL_SoftMaximum, 1.0, 50.0);
  parameters.AddButtons(&colorType, kSolid, "Color Type", KId("ExCT"), KPFL_Notify, "Solid", "Original", "[end]");
  parameters.AddColor(&colour, KColor(0.0f, 1.0f, 0.5f, 1.0f), "Color", KId("ExCR"), 0);
  parameters.AddChapter("Shape");
  parameters.AddCurve(&shape, "Shape", KId("Shap"), 0, KColor(0, 0.5f, 1, 0));
  parameters.AddMatte(reinterpret_cast<void**>(&mask), "Beams Mask", KId("BMat"), 0);
}

KEffectBeams::~KEffectBeams() { Release(); }

const char* KEffectBeams::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectBeams::Name(KProcessNameType which) { return which == KPN_ShortName ? "Bms" : "Beams"; }

// Solid colour shows the colour inputs. Parallel shows the angle; Radial shows the centre, the
// adapt input and quality. Any other id goes to the base class, after the list made here is
// deleted.
KMessageList* KEffectBeams::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  const auto show = [messages](uint32_t target, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  };
  if (id == KId("ExCT")) {
    for (const uint32_t target : {KId("ExCR"), KId("ExCG"), KId("ExCB"), KId("ExCA")}) show(target, value.number == 0);
    return messages;
  }
  if (id == KId("ExPe")) {
    show(KId("ExAn"), value.number == 0);
    for (const uint32_t target : {KId("ExCe"), KId("ExLA"), KId("ExQu")}) show(target, value.number >= 1);
    return messages;
  }
  delete messages;
  return KEffectPixel::AffectInputs(id, value);
}

void KEffectBeams::Release() {
  KSAFE_DELETE(m_Source);
  KSAFE_DELETE(m_Line);
  KSAFE_DELETE(m_Angles);
  // Swapping with an empty vector frees the table's memory, not just its contents.
  std::vector<float>().swap(m_Fade);
}

int KEffectBeams::FadeIndex(unsigned ramp, float f) {
  // A ramp below the step gives 65535 - 0, one past the table's end: the last entry is meant.
  const double index = double(kFadeEntries) - std::trunc(double(ramp) / double(f));
  if (!(index > 0.0)) return 0;
  return index >= double(kFadeEntries) ? kFadeEntries - 1 : int(index);
}

bool KEffectBeams::Init(KImage* source) {
  KEffectPixel::Init(source);
  Release();
  if (!source) return false;
  m_Colour = colour;
  const float a = frameAspect;
  float far = 0.0f;
  // far is the distance from the centre to the farthest frame corner, with y spanning 1/a as in
  // Normalised. Example: centre (0.5, 0.5) and a = 1 give about 0.707.
  for (const KVector2 corner : {KVector2(0, 0), KVector2(1, 0), KVector2(0, 1.0f / a), KVector2(1, 1.0f / a)})
    far = std::max(far, centre.Distance(corner));
  m_MaxLength = (1.0f - adapt) + far * adapt;

  // Without a curve the streak fades linearly towards its end.
  const bool curve = shape && shape->GetCount() > 0;
  m_Fade.resize(kFadeEntries);
  for (int i = 0; i < kFadeEntries; ++i)
    m_Fade[size_t(i)] = (curve ? shape->GetValueNormalised(i) : float(i) / 65536.0f) * brightness;

  if (edges > 0.0f) {
    m_Source = source->SobelOf();
    if (m_Source) m_Source->BlendWith(source, 1.0f - edges);
  } else {
    m_Source = source->CopyOf();
  }
  if (!m_Source) return false;
  // The mask limits only the light source, so masked-out areas give no light.
  if (mask) m_Source->ApplyMask(mask, false);

  m_Line = new KOffsets(angle, float(width) * length, pixelAspect, true, settings.quick);
  const double slots = settings.quick ? 90.0 : std::trunc(double(quality) * 90.0);
  // quality × 90 angle slots, or 90 when quick, held between 1 and 1,000,000. Example: quality 10
  // gives 900 slots.
  const int slotCount = slots > 1e6 ? 1000000 : (slots > 0.0 ? int(slots) : 1);
  m_Angles = KNeedMemory(new KOffsetsTable(KOTT_Line, slotCount, pixelAspect, true, settings.quick));

  m_Box = m_Source->BoundingBox();
  if (m_Box.IsEmpty()) return false;
  // The box grows by one pixel and is then scaled into the units Normalised uses, so LineCuts can
  // test normalised points against it.
  m_Box.Expand(1.0, 1.0);
  m_Box.Scale(1.0f / float(width), 1.0f / (float(height) * a));
  // With adapt 1 the radial length equals the distance to the centre, so the streak ends exactly
  // there. Only other adapt values can pass the centre and need the side check.
  m_CheckSide = perspective == kRadial && adapt != 1.0f;
  // blendOriginal as a 16-bit fraction; 0.5 gives 32767.
  m_Blend16 = int64_t(std::clamp(double(blendOriginal) * 65535.0, 0.0, 65535.0));
  return true;
}

Dovado::Pixel KEffectBeams::F(int x, int y, KImage* in) {
  Dovado::Pixel o;
  in->GetPixel(x, y, o);
  const KVector2 p = Normalised(float(x), float(y));
  float a = angle, l = length;
  KVector2 d;
  // The direction points from p towards the centre, and l blends 1 with the distance r by adapt.
  if (perspective == kRadial) {
    d = p - centre;
    float r;
    a = -d.AngleLength(r);
    l = (1.0f - adapt) + r * adapt;
  }
  const KVector2 q(p.x - l * std::cos(a), p.y + l * std::sin(a));
  // The segment p to q misses every light pixel, so the input pixel is returned as it came in.
  if (!m_Box.LineCuts(p, q)) return o;

  const KOffsets* line = m_Line;
  int sx = 1, sy = 1;
  float f = 1.0f;
  if (perspective == kRadial) {
    // Radial pixels read offsets for their angle at the longest length; sx and sy flip their
    // signs. f is the streak's share of that length.
    line = m_Angles->GetOffsets(a, float(width) * m_MaxLength * length, sx, sy);
    f = l / m_MaxLength;
  }

  uint64_t sum[4] = {0, 0, 0, 0};
  const double limitF = std::trunc(double(f) * 65535.0);
  // The walk stops at the first entry whose ramp reaches f × 65535. Example: f 0.5 gives a limit
  // of 32767.
  const unsigned limit = limitF >= 65535.0 ? 65535u : (limitF > 0.0 ? unsigned(limitF) : 0u);
  if (line && line->count >= 2 && line->entries[1].ramp < limit) {
    const bool original = colorType == kOriginal;
    Dovado::Pixel s;
    // Entry 0 is the pixel itself and is skipped; the walk also ends at the first offset outside
    // the image.
    for (int i = 1; i < line->count; ++i) {
      const KOffset& e = line->entries[i];
      const int px = x + sx * e.x, py = y + sy * e.y;
      if (px < 0 || py < 0 || px >= width || py >= height) break;
      m_Source->GetPixel(px, py, s);
      if (s.A != 0) {
        const double wd = std::trunc(double(e.weight) * double(m_Fade[size_t(FadeIndex(e.ramp, f))]));
        const uint64_t w = wd > 0.0 ? uint64_t(std::min(wd, kMaxWeight)) : 0;
        if (w != 0) {
          // Alpha always adds up; colour adds up only in Original mode, because Solid takes its
          // colour from m_Colour.
          sum[3] += uint64_t(s.A) * w;
          if (original) {
            sum[0] += uint64_t(s.R) * w;
            sum[1] += uint64_t(s.G) * w;
            sum[2] += uint64_t(s.B) * w;
          }
        }
      }
      // Past the centre the streak would gather light from the other side: it ends there.
      if (m_CheckSide) {
        const KVector2 at = Normalised(float(px), float(py)) - centre;
        if (at.x * d.x + at.y * d.y < 0.0f) break;
      }
      if (i + 1 >= line->count || line->entries[i + 1].ramp >= limit) break;
    }
  }

  // No light reached this pixel, so it is the original scaled by blendOriginal; 0.5 halves every
  // channel.
  if (sum[3] == 0) {
    Dovado::Pixel dim = o;
    dim.R = Channel(Div(int64_t(o.R) * m_Blend16));
    dim.G = Channel(Div(int64_t(o.G) * m_Blend16));
    dim.B = Channel(Div(int64_t(o.B) * m_Blend16));
    dim.A = Channel(Div(int64_t(o.A) * m_Blend16));
    return dim;
  }
  // Shifting by 16 divides the weighted sums by 65536.
  const int64_t alpha = std::min<int64_t>(int64_t(sum[3] >> 16), kMaxAlpha);
  int64_t light[4];
  if (colorType == kOriginal) {
    for (int c = 0; c < 3; ++c) light[c] = std::min<int64_t>(int64_t(sum[c] >> 16), kMaxChannel);
    light[3] = std::min<int64_t>(alpha, kMaxChannel);
  } else {
    const int64_t c32[4] = {m_Colour.r, m_Colour.g, m_Colour.b, m_Colour.a};
    for (int c = 0; c < 4; ++c) light[c] = std::min<int64_t>((c32[c] * alpha) >> 16, kMaxChannel);
  }
  Dovado::Pixel out = o;
  if (blendOriginal != 0.0f) {
    // The original shows through only where the light's alpha leaves room: a light alpha of 65535
    // gives k = 0, and a light alpha of 0 with blend 1 gives the full original.
    const int64_t k = int64_t(std::clamp(double(blendOriginal) * double(kMaxChannel - light[3]), 0.0, 65535.0));
    light[0] = std::min<int64_t>(light[0] + Div(int64_t(o.R) * k), kMaxChannel);
    light[1] = std::min<int64_t>(light[1] + Div(int64_t(o.G) * k), kMaxChannel);
    light[2] = std::min<int64_t>(light[2] + Div(int64_t(o.B) * k), kMaxChannel);
    light[3] = std::min<int64_t>(light[3] + Div(int64_t(o.A) * k), kMaxChannel);
  }
  out.R = Channel(light[0]);
  out.G = Channel(light[1]);
  out.B = Channel(light[2]);
  out.A = Channel(light[3]);
  return out;
}

void KEffectBeams::Done(KImage** destination) {
  Release();
  KEffectPixel::Done(destination);
}
