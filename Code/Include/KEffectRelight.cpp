/*
 * Lights a normal map from a point light and adds ray-marched shadows. Init folds the intensities
 * into the colours and sets the march step and shadow weight once per request. FFlt decodes the
 * pixel's normal, takes its Lambert term, then marches toward the light across the normal map to
 * darken it. The output is the shadowed light colour plus ambient, fully opaque.
 */
#include "KEffectRelight.h"

#include <algorithm>

#include "KImage.h"

namespace {

// Far more samples than any march needs: a typed count is held to this.
constexpr int kMaxSamples = 256;

float Dot(const KVector3& a, const KVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Colour channels in 0..1 are decoded to a vector in −1..1: 0.5 gives 0 and 1 gives 1.
KVector3 NormalOf(const Dovado::FltPixel& p) {
  return KVector3(2.0f * p.R - 1.0f, 2.0f * p.G - 1.0f, 2.0f * p.B - 1.0f);
}

}  // namespace

KEffectRelight::KEffectRelight() {
  constexpr uint32_t soft = KPFL_SoftMaximum;
  parameters.AddChapter("Relight");
  parameters.AddPoint(&lightPosition, KVector2(0.75f, 0.75f), "Light Position", KId("LigP"), KPFL_Viewer, KPOT_Frame);
  parameters.AddSlider(&lightZ, 0.1f, "Light Position Z", KId("LigZ"), soft, 0.0, 1.0);
  parameters.AddSliderInt(&sampleCount, 16, "Sample Count", KId("SamC"), soft, 1, 32);
  parameters.AddSlider(&heightScale, 1.5f, "Height Scale", KId("Heig"), soft, 0.0, 5.0);
  parameters.AddSlider(&shadowHardness, 2.0f, "Shadow Hardness", KId("ShaH"), soft, 0.0, 5.0);
  parameters.AddSlider(&shadowLength, 0.05f, "Shadow Length", KId("ShaL"), soft, 0.0, 0.5);
  parameters.GroupStart("Light", KId("Ligh"), 0);
  parameters.AddSlider(&lightIntensity, 1.0f, "Intensity Light", KId("ILig"), soft, 0.0, 2.0);
  parameters.AddColor(&lightColour, KColor(1.0f, 0.7f, 0.3f, 1.0f), "Color Light", KId("CLig"), 0);
  parameters.AddSlider(&ambientIntensity, 1.0f, "Intensity Ambient", KId("IAmb"), soft, 0.0, 2.0);
  parameters.AddColor(&ambientColour, KColor(0.15f, 0.4f, 0.6f, 1.0f), "Color Ambient", KId("CAmb"), 0);
  parameters.GroupEnd();
}

const char* KEffectRelight::Category() { return "Talvix\\Image Create"; }

const char* KEffectRelight::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "ReL";
    case KPN_Help: return "Relights based on normal map";
    default: return "Relight";
  }
}

bool KEffectRelight::Init(KImage* source) {
  KEffectPixel::Init(source);
  // Intensity scales all four channels, alpha included, though the output alpha is fixed at 1.
  m_Ambient = KColor(ambientColour.r * ambientIntensity, ambientColour.g * ambientIntensity,
                     ambientColour.b * ambientIntensity, ambientColour.a * ambientIntensity);
  m_Light = KColor(lightColour.r * lightIntensity, lightColour.g * lightIntensity, lightColour.b * lightIntensity,
                   lightColour.a * lightIntensity);
  m_Position = KVector3(lightPosition.x, lightPosition.y, lightZ);
  // A count of 0 or below marches one sample.
  m_Samples = std::clamp(sampleCount, 1, kMaxSamples);
  // Step between samples in frame units: Shadow Length 0.05 over 16 samples gives 0.003125.
  m_Step = shadowLength / float(m_Samples);
  m_ShadowWeight = shadowHardness * heightScale;
  return source != nullptr;
}

Dovado::FltPixel KEffectRelight::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  const KVector3 n = NormalOf(p);
  // The pixel position is normalized to 0..1 so it shares units with the light position.
  const float u = float(x) / float(width), v = float(y) / float(height);
  const KVector3 toLight = m_Position - KVector3(u, v, 0.0f);
  const KVector3 l = toLight.Normalize();
  // The march follows the unnormalized direction to the light, scaled by Height Scale, so how far
  // it reaches depends on the light's distance.
  const float dx = heightScale * toLight.x, dy = heightScale * toLight.y;
  const float lambert = std::clamp(Dot(n, l), 0.0f, 1.0f);

  // h starts at −lambert and drops by each sample's facing term. Each time h rises above its
  // highest value so far, that sample adds shadow weighted by 1 − t, so nearer samples count more.
  float s = 0.0f, h = -lambert, hMax = 0.0f, t = m_Step;
  Dovado::FltPixel q;
  for (int i = 1; i <= m_Samples; ++i) {
    in->SamplePixelD((u + dx * t) * float(width), (v + dy * t) * float(height), q);
    h -= Dot(NormalOf(q), l);
    if (h > hMax) s += (1.0f - t) * m_ShadowWeight;
    t += m_Step;
    hMax = std::max(hMax, h);
  }
  // The shadow is the weighted sum divided by the sample count, subtracted from 1 and held to
  // 0..1.
  const float shadow = std::clamp(1.0f - s / float(m_Samples), 0.0f, 1.0f);
  const float k = shadow * lambert;
  p.R = k * m_Light.r + m_Ambient.r;
  p.G = k * m_Light.g + m_Ambient.g;
  p.B = k * m_Light.b + m_Ambient.b;
  p.A = 1.0f;
  return p;
}
