/*
 * Composites a foreground image onto the source, with the foreground placed in 3D by position,
 * rotation and size. Light wrap can be added in both directions. Init checks the wrap step counts
 * against a work bound, copies locked sizes, builds the plane placement and copies the source as
 * the background. F and FFlt then render only the placed foreground, pixel by pixel. Done runs
 * once that layer exists: it adds blurred, masked glow between the layer and the background. It
 * then merges the layer over the background and hands the background back as the destination.
 */
#include "KEffectMergeAndBone.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KCore.h"
#include "KImage.h"
#include "KMessage.h"
#include "KWorkBound.h"

namespace {

// Flags for inputs whose limits are soft at both ends, or only at the top.
constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;
constexpr uint32_t kSoftMax = KPFL_SoftMaximum;

// Adds one wrap direction's six inputs, with foreground choosing the second row of labels and ids
// so that the two directions never share an id.
void AddWrapInputs(KParameterList& parameters, KEffectMergeAndBone::Wrap& wrap, bool foreground) {
  const char* const labels[2][6] = {
      {"Wrap Background Over Foreground", "Lock Background Size", "Wrap Background Size X", "Wrap Background Size Y",
       "Wrap Background Steps", "Wrap Background Size Spread"},
      {"Wrap Foreground Over Background", "Lock Foreground Size", "Wrap Foreground Size X", "Wrap Foreground Size Y",
       "Wrap Foreground Steps", "Wrap Foreground Size Spread"}};
  const uint32_t ids[2][6] = {{KId("WBac"), KId("WBSL"), KId("WBSX"), KId("WBSY"), KId("WBSt"), KId("WBSG")},
                              {KId("WFor"), KId("WFSL"), KId("WFSX"), KId("WFSY"), KId("WFSt"), KId("WFSG")}};
  const int f = foreground ? 1 : 0;
  parameters.AddSlider(&wrap.amount, 0.0f, labels[f][0], ids[f][0], kSoftMax, 0.0, 1.0);
  parameters.AddCheckbox(&wrap.lockSize, true, labels[f][1], ids[f][1], KPFL_Notify, 1);
  parameters.AddSlider(&wrap.sizeX, 5.0f, labels[f][2], ids[f][2], kSoftMax, 0.0, 30.0);
  parameters.AddSlider(&wrap.sizeY, 5.0f, labels[f][3], ids[f][3], kSoftMax, 0.0, 30.0);
  parameters.AddSliderInt(&wrap.steps, 1, labels[f][4], ids[f][4], kSoftMax, 1, 5);
  // The spread's hard minimum stays above 0, since AddGlow raises to the power 1 / spread.
  parameters.AddSlider(&wrap.spread, 1.0f, labels[f][5], ids[f][5], kSoftMax, 0.00001, 5.0);
}

// A lock renames the size input and hides its y twin.
void AddLockMessages(KMessageList* messages, bool locked, uint32_t xId, uint32_t yId, const char* lockedName,
                     const char* freeName) {
  messages->AddLast(new KMessage(KMT_Name, xId, locked ? lockedName : freeName));
  messages->AddLast(new KMessage(KMT_Visible, yId, locked ? 0.0f : 1.0f));
}

// A wrap does work only with some amount and a positive size on at least one axis. Both Init's
// step check and Done's glow depend on this test.
bool Wraps(const KEffectMergeAndBone::Wrap& wrap) { return wrap.amount > 0.0f && (wrap.sizeX > 0.0f || wrap.sizeY > 0.0f); }

}  // namespace

