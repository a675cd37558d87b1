/*
 * Cuts up to 64 rectangles from the input and stretches each one into a rectangle of a new output
 * image. The constructor declares one group of inputs per region, with ids made by adding the
 * region index to each family id. AffectInputs uses the same ids to show only the regions in use.
 * Init works out each region's anchored boxes and stretch at the current proxy scale, and F and
 * FFlt then fill every output pixel from the regions whose box holds it.
 */
#include "KEffectReassemble.h"

#include <algorithm>

#include "KImage.h"
#include "KMessage.h"
#include "KPlacementSizes.h"

namespace {

constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;

}  // namespace

KEffectReassemble::KEffectReassemble() {
  parameters.AddChapter("Reassemble");
  parameters.AddScrewInt(&outWidth, 640, "Width", KId("CrWi"), KPFL_Notify | KPFL_SoftMaximum, 1, 1000);
  parameters.AddScrewInt(&outHeight, 480, "Height", KId("CrHe"), KPFL_Notify | KPFL_SoftMaximum, 2, 1000);
  parameters.AddSliderInt(&regionCount, 1, "Number of regions", KId("Coun"), KPFL_Notify, 1, kRegions);
  for (int k = 0; k < kRegions; ++k) {
    const int n = k + 1;
    // Only region 1 is visible at first, matching the default count of 1.
    const uint32_t hidden = k >= 1 ? KPFL_Hidden : 0u;
    const uint32_t i = uint32_t(k);
    Region& r = regions[k];
    KString* l = labels[k];
    parameters.GroupStart(l[0].Numbered("Region", n, true), KId("Gro0") + i, hidden);
    parameters.AddButtons(&r.sourceCorner, kTopLeft, l[1].Numbered("Source Corner", n, true), KId("SoT0") + i, hidden,
                          "TopLeft", "TopRight", "BottomLeft", "BottomRight", "[end]");
    parameters.AddScrewInt(&r.sourceX, 50, l[2].Numbered("Source X", n, true), KId("SoX0") + i, kSoftLimits | hidden,
                           0, 1000);
    parameters.AddScrewInt(&r.sourceY, 50, l[3].Numbered("Source Y", n, true), KId("SoY0") + i, kSoftLimits | hidden,
                           0, 1000);
    parameters.AddScrewInt(&r.sourceWidth, 50, l[4].Numbered("Source Width", n, true), KId("SoW0") + i,
                           KPFL_SoftMaximum | hidden, 0, 1000);
    parameters.AddScrewInt(&r.sourceHeight, 50, l[5].Numbered("Source Height", n, true), KId("SoH0") + i,
                           KPFL_SoftMaximum | hidden, 0, 1000);
    parameters.AddButtons(&r.destinationCorner, kTopLeft, l[6].Numbered("Destination Corner", n, true),
                          KId("DeT0") + i, hidden, "TopLeft", "TopRight", "BottomLeft", "BottomRight", "[end]");
    parameters.AddScrewInt(&r.destinationX, 50, l[7].Numbered("Destination X", n, true), KId("DeX0") + i,
                           kSoftLimits | hidden, 0, 1000);
    parameters.AddScrewInt(&r.destinationY, 50, l[8].Numbered("Destination Y", n, true), KId("DeY0") + i,
                           kSoftLimits | hidden, 0, 1000);
    parameters.AddButtons(&r.destinationSize, 0, l[9].Numbered("Destination Size", n, true), KId("DeS0") + i,
                          KPFL_Notify | hidden, "Same as source", "Different", "[end]");
    parameters.AddScrewInt(&r.destinationWidth, 50, l[10].Numbered("Destination Width", n, true), KId("DeW0") + i,
                           KPFL_SoftMaximum | hidden, 0, 1000);
    parameters.AddScrewInt(&r.destinationHeight, 50, l[11].Numbered("Destination Height", n, true), KId("DeH0") + i,
                           KPFL_SoftMaximum | hidden, 0, 1000);
    parameters.GroupEnd();
  }
}

const char* KEffectReassemble::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectReassemble::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Rea";
    default: return "Reassemble";
  }
}

// Number of regions is clamped to 0..64: a typed 100 uses 64 and −3 uses none.
int KEffectReassemble::Count() const { return std::min(std::max(regionCount, 0), kRegions); }

