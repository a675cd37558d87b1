// Request processing of KTool: what one render request does with the tool's inputs, its effect,
// the runner and the outputs, plus the time-tool protocol and input-change notification.
//
// Ownership rule for the objects a request makes: image wrappers and look-up tables are freed in
// ProcessCleanUp; data sets, shape groups and regions that ProcessInputs copies are freed at the
// same place, after their outputs were copied for the host. Every target is freed before a new
// value is stored, so running ProcessInputs twice (time tools) leaks nothing.
#include <Dovado/Image.h>
#include <Dovado/Link.h>
#include <Dovado/Numbers.h>
#include <Dovado/Operator.h>
#include <Dovado/Parameter.h>
#include <Dovado/Registry.h>
#include <Dovado/Request.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Effects3D/KRegion3D.h"
#include "Effects3D/KRegion3DParameter.h"
#include "KCore.h"
#include "KData.h"
#include "KDataParameter.h"
#include "KEffect.h"
#include "KEffectColor.h"
#include "KEffectImage.h"
#include "KEffectPixel.h"
#include "KEffectPosition.h"
#include "KEffectThreads.h"
#include "KEffectWarp.h"
#include "KImage.h"
#include "KLookUpTable.h"
#include "KMessage.h"
#include "KParameter.h"
#include "KParameterValue.h"
#include "KProcessImageColor.h"
#include "KProcessImageInverse.h"
#include "KProcessImagePixel.h"
#include "KProcessImagePosition.h"
#include "KProcessImageShape.h"
#include "KProcessImageThreads.h"
#include "KShapeGroup.h"
#include "KShapeParameter.h"
#include "KValueBounds.h"
#include "KWorkBound.h"
#include "VXF_Tool.h"

using Dovado::Input;
using Dovado::Parameter;
using Dovado::Request;
using Dovado::SaturatedInt;