KEffectMergeAndBone::KEffectMergeAndBone() {
  parameters.AddChapter("Position");
  parameters.AddImage(reinterpret_cast<void**>(&foreground), "Foreground", 2, KPFL_MainInput);
  parameters.AddPoint(&place.position, KVector2(0.5f, 0.5f), "Position", KId("FoPo"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddScrew(&place.positionZ, 0.0f, "Position Z", KId("FoPZ"), kSoftLimits, -1.0, 1.0);
  parameters.AddButtons(&place.rotationOrder, 0, "Rotation Order", KId("FoRO"), 0, "XYZ", "XZY", "YXZ", "YZX", "ZXY",
                        "ZYX", "[end]");
  parameters.AddAngle(&place.angleX, 0.0f, "Angle X", KId("FoAX"), 0, KAT_Radians);
  parameters.AddAngle(&place.angleY, 0.0f, "Angle Y", KId("FoAY"), 0, KAT_Radians);
  parameters.AddAngle(&place.angleZ, 0.0f, "Angle Z", KId("FoAZ"), KPFL_CentredAngle | KPFL_Viewer, KAT_Radians);
  parameters.AddCheckbox(&lockSize, true, "Lock Size", KId("FoSL"), KPFL_Notify, 1);
  parameters.AddSlider(&place.sizeX, 1.0f, "Size X", KId("FoSX"), kSoftMax, 0.0, 5.0);
  // Size Y starts hidden, matching the lock's default of on.
  parameters.AddSlider(&place.sizeY, 1.0f, "Size Y", KId("FoSY"), kSoftMax | KPFL_Hidden, 0.0, 5.0);

  parameters.AddChapter("Wrap");
  AddWrapInputs(parameters, wrapForeground, true);
  AddWrapInputs(parameters, wrapBackground, false);

  parameters.AddChapter("Scene");
  AddSceneInputs(parameters, scene, 2, filtering, edges);
}

KEffectMergeAndBone::~KEffectMergeAndBone() { KSAFE_DELETE(background); }

const char* KEffectMergeAndBone::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectMergeAndBone::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "M&B";
    default: return "Merge and Bone";
  }
}

// Any id other than the three lock checkboxes gets an empty list.
KMessageList* KEffectMergeAndBone::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  const bool locked = value.number != 0;
  if (id == KId("FoSL"))
    AddLockMessages(messages, locked, KId("FoSX"), KId("FoSY"), "Size", "Size X");
  else if (id == KId("WFSL"))
    AddLockMessages(messages, locked, KId("WFSX"), KId("WFSY"), "Wrap foreground size", "Wrap foreground size X");
  else if (id == KId("WBSL"))
    AddLockMessages(messages, locked, KId("WBSX"), KId("WBSY"), "Wrap background size", "Wrap background size X");
  return messages;
}

bool KEffectMergeAndBone::Init(KImage* source) {
  KEffectImage::Init(source);
  KSAFE_DELETE(background);
  // Filtering and edge mode come from the request's settings, not from the inputs.
  filtering = settings.filtering;
  edges = settings.edges;
  // A missing source or foreground, or a foreground with no pixels, fails Init.
  if (!source || !foreground || foreground->width < 1 || foreground->height < 1) return false;
  const int64_t pixels = KWorkBound::Product(std::max(width, 1), std::max(height, 1));
  // Steps are capped so that steps × pixels stays within kMaxWrapPixels and never passes
  // kMaxWrapSteps. However large the image, at least 1 step is allowed.
  const int64_t mostSteps = std::min(kMaxWrapSteps, std::max<int64_t>(kMaxWrapPixels / pixels, 1));
  // Only a wrap that will run is checked. A step count over the cap fails the request, with the
  // failure going to stepFailure.
  if ((Wraps(wrapForeground) && !KWorkBound::Check(wrapForeground.steps, mostSteps, "Merge and Bone",
                                                   "Wrap Foreground Steps", "steps", stepFailure)) ||
      (Wraps(wrapBackground) && !KWorkBound::Check(wrapBackground.steps, mostSteps, "Merge and Bone",
                                                   "Wrap Background Steps", "steps", stepFailure)))
    return false;
  // Locked sizes copy X into Y before the placement is built and before Done blurs with sizeY.
  if (wrapForeground.lockSize) wrapForeground.sizeY = wrapForeground.sizeX;
  if (wrapBackground.lockSize) wrapBackground.sizeY = wrapBackground.sizeX;
  if (lockSize) place.sizeY = place.sizeX;
  const float W = float(width), H = float(height), A = frameAspect;
  // Clipping is switched off when there is no perspective.
  if (scene.perspective == 0.0f) scene.clip = false;
  clipDepth = ClipDepthOf(scene.perspective);
  // Area sampling (filtering 2) needs the foreground prepared once, before any pixel is sampled.
  if (filtering == 2) foreground->PrepareAreaSampling();
  const float Wf = float(foreground->width), Hf = float(foreground->height), Af = foreground->FrameAspect();
  // The size step scales y by "Size X" too while the size is locked (sizeY was set to it above).
  const KMatrix4 M = KPlanePlacement::SceneMatrix(place, scene, Wf, Af, W, A);
  // A foreground flattened to nothing draws no pixel; the background still comes through.
  placement.Build(M, W, H, A, Wf, Hf, Af);
  background = source->CopyOf();
  // Without the copy (a source without an image) there is nothing to composite onto: the request
  // keeps its input. Memory running short throws (KImage).
  return background != nullptr;
}

