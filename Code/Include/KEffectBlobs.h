#pragma once
// The "Blobs" tool: up to 64 circular blobs in one colour that melt into each other where they come
// close, from the product of every blob's distance to its own surface.
#include "KColor.h"
#include "KEffectPosition.h"
#include "KProcessNameType.h"
#include "KRange.h"
#include "KVector.h"

class KEffectBlobs : public KEffectPosition {
 public:
  static constexpr int kMaxBlobs = 64;
  enum SizeType { kGeneral = 0, kIndividual = 1, kRandom = 2 };

  int type = 0;
  int count = 5;
  int seed = 0;
  KRange levels = KRange(0.0f, 1.0f);
  float blobiness = 0.002f;
  float gamma = 1.0f;
  float radius = 0.2f;
  float minRadius = 0.1f;
  float maxRadius = 0.3f;
  KColor color;
  KColor32 color32;
  KVector2 position[kMaxBlobs];
  int sizeType[kMaxBlobs] = {};
  float size[kMaxBlobs] = {};
  float blobPower[kMaxBlobs] = {};
  // Made in Init.
  float blobRadius[kMaxBlobs] = {};

  KEffectBlobs();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source || KEffectPosition::GetFlag(flag); }
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  using KEffectPosition::F;
  Dovado::Pixel F(Dovado::Pixel& in, KVector2& pos) override;

  // The coverage 0..1 of the colour at p.
  float Field(const KVector2& p) const;

 private:
  int Blobs() const { return count < 0 ? 0 : (count > kMaxBlobs ? kMaxBlobs : count); }
};
