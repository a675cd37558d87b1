#pragma once
// Operator base that joins KTool to the host's 3-D transform operator and builds the inputs of a
// 3-D object creator around the generic surface input set: the surface inputs, "MaterialInput"
// and the host's standard material inputs, which make the material until a material graph is
// connected. No tool of the catalogue derives from it. A derived tool sets the tool part's effect
// before Initialise when it has one; the surface input set gets that effect as its mesh source.
#include <Dovado/Operator3D.h>
#include <Dovado/Registry.h>

#include <cstdint>

#include "VXF_Tool.h"

class KEffect;
class VX_SurfaceInputs3D;

class VX_Transform3DOperator : public Dovado::Transform3DOperator, public KTool {
 public:
  VX_Transform3DOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_Transform3DOperator() override;
  uint32_t SizeOf() override { return sizeof(VX_Transform3DOperator); }

  bool CheckRequest(Dovado::Request* request) override;
  bool OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time, Dovado::TagList* tags) override;
  Dovado::Node3D* CreateScene(Dovado::Request* request, Dovado::TagList* tags) override;

  // Pages, the surface input set, "MaterialInput" and the standard material inputs. The effect
  // argument is not read.
  void Initialise(KEffect* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                  const Dovado::TagList& tags);

  const Dovado::ScriptVal* scriptValue;
  const Dovado::TagList* tagList;
  VX_SurfaceInputs3D* surfaceInputs = nullptr;
  Dovado::Input* materialInput = nullptr;
  bool materialFlag = false;  // true while the standard material inputs make the material
  Dovado::MtlStdInputs* standardMaterialInputs = nullptr;

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
