#pragma once
// The "Chart Create" tool: the float channels of a data set as a bar chart (one bar an element,
// the series side by side) or a ring chart (one ring a series, one slice an element), coloured
// from colour channels of the same set.
#include <Dovado/StringT.h>

#include <vector>

#include "EffectsShape/KEffectShape.h"

class KData;
class KDataChannel;
class KShape;
class KShapeList;

class KEffectShapeChartCreate : public KEffectShapeCreate {
 public:
  static constexpr int kValueNames = 8;

  int chartType = 0;
  float scale = 0.9f;
  float align = -1.0f;
  float spacing = 0.05f;
  float subSpacing = 0.05f;
  float radiusInner = 0.0f;
  float radiusOuter = 0.0f;
  int curvePrecision = 8;
  KData* data = nullptr;
  bool dataEnable = true;
  Dovado::StringT<char> valueNames[kValueNames];
  Dovado::StringT<char> nameFill;
  Dovado::StringT<char> namePen;
  Dovado::StringT<char> nameOffset;

  KEffectShapeChartCreate();

  static const char* Category() { return "Talvix\\Shape Create"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sChart Create", "sChaC", "Shape Chart Create");
  }

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  KShapeGroup* FShape() override;

 private:
  // The colour channels in use, null when absent or empty.
  struct Colours {
    const KDataChannel* fill;
    const KDataChannel* pen;
  };
  void AddBars(KShapeList& list, const std::vector<KDataChannel*>& series, const Colours& colours) const;
  void AddRings(KShapeList& list, const std::vector<KDataChannel*>& series, const Colours& colours) const;

  // Labels of the numbered value names; the declarations point at them.
  KString valueLabels[kValueNames];
};
