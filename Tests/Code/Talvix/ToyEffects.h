#pragma once
// Small effects of every kind that declare one of each parameter kind between them, for the
// tests of input building.
#include <Dovado/StringT.h>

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

}  // namespace ToyEffects
