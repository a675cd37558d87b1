/*
 * Builds a transformed, blurred copy of the input for each of the red, green, blue and alpha
 * pages, mixes each output channel from the input and its copy, then moves and blurs the whole
 * result by the "All" page. Init must run before F or FFlt: it fills m_Derived from the page
 * inputs and "Overall Effect", and it fills m_Channels with the four copies. F and FFlt read both
 * arrays for every pixel. Done frees the copies first, then applies page 0's transform and blur to
 * the finished destination.
 */
#include "KEffectChannelShifter.h"

#include <cmath>
#include <memory>

#include "KCore.h"
#include "KImage.h"

namespace {

// Below this, a blur radius or a difference from the neutral setting counts as zero, so that work
// is skipped.
constexpr float kNeutral = 1.1920929e-7f;
const char* const kPageNames[KEffectChannelShifter::kPages] = {"All", "Red", "Green", "Blue", "Alpha"};
const char* const kTexts[10] = {"Blend", "Lock Blur X/Y", "Blur X", "Blur Y", "Axis",
                                "Center", "Angle", "Lock Size X/Y", "Size X", "Size Y"};

// The id of a page's input: the family's three letters and the page's digit.
uint32_t PageId(const char (&family)[5], int digit) { return KId(family) + uint32_t(digit); }

}  // namespace

KEffectChannelShifter::KEffectChannelShifter() {
  // Each of the ten texts gets one string per page, and the destructor frees these arrays.
  for (KString*& labels : m_Labels) labels = new KString[kPages];
  parameters.AddChapter("Master");
  parameters.AddSlider(&overall, 1.0f, "Overall Effect", KId("ChOE"), KPFL_SoftMaximum, 0.0, 2.0);
  for (int k = 0; k < kPages; ++k) {
    Page& p = pages[k];
    // Writes page k's string for that text with the number k + 1, so the red page (k = 1) gets
    // "Blend" numbered 2.
    const auto label = [this, k](int text) { return m_Labels[text][k].Numbered(kTexts[text], k + 1, true); };
    parameters.AddChapter(kPageNames[k]);
    parameters.AddSlider(&p.blend, 1.0f, label(0), PageId("CBl0", k), 0, 0.0, 1.0);
    // AffectInputs answers this box's id by showing or hiding the page's "Blur Y" slider.
    parameters.AddCheckbox(&p.lockBlur, true, label(1), PageId("CBL0", k), KPFL_Notify, 1);
    parameters.AddSlider(&p.blurX, 0.0f, label(2), PageId("CBX0", k), KPFL_SoftMaximum, 0.0, 100.0);
    parameters.AddSlider(&p.blurY, 0.0f, label(3), PageId("CBY0", k), KPFL_SoftMaximum, 0.0, 100.0);
    parameters.AddPoint(&p.axis, KVector2(0.5f, 0.5f), label(4), PageId("CAx0", k), KPFL_Viewer, KPOT_Frame);
    parameters.AddPoint(&p.centre, KVector2(0.5f, 0.5f), label(5), PageId("CCe0", k), KPFL_Viewer, KPOT_Frame);
    parameters.AddAngle(&p.angle, 0.0f, label(6), PageId("CAn0", k + 1), KPFL_Viewer | KPFL_CentredAngle,
                        KAT_Degrees);
    parameters.AddCheckbox(&p.lockSize, true, label(7), PageId("CSL0", k), KPFL_Notify, 1);
    parameters.AddSlider(&p.sizeX, 1.0f, label(8), PageId("CSX0", k), KPFL_SoftMaximum, 0.0, 5.0);
    parameters.AddSlider(&p.sizeY, 1.0f, label(9), PageId("CSY0", k), KPFL_SoftMaximum, 0.0, 5.0);
  }
  // Shifted and Done turn edges into the transform's edge mode, and any value outside 0..2 becomes
  // black.
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
}

