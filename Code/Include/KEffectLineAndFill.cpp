/*
 * Composites up to 64 layers over the input pixel by pixel in premultiplied form, layer 1 lowest;
 * each layer is a line or a fill by its checkbox. Without "Output Line", line layers are skipped
 * and the fills are stacked. With it, lines are stacked and every fill cuts away what lies
 * beneath.
 */
#include "KEffectLineAndFill.h"

#include "KEffectMessages.h"
#include "KImage.h"
#include "KString.h"

KEffectLineAndFill::KEffectLineAndFill() {
  parameters.AddChapter("Line and Fill");
  // Its own id: "Output Line" has "OuLi".
  parameters.AddCheckbox(&clearBackground, false, "Clear background", KId("ClBg"), 0, 1);
  parameters.AddCheckbox(&outputLine, true, "Output Line", KId("OuLi"), 0, 1);
  parameters.AddChapter("Layers");
  parameters.AddCheckbox(&lineFromName, true, "Line from name", KId("LiFr"), 0, 1);
  parameters.AddCheckbox(&blendFromName, true, "Blend Mode from name", KId("BlFr"), 0, 1);
  KString label;
  // Each layer's ids are the base id plus its number; even-numbered layers start as lines.
  for (int i = 1; i <= kLayers; ++i) {
    parameters.AddImage(reinterpret_cast<void**>(&layerImage[i - 1]), label.Numbered("Image", i, true),
                        KId("Imaf") + uint32_t(i), KPFL_Viewer);
    parameters.AddCheckbox(&layerIsLine[i - 1], i % 2 == 0, label.Numbered("Is Line", i, true),
                           KId("IsLh") + uint32_t(i), 0, 1);
  }
}

const char* KEffectLineAndFill::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectLineAndFill::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "LnF";
    case KPN_Help: return "Combine lines or fills easily (They all need to be the same size)";
    default: return "Line and Fill";
  }
}

bool KEffectLineAndFill::Init(KImage* source) {
  KEffectPixel::Init(source);
  return true;
}

Dovado::FltPixel KEffectLineAndFill::FFlt(int x, int y, KImage* src) {
  Dovado::FltPixel out;
  if (src && !clearBackground) src->GetPixelB(x, y, out);
  // A cleared background starts from transparent black instead of the input.
  if (clearBackground) out.R = out.G = out.B = out.A = 0.0f;
  for (int k = 0; k < kLayers; ++k) {
    const KImage* layer = layerImage[k];
    if (!layer || !layer->image) continue;
    Dovado::FltPixel p;
    layer->GetPixelB(x, y, p);
    const bool line = layerIsLine[k];
    if (!outputLine && line) continue;
    const float keep = 1.0f - p.A;
    // A transparent line pixel has keep 1 and changes nothing; a fill of alpha 0.25 over an opaque
    // pixel leaves alpha 0.75.
    if (outputLine && !(line && p.A > 0.0f)) {
      // A fill, or an empty line pixel, cuts away what lies beneath.
      out.R *= keep;
      out.G *= keep;
      out.B *= keep;
      out.A *= keep;
      continue;
    }
    out.R = keep * out.R + p.R;
    out.G = keep * out.G + p.G;
    out.B = keep * out.B + p.B;
    out.A = keep * out.A + p.A;
  }
  return out;
}
