#pragma once
// The "Deflicker" tool: evens out brightness changes between frames. The pixel pass builds a
// reference frame (a fixed frame, a blend of the two key frames around the current time, the
// mean of neighbouring frames, or an external image); Done then pulls the current frame towards
// it by one offset or factor for the whole frame (or measured in rectangles), or zone by zone
// through blurred copies.
#include <memory>
#include <vector>

#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectDeflicker : public KEffectPixel {
 public:
  static constexpr int kSlots = 129;
  enum Reference { kFixedTime = 0, kTimeSteps = 1, kAverage = 2, kExternal = 3 };
  enum Type { kGlobal = 0, kZoned = 1 };
  enum Operation { kAdd = 0, kMultiply = 1 };

  int reference = kFixedTime;
  float referenceTime = 0.0f;
  float timeStep = 25.0f;
  int framesBefore = 4;
  int framesAfter = 4;
  int type = kGlobal;
  int basedOn = 0;
  KVector2 referenceCentre{0.5f, 0.5f};
  float referenceWidth = 0.5f;
  float referenceHeight = 0.5f;
  bool lock = true;
  KVector2 correctingCentre{0.5f, 0.5f};
  float correctingWidth = 0.5f;
  float correctingHeight = 0.5f;
  int operation = kMultiply;
  float detail = 1.0f;
  KImage* referenceImage = nullptr;

  KEffectDeflicker();
  ~KEffectDeflicker();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetInputTimes(unsigned input, float time, float* times) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // "Reference Time" brought to or below 0 by whole time steps, and the time step used; the
  // frames asked for and the blend weight both come from them.
  static double ReducedReference(double referenceTime, double& step);

 private:
  // The cached states of the inputs that decide what the rectangles show.
  bool m_Lock = true;
  int m_Type = kGlobal;
  int m_BasedOn = 0;
  float m_Weight = 0.0f;
  KImage* m_Slot1 = nullptr;
  KImage* m_Slot2 = nullptr;
  KImage* m_Neighbours[kSlots] = {};
  int m_NeighbourCount = 0;
  float m_ZoneBlur = 100.0f;
  KImage* m_Blurred = nullptr;
  // The reference ("Reference image") read by the pixels: itself, or resampled to the frame's size.
  KImage* m_External = nullptr;
  // Reference frames of another size than the current one, resampled to its size for this frame.
  std::vector<std::unique_ptr<KImage>> m_Resampled;

  KMessageList* RectangleMessages(bool global, bool rectangle, bool operationShown) const;
  template <class P>
  P Reference(int x, int y) const;
};
