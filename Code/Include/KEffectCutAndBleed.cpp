/*
 * Draws a glow along the edges of one channel of a cutting image over the input. Init makes a
 * blurred copy of the input (the bleed), resizes the cutting image to the input, and blurs it
 * twice for the inner and outer widths. FFlt weighs the bleed or a solid colour by how near the
 * pixel is to the cut's edge, then adds the original scaled by how much of it the cut keeps. FFlt
 * reads all four images unchecked, so Init must have succeeded.
 */
#include "KEffectCutAndBleed.h"

#include <algorithm>

#include "KCore.h"
#include "KImage.h"

KEffectCutAndBleed::KEffectCutAndBleed() {
  parameters.AddChapter("Cut and Bleed");
  parameters.AddImage(reinterpret_cast<void**>(&cutting), "Cutting image", 2, KPFL_MainInput);
  parameters.AddButtonsChannel(&channel, 3, "Cutting channel", KId("Chan"), 0);
  parameters.AddCheckbox(&invert, false, "Invert channel", KId("ChIn"), 0, 1);
  parameters.AddSlider(&blendOriginal, 1.0f, "Blend original", KId("Blnd"), 0, 0.0, 1.0);
  parameters.AddSlider(&cutOriginal, 1.0f, "Cut original", KId("CutO"), 0, 0.0, 1.0);
  parameters.AddCheckbox(&lock, true, "Lock inner and outer cut width", KId("CuLo"), KPFL_Notify, 1);
  parameters.AddSlider(&innerWidth, 5.0f, "Cut inner width", KId("CuIW"), KPFL_SoftMaximum, 0.0, 50.0);
  parameters.AddSlider(&outerWidth, 5.0f, "Cut outer width", KId("CuOW"), KPFL_SoftMaximum, 0.0, 50.0);
  parameters.AddSlider(&bleedWidth, 5.0f, "Bleed width", KId("BlWi"), KPFL_SoftMaximum, 0.0, 50.0);
  parameters.AddSlider(&brightness, 1.0f, "Brightness", KId("Brig"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddButtons(&colorType, 1, "Color type", KId("Type"), KPFL_Notify, "Solid", "Original", "[end]");
  parameters.AddColor(&colour, KColor(0.5f, 0.75f, 1.0f, 1.0f), "Color", KId("ColR"), KPFL_Hidden);
}

KEffectCutAndBleed::~KEffectCutAndBleed() { Release(); }

const char* KEffectCutAndBleed::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectCutAndBleed::Name(KProcessNameType which) {
  return which == KPN_ShortName ? "CnB" : "Cut and Bleed";
}

KMessageList* KEffectCutAndBleed::AffectInputs(unsigned id, KParameterValue& value) {
  // Only the lock is handled here. The outer width is shown when the lock is off.
  if (id != KId("CuLo")) return KEffectPixel::AffectInputs(id, value);
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Visible, KId("CuOW"), value.number == 0 ? 1.0f : 0.0f));
  return messages;
}

void KEffectCutAndBleed::Release() {
  KSAFE_DELETE(m_Bleed);
  KSAFE_DELETE(m_Cut);
  KSAFE_DELETE(m_Inner);
  KSAFE_DELETE(m_Outer);
}

bool KEffectCutAndBleed::Init(KImage* source) {
  KEffectPixel::Init(source);
  Release();
  if (!cutting || !source) return false;
  m_Bleed = source->BlurOf(bleedWidth, -1.0, 4, 15, 1.0, 1.0);
  m_Cut = cutting->ResizeOf(source->width, source->height);
  if (m_Cut) {
    m_Inner = m_Cut->BlurOf(innerWidth, -1.0, 4, 15, 1.0, 1.0);
    // Under the lock, the outer blur is a copy of the inner one, so outerWidth is ignored.
    m_Outer = lock ? (m_Inner ? m_Inner->CopyOf() : nullptr) : m_Cut->BlurOf(outerWidth, -1.0, 4, 15, 1.0, 1.0);
  }
  return m_Bleed && m_Cut && m_Inner && m_Outer;
}

float KEffectCutAndBleed::ChannelOf(const KImage& image, int x, int y) const {
  Dovado::FltPixel p;
  image.GetPixel(x, y, p);
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    // The sum of the largest and the smallest colour channel, not its half.
    case 4: return std::max(p.R, std::max(p.G, p.B)) + std::min(p.R, std::min(p.G, p.B));
    // Channel 3, the default, and any unlisted value read alpha.
    default: return p.A;
  }
}

Dovado::FltPixel KEffectCutAndBleed::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel o, b;
  in->GetPixel(x, y, o);
  m_Bleed->GetPixel(x, y, b);
  float c = ChannelOf(*m_Cut, x, y);
  const float i = ChannelOf(*m_Inner, x, y), u = ChannelOf(*m_Outer, x, y);
  // This is large only near the cut's edge. Inside (c 1) it is 1 - u, e.g. 0.4 where the outer
  // blur is 0.6, and 0 deep inside. Outside (c 0) it is the inner blur.
  const float k = ((1.0f - u) * c + i * (1.0f - c)) * brightness;
  // The inversion comes after k, so it changes only how much original is kept.
  if (invert) c = 1.0f - c;
  // With cutOriginal 1, pixels where c is 0 drop the original. With cutOriginal 0, the original is
  // kept at blendOriginal everywhere.
  const float keep = (cutOriginal * (c - 1.0f) + 1.0f) * blendOriginal;
  Dovado::FltPixel out = o;
  if (colorType == 0) {
    // A solid colour is weighted by the edge factor and the bleed's alpha.
    const float a = k * b.A;
    out.R = colour.r * a + o.R * keep;
    out.G = colour.g * a + o.G * keep;
    out.B = colour.b * a + o.B * keep;
    out.A = keep * o.A + colour.a * a;
  } else {
    out.R = b.R * k + o.R * keep;
    out.G = b.G * k + o.G * keep;
    out.B = b.B * k + o.B * keep;
    out.A = b.A * k + o.A * keep;
  }
  return out;
}

void KEffectCutAndBleed::Done(KImage** destination) {
  Release();
  KEffectPixel::Done(destination);
}
