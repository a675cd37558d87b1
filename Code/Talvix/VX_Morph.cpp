/*
 * Warps a source image by a morph specification read from the setup input. When a target image is
 * connected, it warps the target toward the same warp amount and dissolves it over the result,
 * either evenly or through a fade map's alpha. The constructor builds the Setup page, and
 * NotifyChanged keeps the fade and warp-type inputs shown or hidden to match the lock and fadeType
 * values it stores. Process runs Morph, which reads values through Number and builds each pass in
 * RunPass from a warp made by GetWarp; every return path, and every exception through Process,
 * ends in ProcessCleanUp.
 */
#include "VX_Morph.h"

#include <Dovado/Link.h>
#include <Dovado/Request.h>
#include <Dovado/Tags.h>

#include <cmath>
#include <memory>

#include "KCore.h"
#include "KImage.h"
#include "KParameter.h"
#include "KProcessImageInverse.h"
#include "KRegistration.h"
#include "KWarpField.h"
#include "KWarpRadial.h"
#include "MW_Parameter.h"

using Dovado::ID;
using Dovado::Input;
using Dovado::TagList;

namespace {

constexpr ID kMorphType{"VessikLantry.VX_MorphParameter"};
constexpr ID kMorphControl{"VessikLantry.VX_MorphControl"};
// Equals the float machine epsilon; Choice adds it so that a button value stored just below a
// whole number still truncates to that number.
constexpr float kEpsilon = 1.1920929e-7f;

// Example: a stored 0.99999994 plus the epsilon comes out as 1.0 in float, so the choice is 1, not
// 0.
int Choice(double value) { return int(float(value) + kEpsilon); }

void Show(Input* input, bool show) {
  if (input) input->SetAttrsTagList(TagList{{Dovado::INP_Visible, show ? 1 : 0}});
}

// D(x): x / 65535 to the nearest integer.
inline uint32_t Div65535(uint64_t x) { return uint32_t(((x + 32768) + ((x + 32768) >> 16)) >> 16); }

}  // namespace

VX_Morph::VX_Morph(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const TagList& tags)
    : VX_ThreadedOperator(reg, table, tags) {
  hostOperator = this;
  // The Setup page inputs come first, then the common control page and the shared inputs, with
  // undersampling defaulting to 4.
  AddMorphInputs(table);
  AddControlPageVX();
  AddInputVX(KPS_UnderSample, 4.0f);
  AddInputVX(KPS_Filtering, kOwnDefault);
  AddInputVX(KPS_Edges, kOwnDefault);
  AddInputVX(KPS_WarpMask, kOwnDefault);
  AddInputVX(KPS_Image, kOwnDefault);
  mainOutput = AddOutput_Image();
  // Visibility starts from the initial lock and fadeType values and from warp type 0 (Field), the
  // Warp Type default.
  ShowFadeInputs();
  ShowWarpTypeInputs(0);
}

VX_Morph::~VX_Morph() { FreeObjectTargets(); }

void VX_Morph::AddMorphInputs(const Dovado::ScriptVal& table) {
  AddControlPageTagList("Setup", TagList{{Dovado::PAGE_ChapterID, ID("Setup")}});
  TagList setup{{Dovado::LINK_DataType, kMorphType},
                {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Label},
                {Dovado::INP_PreviewControl, kMorphControl},
                {Dovado::INP_Required, 0}};
  if (table.IsNil()) setup.Add(Dovado::INP_CurveClass, Dovado::CLSID_LUT_Bezier);
  nextInputID = "Morph Setup";
  setupInput = AddInput_Basic("Morph/warp setup", setup);
  nextInputID = "MeCu";
  subdivisionsInput = AddInput_SliderInt("Curve subdivisions", KPFL_SoftMaximum, 4, 1, 20);
  // The viewer control draws curves with the same subdivision count.
  if (setupInput && subdivisionsInput)
    setupInput->SetAttrsTagList(TagList{{Dovado::INP_WatchedInput, static_cast<const void*>(subdivisionsInput)}});
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  nextInputID = "MWL0";
  lockInput = AddInput_Checkbox("Lock warp and fade", KPFL_Notify, true, 1.0f);
  nextInputID = "MWM0";
  warpInput = AddInput_Slider("Warp", soft, 1.0f, 0.0f, 1.0f);
  nextInputID = "MFT0";
  fadeTypeInput = AddInput_Buttons("Fade Type", KPFL_Notify, 0.0f, {"Slider", "Map"});
  nextInputID = "MWF0";
  fadeSliderInput = AddInput_Slider("Fade", soft, 1.0f, 0.0f, 1.0f);
  nextInputID = "MFM0";
  fadeMapInput = AddInput_Image("Fade map", 0, 0);
  nextInputID = "MWWT";
  warpTypeInput = AddInput_Buttons("Warp Type", KPFL_Notify, 0.0f, {"Field", "Radial"});
  nextInputID = "MoPA";
  adherenceInput = AddInput_Slider("Adherence", soft, 0.0001f, 0.0f, 2.0f);
  nextInputID = "MoPB";
  localityInput = AddInput_Slider("Locality", soft, 1.5f, 0.0f, 15.0f);
  nextInputID = "MoPP";
  lengthInfluenceInput = AddInput_Slider("Length Influence", soft, 0.0f, 0.0f, 5.0f);
  nextInputID = "MoPR";
  radiusInput = AddInput_Slider("Radius", soft, 0.0f, 0.0f, 1.0f);
  targetInput = AddInput_Image("Morph target", KPFL_MainInput, 2);
}

