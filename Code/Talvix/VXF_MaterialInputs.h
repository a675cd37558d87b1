#pragma once
// The material inputs of a 3-D scene tool. Each material the effect names gets an input that
// takes a material or an image, and a set of the host's standard material inputs (shown one
// material at a time, chosen by "Material Select"). Per request every material comes from its
// standard inputs (nothing or an image connected) or from the connected material, and all of
// them go into one material set for the scene's surface nodes.
//
// Runs on the host's request thread only.
#include <Dovado/Operator3D.h>

class KEffect3D;

class KMaterialInputs {
 public:
  static constexpr int kMaxMaterials = 16;

  int count = 0;
  Dovado::Input* materialSelect = nullptr;
  Dovado::Input* materialInputs[kMaxMaterials] = {};
  bool standardInUse[kMaxMaterials] = {};
  Dovado::MtlStdInputs* standardInputs[kMaxMaterials] = {};
  int selected = 0;
  // Made by Process for the operator, which releases it; not freed here.
  Dovado::MtlSet3D* materialSet = nullptr;
  Dovado::MtlData* materials[kMaxMaterials] = {};

  KMaterialInputs() = default;
  KMaterialInputs(const KMaterialInputs&) = delete;
  KMaterialInputs& operator=(const KMaterialInputs&) = delete;
  // Releases the standard input sets.
  ~KMaterialInputs();

  void Add(Dovado::Operator3D* op, KEffect3D* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& settings,
           const Dovado::TagList& tags);
  bool OnConnect(Dovado::Link* input, Dovado::Link* output, Dovado::TagList* tags);
  void CheckRequest(Dovado::Request* req);
  void NotifyChanged(Dovado::Input* in, Dovado::Parameter* value, double time);
  void Process(Dovado::Request* req);

 private:
  // The material of slot i, one reference for the caller.
  Dovado::MtlData* MakeMaterial(Dovado::Request* req, int i);
};
