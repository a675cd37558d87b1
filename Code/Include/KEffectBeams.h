#pragma once
// The "Beams" tool: light streaks. Every output pixel gathers the alpha-weighted light of the
// pixels on a short line leading away from it, in one direction for the whole image ("Parallel")
// or towards a centre ("Radial"). The light comes from the image or its edges, and a curve fades
// the streak along its length. Float images run through the integer function.
#include <cstdint>
#include <vector>

#include "KColor.h"
#include "KEffectPixel.h"
#include "KImageRegion.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KLookUpTable;
class KOffsets;
class KOffsetsTable;

class KEffectBeams : public KEffectPixel {
 public:
  static constexpr int kFadeEntries = 65535;
  enum Perspective { kParallel = 0, kRadial = 1 };
  enum ColorType { kSolid = 0, kOriginal = 1 };

  float blendOriginal = 1.0f;
  float brightness = 0.05f;
  float edges = 1.0f;
  int perspective = kRadial;
  float angle = 0.0f;
  KVector2 centre{0.5f, 0.5f};
  float length = 0.5f;
  float adapt = 1.0f;
  float quality = 10.0f;
  int colorType = kSolid;
  KColor colour{0.0f, 1.0f, 0.5f, 1.0f};
  KLookUpTable* shape = nullptr;
  KImage* mask = nullptr;

  KEffectBeams();
  ~KEffectBeams();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // The fade table entry of a ramp, walking a streak whose length is the fraction f of the
  // longest: 65535 - ramp / f, within the table.
  static int FadeIndex(unsigned ramp, float f);

 private:
  KColor32 m_Colour;
  KImage* m_Source = nullptr;
  KOffsets* m_Line = nullptr;
  KOffsetsTable* m_Angles = nullptr;
  float m_MaxLength = 1.0f;
  std::vector<float> m_Fade;
  KImageRegion m_Box;
  bool m_CheckSide = false;
  int64_t m_Blend16 = 0;

  void Release();
  KVector2 Normalised(float x, float y) const { return KVector2(x / float(width), y / (float(height) * frameAspect)); }
};
