/*
 * Joins KTool to the host's mask operator. The derived tool calls Initialise to add the effect's
 * inputs. Then every request check, input change and processing chunk passes through KTool before
 * or after the host handler.
 */
#include "VXF_MaskOperator.h"

#include <Dovado/Document.h>

#include "KProcessImage.h"

VX_MaskOperator::VX_MaskOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                 const Dovado::TagList& tags)
    : Dovado::MaskOperator(reg, table, tags), KTool() {}

VX_MaskOperator::~VX_MaskOperator() = default;

void VX_MaskOperator::Initialise(KEffect* effect, const Dovado::Registry*, const Dovado::ScriptVal&,
                                 const Dovado::TagList&) {
  AddEffectInputs(this, effect);
}

void VX_MaskOperator::AddControlPageTalvix() {
  hostOperator = this;
  AddControlPageVX();
}

bool VX_MaskOperator::CheckRequest(Dovado::Request* request) {
  // The host's check runs first, and its answer is returned as it is; PreProcess runs whatever
  // that answer was.
  const bool ok = Dovado::MaskOperator::CheckRequest(request);
  PreProcess(request);
  return ok;
}

// Input changes reach KTool with the document's current time; the host's handler gets no tags.
void VX_MaskOperator::NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time,
                                    Dovado::TagList*) {
  const Dovado::DovadoDoc* doc = GetDoc();
  // Without a document the time handed to KTool is 0.
  Notify(input, parameter, doc ? float(doc->GetCurrentTime()) : 0.0f);
  Dovado::MaskOperator::NotifyChanged(input, parameter, time, nullptr);
}

void VX_MaskOperator::ProcessChunk(Dovado::Request*, int chunk) {
  // Each chunk runs on the runner with the current pass; without a runner the chunk does nothing.
  if (runner) runner->DoThread(chunk, pass);
}
