#pragma once
// The "Bevel" tool: blurs the alpha into soft shoulders and shades the colour by how far the
// surface normal of that blurred alpha faces a distant light.
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KLookUpTable;

class KEffectBevel : public KEffectPixel {
 public:
  int filter = 1;
  bool lock = true;
  float sizeX = 5.0f;
  float sizeY = 5.0f;
  float heightScale = 0.1f;
  bool useShape = false;
  KLookUpTable* shape = nullptr;
  int lightType = 0;
  KVector2 lightPosition{0.25f, 0.25f};

  KEffectBevel();
  ~KEffectBevel();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // "Box", "Soften", "Bartlett", "Gaussian" as blur types; 0 for quick requests.
  static int BlurTypeOf(int filter, bool quick);

 private:
  KVector3 m_Light{0.0f, 0.0f, 0.0f};
  KImage* m_Blurred = nullptr;

  float Factor(int x, int y) const;
};
