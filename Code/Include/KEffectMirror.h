#pragma once
// The "Mirror" tool: the side to the left of the line from "Mirror Left" to "Mirror Right" shows
// the other side reflected across the line (or the whole image is reflected).
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectMirror : public KEffectWarp {
 public:
  bool mirrorAll = false;
  KVector2 left;
  KVector2 right;

  KEffectMirror();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  KVector2 direction;
  KVector2 normal;
};
