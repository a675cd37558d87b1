/*
 * Passes either the main input or one of 32 numbered image inputs through unchanged. The
 * constructor registers an index slider and the image inputs, with only the first numbered input
 * visible at first. AffectInputs keeps the highest connected input in `used` and sends visibility
 * messages only when it differs from `shown`. At index 0 the runner calls F, which copies the main
 * input to the output. At index 1 to 32, F does nothing and Done puts a copy of the chosen
 * numbered input in place of the output.
 */
#include "KEffectSwitcher.h"

#include <algorithm>
#include <cstdio>

#include "KImage.h"

KEffectSwitcher::KEffectSwitcher() {
  parameters.AddChapter("Switcher");
  parameters.AddSliderInt(&index, 0, "Index", KId("Indx"), 0, 0, kInputs);
  for (int k = 0; k < kInputs; ++k) {
    std::snprintf(labels[k], sizeof labels[k], "Image %d", k + 1);
    // The other inputs start hidden and are revealed by AffectInputs as inputs get connected.
    const uint32_t flags = k == 0 ? KPFL_Notify | KPFL_Viewer : KPFL_Notify | KPFL_Hidden | KPFL_Viewer;
    // Input k has the id Ima0 + k, which AffectInputs maps back to k.
    parameters.AddImage(reinterpret_cast<void**>(&inputs[k]), labels[k], KId("Ima0") + uint32_t(k), flags);
  }
}

const char* KEffectSwitcher::Category() { return "Talvix\\Image"; }

const char* KEffectSwitcher::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Swi";
    default: return "Switcher";
  }
}

KMessageList* KEffectSwitcher::AffectInputs(unsigned id, KParameterValue& value) {
  const uint32_t first = KId("Ima0");
  if (id < first || id >= first + uint32_t(kInputs)) return KEffectThreads::AffectInputs(id, value);
  const int k = int(id - first);
  if (value.image) {
    used = std::max(used, k);
  } else if (k == used) {
    // Only the highest drops, and by one: the inputs below may be connected again.
    used = k - 1;
  }
  // If the visible range is unchanged, no messages are sent at all.
  if (used == shown) return nullptr;
  auto* messages = new KMessageList;
  for (int j = 0; j < kInputs; ++j)
    messages->AddLast(new KMessage(KMT_Visible, first + uint32_t(j), j <= used + 1 ? 1.0f : 0.0f));
  shown = used;
  return messages;
}

void KEffectSwitcher::F(int, int, KImage* in, KImage* out) {
  if (index == 0 && in && out) out->CopyFrom(in);
}

void KEffectSwitcher::Done(KImage** out) {
  if (index > 0 && out) {
    // An index past kInputs selects nothing, so the output becomes no image.
    const KImage* chosen = index <= kInputs ? inputs[index - 1] : nullptr;
    ImageReplace(out, chosen && chosen->image ? chosen->CopyOf() : nullptr);
  }
  KEffectThreads::Done(out);
}