// When the placement is not drawable the pixel is left as P's default constructor gives it.
template <class P>
P KEffectMergeAndBone::Placed(int x, int y) const {
  P p;
  if (placement.drawable)
    SamplePlane(*foreground, placement, float(x), float(y), filtering, edges, scene.clip, clipDepth, p);
  return p;
}

// The input image is ignored: F draws only the foreground layer. The source reaches the result
// through the background copy in Done.
Dovado::Pixel KEffectMergeAndBone::F(int x, int y, KImage*) { return Placed<Dovado::Pixel>(x, y); }

Dovado::FltPixel KEffectMergeAndBone::FFlt(int x, int y, KImage*) { return Placed<Dovado::FltPixel>(x, y); }

// Adds steps blurred copies of glowSource, each masked, scaled by amount and merged onto onto.
// Step i blurs by (i / steps)^(1 / spread) of the size. With 2 steps and size 5, spread 1 gives
// 2.5 and 5; spread 2 gives 0.5^0.5 ≈ 0.71, so about 3.5 and 5. It returns false when a blur
// fails, with the earlier steps already added.
bool KEffectMergeAndBone::AddGlow(const Wrap& wrap, const KImage& glowSource, const KImage& mask, bool invert,
                                  KImage& onto) {
  const int steps = wrap.steps;
  for (int i = 1; i <= steps; ++i) {
    const float p = std::pow(float(i) / float(steps), 1.0f / wrap.spread);
    KImage* glow = glowSource.BlurOf(wrap.sizeX * p, p * wrap.sizeY, 4, 15, 1.0, 1.0);
    if (!glow) return false;
    glow->ApplyMask(&mask, invert);
    glow->Multiply(wrap.amount);
    onto.MergePixel(glow, 1.0, 0.0);
    delete glow;
  }
  return true;
}

void KEffectMergeAndBone::Done(KImage** destination) {
  // Without a destination nothing is composited, and the background copy is freed below.
  KImage* placed = destination ? *destination : nullptr;
  if (background && placed) {
    KImage& B = *background;
    // Memory running short throws (KImage): held, so that nothing made here is lost then.
    if (Wraps(wrapForeground)) {
      const std::unique_ptr<KImage> glowSource(placed->CopyOf());
      // The foreground glow goes onto the background, masked by the placed layer with invert on.
      if (glowSource) AddGlow(wrapForeground, *glowSource, *placed, true, B);
    }
    // This runs after the foreground wrap, so the background it copies already carries the
    // foreground glow.
    if (Wraps(wrapBackground)) {
      const std::unique_ptr<KImage> glowSource(B.CopyOf());
      if (glowSource) {
        // The background is masked by the placed layer before blurring, and its glow is then added
        // onto the placed layer itself.
        glowSource->ApplyMask(placed, true);
        AddGlow(wrapBackground, *glowSource, *placed, false, *placed);
      }
    }
    // The placed layer, now carrying the background wrap, is merged over the background, which
    // then becomes the destination.
    B.MergePixel(placed, 1.0, 0.0);
    ImageReplace(destination, background);
    // Cleared so that the delete below does not free the image handed on.
    background = nullptr;
  }
  // Frees the copy when nothing was composited.
  KSAFE_DELETE(background);
  KEffectImage::Done(destination);
}
