/*
 * Renders procedural noise patterns pixel by pixel. Init derives the scales from Scale, Size and
 * Aspect and builds a transform from them together with the rotation and centre. FFlt turns each
 * pixel's position, its input's red and green values, or both into a pattern coordinate, and
 * applies the optional scale map. It then computes a phase from time, speed and offset, and lets
 * Pattern fill three grey or colour values for the chosen type. A map's first channel can multiply
 * most settings per pixel, and AffectInputs shows only the settings the chosen type reads.
 */
#include "KEffectGenerate.h"

#include <algorithm>
#include <cmath>

#include "KEffectMessages.h"
#include "KGenerateNoise.h"
#include "KImage.h"

using namespace KGenerateNoise;

namespace {

constexpr uint32_t kTypeId = KId("Type");
constexpr float kPi = 3.14159265358979323846f;
// The smallest scale: a nearly flat pattern; and the largest, beyond which no pixel differs.
constexpr float kMinScale = 1.0f / 8388608.0f;
constexpr float kMaxScale = 1048576.0f;

// A setting times its map's first channel at (x, y); 0 outside the map.
float Mapped(float value, const KImage* map, int x, int y) {
  if (!map || !map->image) return value;
  Dovado::FltPixel p;
  map->GetPixelB(x, y, p);
  return value * p.R;
}

// Whole passes of an iterated pattern, at most kMaxIterations; NaN gives none.
int Passes(float n) { return KTruncClamp(double(n), 0, KEffectGenerate::kMaxIterations); }

bool In(int type, std::initializer_list<int> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

KEffectGenerate::KEffectGenerate() {
  const uint32_t softBoth = KPFL_SoftMinimum | KPFL_SoftMaximum;
  KParameterList& p = parameters;
  p.AddChapter("Generate");
  p.AddButtons(&base, kPosition, "Base", KId("Base"), KPFL_Notify, "Position", "Pixel Value (RG is UV)", "Both",
               "[end]");
  p.AddList(&type, kCells, "Type", kTypeId, KPFL_Notify, "- Cells", "Concrete", "- Clouds", "- Crawling", "- Flow",
            "Fluid", "FBM", "- Fractal", "- Francis", "- Frederic", "- Marble", "Perlin", "Plasma", "- Ridged",
            "Simplex", "Slabrie", "- Value", "Water", "Worley", "- Wood", "[end]");
  // Notifies, yet nothing answers it.
  p.AddButton("Set default values", KId("Defa"), KPFL_Notify);
  p.AddSlider(&scale, 16.0f, "Scale", KId("Scal"), KPFL_SoftMaximum, 0.0, 100.0);
  p.AddImage(reinterpret_cast<void**>(&scaleMap), "Scale Map", KId("ScaM"), KPFL_Viewer);
  p.AddSliderInt(&iterations, 4, "Iterations", KId("Iter"), KPFL_SoftMaximum, 1, 10);
  p.AddImage(reinterpret_cast<void**>(&iterationsMap), "Iterations Map", KId("IteM"), KPFL_Viewer);
  p.AddScrew(&amplitude, 0.679f, "Amplitude", KId("Ampl"), softBoth, -1.0, 1.0);
  p.AddImage(reinterpret_cast<void**>(&amplitudeMap), "Amplitude Map", KId("AmpM"), KPFL_Viewer);
  // The default lies above the display range; both limits are soft, so the host keeps it.
  p.AddScrew(&detail, 4.0f, "Detail", KId("Deta"), softBoth, -1.0, 1.0);
  p.AddImage(reinterpret_cast<void**>(&detailMap), "Detail Map", KId("DetM"), KPFL_Viewer);
  p.AddScrew(&noise, 1.0f, "Noise", KId("Nois"), softBoth, -1.0, 1.0);
  p.AddImage(reinterpret_cast<void**>(&noiseMap), "Noise Map", KId("NoiM"), KPFL_Viewer);
  p.AddScrew(&smoothness, 0.679f, "Smoothness", KId("Smoo"), softBoth, -1.0, 1.0);
  p.AddImage(reinterpret_cast<void**>(&smoothnessMap), "Smoothness Map", KId("SmoM"), KPFL_Viewer);
  p.AddCheckbox(&postMultiply, true, "Post Multiply Alpha", KId("PMBA"), KPFL_Notify, 1);
  p.AddButtons(&outputType, 0, "Output Type", KId("OutT"), 0, "Mono", "Color", "[end]");
  p.GroupStart("Timing", KId("Timi"), 0);
  p.AddScrew(&time, 0.0f, "Time", KId("Time"), softBoth, -5.0, 5.0);
  p.AddSlider(&speed, 1.0f, "Speed", KId("TSpe"), softBoth, 0.0, 5.0);
  p.AddImage(reinterpret_cast<void**>(&speedMap), "Speed Map", KId("SpeM"), KPFL_Viewer);
  p.AddScrew(&timeOffset, 0.0f, "Offset", KId("TOff"), softBoth, -1.0, 1.0);
  p.GroupEnd();
  p.GroupStart("Position", KId("Posi"), 0);
  p.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  p.AddSlider(&size, 1.0f, "Size", KId("Size"), KPFL_SoftMaximum, 0.0, 10.0);
  p.AddAngle(&rotation, 0.0f, "Rotation", KId("AngZ"), 0x3000004u, KAT_Radians);
  p.AddSlider(&aspect, 1.0f, "Aspect", KId("Aspt"), KPFL_SoftMaximum, 0.001, 5.0);
  p.GroupEnd();
}

const char* KEffectGenerate::Category() { return "Talvix\\Image Create"; }

const char* KEffectGenerate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Gen";
    case KPN_Help: return "Generate noise patterns and such";
    default: return "Generate";
  }
}