namespace {

constexpr float kNoFrame = 1e10f;
constexpr float kFrameNudge = 0.0001f;
constexpr uint32_t kInputVisible = 0x10040008;
constexpr uint32_t kInputName = 0x30040000;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// The incoming number of a parameter, when it is one.
bool NumberOf(const Parameter* p, double& n) {
  const auto* number = dynamic_cast<const Dovado::Number*>(p);
  if (number) n = number->Value;
  return number != nullptr;
}

int Rounded(double value) { return SaturatedInt(value + 0.5); }

bool ReadNumber(Request* request, Input* input, double& n) {
  return input && NumberOf(request->GetInputData(input, 0), n);
}

Dovado::Image* ImageOf(Parameter* p) { return dynamic_cast<Dovado::Image*>(p); }

int RoundInt(double n) {
  const float f = float(n);
  return SaturatedInt(f < 0.0f ? f - 0.5f : f + 0.5f);
}

int RotationOrder(const Parameter* p) {
  const auto* id = dynamic_cast<const Dovado::IDValue*>(p);
  if (!id) return -1;
  const Dovado::ID orders[5] = {Dovado::ROID_XYZ, Dovado::ROID_XZY, Dovado::ROID_YXZ, Dovado::ROID_YZX,
                                Dovado::ROID_ZXY};
  for (int i = 0; i < 5; ++i)
    if (id->Value == orders[i]) return i;
  return 5;
}

void SetTransformationPart(KTransformation& t, int part, double n) {
  const float f = float(n);
  switch (part) {
    case 0: t.position3D.x = f; break;
    case 1: t.position3D.y = f; break;
    case 2: t.position3D.z = f; break;
    case 4: t.rotation.x = float(n * kDegrees); break;
    case 5: t.rotation.y = float(n * kDegrees); break;
    case 6: t.rotation.z = float(n * kDegrees); break;
    case 7: t.scaleLock = n > 0.5; break;
    case 8: t.scale.x = f; break;
    case 9: t.scale.y = f; break;
    case 10: t.scale.z = f; break;
    case 11: t.type = n >= 0.5 ? 1 : 0; break;
    case 13: t.aspectType = Rounded(n); break;
    case 14: t.aspect = f; break;
    default: break;
  }
}

void SetColorComponent(KColor& c, int component, float f) {
  float* const parts[4] = {&c.r, &c.g, &c.b, &c.a};
  if (component >= 0 && component < 4) *parts[component] = f;
}

void SetPoint3DComponent(KVector3& v, int component, float f) {
  float* const parts[3] = {&v.x, &v.y, &v.z};
  if (component >= 0 && component < 3) *parts[component] = f;
}

// Data, shape and region targets hold objects the tool copied from the host; these free them.
void FreeData(void* target) {
  auto** slot = static_cast<KData**>(target);
  KSAFE_DELETE(*slot);
}
void FreeShape(void* target) {
  auto** slot = static_cast<KShapeGroup**>(target);
  KSAFE_DELETE<KShapeGroup>(*slot);
}
void FreeRegion(void* target) {
  auto** slot = static_cast<KRegion3D**>(target);
  KSAFE_DELETE(*slot);
}

// Objects first: they are written also when the input has no value.
bool StoreObject(KParameter& p, Parameter* data) {
  if (!p.target) return p.type == KPT_Image || p.type == KPT_Data || p.type == KPT_Curve ||
                         p.type == KPT_Region3D || p.type == KPT_Shape;
  switch (p.type) {
    case KPT_Image: {
      auto** slot = static_cast<KImage**>(p.target);
      KSAFE_DELETE(*slot);
      *slot = ImageFromHost(ImageOf(data), false);
      return true;
    }
    case KPT_Data: {
      FreeData(p.target);
      const auto* in = dynamic_cast<KDataParameter*>(data);
      *static_cast<KData**>(p.target) = in && in->data ? in->data->CopyOf() : new KData(0);
      return true;
    }
    case KPT_Curve: {
      auto** slot = static_cast<KLookUpTable**>(p.target);
      KSAFE_DELETE(*slot);
      *slot = new KLookUpTable(dynamic_cast<Dovado::LookUpTable*>(data));
      return true;
    }
    case KPT_Region3D: {
      FreeRegion(p.target);
      // A region of no type carries no value (an unset input, or one loaded from saved settings,
      // which hold no value): the effect sees no region, as for an unconnected input.
      const auto* in = dynamic_cast<KRegion3DParameter*>(data);
      const bool valued = in && in->region && in->region->GetType() != KRT_None;
      *static_cast<KRegion3D**>(p.target) = valued ? in->region->CopyOf() : nullptr;
      return true;
    }
    case KPT_Shape: {
      FreeShape(p.target);
      const auto* in = dynamic_cast<KShapeParameter*>(data);
      *static_cast<KShapeGroup**>(p.target) = in && in->group ? in->group->CopyOf() : new KShapeGroup();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

KTool::~KTool() { KSAFE_DELETE(settings.warpMask); }

bool KTool::DeclaresImage() const { return effect && effect->OutputCount(KPT_Image) > 0; }

void KTool::StartProcess() {
  auto* image = dynamic_cast<KEffectImage*>(effect);
  if (image && DeclaresImage()) image->BufferTrailsSet(nullptr);
}

void KTool::PreCalcProcess(Request* request) {
  for (KInput* k = inputs.First(); k; k = k->Next())
    if (k->parameter && k->parameter->type == KPT_Shape && k->input) request->SetInputData(k->input, nullptr, 0);
}

void KTool::PreProcess(Request* request) {
  if (!timeFlag || !effect || !mainInput || request->GetPri() != -1) return;
  ProcessInputs(request, false);
  ProcessInputs_AdaptToImage(false);
  const float time = float(request->GetTime());
  int count = effect->GetInputTimes(0, time, nullptr);
  const auto* image = dynamic_cast<KEffectImage*>(effect);
  // The host keeps one frame a slot of the effect's buffer; more would be read past its end.
  if (image) count = std::min(count, image->imageCount);
  if (count < 2) return;
  std::vector<float> times(size_t(effect->GetInputTimes(0, time, nullptr)), 0.0f);
  effect->GetInputTimes(0, time, times.data());
  for (int i = 0; i < count; ++i) {
    if (times[size_t(i)] == kNoFrame)
      request->SetInputData(mainInput, nullptr, i);
    else
      request->SetInputTime(mainInput, double(times[size_t(i)] + kFrameNudge), i);
  }
}

// ---------------------------------------------------------------- inputs

void KTool::ProcessInputs(Request* request, bool all) {
  for (KInput* k = inputs.First(); k; k = k->Next()) {
    KParameter* p = k->parameter;
    if (!p || !k->input) continue;
    if (!all && p->Has(KPFL_TimeDependent)) continue;
    Parameter* data = request->GetInputData(k->input, 0);
    if (StoreObject(*p, data) || !data || !p->target) continue;
    double n = 0.0;
    const bool number = NumberOf(data, n);
    switch (p->type) {
      case KPT_Standard: {
        if (!number) break;
        int value = SaturatedInt(float(n) + 1.1920928955078125e-07f);
        if (p->standard == KPS_RGB || p->standard == KPS_RGBA)
          value = (settings.red && redInput ? 1 : 0) | (settings.green && greenInput ? 2 : 0) |
                  (settings.blue && blueInput ? 4 : 0) |
                  (p->standard == KPS_RGBA && settings.alpha && alphaInput ? 8 : 0);
        else if (p->standard == KPS_SuperSampling)
          value = settings.superSampling;
        *static_cast<int*>(p->target) = value;
        break;
      }
      case KPT_Bool:
        if (number) *static_cast<bool*>(p->target) = n > 0.5;
        break;
      case KPT_Color:
        if (number) SetColorComponent(*static_cast<KColor*>(p->target), k->component, float(n));
        break;
      case KPT_Int:
        if (number) *static_cast<int*>(p->target) = RoundInt(n);
        break;
      case KPT_Float:
        if (number) {
          double v = float(n);
          if (p->control == KCT_Angle) v = -v;
          if (p->control == KCT_Angle && p->angleType == KAT_Radians) v *= kDegrees;
          *static_cast<float*>(p->target) = float(v);
        }
        break;
      case KPT_Point:
        if (const auto* pt = dynamic_cast<Dovado::Point*>(data))
          *static_cast<KVector2*>(p->target) = KVector2(float(pt->X), float(pt->Y));
        break;
      case KPT_Range:
        if (number) (k->component == 0 ? static_cast<KRange*>(p->target)->low
                                       : static_cast<KRange*>(p->target)->high) = float(n);
        break;
      case KPT_Text:
        if (const auto* text = dynamic_cast<Dovado::Text*>(data))
          *static_cast<Dovado::StringT<char>*>(p->target) = text->GetText();
        break;
      case KPT_Point3D:
        if (number) SetPoint3DComponent(*static_cast<KVector3*>(p->target), k->component, float(n));
        break;
      case KPT_Transformation: {
        auto& t = *static_cast<KTransformation*>(p->target);
        if (k->component == 3) {
          const int order = RotationOrder(data);
          if (order >= 0) t.rotationOrder = order;
        } else if (k->component == 12) {
          if (const auto* pt = dynamic_cast<Dovado::Point*>(data)) t.position = KVector2(float(pt->X), float(pt->Y));
        } else if (number) {
          SetTransformationPart(t, k->component, n);
        }
        break;
      }
      default:
        break;
    }
  }
}

void KTool::ProcessInputs_AdaptToImage(bool all) {
  const KImage* image = sourceImage ? sourceImage : destinationImage;
  if (!image) return;
  const bool fromSource = sourceImage != nullptr;
  for (KInput* k = inputs.First(); k; k = k->Next()) {
    KParameter* p = k->parameter;
    if (!p || p->type != KPT_Point || !p->target) continue;
    if (!all && p->Has(KPFL_TimeDependent)) continue;
    auto& v = *static_cast<KVector2*>(p->target);
    switch (p->pointType) {
      case KPOT_Aspect:
        v.y /= image->FrameAspect();
        break;
      case KPOT_Pixels:
        v.x *= float(image->width);
        v.y *= float(image->height);
        break;
      case KPOT_Centred:
        if (fromSource) {
          v.x -= 0.5f;
          v.y -= 0.5f;
        }
        break;
      case KPOT_CentredAspect:
        if (fromSource) {
          v.x -= 0.5f;
          v.y = (v.y - 0.5f) / image->FrameAspect();
        }
        break;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------- settings and images

void KTool::ReadStandardInputs(Request* request) {
  double n = 0.0;
  bool* const switches[] = {&settings.red,     &settings.green,  &settings.blue,          &settings.alpha,
                            &settings.preDivide, &settings.trails, &settings.multiThreading};
  Input* const switchInputs[] = {redInput,       greenInput,  blueInput,          alphaInput,
                                 preDivideInput, trailsInput, multiThreadingInput};
  for (size_t i = 0; i < sizeof(switches) / sizeof(switches[0]); ++i)
    if (ReadNumber(request, switchInputs[i], n)) *switches[i] = n > 0.5;
  if (ReadNumber(request, colorSpaceInput, n)) settings.colorSpace = Rounded(n);
  if (ReadNumber(request, edgesInput, n)) settings.edges = Rounded(n);
  if (ReadNumber(request, filteringInput, n)) settings.filtering = settings.quick ? 0 : Rounded(n);
  if (ReadNumber(request, superSamplingInput, n)) {
    const int v = Rounded(n);
    settings.superSampling = settings.quick ? 1 : v == 5 ? 8 : v == 6 ? 16 : v + 1;
  }
  if (ReadNumber(request, superSamplingFilterSizeInput, n)) settings.superSamplingFilterSize = float(n);
  if (ReadNumber(request, fadeInput, n)) settings.fade = float(n);
  if (ReadNumber(request, underSampleInput, n)) settings.underSample = Rounded(n);
  if (warpMaskInput) {
    KSAFE_DELETE(settings.warpMask);
    settings.warpMask = ImageFromHost(ImageOf(request->GetInputData(warpMaskInput, 0)), false);
  }
}

void KTool::ReadBufferImages(Request* request) {
  auto* image = dynamic_cast<KEffectImage*>(effect);
  if (!image) return;
  const int count = std::min(effect->GetInputTimes(0, float(request->GetTime()), nullptr), image->imageCount);
  if (count < 2) return;
  for (int i = 0; i < count; ++i)
    ImageReplace(&image->images[i], ImageFromHost(ImageOf(request->GetInputData(mainInput, i)), false));
}

// A destination the host cannot make fails the request with the size asked for: the output must
// not just stay empty. That is a size past its limits, or memory short for a source's image,
// which the host makes straight; the like-images of other tools throw for a shortage (KImage).
void KTool::FailImageOfSize(Dovado::ThreadedOperator* op, Request* request, int width, int height) {
  request->SetFailed(std::string("tool \"") + (op ? op->GetName() : "") + "\": " +
                     Dovado::ImageNotMade(width, height));
}

void KTool::CreateSourceImage(Dovado::ThreadedOperator* op, Request* request, int proxy, bool field,
                              int field_number, float aspectX, float aspectY) {
  double w = 0.0, h = 0.0;
  ReadNumber(request, sourceWidthInput, w);
  ReadNumber(request, sourceHeightInput, h);
  int width = std::max(SaturatedInt(w), 1), height = std::max(SaturatedInt(h), 2);
  const int fullWidth = width;
  int fullHeight = height;
  if (proxy > 1) {
    width /= proxy;
    height /= proxy;
  }
  if (field) {
    height /= 2;
    fullHeight /= 2;
  }
  // The minimum applies after the proxy and field division, so no image is ever empty.
  width = std::max(width, 1);
  height = std::max(height, 2);
  Dovado::TagList tags{{Dovado::IMG_Document, static_cast<const void*>(op ? op->GetDoc() : nullptr)},
                       {Dovado::IMG_Width, width},
                       {Dovado::IMG_Height, height}};
  for (int channel : {2, 1, 0, 3}) tags.Add(Dovado::IMG_Channel, channel);
  tags.Add(Dovado::IMG_XScale, double(aspectX));
  tags.Add(Dovado::IMG_YScale, double(aspectY));
  destinationImage = ImageFromHost(Dovado::NewImageTagList(tags), true);
  if (!destinationImage) {
    FailImageOfSize(op, request, width, height);
    return;
  }
  Dovado::Image* host = destinationImage->FImage();
  if (proxy > 1)
    host->SetAttrsTagList(Dovado::TagList{{Dovado::IMG_FullWidth, fullWidth}, {Dovado::IMG_FullHeight, fullHeight}});
  if (field) {
    host->SetAttrsTagList(Dovado::TagList{{Dovado::IMG_Field, field_number}});
    destinationImage->yScale *= 2.0f;
    // The host keeps the vertical offset in whole rows; the odd field sits one row down.
    if (field_number != 0) host->YOffset += 1;
  }
  sourceImage = destinationImage;
}

void KTool::CreateDestination(Dovado::ThreadedOperator* op, Request* request, int proxy, bool field,
                              int field_number, float aspectX, float aspectY) {
  destinationImage = nullptr;
  if (!mainInput) {
    if (sourceWidthInput && sourceHeightInput)
      CreateSourceImage(op, request, proxy, field, field_number, aspectX, aspectY);
    return;
  }
  if (!sourceImage) return;
  if (effect && effect->GetFlag(KPF_Resize)) {
    int w = sourceImage->width, h = sourceImage->height;
    float xScale = sourceImage->xScale, yScale = sourceImage->yScale;
    const int scale = sourceImage->Scale();
    effect->GetResize(scale, w, h, xScale, yScale);
    destinationImage = sourceImage->LikeOf(w, h, xScale, yScale);
    if (!destinationImage) return FailImageOfSize(op, request, w, h);
    if (scale != 1)
      destinationImage->FImage()->SetAttrsTagList(
          Dovado::TagList{{Dovado::IMG_FullWidth, w * scale}, {Dovado::IMG_FullHeight, h * scale}});
  } else if (effect && effect->GetFlag(KPF_Velocity)) {
    destinationImage = sourceImage->LikeOfPlusVelocity();
  } else {
    destinationImage = sourceImage->LikeOf(-1, -1, -1.0f, -1.0f);
  }
  if (!destinationImage) FailImageOfSize(op, request, sourceImage->width, sourceImage->height);
}

void KTool::ProcessSetData(Dovado::ThreadedOperator* op, Request* request, int proxy, bool field, int field_number,
                           float aspectX, float aspectY) {
  // A request that ended early may have left wrappers behind; never read them again.
  ProcessCleanUp();
  if (mainInput) {
    sourceImage = ImageFromHost(ImageOf(request->GetInputData(mainInput, 0)), false);
    ReadBufferImages(request);
    if (sourceImage) settings.depth = (sourceImage->IsFloat() ? 1 : 0) + 1;
  }
  settings.time = float(request->GetTime());
  settings.quick = request->IsQuick();
  ReadStandardInputs(request);
  settings.orientation = true;
  // A tool without an algorithm object reads its own inputs and makes its own runners.
  if (effect) effect->SetData(settings);
  ProcessInputs(request, true);
  CreateDestination(op, request, proxy, field, field_number, aspectX, aspectY);
  // A source's pixels are of the depth of the image it makes.
  if (!mainInput && destinationImage) {
    settings.depth = (destinationImage->IsFloat() ? 1 : 0) + 1;
    effect->SetData(settings);
  }
  ProcessInputs_AdaptToImage(true);
}

// ---------------------------------------------------------------- the request

KImage* KTool::TrailsSource() {
  auto* image = dynamic_cast<KEffectImage*>(effect);
  // Without a source there is nothing to merge; without a buffer there is no trail yet.
  if (!settings.trails || !image || !sourceImage || !image->BufferTrailsGet()) return nullptr;
  // Memory running short throws (KImage): held, so that nothing made here is lost then.
  std::unique_ptr<KImage> copy(image->BufferTrailsGet()->CopyOf());
  if (!copy) return nullptr;
  copy->Multiply(settings.fade);
  if (!copy->SameSize(sourceImage)) {
    copy.reset(copy->ResizeOf(sourceImage->width, sourceImage->height));
    if (!copy) return nullptr;
  }
  copy->MergePixel(sourceImage, 1.0, 0.0);
  return copy.release();
}

KProcessImage* KTool::MakeRunner(KImage* source) {
  switch (effect->ProcessType()) {
    case 0:
      if (auto* e = dynamic_cast<KEffectColor*>(effect))
        return new KProcessImageColor(source, &destinationImage, e, settings);
      break;
    case 2:
      if (auto* e = dynamic_cast<KEffectWarp*>(effect))
        return new KProcessImageInverse(source, &destinationImage, e, settings);
      break;
    case 4:
      if (auto* e = dynamic_cast<KEffectPixel*>(effect))
        return new KProcessImagePixel(source, &destinationImage, e, settings);
      break;
    case 5:
      if (auto* e = dynamic_cast<KEffectPosition*>(effect))
        return new KProcessImagePosition(source, &destinationImage, e, settings);
      break;
    case 6:
      if (auto* e = dynamic_cast<KEffectImage*>(effect))
        return new KProcessImageShape(source, &destinationImage, e, settings);
      break;
    case 7:
      if (auto* e = dynamic_cast<KEffectThreads*>(effect))
        return new KProcessImageThreads(source, &destinationImage, e, settings);
      break;
    default:
      break;
  }
  return nullptr;
}

void KTool::RunImageStep(Dovado::ThreadedOperator* op, Request* request) {
  KImage* merged = TrailsSource();
  KImage* source = merged ? merged : sourceImage;
  const int type = effect->ProcessType();
  // A source tool's source is its destination: an effect that replaces the destination in Done
  // replaces the source with it.
  const bool aliased = sourceImage == destinationImage;
  try {
    if ((runner = MakeRunner(source)) == nullptr) {
      // Never hand the input on as if a kind without a runner had worked.
      request->SetFailed("kind " + std::to_string(type) + " of this tool has no image runner");
    } else if (!effect->stepFailure.empty()) {
      // The effect's Init refused the step (a typed count past its bound, say): no pass runs and
      // nothing is handed on.
      request->SetFailed(effect->stepFailure);
      KSAFE_DELETE(runner);
    } else {
      if (settings.multiThreading && op) {
        for (pass = 0; pass < runner->GetStepCount(); ++pass) {
          runner->Init(pass);
          op->DoMultiProcess(request, runner->GetThreadCount(pass));
          runner->Done(pass);
        }
      } else {
        runner->Process();
      }
      // The effect's Done runs here, where what goes wrong in it can fail the request.
      runner->Finish();
      KSAFE_DELETE(runner);
      pass = 0;
      // A pass that found the step cannot be done (a shape past its bound, say) said why; its
      // image is not handed on.
      if (!effect->stepFailure.empty()) request->SetFailed(effect->stepFailure);
    }
  } catch (...) {
    // Memory ran out in a pass: the runner and the merged source go, and the source follows a
    // destination that Done may have replaced, so that the clean-up frees each image once.
    KSAFE_DELETE(runner);
    pass = 0;
    if (aliased) sourceImage = destinationImage;
    delete merged;
    throw;
  }
  if (aliased) sourceImage = destinationImage;
  delete merged;
  if (auto* image = dynamic_cast<KEffectImage*>(effect))
    image->BufferTrailsSet(settings.trails && destinationImage ? destinationImage->CopyOf() : nullptr);
  if (mainOutput && !request->IsFailed()) {
    Dovado::Image* out = destinationImage ? destinationImage->FImage() : nullptr;
    // The host takes the wrapper's reference over, also when it cannot store it (it gives it back
    // then): the wrapper lets go first.
    if (out) destinationImage->FImageRelease();
    request->SetOutputData(mainOutput, out);
  }
}

namespace {

// The failure for the first data, shape or region output past its bound (see KValueBounds.h),
// naming the tool and the output; empty when every output is within its bound. Each input is
// within the same bounds, so what the step made to get here is bounded by a few times them.
std::string OutputPastBounds(const KEffect& effect, const char* tool) {
  std::string why;
  for (KOutput* o = effect.FirstOutput(); o && why.empty(); o = o->Next()) {
    if (!o->target) continue;
    const char* name = o->name.Get();
    switch (o->kind) {
      case KPT_Data:
        if (const KData* data = *static_cast<KData**>(o->target)) {
          if (KWorkBound::Check(int64_t(data->channels.size()), kMaxDataChannels, tool, name, "channels", why))
            KWorkBound::Check(KDataElementCount(data), kMaxDataElements, tool, name, "elements", why);
        }
        break;
      case KPT_Shape:
        if (const KShapeGroup* group = *static_cast<KShapeGroup**>(o->target)) {
          if (KWorkBound::Check(int64_t(group->lists.size()), kMaxShapeLists, tool, name, "lists", why))
            KWorkBound::Check(KShapePointCount(group), kMaxShapePoints, tool, name, "points", why);
        }
        break;
      case KPT_Region3D:
        if (const KRegion3D* region = *static_cast<KRegion3D**>(o->target))
          KWorkBound::Check(region->NodeCount(), kMaxRegionNodes, tool, name, "regions", why);
        break;
      default: break;
    }
  }
  return why;
}

}  // namespace

void KTool::HandOverOutputs(Request* request) {
  for (KOutput* o = effect->FirstOutput(); o; o = o->Next()) {
    if (!o->output) continue;
    Parameter* p = nullptr;
    switch (o->kind) {
      case KPT_Data:
        p = new KDataParameter(o->target ? *static_cast<KData**>(o->target) : nullptr, true);
        break;
      case KPT_Float:
        p = new Dovado::Number(o->target ? double(*static_cast<float*>(o->target)) : 0.0);
        break;
      case KPT_Region3D:
        p = new KRegion3DParameter(o->target ? *static_cast<KRegion3D**>(o->target) : nullptr, true);
        break;
      case KPT_Shape:
        p = new KShapeParameter(o->target ? *static_cast<KShapeGroup**>(o->target) : nullptr, true);
        break;
      case KPT_Text:
        p = o->target ? new Dovado::Text(*static_cast<Dovado::StringT<char>*>(o->target)) : new Dovado::Text();
        break;
      default:
        continue;
    }
    // The host allocator answers null when memory is short: the step fails then, as an output
    // left empty would pass for a result.
    if (!p) throw std::bad_alloc();
    request->SetOutputData(o->output, p);
  }
}

void KTool::ProcessDo(Dovado::ThreadedOperator* op, Request* request, bool cleanUp) {
  if (!effect || !request) return;
  try {
    ProcessSetData(op, request, int(proxyScale), fieldMode > 0, fieldNumber, pixelAspectX, pixelAspectY);
    effect->stepFailure.clear();
    if (DeclaresImage() && (destinationImage || effect->GetFlag(KPF_ImageOptional))) RunImageStep(op, request);
    // An image step that could not be done (its Init said why) fails the request as ProcessData would.
    if (effect->stepFailure.empty()) effect->ProcessData();
    if (effect->stepFailure.empty()) {
      const Dovado::Registry* registry = op ? op->GetRegistry() : nullptr;
      effect->stepFailure = OutputPastBounds(*effect, registry ? registry->GetName() : "");
    }
    if (!effect->stepFailure.empty())
      request->SetFailed(effect->stepFailure);
    else
      HandOverOutputs(request);
  } catch (...) {
    // Memory ran out part-way: what this request made goes now, as no later step of it frees it
    // and the tool may be gone before its next request.
    ProcessCleanUp();
    throw;
  }
  if (cleanUp) ProcessCleanUp();
}

void KTool::FreeObjectTargets() {
  for (KInput* k = inputs.First(); k; k = k->Next()) {
    KParameter* p = k->parameter;
    if (!p || !p->target) continue;
    if (p->type == KPT_Image) KSAFE_DELETE(*static_cast<KImage**>(p->target));
    if (p->type == KPT_Curve) KSAFE_DELETE(*static_cast<KLookUpTable**>(p->target));
    if (p->type == KPT_Data) FreeData(p->target);
    if (p->type == KPT_Shape) FreeShape(p->target);
    if (p->type == KPT_Region3D) FreeRegion(p->target);
  }
  KSAFE_DELETE(settings.warpMask);
}

void KTool::ProcessCleanUp() {
  if (sourceImage != destinationImage) KSAFE_DELETE(sourceImage);
  sourceImage = nullptr;
  KSAFE_DELETE(destinationImage);
  FreeObjectTargets();
  if (auto* image = dynamic_cast<KEffectImage*>(effect)) image->ImagesRelease();
}

// ---------------------------------------------------------------- notification

void KTool::NotifyStandard(Input* input, Parameter* parameter) {
  double n = 0.0;
  if (!NumberOf(parameter, n)) return;
  if (input == colorSpaceInput && redInput && greenInput && blueInput) {
    static const char* const names[8][3] = {{"Red", "Green", "Blue"}, {"H", "L", "S"}, {"Y", "U", "V"},
                                            {"Y", "I", "Q"},         {"C", "M", "Y"}, {"H", "S", "V"},
                                            {"X", "Y", "Z"},         {"L", "A", "B"}};
    const int space = SaturatedInt(n);
    if (space < 0 || space > 7) return;
    Input* const channels[3] = {redInput, greenInput, blueInput};
    for (int c = 0; c < 3; ++c) channels[c]->SetAttrsTagList(Dovado::TagList{{kInputName, names[space][c]}});
  } else if (input == trailsInput) {
    for (Input* i : {fadeInput, resetInput})
      if (i) i->SetAttrsTagList(Dovado::TagList{{kInputVisible, n > 0.5 ? 1 : 0}});
  } else if (input == resetInput && SaturatedInt(n + 0.1) > 0) {
    if (auto* image = dynamic_cast<KEffectImage*>(effect)) image->BufferTrailsSet(nullptr);
  }
}

void KTool::NotifyEffect(Input* input, Parameter* parameter, float time) {
  for (KInput* k = inputs.First(); k; k = k->Next()) {
    KParameter* p = k->parameter;
    if (k->input != input || !p || !p->Has(KPFL_Notify)) continue;
    KParameterValue value;
    double n = 0.0;
    if (p->type == KPT_Image) {
      // A disconnection arrives as null and is told to the effect as "no image".
      value.image = ImageFromHost(ImageOf(parameter), false);
    } else if (NumberOf(parameter, n)) {
      value.value = float(n);
      value.number = SaturatedInt(value.value + 0.5f);
    } else {
      continue;
    }
    // A colour or range channel is told by its own id, so the effect knows which one changed.
    // Held: a change the inputs cannot take for want of memory frees the messages.
    const std::unique_ptr<KMessageList> messages(effect->AffectInputs(k->DeclaredId(), value));
    if (!messages) continue;
    for (KMessage* m = messages->First(); m; m = m->Next()) {
      if (m->type == KMT_Visible) inputs.SetVisibility(m->id, m->value.number > 0);
      if (m->type == KMT_Name) inputs.SetName(m->id, m->value);
      if (m->type == KMT_Value) inputs.SetValue(m->id, m->value, time);
    }
  }
}

void KTool::Notify(Input* input, Parameter* parameter, float time) {
  if (parameter) NotifyStandard(input, parameter);
  if (effect) NotifyEffect(input, parameter, time);
}
