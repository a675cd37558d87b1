#pragma once
// The Morph tool: warps an image along control curves drawn in the viewer and, with a "Morph
// target", morphs between the two images. It has no algorithm object: it declares its own
// inputs and runs the inverse-warp runner with a field or radial warp built from the morph
// specification, once toward the in-between geometry for the source and once for the target,
// then cross-dissolves the two.
#include "VXF_ThreadedOperator.h"

class KImage;
class KSpecification;
class KWarpSpecification;

class VX_Morph : public VX_ThreadedOperator {
 public:
  VX_Morph(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_Morph() override;
  uint32_t SizeOf() override { return sizeof(VX_Morph); }

  void Process(Dovado::Request* request) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time, Dovado::TagList* tags) override;

  // The warp of one pass over spec (not owned), with the request's warp settings; the caller owns it.
  KWarpSpecification* GetWarp(Dovado::Request* request, KSpecification* spec);

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 private:
  void AddMorphInputs(const Dovado::ScriptVal& table);
  void ShowFadeInputs();
  void ShowWarpTypeInputs(int type);
  double Number(Dovado::Request* request, Dovado::Input* input, double def) const;
  // Process but for the clean-up of a request that ran out of memory.
  void Morph(Dovado::Request* request);
  // Warps from into *into along spec's curves taken t1 and t2 of the way to their destinations.
  void RunPass(Dovado::Request* request, KImage* from, KImage** into, KSpecification* spec, float t1, float t2);
  void Dissolve(KImage* target, KImage* fadeMap, float fade, bool byMap);

  bool lock = true;
  int fadeType = 0;
  Dovado::Input* setupInput = nullptr;
  Dovado::Input* subdivisionsInput = nullptr;
  Dovado::Input* lockInput = nullptr;
  Dovado::Input* warpInput = nullptr;
  Dovado::Input* fadeTypeInput = nullptr;
  Dovado::Input* fadeSliderInput = nullptr;
  Dovado::Input* fadeMapInput = nullptr;
  Dovado::Input* warpTypeInput = nullptr;
  Dovado::Input* adherenceInput = nullptr;
  Dovado::Input* localityInput = nullptr;
  Dovado::Input* lengthInfluenceInput = nullptr;
  Dovado::Input* radiusInput = nullptr;
  Dovado::Input* targetInput = nullptr;
};
