/*
 * Implements the drawing base for the image shape tools. F copies the input image to the output
 * and asks FShape for a group. It then takes each shape off the group's first list and, in order,
 * repositions it, writes it on and offsets it. Last, it draws the outline and its replica pairs
 * through DrawOutline, each outline in a channel of its own merged onto the output. CheckOutlines
 * lets a tool refuse oversized work from its Init, before F runs.
 */
#include "EffectsShape/KEffectImageShape.h"

#include <algorithm>
#include <memory>

#include "KImage.h"
#include "KImageChannel.h"
#include "KShape.h"
#include "KShapeEffectOutlineData.h"
#include "KShapeGroup.h"
#include "KWorkBound.h"

namespace {

// Range ends within these limits of 0 and 1 count as the full range, so F skips the write-on pass;
// the default range 0 to 1 leaves each shape untouched.
constexpr float kRangeStartLimit = 1.1920929e-7f;
constexpr float kRangeEndLimit = 0.9999999f;

}  // namespace

// These pen defaults differ from the shape tools' shading chapter: thickness runs 0 to 0.1 with
// 0.01 as default, and the join defaults to index 2, Round.
void KEffectImageShape::ParametersAdd() {
  parameters.AddChapter("Shape");
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Shape Center", KId("Cent"), 4, KPOT_Aspect);
  parameters.AddCheckbox(&reposition, false, "Shape Reposition Around Center", KId("RepC"), 0, 1);
  parameters.AddScrew(&shapeOffset, 0.0f, "Shape Offset", KId("Offs"), 0xC00, -0.1, 0.1);
  parameters.AddSliderInt(&replicateCount, 1, "Shape Replicate", KId("Repl"), 0x800, 1, 32);
  parameters.AddScrew(&replicateOffset, 0.1f, "Shape Replicate Offset", KId("ReOf"), 0xC00, -0.1, 0.1);
  parameters.AddRange(&range, KRange(0.0f, 1.0f), "Shape Range Start", "Shape Range End", KId("WriS"), KId("WriE"), 0,
                      0.0, 1.0);
  parameters.AddChapter("Shading");
  parameters.AddColor(&style.pen.color, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Pen Color", KId("PnCR"), 0);
  parameters.AddSlider(&style.channelPen.opacity, 1.0f, "Pen Opacity", KId("PnOp"), 0, 0.0, 1.0);
  parameters.AddSlider(&style.pen.thickness, 0.01f, "Pen Thickness", KId("PnTh"), 0x800, 0.0, 0.1);
  parameters.AddSlider(&style.pen.thicknessBias, 0.0f, "Pen Thickness Bias", KId("PnTB"), 0xC00, -1.0, 1.0);
  parameters.AddButtons(&style.pen.joinType, 2, "Pen Join Type", KId("PeJT"), 0, "Miter", "Bevel", "Round", "[end]");
  parameters.AddButtons(&style.pen.endType, 0, "Pen End Type", KId("PeET"), 0, "Simple", "Round", "[end]");
  parameters.AddSlider(&style.pen.endRoundness, 1.0f, "Pen End Type Roundness", KId("PeER"), 0, 0.0, 1.0);
}

// Returns true in every case, so a tool's own Init must add its failures, such as the result of
// CheckOutlines.
bool KEffectImageShape::Init(KImage* source) {
  KEffectImage::Init(source);
  style.Init();
  return true;
}

bool KEffectImageShape::CheckOutlines(const char* tool, const char* replicateInput, const char* pathInput,
                                      int64_t pathPoints) {
  // The replica count is checked first, so its message is the one given when both bounds are
  // passed.
  if (!KWorkBound::Check(replicateCount, kMaxReplicas, tool, replicateInput, "replicas", stepFailure)) return false;
  // This matches F's loop: the shape plus a pair per replica after the first. A count of 3 gives 5
  // outlines, and a count below 1 counts as 1.
  const int64_t outlines = 2 * int64_t(std::max(replicateCount, 1)) - 1;
  if (KWorkBound::Product(pathPoints, outlines) <= kMaxOutlinePoints) return true;
  // Named by what asks for more: the path alone past the bound, else the replicas.
  const bool pathAlone = pathPoints > kMaxOutlinePoints;
  // With 3,000,000 path points and 3 outlines the product passes the bound but the path alone does
  // not, so the replicate input is named.
  stepFailure = KWorkBound::Message(tool, pathAlone ? pathInput : replicateInput, kMaxOutlinePoints, "outline points");
  return false;
}

void KEffectImageShape::DrawOutline(const KShape& shape, float offset, KImage* out) {
  std::unique_ptr<KShape> offsetShape;
  const KShape* drawn = &shape;
  // An offset of exactly 0 draws the shape itself; an offset that yields no shape draws nothing
  // for this outline.
  if (offset != 0.0f) {
    offsetShape.reset(shape.OffsetOf(KShapeEffectOffsetData(offset, 0, 8, 16)));
    if (!offsetShape) return;
    drawn = offsetShape.get();
  }
  KShapeEffectOutlineData outlineData;
  outlineData.pen = style.pen;
  // A fresh, cleared channel for every outline, so that no outline is composed twice.
  KImageChannel channel(out, 8, nullptr, true);
  channel.SetStyleFill(&style.pen);
  ThrowOnNoMemory(channel.OutlineFill(*drawn, outlineData, nullptr));
  channel.PutToImage(CM_Merge, style.channelPen);
}

// The step and thread arguments are unused. A null out does nothing, and the input is copied only
// when it is a different image.
void KEffectImageShape::F(int, int, KImage* in, KImage* out) {
  if (!out) return;
  if (in && in != out) out->CopyFrom(in);
  // The group is freed on return. Each shape taken off the list is owned by its unique_ptr, so a
  // shape whose write-on or offset yields null is freed and skipped.
  std::unique_ptr<KShapeGroup> group(FShape());
  KShapeList* list = group ? group->Get(0) : nullptr;
  if (!list) return;
  while (KListItem* item = list->RemoveFirst()) {
    std::unique_ptr<KShape> shape(static_cast<KShape*>(item));
    // Repositioning comes before write-on and offset, so both act on the centred shape.
    if (reposition) shape->Center(center);
    if (range.low > kRangeStartLimit || range.high < kRangeEndLimit) {
      KShapeEffectWriteOnData writeOn;
      writeOn.range = range;
      writeOn.shift = 0.0f;
      writeOn.wrap = true;
      shape.reset(shape->WriteOnOf(writeOn));
      if (!shape) continue;
    }
    if (shapeOffset != 0.0f) {
      shape.reset(shape->OffsetOf(KShapeEffectOffsetData(shapeOffset, 0, 8, 16)));
      if (!shape) continue;
    }
    DrawOutline(*shape, 0.0f, out);
    // With replicateCount 3 and replicateOffset 0.1, the offsets drawn after 0 are 0.1, -0.1, 0.2
    // and -0.2. The kMaxReplicas cap holds even for tools that never call CheckOutlines.
    for (int k = 1; k < replicateCount && k < kMaxReplicas; ++k) {
      DrawOutline(*shape, float(k) * replicateOffset, out);
      DrawOutline(*shape, -float(k) * replicateOffset, out);
    }
  }
}
