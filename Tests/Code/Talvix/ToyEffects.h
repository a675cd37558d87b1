#pragma once
// Small effects of every kind that declare one of each parameter kind between them, and makers
// and readers of every kind of output, for the tests of input building and of requests.
#include <Dovado/StringT.h>

#include <string>

#include "Effects3D/KEffectRegion3D.h"
#include "Effects3D/KRegion3D.h"
#include "KData.h"
#include "KEffectColor.h"
#include "KEffectData.h"
#include "KEffectNumber.h"
#include "KEffectPixel.h"
#include "KEffectPosition.h"
#include "KEffectText.h"
#include "KEffectThreads.h"
#include "KEffectWarp.h"
#include "KImage.h"
#include "KLookUpTable.h"
#include "KMessage.h"
#include "KShapeGroup.h"

namespace ToyEffects {

// Points, viewer controls, a hidden nest, a 3-D point, texts, a colour and numbered main inputs.
class ToyPixel : public KEffectPixel {
 public:
  ToyPixel() {
    parameters.AddChapter("Shape Page");
    parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cntr"), 0x4, KPOT_Aspect);
    parameters.AddSlider(&radius, 0.25f, "Radius", KId("Rads"), 0x4 | 0x100000, 0.0, 1.0);
    parameters.AddScrew(&width, 0.3f, "Box Width", KId("BoxW"), 0x4 | 0x200000 | 0x800, 0.0, 2.0);
    parameters.AddScrew(&height, 0.2f, "Box Height", KId("BoxH"), 0x4 | 0x400000 | 0x400, -1.0, 2.0);
    parameters.AddScrew(&width, 0.3f, "Box2 Width", KId("B2W "), 0x4 | 0x200000, 0.0, 2.0);
    parameters.AddScrew(&height, 0.2f, "Box2 Height", KId("B2H "), 0x4 | 0x400000, 0.0, 2.0);
    parameters.AddAngle(&angle, 30.0f, "Angle", KId("Angl"), 0x4 | 0x1000000, KAT_Radians);
    parameters.AddPoint(&offset, KVector2(0.1f, 0.0f), "Offset", KId("Offs"), 0x4 | 0x800000, KPOT_Frame);
    parameters.GroupStart("Detail (More)", KId("Detl"), 0x2);
    parameters.AddSliderInt(&count, 3, "Count", KId("Cont"), 0x1, 1, 10);
    parameters.AddCheckbox(&flip, false, "Flip", KId("Flip"), 0x10, 2);
    parameters.GroupEnd();
    parameters.AddPoint3D(&spot, KVector3(1.0f, 2.0f, 3.0f), "Spot", KId("Spot"), 0x4);
    parameters.AddText(&caption, "hi", "Caption", KId("Capt"), 0x40, 4);
    parameters.AddText(&title, "", "Title", KId("Titl"), 0, 1);
    parameters.AddText(&subtitle, "", "Subtitle", KId("Subt"), 0, 1);
    parameters.AddColor(&tint, KColor(0.1f, 0.2f, 0.3f, 0.4f), "Tint", KId("TinR"), 0x1);
    parameters.AddImage(reinterpret_cast<void**>(&extra), "Extra Image", 2, 0x8 | 0x4);
    parameters.AddData(reinterpret_cast<void**>(&table), "Table", 3, 0x8);
  }
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }

  KVector2 center, offset;
  float radius = 0, width = 0, height = 0, angle = 0;
  int count = 0;
  bool flip = false;
  KVector3 spot;
  Dovado::StringT<char> caption, title, subtitle;
  KColor tint;
  KImage* extra = nullptr;
  KData* table = nullptr;
};

// Choices and a time-dependent input, without a chapter; a later standard RGB finds the channels.
class ToyColor : public KEffectColor {
 public:
  ToyColor() {
    parameters.AddSlider(&blend, 0.5f, "Blend (Amount)", KId("Blnd"), 0x1, 0.0, 1.0);
    parameters.AddList(&mode, 1, "Mode", KId("Mode"), 0, "Add", "Multiply", "Screen", "[end]");
    parameters.AddButtons(&axis, 2, "Axis", KId("Axis"), 0x20, "X", "Y", "Z", "[end]");
    parameters.AddStandard(&channels, 1, KPS_RGB, 0);
  }
  KColor F(const KColor& c) override { return c; }

  float blend = 0;
  int mode = 0, axis = 0, channels = 0;
};

