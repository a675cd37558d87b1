#pragma once
// The "Vector Motion" tool: estimates the motion of its input at every pixel by tracking small
// patches between the frame and the frames one before and one after (KTracking), and writes it
// into the output's velocity channels in full-resolution pixels per frame. The tracked motion is
// evaluated on a grid of every s-th pixel (s the under-sample step); step 0 fills the grid rows,
// interpolating along them, and step 1 the rows between, from the grid rows step 0 wrote.
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KTracking.h"

class KEffectVectorMotion : public KEffectThreads {
 public:
  enum Direction { kBackward = 0, kBoth = 1, kForward = 2 };
  // Frame slots: the frame at t, at t - 1 and at t + 1.
  enum Slot { kCurrent = 0, kPrevious = 1, kNext = 2 };

  int direction = kBoth;
  float edgeThreshold = 0.1f;
  float edgeSeparation = 0.02f;
  float maximumDistance = 0.05f;
  float fractionToTrack = 1.0f;
  float minimumMatch = 0.5f;
  float influenceRadius = 1.5f;
  int underSample = 1;

  KEffectVectorMotion();
  ~KEffectVectorMotion();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetInputTimes(unsigned input, float time, float* times) override;
  bool GetFlag(KProcessFlag flag) override;
  int StepCount() override { return 2; }
  int ThreadCount(int) override { return height; }
  bool Init(KImage* image) override;
  void Done(KImage** destination) override;
  void F(int step, int y, KImage* source, KImage* destination) override;

  // The tracker of the present render; null outside one.
  const KTracking* Tracker() const { return tracker; }
  // The grid step of the present render.
  int Step() const { return step; }

 private:
  // The tracked motion at a pixel in full-resolution pixels per frame.
  KVector2 V(int x, int y) const;
  template <class P>
  void GridRow(int y, KImage* source, KImage* destination) const;
  template <class P>
  void BetweenRow(int y, KImage* source, KImage* destination) const;
  KImage* Slot(int slot) const;

  KTracking* tracker = nullptr;
  float scale = 1.0f;
  int step = 1;
};
