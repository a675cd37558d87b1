#pragma once
// The "Merge and Bone" tool: places a foreground image in 3-D over the main input through the
// camera of the Planes tool, and adds light wrap both ways: a blurred glow of the foreground
// spills onto the background around it, one of the background into the foreground's edges.
// F renders the placed foreground alone; Done makes the wraps and composites onto the copy of
// the background that Init keeps.
#include <cstdint>

#include "KEffectPixel.h"
#include "KPlanePlacement.h"
#include "KProcessNameType.h"

class KEffectMergeAndBone : public KEffectPixel {
 public:
  // Each wrap step blurs the whole frame once: steps past kMaxWrapSteps, or steps times frame
  // pixels past kMaxWrapPixels (32 steps at 4K, 129 at 1920 x 1080), fail the step with a message.
  static constexpr int64_t kMaxWrapSteps = 1024;
  static constexpr int64_t kMaxWrapPixels = int64_t(1) << 28;

  // One direction of light wrap.
  struct Wrap {
    float amount = 0.0f;
    bool lockSize = true;
    float sizeX = 5.0f;
    float sizeY = 5.0f;
    int steps = 1;
    float spread = 1.0f;
  };

  // ---- inputs
  KImage* foreground = nullptr;
  KPlaneSettings place;
  bool lockSize = true;
  Wrap wrapForeground;
  Wrap wrapBackground;
  KSceneCamera scene;
  int filtering = 2;
  int edges = 0;

  // ---- prepared by Init
  KPlanePlacement placement;
  float clipDepth = -1.0f;
  // Owned from Init to Done of one request.
  KImage* background = nullptr;

  KEffectMergeAndBone();
  ~KEffectMergeAndBone();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  template <class P>
  P Placed(int x, int y) const;
  // The glow of glowSource at growing blur sizes, masked by mask (kept outside it when invert),
  // scaled by the wrap amount and merged over onto.
  static bool AddGlow(const Wrap& wrap, const KImage& glowSource, const KImage& mask, bool invert, KImage& onto);
};
