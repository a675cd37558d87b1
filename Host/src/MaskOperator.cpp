// Masks: the base answers requests with a transparent mask of the document's size.
#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "Dovado/Operator.h"
#include "HostEntry.h"

namespace Dovado {

// The key under which EnterHostClass registers this class, and which the entries of other classes
// name as their parent.
ID MaskOperator::ClassID{"MaskOperator"};

namespace {

// Runs while this unit's statics are initialised: it enters MaskOperator with ThreadedOperator as
// its parent and the operator-base kind, giving no factory or other callbacks of its own.
const bool s_Entered = [] {
  // Static so that the entry outlives the lambda that fills it.
  static Registry reg;
  return EnterHostClass(reg, {&MaskOperator::ClassID, &ThreadedOperator::ClassID, CK_OperatorBase, "MaskOperator",
                              nullptr, nullptr, nullptr, nullptr});
}();

}  // namespace

MaskOperator::MaskOperator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  // Main number 1 lets FindOutput("#1") and FindMainOutput(1) reach this output.
  MaskOutput = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Mask}, {LINK_Main, 1}});
}

MaskOperator::~MaskOperator() = default;

bool MaskOperator::CheckRequest(Request* req) { return ThreadedOperator::CheckRequest(req); }

void MaskOperator::Process(Request* req) {
  const DocFormat format = GetDoc() ? GetDoc()->GetFormat() : DocFormat();
  // A proxy of 0 or 1 means full size; with proxy 4 a 1920×1080 document gives a 480×270 mask, and
  // a width of 3 would give 0 and is raised to 1.
  const int proxy = req->GetProxy() > 1 ? req->GetProxy() : 1;
  TagList tags{{IMG_Width, format.Width / proxy > 0 ? format.Width / proxy : 1},
               {IMG_Height, format.Height / proxy > 0 ? format.Height / proxy : 1},
               {IMG_Document, static_cast<const void*>(GetDoc())}};
  req->SetOutputData(MaskOutput, NewImageTagList(tags));
}

void MaskOperator::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  ThreadedOperator::NotifyChanged(input, p, time, tags);
}

}  // namespace Dovado