KMessageList* KEffectGenerate::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPixel::AffectInputs(id, value);
  if (id != kTypeId) return messages;
  const int t = value.number;
  lastType = t;
  // Each flag names the types whose own Pattern case reads that setting, so its input and map show
  // only for them.
  const bool iterated = In(t, {kConcrete, kPerlin, kPlasma, kSlabrie});
  const bool detailed = In(t, {kConcrete, kFluid, kPerlin, kPlasma, kWater});
  const bool noisy = In(t, {kFluid, kWater});
  KShowInput(messages, KId("Iter"), iterated);
  KShowInput(messages, KId("IteM"), iterated);
  KShowInput(messages, KId("Ampl"), t == kSlabrie);
  KShowInput(messages, KId("AmpM"), t == kSlabrie);
  KShowInput(messages, KId("Deta"), detailed);
  KShowInput(messages, KId("DetM"), detailed);
  KShowInput(messages, KId("Nois"), noisy);
  KShowInput(messages, KId("NoiM"), noisy);
  KShowInput(messages, KId("Smoo"), t == kWorley);
  KShowInput(messages, KId("SmoM"), t == kWorley);
  KShowInput(messages, KId("OutT"), t == kWorley);
  return messages;
}

void KEffectGenerate::ScalesFor(float value, float& sx, float& sy) const {
  // "Size" 0 would make the scale infinite: the largest scale stands in for it (the smallest when
  // "Scale" is 0 as well).
  float s = value / size;
  // NaN, from Scale and Size both being 0, fails every comparison in the clamps below, so it is
  // replaced first.
  if (s != s) s = kMinScale;
  sx = std::min(std::max(s, kMinScale), kMaxScale);
  // Aspect divides only the vertical scale: Scale 16, Size 1 and Aspect 2 give sx 16 and sy 8.
  sy = std::min(std::max(sx / aspect, kMinScale), kMaxScale);
}

bool KEffectGenerate::Init(KImage* source) {
  if (!KEffectPixel::Init(source)) return false;
  ScalesFor(scale, scaleX, scaleY);
  // The transform is rebuilt from identity on each Init, so earlier settings do not pile up.
  transform.Identity();
  transform.Scale(scaleX, scaleY, 1.0f).Rotate(0.0f, 0.0f, rotation, 0);
  transform.Move(-center.x, -center.y, 0.0f);
  return true;
}

// Warps q through n passes of vector noise, with later passes sampling at frequency de, then
// shades by how far the point moved. With no passes, X and Y stay at q, so a = b = 2 and the grey
// is √8·2/15 ≈ 0.38.
void KEffectGenerate::Concrete(const KVector2& q, float ph, int n, float de, float rgb[3]) {
  float X = q.x, Y = q.y;
  if (n < 1) {
    de = 1.0f;
  } else {
    // Every positive detail counts as it is, as far as a float's sums allow.
    de = de > 0.0f ? std::max(de, kSmallestDetail) : kMinDetail;
    for (int pass = 0; pass < n; ++pass) {
      const float m = pass == 0 ? 1.0f : de;
      const KVector2 v = VectorNoise2(KVector2(m * X, m * Y));
      X = X + v.x / m;
      Y = Y + v.y / m;
      const KVector2 w = VectorNoise2(KVector2(X * m + m + ph, m + ph + Y * m));
      X = X + w.x;
      Y = Y + w.y;
    }
  }
  const float root = std::sqrt(de);
  const float a = (Y - q.y) * root + 2.0f, b = (X - q.x) * root + 2.0f;
  rgb[0] = rgb[1] = rgb[2] = std::sqrt(a * a + b * b) * a / 15.0f;
}

