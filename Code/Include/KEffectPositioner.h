#pragma once
// The "Positioner" tool: pins an image by one to four point pairs. The content found at the
// source points is moved to the destination points through a projective mapping (corner pin).
// The pinned image is the optional map laid over the input, or the input itself.
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectPositioner : public KEffectPixel {
 public:
  static constexpr int kPoints = 4;
  enum Type { kOnePoint = 0, kTwoPoint = 1, kThreePoint = 2, kFourPoint = 3 };

  // ---- inputs
  int type = kFourPoint;
  KVector2 sources[kPoints];
  KVector2 destinations[kPoints];
  int underSample = 1;
  int filtering = 1;
  int edges = 0;
  KImage* map = nullptr;

  // ---- per request
  bool mapPresent = false;
  // Borrowed: the map, or the input when no map is connected.
  KImage* pinned = nullptr;
  KMatrix3 pinMap;

  KEffectPositioner();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // Completes the four points of one set from the first ones the type uses.
  static void Complete(int type, KVector2* points);

 private:
  template <class P>
  P Sample(int x, int y) const;
};
