#pragma once
// The "Relight" tool: reads its input as a normal map (colour = normal x 0.5 + 0.5), lights each
// pixel from a point light with a Lambert term, darkens it by shadows found by marching towards
// the light over the map, and outputs the light colour plus the ambient colour.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectRelight : public KEffectPixel {
 public:
  KVector2 lightPosition{0.75f, 0.75f};
  float lightZ = 0.1f;
  int sampleCount = 16;
  float heightScale = 1.5f;
  float shadowHardness = 2.0f;
  float shadowLength = 0.05f;
  float lightIntensity = 1.0f;
  KColor lightColour{1.0f, 0.7f, 0.3f, 1.0f};
  float ambientIntensity = 1.0f;
  KColor ambientColour{0.15f, 0.4f, 0.6f, 1.0f};

  KEffectRelight();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  KColor m_Ambient;
  KColor m_Light;
  KVector3 m_Position{0.0f, 0.0f, 0.0f};
  int m_Samples = 1;
  float m_Step = 0.0f;
  float m_ShadowWeight = 0.0f;
};