KEffectChannelShifter::~KEffectChannelShifter() {
  // Frees any copies still held when Done was not reached.
  Release();
  for (KString*& labels : m_Labels) {
    delete[] labels;
    labels = nullptr;
  }
}

const char* KEffectChannelShifter::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectChannelShifter::Name(KProcessNameType which) {
  return which == KPN_ShortName ? "ChS" : "Channel Shifter";
}

KMessageList* KEffectChannelShifter::AffectInputs(unsigned id, KParameterValue& value) {
  // The Y slider is shown only when the lock is off (value 0), because Derive copies X into Y for
  // a locked pair.
  const float shown = value.number == 0 ? 1.0f : 0.0f;
  for (int k = 0; k < kPages; ++k) {
    // Both lock ids are checked for every page, and the first match answers with one visibility
    // message; any other id goes to the base class.
    if (id == PageId("CBL0", k) || id == PageId("CSL0", k)) {
      auto* messages = new KMessageList;
      const uint32_t target = id == PageId("CBL0", k) ? PageId("CBY0", k) : PageId("CSY0", k);
      messages->AddLast(new KMessage(KMT_Visible, target, shown));
      return messages;
    }
  }
  return KEffectPixel::AffectInputs(id, value);
}

void KEffectChannelShifter::Derive() {
  // o moves each setting from its neutral value (o = 0) to the value as set (o = 1), and past it
  // up to 2. For example, centre.x 0.8 at o = 0.5 gives 0.4 + 0.25 = 0.65, and size 2 gives 1.5.
  const float o = overall;
  for (int k = 0; k < kPages; ++k) {
    const Page& p = pages[k];
    Derived& d = m_Derived[k];
    // keep is the input's weight: with blend 1 the input adds nothing to that channel.
    d.keep = 1.0f - p.blend;
    d.blurX = p.blurX * o;
    d.blurY = p.lockBlur ? d.blurX : p.blurY * o;
    d.centre = KVector2(p.centre.x * o + 0.5f * (1.0f - o), p.centre.y * o + 0.5f * (1.0f - o));
    d.axis = KVector2(p.axis.x * o + 0.5f * (1.0f - o), p.axis.y * o + 0.5f * (1.0f - o));
    d.angle = p.angle * o;
    // The orientation setting turns the angle the other way.
    if (settings.orientation) d.angle = -d.angle;
    d.sizeX = p.sizeX * o + (1.0f - o);
    d.sizeY = p.lockSize ? d.sizeX : p.sizeY * o + (1.0f - o);
  }
}

KImage* KEffectChannelShifter::Shifted(const KImage& image, int page, int channels) const {
  const Derived& d = m_Derived[page];
  const Dovado::EdgeModes mode = edges >= 0 && edges <= 2 ? Dovado::EdgeModes(edges) : Dovado::EM_Black;
  // Memory running short throws (KImage): held, so that nothing made here is lost then.
  std::unique_ptr<KImage> moved(
      image.TransformOf(d.centre.x, d.centre.y, d.axis.x, d.axis.y, d.sizeX, d.sizeY, d.angle, mode));
  // Init treats a null result as failure.
  if (!moved) return nullptr;
  // reset frees the transformed copy; a null blur result leaves moved empty, so null is returned.
  if (d.blurX > kNeutral || d.blurY > kNeutral)
    moved.reset(moved->BlurOf(d.blurX, d.blurY, settings.quick ? 0 : 4, channels, 1.0, 1.0));
  return moved.release();
}

void KEffectChannelShifter::Release() {
  for (KImage*& image : m_Channels) KSAFE_DELETE(image);
}

bool KEffectChannelShifter::Init(KImage* source) {
  KEffectPixel::Init(source);
  // The previous request's copies are freed before new ones are made, and they are also freed when
  // source is null.
  Release();
  if (!source) return false;
  Derive();
  // Copy c uses page c + 1 and blurs only channel mask 1 << c (1, 2, 4, 8). On a failure, the
  // copies already made stay in m_Channels until Release.
  for (int c = 0; c < 4; ++c) {
    m_Channels[c] = Shifted(*source, c + 1, 1 << c);
    if (!m_Channels[c]) return false;
  }
  return true;
}