bool KEffectReassemble::GetResize(int scale, int& w, int& h, float&, float&) {
  // A proxy render never shrinks the image below 1 x 2.
  w = ProxySize(outWidth, scale, 1);
  h = ProxySize(outHeight, scale, 2);
  return true;
}

KMessageList* KEffectReassemble::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  // Queues a show or hide of region k's input in one family; the id is the family id plus k.
  auto show = [messages](uint32_t base, int k, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, base + uint32_t(k), shown ? 1.0f : 0.0f));
  };
  if (id == KId("Coun")) {
    // Remembered so that a later change of a region's destination size knows whether that region
    // is shown.
    regionsShown = value.number;
    for (int k = 0; k < kRegions; ++k) {
      const bool shown = k < regionsShown;
      for (uint32_t base : {KId("Gro0"), KId("SoT0"), KId("SoX0"), KId("SoY0"), KId("SoW0"), KId("SoH0"), KId("DeT0"),
                            KId("DeX0"), KId("DeY0"), KId("DeS0")})
        show(base, k, shown);
      // Width and height are shown only for visible regions set to "Different".
      const bool different = shown && regions[k].destinationSize == 1;
      show(KId("DeW0"), k, different);
      show(KId("DeH0"), k, different);
    }
  }
  // The unsigned subtraction wraps ids below the family to large values, so one comparison accepts
  // exactly the 64 destination size ids: DeS0 + 5 gives region 5.
  const uint32_t k = uint32_t(id) - KId("DeS0");
  if (k < uint32_t(kRegions)) {
    // Kept, so that a later change of the count shows the sizes by the latest choice.
    regions[k].destinationSize = value.number;
    const bool shown = int(k) < regionsShown && value.number == 1;
    show(KId("DeW0"), int(k), shown);
    show(KId("DeH0"), int(k), shown);
  }
  return messages;
}

bool KEffectReassemble::Init(KImage* source) {
  KEffectImage::Init(source);
  if (!source) return false;
  const int scale = source->Scale();
  for (int k = 0; k < Count(); ++k) {
    Region& r = regions[k];
    // With "Same as source", the destination size inputs are overwritten here by the source size,
    // before the boxes are made.
    if (r.destinationSize == 0) {
      r.destinationWidth = r.sourceWidth;
      r.destinationHeight = r.sourceHeight;
    }
    const int W = r.destinationWidth, H = r.destinationHeight;
    AnchoredBox(r.destinationCorner, r.destinationX, r.destinationY, W, H, r.left, r.low, r.right, r.high);
    int sourceRight, sourceHigh;
    AnchoredBox(r.sourceCorner, r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight, r.sourceLeft, r.sourceLow,
                sourceRight, sourceHigh);
    // Source pixels per destination pixel: a 100-wide source onto a 50-wide destination gives 2.
    // The ratio is taken at full resolution and holds at any scale.
    r.stretchX = float(r.sourceWidth) / float(W);
    r.stretchY = float(r.sourceHeight) / float(H);
    // Boxes are reduced to the proxy scale by integer division, so 50 at scale 3 becomes 16.
    r.sourceLeft /= scale;
    r.sourceLow /= scale;
    r.left /= scale;
    r.right /= scale;
    r.low /= scale;
    r.high /= scale;
  }
  return true;
}

template <class P>
P KEffectReassemble::Gather(int x, int y, const KImage& in) const {
  // Returned at its default value when no region contains (x, y).
  P p;
  for (int k = 0; k < Count(); ++k) {
    const Region& r = regions[k];
    // Right and high are exclusive.
    if (x < r.left || x >= r.right || y < r.low || y >= r.high) continue;
    // Maps the offset inside the destination box into the source box: x = 15 with left 10, stretch
    // 2 and source left 0 samples x = 10.
    in.SamplePixelB(float(r.sourceLeft) + float(x - r.left) * r.stretchX,
                    float(r.sourceLow) + float(y - r.low) * r.stretchY, p);
  }
  return p;
}

// Both pixel formats share one loop through Gather.
Dovado::Pixel KEffectReassemble::F(int x, int y, KImage* in) { return Gather<Dovado::Pixel>(x, y, *in); }

Dovado::FltPixel KEffectReassemble::FFlt(int x, int y, KImage* in) { return Gather<Dovado::FltPixel>(x, y, *in); }
