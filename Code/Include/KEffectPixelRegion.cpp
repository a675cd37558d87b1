/*
 * Fills up to kRegions boxes with colour over the source image. The constructor registers the
 * count, the common colour and one input group per region. AffectInputs shows or hides those
 * groups as the count and colour types change. Init turns each region's corner-anchored offsets
 * into a box in the image's own pixels and converts the colours once. F and FFlt then read the
 * source pixel and replace only its colour channels where a box covers it.
 */
#include "KEffectPixelRegion.h"

#include <algorithm>

#include "KImage.h"
#include "KMessage.h"
#include "KPlacementSizes.h"

namespace {

constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;

}  // namespace

KEffectPixelRegion::KEffectPixelRegion() {
  parameters.AddChapter("Pixel Regions");
  parameters.AddSliderInt(&regionCount, 1, "Number of regions", KId("Coun"), KPFL_Notify, 1, kRegions);
  parameters.AddColor(&color, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Color", KId("Colo"), 0);
  for (int k = 0; k < kRegions; ++k) {
    const int n = k + 1;
    // Only region 1 starts visible, matching the default count of 1; AffectInputs reveals the
    // others as the count grows.
    const uint32_t hidden = k >= 1 ? KPFL_Hidden : 0u;
    const uint32_t i = uint32_t(k);
    Region& r = regions[k];
    KString* l = labels[k];
    parameters.GroupStart(l[0].Numbered("Region", n, true), KId("Gro0") + i, hidden);
    parameters.AddButtons(&r.corner, 0, l[1].Numbered("Offset Corner", n, true), KId("OfT0") + i, hidden, "Top-Left",
                          "Top-Right", "Bottom-Left", "Bottom-Right", "[end]");
    parameters.AddScrewInt(&r.x, 50, l[2].Numbered("Region X", n, true), KId("ReX0") + i, kSoftLimits | hidden, 0,
                           1000);
    parameters.AddScrewInt(&r.y, 50, l[3].Numbered("Region Y", n, true), KId("ReY0") + i, kSoftLimits | hidden, 0,
                           1000);
    parameters.AddScrewInt(&r.width, 50, l[4].Numbered("Region Width", n, true), KId("ReW0") + i,
                           KPFL_SoftMaximum | hidden, 0, 1000);
    parameters.AddScrewInt(&r.height, 50, l[5].Numbered("Region Height", n, true), KId("ReH0") + i,
                           KPFL_SoftMaximum | hidden, 0, 1000);
    parameters.AddButtons(&r.colorType, 0, l[6].Numbered("Color Type", n, true), KId("CoT0") + i, hidden, "Default",
                          "Custom", "[end]");
    // Hidden even for region 1, since every colour type starts at Default; AffectInputs shows it
    // once Custom is chosen.
    parameters.AddColor(&r.color, KColor(1.0f, 1.0f, 1.0f, 1.0f), l[7].Numbered("Region Color", n, true), ColorId(k),
                        KPFL_Hidden);
    parameters.GroupEnd();
  }
}

const char* KEffectPixelRegion::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectPixelRegion::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "PiR";
    default: return "Pixel Region";
  }
}

// Clamps the count into 0..kRegions, so a stray input value cannot index past regions.
int KEffectPixelRegion::Count() const { return std::min(std::max(regionCount, 0), kRegions); }

KMessageList* KEffectPixelRegion::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  auto show = [messages](uint32_t id, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, id, shown ? 1.0f : 0.0f));
  };
  // A new count shows every group below it and hides the rest; a region's own colour shows only if
  // that region is shown and set to Custom.
  if (id == KId("Coun")) {
    const int c = value.number;
    regionCount = c;
    for (int k = 0; k < kRegions; ++k) {
      const bool shown = k < c;
      for (uint32_t base : {KId("Gro0"), KId("OfT0"), KId("ReX0"), KId("ReY0"), KId("ReW0"), KId("ReH0"), KId("CoT0")})
        show(base + uint32_t(k), shown);
      show(ColorId(k), shown && regions[k].colorType == 1);
    }
  }
  // Unsigned subtraction makes ids below CoT0 wrap to huge values, so one comparison picks out the
  // colour-type ids; id CoT0+3 gives k = 3.
  const uint32_t k = uint32_t(id) - KId("CoT0");
  if (k < uint32_t(kRegions)) {
    // Kept, so that a later change of the count shows the colour by the latest choice.
    regions[k].colorType = value.number;
    show(ColorId(int(k)), value.number > 0 && int(k) < regionCount);
  }
  return messages;
}

bool KEffectPixelRegion::Init(KImage* source) {
  KEffectImage::Init(source);
  if (!source) return false;
  const int scale = source->Scale();
  color32 = color;
  for (int k = 0; k < Count(); ++k) {
    Region& r = regions[k];
    // The integer division maps full-resolution pixels onto a reduced image: at scale 2, edges 50
    // and 100 become 25 and 50.
    AnchoredBox(r.corner, r.x, r.y, r.width, r.height, r.left, r.low, r.right, r.high);
    r.left /= scale;
    r.right /= scale;
    r.low /= scale;
    r.high /= scale;
    // Converted once here so F only copies integer codes per pixel.
    r.color32 = r.color;
  }
  return true;
}

int KEffectPixelRegion::RegionAt(int x, int y) const {
  // Searching from the highest region down lets a higher-numbered region win overlaps; right and
  // high are exclusive, so a width of 0 covers nothing.
  for (int k = Count() - 1; k >= 0; --k) {
    const Region& r = regions[k];
    if (x >= r.left && x < r.right && y >= r.low && y < r.high) return k;
  }
  return -1;
}

Dovado::Pixel KEffectPixelRegion::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  // Read first so non-colour fields, and pixels outside every region, pass through as the source
  // has them.
  in->GetPixel(x, y, p);
  const int k = RegionAt(x, y);
  if (k < 0) return p;
  const KColor32& c = regions[k].colorType == 1 ? regions[k].color32 : color32;
  p.R = uint32_t(c.r);
  p.G = uint32_t(c.g);
  p.B = uint32_t(c.b);
  p.A = uint32_t(c.a);
  return p;
}

Dovado::FltPixel KEffectPixelRegion::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  const int k = RegionAt(x, y);
  if (k < 0) return p;
  const KColor& c = regions[k].colorType == 1 ? regions[k].color : color;
  p.R = c.r;
  p.G = c.g;
  p.B = c.b;
  p.A = c.a;
  return p;
}
