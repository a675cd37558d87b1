/*
 * Shades colour by a bevel of the alpha. Init blurs the source into m_Blurred and builds a unit
 * light vector. F and FFlt multiply R, G and B by the dot product of the blurred surface's normal
 * with that light, and alpha is left unchanged. m_Blurred is freed in Done, at the next Init and
 * in the destructor.
 */
#include "KEffectBevel.h"

#include "KCore.h"
#include "KImage.h"

namespace {

float Dot(const KVector3& a, const KVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Truncates a shaded value into 0 to 65535; NaN fails the first test and gives 0.
uint32_t Code(float v) { return v > 0.0f ? (v < 65535.0f ? uint32_t(v) : 65535u) : 0u; }

}  // namespace

KEffectBevel::KEffectBevel() {
  parameters.AddChapter("Bevel");
  parameters.AddButtons(&filter, 1, "Bevel Filter", KId("BeFi"), 0, "Box", "Soften", "Bartlett", "Gaussian", "[end]");
  parameters.AddCheckbox(&lock, true, "Lock X/Y", KId("BeLo"), KPFL_Notify, 1);
  parameters.AddSlider(&sizeX, 5.0f, "Bevel Size", KId("BeSX"), KPFL_SoftMaximum, 0.0, 100.0);
  parameters.AddSlider(&sizeY, 5.0f, "Bevel Size Y", KId("BeSY"), KPFL_SoftMaximum, 0.0, 100.0);
  parameters.AddSlider(&heightScale, 0.1f, "Height", KId("BeHe"), KPFL_SoftMaximum, 0.0001, 1.0);
  parameters.AddChapter("Shape");
  parameters.AddCheckbox(&useShape, false, "Use Shape", KId("ShUs"), 0, 1);
  parameters.AddCurve(&shape, "Shape", KId("Shap"), 0, KColor(0.5f, 0, 1, 0));
  parameters.AddChapter("Light");
  parameters.AddButtons(&lightType, 0, "Type", KId("LiTy"), KPFL_Hidden, "Distant", "Point", "Spot", "[end]");
  parameters.AddPoint(&lightPosition, KVector2(0.25f, 0.25f), "Light Position", KId("LiPo"), KPFL_Viewer, KPOT_Frame);
}

KEffectBevel::~KEffectBevel() { KSAFE_DELETE(m_Blurred); }

const char* KEffectBevel::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectBevel::Name(KProcessNameType which) { return which == KPN_ShortName ? "Bvl" : "Bevel"; }

int KEffectBevel::BlurTypeOf(int choice, bool quick) {
  // Quick requests use blur type 0 whatever the filter; choices outside 1 to 3 also give 0.
  if (quick) return 0;
  switch (choice) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

KMessageList* KEffectBevel::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("BeLo")) return KEffectPixel::AffectInputs(id, value);
  auto* messages = new KMessageList;
  // Locking X and Y hides the separate Y size.
  messages->AddLast(new KMessage(KMT_Visible, KId("BeSY"), value.number == 0 ? 1.0f : 0.0f));
  return messages;
}

bool KEffectBevel::Init(KImage* source) {
  KEffectPixel::Init(source);
  KSAFE_DELETE(m_Blurred);
  const float ySize = lock ? sizeX : sizeY;
  // With both blur sizes at 0 there is no bevel, and Init fails.
  if (!source || (sizeX == 0.0f && ySize == 0.0f)) return false;
  m_Light = KVector3(0.0f, 0.0f, 0.0f);
  if (lightType == 0)
    m_Light = KVector3(2.0f * lightPosition.x - 1.0f, (2.0f * lightPosition.y - 1.0f) / frameAspect, 0.2f);
  m_Light = m_Light.Normalize();
  m_Blurred = source->BlurOf(sizeX, ySize, BlurTypeOf(filter, settings.quick), 8, 1.0, 1.0);
  return m_Blurred != nullptr;
}

float KEffectBevel::Factor(int x, int y) const {
  const KVector3 n = m_Blurred->GetNormal(x, y, 3, heightScale, useShape ? shape : nullptr);
  return Dot(n, m_Light);
}

Dovado::Pixel KEffectBevel::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  in->GetPixel(x, y, p);
  const float f = Factor(x, y);
  // A negative factor clamps to 0 and a large one to 65535; the float path below keeps any value.
  p.R = Code(float(p.R) * f);
  p.G = Code(float(p.G) * f);
  p.B = Code(float(p.B) * f);
  return p;
}

Dovado::FltPixel KEffectBevel::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  const float f = Factor(x, y);
  p.R *= f;
  p.G *= f;
  p.B *= f;
  return p;
}

void KEffectBevel::Done(KImage** destination) {
  KSAFE_DELETE(m_Blurred);
  KEffectPixel::Done(destination);
}