// A range, a curve, a transformation with viewer controls and the object inputs.
class ToyPosition : public KEffectPosition {
 public:
  ToyPosition() {
    KTransformation start = KParameterValue::DefaultTransformation();
    start.position3D = KVector3(0.5f, -1.0f, 2.0f);
    start.rotation = KVector3(0.1f, 0.2f, 0.3f);
    parameters.AddRange(&band, KRange(0.2f, 0.6f), "Band Start", "Band End", KId("BdSt"), KId("BdEn"), 0, 0.0, 1.0);
    parameters.AddCurve(&curve, "Falloff", KId("Fall"), 0, KColor(1, 0, 0, 1));
    parameters.AddTransformation(&place, start, "Place", KId("Plce"), 0x4 | 0x1, KTT_PositionRotation);
    parameters.AddLabel("Note", KId("Note"), 0);
    parameters.AddButton("Reset View", KId("RVw "), 0x1);
    parameters.AddMatte(reinterpret_cast<void**>(&matte), "Matte", KId("Matt"), 0);
    parameters.AddFilename(&file, "in.csv", "Source File", KId("SrcF"), 0, "*.csv");
    parameters.AddShape(&shape, "Outline", KId("Outl"), 0x4);
    parameters.AddRegion3D(&region, "Zone", KId("Zone"), 0);
  }
  Dovado::Pixel F(Dovado::Pixel& p, KVector2&) override { return p; }

  KRange band;
  KLookUpTable* curve = nullptr;
  KTransformation place;
  KImage* matte = nullptr;
  Dovado::StringT<char> file;
  void* shape = nullptr;
  void* region = nullptr;
};

// Declares sub-pixel sampling, which the warp kind's own filtering input answers.
class ToyWarp : public KEffectWarp {
 public:
  ToyWarp() { parameters.AddStandard(&sampling, 1, KPS_SubPixelSampling, 0); }
  bool F(KVector2& source, const KVector2& destination) override {
    source = destination;
    return true;
  }
  int sampling = 0;
};

// A time effect reading three frames; it switches multi-threading off by declaration.
class ToyThreads : public KEffectThreads {
 public:
  ToyThreads() {
    ImagesInitialise(3);
    parameters.AddStandard(&sampling, 0, KPS_SubPixelSampling, 0);
    parameters.AddStandard(&filtering, 2, KPS_Filtering, 0);
    parameters.AddStandard(&threads, 0, KPS_MultiThreading, 0);
    parameters.AddStandard(&space, 0, KPS_ColorSpace, 0);
    parameters.AddStandard(&unknown, 0, KParameterStandard(14), 0);
  }
  int GetInputTimes(unsigned, float time, float* times) override {
    if (times)
      for (int i = 0; i < 3; ++i) times[i] = time + float(i - 1);
    return 3;
  }
  void F(int, int, KImage*, KImage*) override {}
  int sampling = 0, filtering = 0, threads = 0, space = 0, unknown = 0;
};

// Makes its image from nothing and also reports a number.
class ToySource : public KEffectPixel {
 public:
  ToySource() { outputs.AddFloat(&level, "Level (dB)", KId("Levl"), 0); }
  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source; }
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }
  float level = 0;
};

class ToyResize : public KEffectColor {
 public:
  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Resize; }
  KColor F(const KColor& c) override { return c; }
};

class ToyOptional : public KEffectPixel {
 public:
  bool GetFlag(KProcessFlag flag) override { return flag == KPF_ImageOptional; }
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }
};

class ToyNumber : public KEffectNumber {
 public:
  ToyNumber() { parameters.AddScrewInt(&steps, 4, "Steps", KId("Stps"), 0x800, 0, 100); }
  int steps = 0;
};

class ToyText : public KEffectText {};

class ToyData : public KEffectData {
 public:
  ToyData() { parameters.AddData(reinterpret_cast<void**>(&input), "Data", 1, 0x8); }
};

// ---- One maker of each kind of output. Each value follows the request time t, so two requests
// at different times hand on different values.

// One float channel "Time" of two elements, both t.
class ToyDataMaker : public KEffectData {
 public:
  KData* FData() override {
    auto* made = new KData(0);
    auto* channel = new KDataChannel("Time", KPT_Float, 2);
    channel->SetFloatConstant(settings.time);
    made->AddChannel(channel);
    return made;
  }
};

