/*
 * Lays a highlight colour over an image where light falling on a bump map, read from a blurred
 * copy of the image, lands in a chosen range. Init frees any earlier blur, turns the light
 * position into a vector and blurs the source into m_Blurred, which this class owns. F and FFlt
 * then ask Highlight for a 0 to 1 strength per pixel and combine the colour with the pixel by the
 * Combine mode. Init must succeed before F or FFlt, since both read m_Blurred; Done and the
 * destructor free it.
 */
#include "KEffectPlastic.h"

#include <algorithm>

#include "KCore.h"
#include "KEffectBevel.h"
#include "KImage.h"

namespace {

float Dot(const KVector3& a, const KVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// Blur size Y starts hidden because Lock X/Y starts checked; the lock's KPFL_Notify flag sends its
// changes to AffectInputs.
KEffectPlastic::KEffectPlastic() {
  parameters.AddChapter("Plastic");
  parameters.AddButtons(&quality, 3, "Quality", KId("PlFi"), 0, "Box", "Soften", "Bartlett", "Gaussian", "[end]");
  parameters.AddButtonsChannel(&bumpChannel, 4, "Bump channel", KId("PlCh"), 0);
  parameters.AddCheckbox(&lock, true, "Lock X/Y", KId("PlLo"), KPFL_Notify, 1);
  parameters.AddSlider(&sizeX, 12.0f, "Blur size", KId("PlSX"), 0, 0.0, 100.0);
  parameters.AddSlider(&sizeY, 12.0f, "Blur size Y", KId("PlSY"), KPFL_Hidden, 0.0, 100.0);
  parameters.AddSlider(&bumpHeight, 0.5f, "Height", KId("PlHe"), 0, 0.0001, 1.0);
  parameters.AddRange(&range, KRange(0.9f, 1.0f), "Red low", "high", KId("PlRL"), KId("PlRH"), 0, 0.0, 1.0);
  parameters.AddColor(&colour, KColor(1, 1, 1, 1), "Color", KId("PlCR"), 0);
  parameters.AddButtons(&combine, kMerge, "Combine", KId("PlCo"), 0, "Merge", "Add", "Hightlights", "[end]");
  parameters.AddChapter("Shape");
  parameters.AddCurve(&shape, "Shape", KId("Shap"), 0, KColor(0, 0.5f, 1, 0));
  parameters.AddChapter("Light");
  parameters.AddButtons(&lightType, 0, "Type", KId("LiTy"), KPFL_Hidden, "Distant", "Point", "Spot", "[end]");
  parameters.AddPoint(&position, KVector2(0.4f, 0.4f), "Position", KId("LiPo"), KPFL_Viewer, KPOT_Frame);
  parameters.AddSlider(&lightHeight, 0.5f, "Height", KId("LiPZ"), KPFL_SoftMaximum, 0.0, 1.0);
}

KEffectPlastic::~KEffectPlastic() { KSAFE_DELETE(m_Blurred); }

const char* KEffectPlastic::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectPlastic::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pla";
    case KPN_Help: return "Put a plastic film over your image";
    default: return "Plastic";
  }
}

// Only the lock checkbox is handled here: unchecking it (value 0) shows Blur size Y, and checking
// it hides it again.
KMessageList* KEffectPlastic::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("PlLo")) return KEffectPixel::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("PlSY"), value.number == 0 ? 1.0f : 0.0f));
  return messages;
}

// With the default range 0.9 to 1.0, f = 0.95 gives t = 0.5, f = 0.8 gives 0 and f = 1.2 gives 1;
// a NaN t also fails t > 0 and yields 0.
float KEffectPlastic::Strength(float f, const KRange& r) {
  if (r.high == r.low) return f < r.low ? 0.0f : 1.0f;
  const float t = (f - r.low) / (r.high - r.low);
  if (!(t > 0.0f)) return 0.0f;
  return t < 1.0f ? t : 1.0f;
}

bool KEffectPlastic::Init(KImage* source) {
  KEffectPixel::Init(source);
  KSAFE_DELETE(m_Blurred);
  // When locked, Y follows X and the hidden Y slider is ignored.
  const float ySize = lock ? sizeX : sizeY;
  if (!source || (sizeX == 0.0f && ySize == 0.0f)) return false;
  m_Colour = colour;
  // A distant light ignores the Height slider and sits at z = 0.5.
  const float z = lightType == 0 ? 0.5f : lightHeight;
  // The 0 to 1 frame position becomes -1 to 1, y divided by the frame aspect, the same space
  // Highlight uses for pixels; the default (0.4, 0.4) at aspect 1 gives (-0.2, -0.2, z).
  m_Light = KVector3(2.0f * position.x - 1.0f, (2.0f * position.y - 1.0f) / frameAspect, z);
  m_Blurred = source->BlurOf(sizeX, ySize, KEffectBevel::BlurTypeOf(quality, settings.quick), 15, 1.0, 1.0);
  return m_Blurred != nullptr;
}

// A distant light dots the normal with the unnormalised light vector, a point light with the unit
// vector from this pixel's place to the light, and any other type takes the normal's z alone.
float KEffectPlastic::Highlight(int x, int y) const {
  const KVector3 n = m_Blurred->GetNormal(x, y, bumpChannel, bumpHeight, shape);
  float f;
  if (lightType == 0) {
    f = Dot(n, m_Light);
  } else if (lightType == 1) {
    const KVector3 q(2.0f * float(x) / float(width) - 1.0f, (2.0f * float(y) / float(height) - 1.0f) / frameAspect,
                     0.0f);
    f = Dot(n, (m_Light - q).Normalize());
  } else {
    f = n.z;
  }
  return Strength(f, range);
}

Dovado::Pixel KEffectPlastic::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  in->GetPixel(x, y, p);
  const float t = Highlight(x, y);
  uint32_t* const channels[4] = {&p.R, &p.G, &p.B, &p.A};
  const int32_t c[4] = {m_Colour.r, m_Colour.g, m_Colour.b, m_Colour.a};
  // Merge mixes colour and pixel by t, Add adds the colour scaled by t and caps at 65535,
  // Highlights replaces the pixel with the scaled colour, and any other mode keeps the pixel.
  for (int i = 0; i < 4; ++i) {
    const float v = float(*channels[i]);
    float out;
    if (combine == kMerge) out = float(c[i]) * t + v * (1.0f - t);
    else if (combine == kAdd) out = std::min(v + float(c[i]) * t, 65535.0f);
    else if (combine == kHighlights) out = float(c[i]) * t;
    else out = v;
    *channels[i] = uint32_t(out);
  }
  return p;
}

// The same modes as F with the float colour, but Add has no upper cap.
Dovado::FltPixel KEffectPlastic::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  const float t = Highlight(x, y);
  float* const channels[4] = {&p.R, &p.G, &p.B, &p.A};
  const float c[4] = {colour.r, colour.g, colour.b, colour.a};
  for (int i = 0; i < 4; ++i) {
    if (combine == kMerge) *channels[i] = c[i] * t + *channels[i] * (1.0f - t);
    else if (combine == kAdd) *channels[i] += c[i] * t;
    else if (combine == kHighlights) *channels[i] = c[i] * t;
  }
  return p;
}

void KEffectPlastic::Done(KImage** destination) {
  KSAFE_DELETE(m_Blurred);
  KEffectPixel::Done(destination);
}