void KEffectGenerate::Pattern(const KVector2& q, float ph, int x, int y, float rgb[3]) const {
  const auto grey = [rgb](float G) { rgb[0] = rgb[1] = rgb[2] = G; };
  // Types without a case of their own, Concrete among them, reach the default and are drawn by
  // Concrete.
  switch (type) {
    case kFluid: {
      const float de = Mapped(detail, detailMap, x, y), no = Mapped(noise, noiseMap, x, y);
      float d = 0.25f * q.x + 12.625f, e = 0.25f * q.y;
      if (de > 0.0f) {
        // ceil makes any positive detail give at least one pass: detail 0.3 gives 1 and detail 4
        // gives 4.
        const int passes = std::max(1, Passes(std::ceil(de)));
        for (int i = 0; i < passes; ++i) {
          const float s0 = FluidNoise(KVector2(no * d, no * e), ph);
          const float s1 = FluidNoise(KVector2(no * d + 0.1f, no * e), ph);
          const float s2 = FluidNoise(KVector2(no * d, no * e + 0.1f), ph);
          // The finite differences estimate the noise gradient. Turning it a quarter turn moves
          // (d, e) along the noise's contour lines instead of up its slope.
          d = d - 0.04125f * (s2 - s0);
          e = e + 0.04125f * (s1 - s0);
        }
      }
      // (v + 1) / 2 maps −1 and 1 to 0 and 1.
      grey((SimplexFlow2(KVector2(d, e), ph) + 1.0f) / 2.0f);
      return;
    }
    case kFBM: {
      const KVector3 P(0.2f * ph, q.x, q.y);
      // Five octaves: each amplitude halves while the frequency factor grows a little faster than
      // doubling, and the amplitudes sum to 0.96875.
      const float k1 = 2.01f, k2 = 2.01f * 2.02f, k3 = 2.01f * 4.1006f, k4 = 2.01f * 8.365223f;
      grey((0.5f * SimplexNoise3(P) + 0.25f * SimplexNoise3(k1 * P) + 0.125f * SimplexNoise3(k2 * P) +
            0.0625f * SimplexNoise3(k3 * P) + 0.03125f * SimplexNoise3(k4 * P) + 1.0f) /
           2.0f);
      return;
    }
    case kPerlin: {
      const float it = Mapped(float(iterations), iterationsMap, x, y);
      float a = Mapped(detail, detailMap, x, y), f = 5.0f, sum = 0.0f;
      if (it > 0.0f) {
        // As in Fluid, a positive mapped count rounds up to the number of octaves. Each octave
        // doubles the frequency f and halves the weight a.
        const int passes = std::max(1, Passes(std::ceil(it)));
        for (int i = 0; i < passes; ++i) {
          const float u = 0.3f * q.x * f, v = 0.3f * q.y * f;
          const KVector2 A(u - ph, v - ph), B(0.6f * v + 0.8f * u + ph, 0.8f * v - 0.6f * u + ph);
          sum += std::fabs(0.5f * ValueNoiseA(A) + 0.5f * ValueNoiseA(B)) * a;
          f = 2.0f * f;
          a = a / 2.0f;
        }
      }
      // Squaring makes the result black at sum ≈ 0.444 and brighter away from it; a sum of 0 gives
      // 1.
      const float g = 2.25f * sum - 1.0f;
      grey(g * g);
      return;
    }
    case kPlasma: {
      const float it = Mapped(float(iterations), iterationsMap, x, y);
      const float de = Mapped(detail, detailMap, x, y);
      const float W = float(width);
      // Unlike Perlin and Fluid, the count is truncated here, so a mapped count below 1 gives no
      // passes.
      const float n = PlasmaNoise(KVector2(200.0f * q.x, 200.0f * q.y), ph, 128.0f * de, Passes(it), KVector2(W, W));
      // Integer n gives 1 and half-integer n gives 0.25, so bright lines appear where n crosses
      // whole numbers.
      grey(1.0f - 0.75f * std::fabs(std::sin(kPi * n)));
      return;
    }
    case kSimplex:
      grey((SimplexNoise3(KVector3(ph, q.x, q.y)) + 1.0f) / 2.0f);
      return;
    case kSlabrie: {
      const int k = Passes(Mapped(float(iterations), iterationsMap, x, y));
      // With no octaves F sums to 0 and the result would be 1 anyway; returning early skips the
      // warping.
      if (k < 1) {
        grey(1.0f);
        return;
      }
      const float b = 0.58f * Mapped(amplitude, amplitudeMap, x, y);
      const auto F = [k, b](KVector2 r) {
        float sum = 0.0f;
        for (int j = 0; j < k; ++j) {
          const float scaleJ = std::ldexp(1.0f, j);
          // Octave j samples at 2^j and has weight b / 2^j, so k = 3 sums weights b, b/2 and b/4.
          sum += ValueNoiseB(KVector2(scaleJ * r.x, scaleJ * r.y)) * b / scaleJ;
        }
        return sum;
      };
      // Each F result shifts the coordinate passed to the next call, four calls deep, and the last
      // result is inverted.
      const KVector2 w0(q.x - 2.0f * ValueNoiseB(KVector2(q.x + ph, q.y + ph)), q.y);
      const float f1 = F(w0);
      const float f2 = F(KVector2(q.x + 2.0f * f1, q.y + 2.0f * f1));
      const float f3 = F(KVector2(q.x + f2, q.y + f2));
      grey(1.0f - F(KVector2(q.x + f3 + ph, q.y + f3)));
      return;
    }
    case kWater: {
      const float w = WaterNoise(KVector2(q.x + 0.01f * ph, q.y + 0.1f * ph), ph, Mapped(noise, noiseMap, x, y),
                                 Mapped(detail, detailMap, x, y));
      // w 0 gives 1.05 and w 1 gives 0.25, so the value can leave 0..1.
      grey((1.0f - w) * 0.8f + 0.25f);
      return;
    }
    case kWorley: {
      const KVector4 r = SmoothVoronoi(q, ph, Mapped(smoothness, smoothnessMap, x, y));
      // Color takes the last three components of the Voronoi result; Mono uses the first.
      if (outputType == 1) {
        rgb[0] = r.y;
        rgb[1] = r.z;
        rgb[2] = r.w;
      } else {
        grey(r.x);
      }
      return;
    }
    default:
      Concrete(q, ph, Passes(Mapped(float(iterations), iterationsMap, x, y)), Mapped(detail, detailMap, x, y), rgb);
      return;
  }
}