Dovado::Pixel KEffectChannelShifter::F(int x, int y, KImage* in) {
  Dovado::Pixel i, r, g, b, a;
  in->GetPixel(x, y, i);
  m_Channels[0]->GetPixel(x, y, r);
  m_Channels[1]->GetPixel(x, y, g);
  m_Channels[2]->GetPixel(x, y, b);
  m_Channels[3]->GetPixel(x, y, a);
  // Each channel is input × keep + the same channel of its copy × blend. For example, i.R 100 and
  // r.R 200 with blend 0.75 give 25 + 150 = 175.
  const auto mix = [](uint32_t v, float keep, uint32_t shifted, float blend) {
    const float m = float(v) * keep + float(shifted) * blend;
    // Truncates to an integer, and negative sums become 0.
    return uint32_t(m > 0.0f ? m : 0.0f);
  };
  Dovado::Pixel out = i;
  out.R = mix(i.R, m_Derived[1].keep, r.R, pages[1].blend);
  out.G = mix(i.G, m_Derived[2].keep, g.G, pages[2].blend);
  out.B = mix(i.B, m_Derived[3].keep, b.B, pages[3].blend);
  out.A = mix(i.A, m_Derived[4].keep, a.A, pages[4].blend);
  return out;
}

Dovado::FltPixel KEffectChannelShifter::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel i, r, g, b, a;
  in->GetPixel(x, y, i);
  m_Channels[0]->GetPixel(x, y, r);
  m_Channels[1]->GetPixel(x, y, g);
  m_Channels[2]->GetPixel(x, y, b);
  m_Channels[3]->GetPixel(x, y, a);
  Dovado::FltPixel out = i;
  // Same mix as F without the floor at zero, so float values keep their range.
  out.R = i.R * m_Derived[1].keep + r.R * pages[1].blend;
  out.G = i.G * m_Derived[2].keep + g.G * pages[2].blend;
  out.B = i.B * m_Derived[3].keep + b.B * pages[3].blend;
  out.A = i.A * m_Derived[4].keep + a.A * pages[4].blend;
  return out;
}

void KEffectChannelShifter::Done(KImage** destination) {
  Release();
  KImage* out = destination ? *destination : nullptr;
  const Derived& d = m_Derived[0];
  if (out) {
    // Page 0's transform runs only when its centre, size or angle differs from neutral, and a
    // change of axis alone does not start it.
    const bool moved = std::fabs(d.centre.x - 0.5f) > kNeutral || std::fabs(d.centre.y - 0.5f) > kNeutral ||
                       std::fabs(d.sizeX - 1.0f) > kNeutral || std::fabs(d.sizeY - 1.0f) > kNeutral ||
                       std::fabs(d.angle) > kNeutral;
    if (moved) {
      const Dovado::EdgeModes mode = edges >= 0 && edges <= 2 ? Dovado::EdgeModes(edges) : Dovado::EM_Black;
      // A failed transform leaves the destination as it was.
      if (KImage* t = out->TransformOf(d.centre.x, d.centre.y, d.axis.x, d.axis.y, d.sizeX, d.sizeY, d.angle, mode))
        ImageReplace(destination, t);
    }
    // Read again, because ImageReplace may have put a new image there.
    out = *destination;
    if (d.blurX > kNeutral || d.blurY > kNeutral) {
      // Mask 15 blurs all four channels, the union of the single-channel masks used in Init.
      if (KImage* b = out->BlurOf(d.blurX, d.blurY, settings.quick ? 0 : 4, 15, 1.0, 1.0)) ImageReplace(destination, b);
    }
  }
  KEffectPixel::Done(destination);
}