void VX_Morph::ShowFadeInputs() {
  // When locked, all three fade inputs are hidden, because Morph then takes the fade from the
  // warp; otherwise Fade Type shows the slider (0) or the map (1).
  Show(fadeTypeInput, !lock);
  Show(fadeSliderInput, !lock && fadeType == 0);
  Show(fadeMapInput, !lock && fadeType == 1);
}

void VX_Morph::ShowWarpTypeInputs(int type) {
  // Field (0) shows its three tuning sliders and Radial (1) shows only Radius; any other value
  // hides all four.
  for (Input* input : {adherenceInput, localityInput, lengthInfluenceInput}) Show(input, type == 0);
  Show(radiusInput, type == 1);
}

void VX_Morph::NotifyChanged(Input* input, Dovado::Parameter* parameter, double time, TagList* tags) {
  // Only Number parameters update the visibility state, but every change still reaches the base
  // class.
  if (const auto* number = dynamic_cast<Dovado::Number*>(parameter)) {
    const double v = number->Value;
    if (input == warpTypeInput) {
      ShowWarpTypeInputs(Choice(v));
    } else if (input == lockInput) {
      // Any value above 0.5 counts as locked, the same threshold Morph uses.
      lock = v > 0.5;
      ShowFadeInputs();
    } else if (input == fadeTypeInput) {
      fadeType = Choice(v);
      ShowFadeInputs();
    }
  }
  VX_ThreadedOperator::NotifyChanged(input, parameter, time, tags);
}

double VX_Morph::Number(Dovado::Request* request, Input* input, double def) const {
  const auto* n = input ? dynamic_cast<Dovado::Number*>(request->GetInputData(input, 0)) : nullptr;
  // Falls back to def when the input is null, its data is not a Number, or the value is NaN or
  // infinite; a NaN warp therefore becomes 1.0 in Morph.
  return n && std::isfinite(n->Value) ? n->Value : def;
}

KWarpSpecification* VX_Morph::GetWarp(Dovado::Request* request, KSpecification* spec) {
  // With no destination image yet, the aspect is 1.
  const float aspect = destinationImage ? destinationImage->FrameAspect() : 1.0f;
  // Held while the inputs are read: memory running out there frees the warp.
  if (Choice(Number(request, warpTypeInput, 0.0)) == 1) {
    auto radial = std::make_unique<KWarpRadial>(spec, aspect);
    radial->radius = float(Number(request, radiusInput, 0.0));
    return radial.release();
  }
  auto field = std::make_unique<KWarpField>(spec, aspect);
  field->adherence = float(Number(request, adherenceInput, 0.0001));
  field->locality = float(Number(request, localityInput, 1.5));
  field->lengthInfluence = float(Number(request, lengthInfluenceInput, 0.0));
  return field.release();
}