// An open square of side t: its drawn length is 3t.
class ToyShapeMaker : public KEffect {
 public:
  ToyShapeMaker() { outputs.AddShape(reinterpret_cast<void**>(&output), "Output", KId("PShp"), 1); }
  ~ToyShapeMaker() { delete output; }
  int ProcessType() override { return 11; }
  void ProcessData() override {
    delete output;
    const float side = settings.time;
    auto* square = new KShape();
    square->MoveTo(KVector2(0.0f, 0.0f));
    square->LineTo(KVector2(side, 0.0f));
    square->LineTo(KVector2(side, side));
    square->LineTo(KVector2(0.0f, side), true);
    output = new KShapeGroup(square, false);
  }
  KShapeGroup* output = nullptr;
};

// The picture's red as a region centred on (t, 0, 0); the region keeps a use of the picture.
class ToyRegionMaker : public KEffectRegion3D {
 public:
  ToyRegionMaker() { parameters.AddImage(reinterpret_cast<void**>(&picture), "Picture", KId("Pict"), 0); }
  KRegion3D* FRegion3D() override {
    auto* made = new KRegion3D(KRT_Image);
    made->SetImage(picture, 0, 0, KRMAP_Planar, 0, 1, 1, false);
    made->Transform(KMatrix4().Move(settings.time, 0.0f, 0.0f));
    return made;
  }
  KImage* picture = nullptr;
};

class ToyNumberMaker : public KEffectNumber {
 public:
  void ProcessData() override { number = 2.0f * settings.time; }
};

class ToyTextMaker : public KEffectText {
 public:
  void ProcessData() override { text = ("t=" + std::to_string(int(settings.time))).c_str(); }
};

// Passes its image through and notes what its data, shape and region inputs held, probed the
// way the makers above define them. "Drift" depends on time, so requests check it as a time tool.
class ToyReader : public KEffectColor {
 public:
  ToyReader() {
    parameters.AddData(reinterpret_cast<void**>(&data), "Table", KId("Tabl"), 0);
    parameters.AddShape(reinterpret_cast<void**>(&shape), "Outline", KId("Outl"), 0);
    parameters.AddRegion3D(reinterpret_cast<void**>(&region), "Zone", KId("Zone"), 0);
    parameters.AddCurve(&curve, "Falloff", KId("Fall"), 0, KColor(1, 0, 0, 1));
    parameters.AddSlider(&drift, 0.0f, "Drift", KId("Drft"), KPFL_TimeDependent, 0.0, 1.0);
  }
  KColor F(const KColor& c) override { return c; }
  void ProcessData() override {
    dataSum = 0.0f;
    if (data)
      for (const KDataChannel* c : data->channels) dataSum += c->GetFloatSum();
    shapeLength = shape ? shape->LengthTotal() : -1.0f;
    regionValue = region ? region->IsIn(KVector3(settings.time, 0.0f, 0.0f)) : -1.0f;
  }
  KData* data = nullptr;
  KShapeGroup* shape = nullptr;
  KRegion3D* region = nullptr;
  KLookUpTable* curve = nullptr;
  float drift = 0.0f;
  float dataSum = 0.0f, shapeLength = 0.0f, regionValue = 0.0f;
};

// Choosing a mode renames "Amount" and sets "Amount", "Caption" and "Centre".
class ToyRenamer : public KEffectPixel {
 public:
  ToyRenamer() {
    parameters.AddList(&mode, 0, "Mode", KId("Mode"), KPFL_Notify, "Soft", "Hard", "[end]");
    parameters.AddSlider(&amount, 0.5f, "Amount", KId("Amnt"), 0, 0.0, 1.0);
    parameters.AddText(&caption, "", "Caption", KId("Capt"), 0, 1);
    parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Centre", KId("Cntr"), 0, KPOT_Frame);
  }
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override {
    if (id != KId("Mode")) return nullptr;
    const bool hard = value.number > 0;
    auto* messages = new KMessageList();
    messages->AddLast(new KMessage(KMT_Name, KId("Amnt"), hard ? "Hardness" : "Softness"));
    messages->AddLast(new KMessage(KMT_Value, KId("Amnt"), hard ? 0.75f : 0.25f));
    messages->AddLast(new KMessage(KMT_Value, KId("Capt"), hard ? "hard" : "soft"));
    messages->AddLast(new KMessage(KMT_Value, KId("Cntr"), KVector2(hard ? 0.25f : 0.5f, 0.75f)));
    return messages;
  }
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }
  int mode = 0;
  float amount = 0.0f;
  Dovado::StringT<char> caption;
  KVector2 centre;
};

}  // namespace ToyEffects