Dovado::FltPixel KEffectGenerate::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel s;
  if (in) in->GetPixelB(x, y, s);
  // x and y run from 0 toward 1 across the frame, with y further divided by frameAspect.
  const KVector2 position(float(x) / float(width), float(y) / (float(height) * frameAspect));
  KVector2 p = position;
  // Pixel Value uses the input's red and green as the coordinate; Both adds them to the position,
  // so an input can shift the pattern.
  if (base == kPixelValue) p = KVector2(s.R, s.G);
  else if (base == kBoth) p = position + KVector2(s.R, s.G);
  KVector2 q = transform * p;
  if (scaleMap && scaleMap->image) {
    // The mapped "Scale" scales the moved and rotated coordinate in place of "Scale" itself.
    float sx = scaleX, sy = scaleY;
    ScalesFor(Mapped(scale, scaleMap, x, y), sx, sy);
    // The ratio replaces the scale built into the transform with the mapped one: Scale 16 with a
    // map value of 0.5 gives 8, which halves q.
    q = KVector2(q.x * (sx / scaleX), q.y * (sy / scaleY));
  }
  // The speed map scales speed alone; time and offset are the same for every pixel.
  const float ph = Mapped(speed, speedMap, x, y) * time + timeOffset;
  float rgb[3] = {1.0f, 1.0f, 1.0f};
  Pattern(q, ph, x, y, rgb);
  Dovado::FltPixel out;
  out.R = rgb[0];
  out.G = rgb[1];
  out.B = rgb[2];
  out.A = 1.0f;
  // The input's alpha becomes the output alpha and multiplies the pattern. Without Post Multiply
  // Alpha the result is opaque.
  if (postMultiply) {
    out.A = s.A;
    out.R *= s.A;
    out.G *= s.A;
    out.B *= s.A;
  }
  return out;
}
