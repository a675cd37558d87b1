#pragma once
// The "Pattern" tool: an endless or counted tiling of triangles, squares or hexagons, lines of one
// colour between cells of one colour or of two in checker order.
#include <cmath>

#include "KColor.h"
#include "KEffectPosition.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectPattern : public KEffectPosition {
 public:
  enum Type { kTriangles = 0, kGrid = 1, kHoneycomb = 2 };

  int type = kGrid;
  int fill = 0;
  int repeat = 0;
  int count = 2;
  KVector2 center;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotation = 0.0f;
  float size = 0.1f;
  float aspect = 1.0f;
  float thickness = 0.1f;
  float offset = 0.0f;
  KColor lineColor, fillColor1, fillColor2;
  // Made in Init.
  KColor outsideColor;
  float halfThickness = 0.05f;
  KMatrix4 transform;
  KVector2 axis[3];
  KVector2 across[3];
  // The integer codes of the four colours, as converting them pixel by pixel gives them.
  KColor32 lineCode, fillCode1, fillCode2, outsideCode;

  KEffectPattern();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source || KEffectPosition::GetFlag(flag); }
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(Dovado::Pixel& in, KVector2& pos) override;
  Dovado::FltPixel F(Dovado::FltPixel& in, KVector2& pos) override;
  // The colour alone decides a pixel: the pixels of the run are not read.
  void FRun(const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions, int count) override;
  void FRun(const KColor* from, KColor* to, const KVector2* positions, int count) override;

 private:
  // The colour at q (one of the four) in float terms.
  const KColor& ColourAt(const KVector2& pos) const;
  // ColourAt for a run of positions.
  void ColoursAt(const KVector2* positions, int count, const KColor** colours) const;
  const KColor& Triangles(const KVector2& q) const;
  const KColor& Grid(const KVector2& q) const;
  const KColor& Honeycomb(const KVector2& q) const;
  // s moved away from the centre by the offset.
  double Shifted(double s) const { return s > 0.0 ? s - offset : s + offset; }
  bool OnLine(double s) const;
  // Whether a point whose shifted coordinate has this fractional part lies on a line.
  bool OnLineAt(double fraction) const {
    const double fr = std::fabs(fraction);
    return double(halfThickness) >= fr || fr >= 1.0 - double(halfThickness);
  }
};
