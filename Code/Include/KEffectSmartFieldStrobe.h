#pragma once
// The "Smart Field Strobe" tool: one field of an interlaced frame is replaced by the average of the
// rows above and below, weighted per pixel by a motion mask measured against the previous and the
// next frame.
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KRange.h"

class KImage;

class KEffectSmartFieldStrobe : public KEffectThreads {
 public:
  enum Adjust { kNot = 0, kTimeSpeed = 1, kTimeStretch = 2 };

  // The "Strip field" choice, rewritten by Init into the row parity (0 or 1) that is replaced.
  int strip = 2;
  bool alphaOutput = false;
  float blur = 0.0f;
  float contractExpand = 0.0f;
  float gamma = 1.0f;
  // Declared; no step reads it.
  float classicSmart = 1.0f;
  float speed = 1.0f;
  float sourceTime = 0.0f;
  int adjust = kNot;
  KRange levels = KRange(0.015f, 0.15f);
  int low32 = 0;
  int high32 = 65535;
  // The motion mask in its alpha; made in Init.
  KImage* work = nullptr;

  KEffectSmartFieldStrobe();
  ~KEffectSmartFieldStrobe();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetInputTimes(unsigned input, float time, float* times) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  int StepCount() override { return 3; }
  int ThreadCount(int step) override { return step == 1 ? 1 : height; }
  bool Init(KImage* source) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** destination) override;

  // The source time the frames are read around.
  float SourceTime(float time) const;

 private:
  template <class P>
  void Motion(int y);
  void Mask();
  template <class P>
  void Strobe(int y, KImage* in, KImage* out) const;
};
