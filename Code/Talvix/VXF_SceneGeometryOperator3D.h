#pragma once
// The operator base of the 3-D scene tools that rewrite geometry. For every triangle and quad
// geometry of the incoming scene (and every geometry of other kinds) it hands the effect a mesh
// in world space, brings the effect's mesh back into the geometry's own space and puts a new
// host geometry in its place; surface nodes receive the materials of the tool's material inputs.
#include <Dovado/Operator3D.h>
#include <Dovado/Registry.h>

#include "VXF_MaterialInputs.h"
#include "VXF_Tool.h"

class KEffect;
class KEffect3D;

class VX_SceneGeometryOperator3D : public Dovado::SceneGeometryOperator3D, public KTool {
 public:
  VX_SceneGeometryOperator3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_SceneGeometryOperator3D() override;
  uint32_t SizeOf() override { return sizeof(VX_SceneGeometryOperator3D); }

  bool CheckRequest(Dovado::Request* req) override;
  bool OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) override;
  bool OnStartRender(Dovado::RenderMessage* msg, Dovado::TagList* tags) override;
  void Process(Dovado::Request* req) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* param, double time, Dovado::TagList* tags) override;
  bool PreProcessScene(Dovado::Request* req) override;
  bool ProcessNode(Dovado::Node3D* node, Dovado::Node3D* parent) override;
  Dovado::Geometry3D* ProcessGeometry(Dovado::Geometry3D* geometry) override;

  // The tool's constructor calls this last, with its own (already built) effect member.
  void Initialise(KEffect* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                  const Dovado::TagList& tags);
  void AddControlPageTalvix();

  KMaterialInputs materialInputs;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;

 private:
  KEffect3D* Effect3D() const;
};