void VX_Morph::RunPass(Dovado::Request* request, KImage* from, KImage** into, KSpecification* spec, float t1,
                       float t2) {
  // The interpolated specification and the warp built on it are owned here and freed when the call
  // ends, on both the normal and the exceptional path.
  const std::unique_ptr<KSpecification> moved(spec->SpacialInterpolate(t1, t2));
  const std::unique_ptr<KWarpSpecification> warp(GetWarp(request, moved.get()));
  runner = new KProcessImageInverse(from, into, warp.get(), settings);
  try {
    // Each step runs Init, the threaded work and Done in that order; pass holds the current step
    // during DoMultiProcess and goes back to 0 on each exit.
    for (pass = 0; pass < runner->GetStepCount(); ++pass) {
      runner->Init(pass);
      DoMultiProcess(request, runner->GetThreadCount(pass));
      runner->Done(pass);
    }
    runner->Finish();
  } catch (...) {
    // Memory ran out in a pass or in Done: the runner goes before the warp it uses.
    KSAFE_DELETE(runner);
    pass = 0;
    throw;
  }
  // The runner hands the warp its Done before the warp goes.
  KSAFE_DELETE(runner);
  pass = 0;
}

void VX_Morph::Dissolve(KImage* target, KImage* fadeMap, float fade, bool byMap) {
  KImage* d = destinationImage;
  if (!byMap) {
    // Without a map, the whole image blends with the target by the single fade value.
    d->BlendWith(target, fade);
    return;
  }
  const bool isFloat = sourceImage->IsFloat();
  for (int y = 0; y < d->height; ++y)
    for (int x = 0; x < d->width; ++x) {
      if (isFloat) {
        Dovado::FltPixel p, t, m;
        d->GetPixel(x, y, p);
        target->GetPixel(x, y, t);
        fadeMap->GetPixel(x, y, m);
        // The fade map's alpha weighs the target against the warped source at each pixel: alpha 0
        // keeps the source, 1 takes the target.
        const float a = m.A;
        p.R = p.R * (1.0f - a) + t.R * a;
        p.G = p.G * (1.0f - a) + t.G * a;
        p.B = p.B * (1.0f - a) + t.B * a;
        p.A = p.A * (1.0f - a) + t.A * a;
        d->SetPixel(x, y, p);
      } else {
        Dovado::Pixel p, t, m;
        d->GetPixel(x, y, p);
        target->GetPixel(x, y, t);
        fadeMap->GetPixel(x, y, m);
        // The weights a and b add up to 65535. Example: a 16384, b 49151, source red 65535, target
        // red 0: D(65535·49151) is 49151 and D(0) is 0, so red becomes 49151, about three
        // quarters.
        const uint64_t a = m.A, b = 65535 - a;
        p.R = uint16_t(Div65535(p.R * b) + Div65535(t.R * a));
        p.G = uint16_t(Div65535(p.G * b) + Div65535(t.G * a));
        p.B = uint16_t(Div65535(p.B * b) + Div65535(t.B * a));
        p.A = uint16_t(Div65535(p.A * b) + Div65535(t.A * a));
        d->SetPixel(x, y, p);
      }
    }
}

void VX_Morph::Process(Dovado::Request* request) {
  try {
    Morph(request);
  } catch (...) {
    // Memory ran out part-way: what this request made goes now, as no later step of it frees it.
    ProcessCleanUp();
    throw;
  }
}

