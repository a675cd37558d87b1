#pragma once
// The "Extrude" tool: gives the visible parts of an image a solid side, as if pushed out of the
// frame. Behind every pixel that is not fully opaque it stacks the pixels along a line, in one
// direction ("Parallel") or away from a centre ("Radial"), as a solid colour or their own,
// optionally shaded by a light from the alpha's surface normals.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KImageRegion.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KOffsets;
class VX_HeightField;

class KEffectExtrude : public KEffectPixel {
 public:
  enum Perspective { kParallel = 0, kRadial = 1 };

  int perspective = kParallel;
  float angle = 0.0f;
  KVector2 centre{0.5f, 0.5f};
  float length = 0.01f;
  int colorType = 0;
  KColor colour{0, 0, 1, 1};
  bool useLight = true;
  float lightAngle = 0.0f;
  float removeDetail = 0.0f;
  float importance = 1.0f;

  KEffectExtrude();
  ~KEffectExtrude();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  KColor32 m_Colour;
  VX_HeightField* m_Field = nullptr;
  KOffsets* m_Line = nullptr;
  KImageRegion m_Box;

  void Release();
  Dovado::Pixel Extrude(int x, int y, const KImage& in, const Dovado::Pixel& o, const KOffsets& line) const;
};
