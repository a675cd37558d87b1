/*
 * Passes on one of 24 linked images. The constructor adds a viewer image input for each link and F
 * does nothing. Done replaces the output with a copy of the first link that holds pixel data, or
 * with no image.
 */
#include "KEffectWirelessLink.h"

#include <string>

#include "KImage.h"

KEffectWirelessLink::KEffectWirelessLink() {
  parameters.AddChapter("Wireless Link");
  for (int k = 0; k < kLinks; ++k) {
    labels[k] = KString(("Link " + std::to_string(k + 1)).c_str());
    parameters.AddImage(reinterpret_cast<void**>(&links[k]), labels[k].Get(), KId("Imag") + uint32_t(k), KPFL_Viewer);
  }
}

const char* KEffectWirelessLink::Category() { return "Talvix\\Image"; }

const char* KEffectWirelessLink::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "WiL";
    default: return "Wireless Link";
  }
}

const char* KEffectWirelessLinky::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "WiLy";
    default: return "Wireless Linky";
  }
}

// Links are scanned from Link 1 on; the copy is made only when an output slot is given, and before
// the base Done runs.
void KEffectWirelessLink::Done(KImage** out) {
  if (out) {
    KImage* copy = nullptr;
    for (const KImage* link : links)
      if (link && link->image) {
        copy = link->CopyOf();
        break;
      }
    ImageReplace(out, copy);
  }
  KEffectThreads::Done(out);
}
