#pragma once
// Operator base that joins KTool to the host's mask operator. No tool of the catalogue derives from
// it; it is registered so that one could. The host mask operator's own processing answers a render
// request.
#include <Dovado/Operator3D.h>
#include <Dovado/Registry.h>

#include <cstdint>

#include "VXF_Tool.h"

class KEffect;

class VX_MaskOperator : public Dovado::MaskOperator, public KTool {
 public:
  VX_MaskOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_MaskOperator() override;
  uint32_t SizeOf() override { return sizeof(VX_MaskOperator); }

  bool CheckRequest(Dovado::Request* request) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time, Dovado::TagList* tags) override;
  void ProcessChunk(Dovado::Request* request, int chunk) override;

  // A derived tool calls this last, with its algorithm object: the effect's inputs.
  void Initialise(KEffect* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                  const Dovado::TagList& tags);
  void AddControlPageTalvix();

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
