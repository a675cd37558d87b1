// Sources: tools that make an image of a size of their own.
#include "Dovado/Document.h"
#include "Dovado/Operator.h"
#include "HostEntry.h"

namespace Dovado {

ID SourceOperator::ClassID{"SourceOperator"};

namespace {

// Registers SourceOperator under ThreadedOperator as an operator base class. It passes null for
// the creation function and the menu texts that Background fills in.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&SourceOperator::ClassID, &ThreadedOperator::ClassID, CK_OperatorBase, "SourceOperator",
                              nullptr, nullptr, nullptr, nullptr});
}();

// The slider runs over 1 to 4096, takes whole numbers only and starts at the given value. The
// constructor passes the document format's width or height.
TagList SizeInputTags(int value) {
  // No hard limits: the tool decides what a width below 1 means.
  return TagList{{LINK_DataType, CLSID_DataType_Number},
                 {INP_InputControl, CLSID_InputControl_Slider},
                 {INP_IntegerOnly, 1},
                 {INP_MinScale, 1.0},
                 {INP_MaxScale, 4096.0},
                 {INP_Default, double(value)}};
}

}  // namespace

SourceOperator::SourceOperator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  // Without a document, a default-constructed DocFormat supplies the starting sizes.
  const DocFormat format = GetDoc() ? GetDoc()->GetFormat() : DocFormat();
  WidthInput = AddInputTagList("Width", "Width", SizeInputTags(format.Width));
  HeightInput = AddInputTagList("Height", "Height", SizeInputTags(format.Height));
  ImageOutput = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}});
}

SourceOperator::~SourceOperator() = default;

bool SourceOperator::CheckRequest(Request* req) { return ThreadedOperator::CheckRequest(req); }
void SourceOperator::PreCalcProcess(Request*) {}
void SourceOperator::NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) {
  ThreadedOperator::NotifyChanged(input, p, time, tags);
}

// Caches per-request settings that subclass Process methods read (Background reads all of them),
// so this must run before Process for the same request.
void SourceOperator::StartRequest(Request* req) {
  // Field 1 renders the first field (number 0), field 2 the second.
  FieldMode = req->GetField() > 0 ? 1 : 0;
  // Field 0 gives mode 0 and number 0, field 1 gives mode 1 and number 0, and field 2 gives mode 1
  // and number 1.
  FieldNumber = req->GetField() == 2 ? 1 : 0;
  // A proxy of 0 or 1 becomes 1, so later divisions by ProxyScale never divide by zero. A proxy of
  // 4 stays 4, which turns a width of 1920 into 480.
  ProxyScale = req->GetProxy() > 1 ? req->GetProxy() : 1;
  const DocFormat format = GetDoc() ? GetDoc()->GetFormat() : DocFormat();
  PixelAspectX = format.AspectX;
  PixelAspectY = format.AspectY;
}

}  // namespace Dovado
