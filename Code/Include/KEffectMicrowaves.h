#pragma once
// The "Microwaves" tool: accumulates light rays. Each pixel adds its own (edge-filtered, masked)
// brightness to the decayed value one ring further in, giving streaks that radiate from the
// centre; the input can then be laid under the rays. The ring walk runs as one task.
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectMicrowaves : public KEffectThreads {
 public:
  enum Shape { kSquare = 0, kRound = 1, kAxial = 2 };

  KImage* mask = nullptr;
  KVector2 centre{0.5f, 0.5f};
  int shape = kSquare;
  float blendOriginal = 1.0f;
  float edges = 0.0f;
  float brightness = 0.05f;
  float length = 0.5f;
  float exponent = 2.0f;
  // Derived by Init.
  float attenuation = 0.5f;
  float decay = 0.0f;
  // Owned from Init to Done.
  KImage* source = nullptr;

  KEffectMicrowaves();
  ~KEffectMicrowaves();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  int StepCount() override { return 2; }
  int ThreadCount(int step) override { return step == 0 ? 1 : height; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  void Walk(KImage* out);
  void Blend(int y, KImage* in, KImage* out) const;
};
