#pragma once
// The operator every 3-D creator places: the host's transform inputs, the tool's own settings as a
// nested input set (found by its registry ID), the material input with the host's standard
// material inputs behind it, and CreateScene, which makes one surface node holding the surface
// data that the nested set makes per request. The set's data builds the geometry later, when the
// host asks for it.
//
// All calls arrive on the host's request thread.
#include <Dovado/Operator3D.h>

// What sets one creator's operator apart.
struct KCreate3DLayout {
  // Registry ID of the nested input set.
  const char* inputsID = nullptr;
  // Tube: no "Controls" page, and "Material" comes before the material input.
  bool tubeOrder = false;
  // Object Create 3D: the material input's tags also carry "Input" as data-type name.
  bool namedMaterialInput = false;
};

class KOperatorCreate3D : public Dovado::Transform3DOperator {
 public:
  KOperatorCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags,
                    const KCreate3DLayout& layout);
  ~KOperatorCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KOperatorCreate3D); }

  bool CheckRequest(Dovado::Request* req) override;
  bool OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) override;
  Dovado::Node3D* CreateScene(Dovado::Request* req, Dovado::TagList* tags) override;

  Dovado::Inputs3D* surfaceInputs = nullptr;
  Dovado::Input* materialInput = nullptr;
  Dovado::MtlStdInputs* standardMaterial = nullptr;
  bool useStandardMaterial = false;

 protected:
  // Called once the node has its materials, before it takes the surface data: creators whose
  // size comes from the material set it here. Does nothing by default.
  virtual void SizeFromMaterial(Dovado::SurfaceData3D* surface, Dovado::MtlData* material);

 private:
  void AddSurfaceInputs(const KCreate3DLayout& layout, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  void AddMaterialInput(const KCreate3DLayout& layout);
  void AddStandardMaterial(const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  // The material for the request (one reference for the caller), or null.
  Dovado::MtlData* MakeMaterial(Dovado::Request* req);
};

// The number an input gives for the request, or fallback when it gives none.
double KCreate3DNumber(Dovado::Request* req, Dovado::Input* input, double fallback);
