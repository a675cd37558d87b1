#pragma once
// The base of the tools whose result is a shape group. Each request FShape makes a new group; the
// base then gives it the tool's shading style and transform, when the tool declared them, and
// keeps it as the output, freeing the previous one. The tool hands the host a copy, and the input
// groups and data sets the request copied in are freed by the tool after every request.
#include "KEffect.h"
#include "KProcessNameType.h"
#include "KString.h"
#include "KStyle.h"
#include "KVector.h"

class KShapeGroup;

class KEffectShape : public KEffect {
 public:
  static constexpr int kDashCount = 16;

  KShapeGroup* output = nullptr;
  bool shading = false;
  KStyle style;
  bool transform = false;
  KTransformation transformation;
  // The pen line type and count last told to AffectInputs, which decide the dash inputs shown.
  KStyle reported;
  KTransformation transformationUnused;
  // The labels of the numbered dash and space inputs; the declarations point at them.
  KString dashLabels[kDashCount];
  KString spaceLabels[kDashCount];

  KEffectShape();
  ~KEffectShape();

  int ProcessType() override { return 11; }
  void ProcessData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // A new group owned by the caller, or null for no shape.
  virtual KShapeGroup* FShape() { return nullptr; }

  // The chapter "Transform" with its one transformation input.
  void ParametersAddTransform();
  // The chapter "Shading": brush and pen, their joins, ends and dash pattern.
  void ParametersAddShading();

 protected:
  // An input that no request has filled reads as an empty group.
  static const KShapeGroup& InputOrEmpty(const KShapeGroup* group);

 private:
  // Visibility of the line scale and of the dash and space inputs for the reported pen line.
  void AddDashVisibility(KMessageList& messages) const;
};

// The base of the tools that make shapes from parameters, data or images; it works as
// KEffectShape does.
class KEffectShapeCreate : public KEffectShape {};

// The display name, short name or help text of a shape tool, as asked.
inline const char* KShapeToolName(KProcessNameType which, const char* display, const char* shortName,
                                  const char* help) {
  switch (which) {
    case KPN_ShortName: return shortName;
    case KPN_Help: return help;
    default: return display;
  }
}
