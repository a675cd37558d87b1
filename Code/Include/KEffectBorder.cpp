/*
 * Puts an inner shadow and a drop shadow on the image after the pixel pass. Declare registers one
 * shadow's inputs as a group, and Init copies the X blur size to Y for locked shadows. FFlt passes
 * each input pixel through unchanged. Done keeps a copy of that output as the shape, builds each
 * enabled shadow with ShadowOf and composes it in: the inner shadow over the image and inside its
 * shape, then the drop shadow beneath everything.
 */
#include "KEffectBorder.h"

#include <memory>
#include <string>

#include "KImage.h"

namespace {

// Only the first six ids are read, one per input, in the order the inputs are added.
void Declare(KParameterList& list, KEffectBorder::Shadow& s, const char* group, uint32_t groupId, const char* name,
             const char (&ids)[7][5]) {
  const std::string n(name);
  list.GroupStart(group, groupId, 0);
  list.AddCheckbox(&s.enabled, false, ("Enable " + n).c_str(), KId(ids[0]), 0, 1);
  list.AddPoint(&s.centre, KVector2(0.51f, 0.51f), (n + " Center").c_str(), KId(ids[1]), KPFL_Viewer, KPOT_Frame);
  list.AddCheckbox(&s.lock, true, (n + " Lock Blur Size").c_str(), KId(ids[2]), KPFL_Notify, 1);
  list.AddSlider(&s.sizeX, 5.0f, (n + " Blur Size").c_str(), KId(ids[3]), KPFL_SoftMaximum, 0.0, 100.0);
  list.AddSlider(&s.sizeY, 5.0f, (n + " Blur Size Y").c_str(), KId(ids[4]), KPFL_SoftMaximum | KPFL_Hidden, 0.0,
                 100.0);
  list.AddColor(&s.colour, KColor(0, 0, 0, 0.75f), (n + " Color").c_str(), KId(ids[5]), 0);
  list.GroupEnd();
}

}  // namespace

KEffectBorder::KEffectBorder() {
  parameters.AddChapter("Border");
  parameters.AddSlider(&blendOriginal, 1.0f, "Blend original", KId("Blnd"), 0, 0.0, 1.0);
  static const char kDrop[7][5] = {"SDro", "SDPo", "SDSL", "SDBX", "SDBY", "SDCo", ""};
  static const char kInner[7][5] = {"SInn", "SIPo", "SISL", "SIBX", "SIBY", "SICo", ""};
  Declare(parameters, drop, "Drop Shadow", KId("GrDS"), "Drop Shadow", kDrop);
  Declare(parameters, inner, "Inner Shadow", KId("GrIS"), "Inner Shadow", kInner);
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
}

const char* KEffectBorder::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectBorder::Name(KProcessNameType which) { return which == KPN_ShortName ? "Brd" : "Border"; }

bool KEffectBorder::Init(KImage* source) {
  KEffectPixel::Init(source);
  if (drop.lock) drop.sizeY = drop.sizeX;
  if (inner.lock) inner.sizeY = inner.sizeX;
  // A null source declines the run, after the base has still been initialised.
  return source != nullptr;
}

Dovado::FltPixel KEffectBorder::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  return p;
}

KImage* KEffectBorder::ShadowOf(const KImage& saved, const Shadow& s, bool invert) const {
  // Memory running short throws (KImage): held, so that nothing made here is lost then.
  std::unique_ptr<KImage> shadow(saved.OffsetOf(s.centre, edges));
  if (!shadow) return nullptr;
  const std::unique_ptr<KImage> blurred(shadow->BlurOf(s.sizeX, s.sizeY, 4, 15, 1.0, 1.0));
  if (!blurred) return nullptr;
  // The colour goes in opaque; its alpha is applied once, by Multiply, after the mask has cut the
  // shape.
  shadow->Fill(KColor(s.colour.r, s.colour.g, s.colour.b, 1.0f), true);
  shadow->ApplyMask(blurred.get(), invert);
  shadow->Multiply(s.colour.a);
  // Ownership passes to the caller, who must delete the shadow.
  return shadow.release();
}

void KEffectBorder::Done(KImage** destination) {
  KImage* out = destination ? *destination : nullptr;
  // saved holds the unshadowed output, so every mask below follows the image's own shape and not
  // one already changed.
  const std::unique_ptr<KImage> saved(out ? out->CopyOf() : nullptr);
  if (saved) {
    if (!inner.enabled) {
      // Without an inner shadow, the output is only multiplied by blendOriginal.
      out->Multiply(blendOriginal);
    } else if (const std::unique_ptr<KImage> shadow{ShadowOf(*saved, inner, true)}) {
      out->MergePixel(shadow.get(), 1.0, 1.0);
      // Masking by the saved image keeps the inner shadow from spilling outside the image.
      out->ApplyMask(saved.get(), false);
      if (blendOriginal < 1.0f) {
        shadow->ApplyMask(saved.get(), false);
        // A blend of 0.25, for example, mixes in the masked shadow at 0.75.
        out->BlendWith(shadow.get(), 1.0f - blendOriginal);
      }
    }
    // The drop shadow goes in last and underneath, so it shows only where the image, inner shadow
    // included, leaves room for it.
    if (drop.enabled) {
      if (const std::unique_ptr<KImage> shadow{ShadowOf(*saved, drop, false)})
        out->MergePixelUnder(shadow.get(), 1.0, 1.0);
    }
  }
  // The base Done runs in every case, even without a destination.
  KEffectPixel::Done(destination);
}
