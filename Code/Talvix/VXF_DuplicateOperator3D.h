#pragma once
// The operator base of the 3-D tools that place copies of the incoming scene: per request the
// effect gives placement records, and every active record puts a deep copy of the scene (taken at
// the record's time) under a transform node of its own in a new scene.
#include <Dovado/Operator.h>
#include <Dovado/Registry.h>
#include <Dovado/Scene3D.h>

#include "VXF_Tool.h"

class KEffect;
class KEffectDuplicate3D;

class VX_DuplicateOperator3D : public Dovado::ThreadedOperator, public KTool {
 public:
  VX_DuplicateOperator3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_DuplicateOperator3D() override;
  uint32_t SizeOf() override { return sizeof(VX_DuplicateOperator3D); }

  void Process(Dovado::Request* req) override;
  Dovado::TimeExtent GetValid(Dovado::Request* req, Dovado::TagList* tags) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* param, double time, Dovado::TagList* tags) override;
  // The output scene (one reference for the caller), or null without a request or memory.
  virtual Dovado::Scene3D* Make3DScene(Dovado::Request* req, double, double, Dovado::Scene3D* scene);

  void Initialise(KEffect* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                  const Dovado::TagList& tags);
  void AddControlPageTalvix();

  Dovado::Input* sceneInput = nullptr;
  Dovado::Output* sceneOutput = nullptr;

  // Scene nodes one request may make, copies and their transform nodes together: past it the
  // request fails with a message naming the tool and its data (or count) input.
  static constexpr int64_t kMaxNodes = int64_t(1) << 20;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 private:
  KEffectDuplicate3D* Effect() const;
  // The incoming scene at the record's time, with one reference, or null.
  Dovado::Scene3D* SourceAt(Dovado::Request* req, Dovado::Scene3D* scene, float t, float recordTime);
};
