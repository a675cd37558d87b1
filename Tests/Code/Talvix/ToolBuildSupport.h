#pragma once
// What the request tests share: one effect's inputs built on a plain host operator in a harness
// document, and a source tool built on the plug-in's source base around the toy source effect.
#include <Dovado/Document.h>
#include <Dovado/Operator.h>

#include "DovadoTesting/Harness.h"
#include "KEffect.h"
#include "ToyEffects.h"
#include "VXF_ThreadedOperator.h"
#include "VXF_Tool.h"

namespace ToolBuild {

struct Built {
  explicit Built(KEffect* effect) {
    op = new Dovado::ThreadedOperator(nullptr, Dovado::ScriptVal(),
                                      Dovado::TagList{{Dovado::OBJ_Document, static_cast<const void*>(&harness.Doc())}});
    harness.Doc().AddTool(op, "Toy");
    tool.AddEffectInputs(op, effect);
  }
  DovadoTesting::Harness harness;
  Dovado::ThreadedOperator* op = nullptr;
  KTool tool;
};

class SourceTool : public VX_SourceOperator {
 public:
  SourceTool(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)
      : VX_SourceOperator(reg, table, tags) {
    Initialise(&effect, reg, table, tags);
  }
  uint32_t SizeOf() override { return sizeof(SourceTool); }
  ToyEffects::ToySource effect;
};

}  // namespace ToolBuild
