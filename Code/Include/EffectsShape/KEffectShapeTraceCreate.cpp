/*
 * Builds the Trace Create tool. FShape traces one channel of the image at the threshold into a new
 * list, counts its curves, flattens them at "Curve Precision" and moves the result so the image
 * centre becomes the origin. The image is taken with Use before the trace and given back with
 * Recycle on both the failing path and the finished path.
 */
#include "EffectsShape/KEffectShapeTraceCreate.h"

#include "KImage.h"
#include "KShape.h"
#include "KShapeGroup.h"
#include "KWorkBound.h"

KEffectShapeTraceCreate::KEffectShapeTraceCreate() {
  parameters.AddChapter("Shape Trace");
  parameters.AddImage(reinterpret_cast<void**>(&image), "Image", 1, 8);
  parameters.AddButtonsChannel(&channel, 4, "Map Channel", KId("MapC"), 0);
  parameters.AddSlider(&threshold, 0.5f, "Threshold", KId("Thre"), 0, 0.0, 1.0);
  parameters.AddSliderInt(&curvePrecision, 8, "Curve Precision", KId("Prec"), 0x800, 2, 16);
  ParametersAddTransform();
  ParametersAddShading();
}

KShapeGroup* KEffectShapeTraceCreate::FShape() {
  // With no image or no pixel data, an empty group is returned and Use is never called.
  if (!image || !image->image) return new KShapeGroup();
  // The image is held for the trace only; the tool frees its wrapper with the request.
  image->Use();
  const float aspect = image->FrameAspect();
  auto* list = new KShapeList();
  list->Trace(image, channel, threshold, false, 0);
  // Every traced curve becomes "Curve Precision" points: the count is checked before any is made.
  int64_t curves = 0;
  for (const KListItem* item = list->First(); item; item = item->next) {
    const auto* shape = static_cast<const KShape*>(item);
    curves = KWorkBound::Sum(curves, KWorkBound::Sum(shape->bezierCount, shape->conicCount));
  }
  // For example, 3 million curves at precision 8 give 24 million points, which is past kMaxPoints
  // (16777216), so the list is freed, the image recycled and nullptr returned.
  if (!KWorkBound::Check(KWorkBound::Product(curves, curvePrecision), kMaxPoints, "sTrace Create", "Curve Precision",
                         "points", stepFailure)) {
    delete list;
    image->Recycle();
    return nullptr;
  }
  // The traced shapes are cleared and the flattened ones merged in, so the list keeps its own
  // matrix; the flattened holder is deleted afterwards.
  KShapeList* flat = list->FlattenOf(curvePrecision);
  list->Clear();
  list->Merge(flat);
  delete flat;
  // Scaling Y by the aspect and moving by -0.5 and -0.5/aspect puts the image centre at the
  // origin, in units of the image width.
  list->matrix.Scale(1.0f, aspect, 1.0f);
  KMatrix4 centre;
  centre.Move(-0.5f, -0.5f / aspect, 0.0f);
  list->Transform(centre);
  image->Recycle();
  return new KShapeGroup(list, false);
}