void VX_Morph::Morph(Dovado::Request* request) {
  // Sets sourceImage and destinationImage from the request; if either stays null, the call ends
  // without output.
  ProcessSetData(this, request, int(proxyScale), fieldMode > 0, fieldNumber, pixelAspectX, pixelAspectY);
  auto* parameter = dynamic_cast<MW_Parameter*>(request->GetInputData(setupInput, 0));
  KSpecification* spec = parameter ? parameter->specification : nullptr;
  if (!sourceImage || !destinationImage) {
    ProcessCleanUp();
    return;
  }
  // A missing specification marks the request as failed with a message, unlike missing images.
  if (!spec) {
    request->SetFailed("\"Morph/warp setup\" holds no morph specification");
    ProcessCleanUp();
    return;
  }
  std::unique_ptr<KImage> target(ImageFromHost(
      dynamic_cast<Dovado::Image*>(request->GetInputData(targetInput, 0)), false));
  // An empty or zero-sized target or fade map is dropped, and a target of another size is resized
  // to the source's size because the dissolve walks the images pixel by pixel.
  if (target && (!target->image || target->width < 1 || target->height < 1)) target.reset();
  if (target && !target->SameSize(sourceImage)) target.reset(target->ResizeOf(sourceImage->width, sourceImage->height));
  std::unique_ptr<KImage> fadeMap(ImageFromHost(
      dynamic_cast<Dovado::Image*>(request->GetInputData(fadeMapInput, 0)), false));
  if (fadeMap && (!fadeMap->image || fadeMap->width < 1 || fadeMap->height < 1)) fadeMap.reset();

  const float warp = float(Number(request, warpInput, 1.0));
  const bool locked = Number(request, lockInput, 1.0) > 0.5;
  // When locked, the fade equals the warp: a warp of 0.3 gives a fade of 0.3.
  const float fade = locked ? warp : float(Number(request, fadeSliderInput, 1.0));
  // The lock ties the fade to the warp: a fade map, even one left connected, plays no part then.
  const bool byMap = !locked && std::lround(Number(request, fadeTypeInput, 0.0)) != 0 && fadeMap;
  const double subdivisions = Number(request, subdivisionsInput, 4.0);
  // Clamped to the range 1 to 1e6 and truncated: 0.5 gives 1, 4.7 gives 4 and 1e9 gives 1000000.
  spec->subdivisions = subdivisions >= 1.0 ? int(std::min(subdivisions, 1e6)) : 1;

  // The source runs with t1 0 and the target below with t1 1, both to the same warp value over the
  // same specification.
  RunPass(request, sourceImage, &destinationImage, spec, 0.0f, warp);
  if (target && destinationImage) {
    // Memory running short here, as in the resizing of the target and the fade map to the
    // source's size, throws (KImage) rather than leaving either out.
    KImage* warped = sourceImage->LikeOf(-1, -1, -1.0f, -1.0f);
    try {
      RunPass(request, target.get(), &warped, spec, 1.0f, warp);
      if (warped) {
        // The fade map is resized only when it is actually used.
        if (byMap && !fadeMap->SameSize(sourceImage))
          fadeMap.reset(fadeMap->ResizeOf(sourceImage->width, sourceImage->height));
        if (!byMap || fadeMap) Dissolve(warped, fadeMap.get(), fade, byMap);
      }
    } catch (...) {
      delete warped;
      throw;
    }
    delete warped;
  }
  // Output is set only when no step has marked the request as failed.
  if (destinationImage && !request->IsFailed()) {
    // The host takes the reference over, also when it cannot store it: the wrapper lets go first.
    destinationImage->FImageRelease();
    request->SetOutputData(mainOutput, destinationImage->FImage());
  }
  ProcessCleanUp();
}

// ---- Registration ----

namespace {

// Factory that the registry calls to make each VX_Morph.
Dovado::Object* VX_Morph_newfunc(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const TagList& tags) {
  return KNewObject<VX_Morph>(reg, table, tags);
}

bool EnterMorph(Dovado::Registry& reg, const ID& id, const Dovado::ScriptInfo& scriptInfo) {
  // The registration runs through KRegisterGuarded, and its result becomes s_VX_MorphEntered.
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(typeid(VX_Morph), typeid(VX_ThreadedOperator));
    KRegPairs pairs;
    KAddHead(pairs, &Dovado::Operator::RegInit, &Dovado::Operator::RegCleanup, 3, &VX_ThreadedOperator::ClassID,
             &scriptInfo, "VX_Morph");
    pairs.AddFunc(RegTag_Factory, &VX_Morph_newfunc);
    pairs.AddText(RegTag_Category, "Talvix\\Image Warp");
    pairs.AddText(RegTag_Company, "Vessik Lantry");
    pairs.AddText(RegTag_URL, "http://www.vessiklantry.com");
    pairs.AddText(RegTag_ShortName, "Mor");
    // This entry gives its help before its name, unlike the catalogue's.
    pairs.AddText(RegTag_Help, "Morph or warp images");
    pairs.AddText(RegTag_Name, "Morph");
    pairs.Enter(reg, id);
  });
}

}  // namespace

ID VX_Morph::ClassID("VessikLantry.VX_Morph", true);
static Dovado::ScriptInfoT<VX_Morph> __ScriptInfo_VX_Morph(1, VX_Morph::ClassID.Text(), "", "");
Dovado::Registry VX_Morph::Reg;
// Registers VX_Morph during this file's static initialisation; ClassID, the script info and Reg
// are defined above it, so they are built before this line runs.
static const bool s_VX_MorphEntered = EnterMorph(VX_Morph::Reg, VX_Morph::ClassID, __ScriptInfo_VX_Morph);
