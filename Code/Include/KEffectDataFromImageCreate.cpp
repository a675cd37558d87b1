/*
 * Samples an image on an nx by ny grid of cell centres and writes a position, a colour and up to
 * five value channels into a copy of the input. The constructor binds every input to the record.
 * FData lends the image to the record for the call. FromImageCreate refuses grids past kMaxSamples
 * before allocating anything. Channels are made only for names that KDataNameIsOk accepts.
 */
#include "KEffectDataFromImageCreate.h"

#include <algorithm>
#include <string>

#include "KCore.h"
#include "KData.h"
#include "KDataNames.h"
#include "KImage.h"
#include "KParameterType.h"

KEffectDataFromImageCreate::KEffectDataFromImageCreate() {
  KDataEffectFromImageCreateData& r = record;
  // Here the data input is id 2 and the image is id 1.
  parameters.AddData(reinterpret_cast<void**>(&input), "Data", 2, 0x8);
  parameters.AddImage(reinterpret_cast<void**>(&image), "Image", 1, 0x8);
  parameters.AddChapter("Data Image Create");
  parameters.AddButtons(&r.resolutionType, 0, "Resolution Type", KId("Type"), 0x1, "By Number", "By Distance", "[end]");
  parameters.AddSliderInt(&r.numberX, 160, "Number X", KId("ResX"), 0x800, 1, 400);
  parameters.AddSliderInt(&r.numberY, 90, "Number Y", KId("ResY"), 0x800, 1, 400);
  parameters.AddSlider(&r.distanceX, 0.05f, "Distance X", KId("RDiX"), 0x800, 0.0001, 1);
  parameters.AddSlider(&r.distanceY, 0.05f, "Distance Y", KId("RDiY"), 0x800, 0.0001, 1);
  parameters.AddButtons(&r.positionType, 0, "Position Type Export", KId("PTyp"), 0x0, "Correct Aspect", "Normalized",
                        "In Pixels", "[end]");
  r.positionName = "position";
  parameters.AddText(&r.positionName, "position", "Channel Position Name (3f out)", KId("CNPo"), 0x0, 1);
  parameters.AddCheckbox(&r.colorEnable, true, "Channel Color Enable", KId("CEnC"), 0x0, 1);
  r.colorName = "color";
  parameters.AddText(&r.colorName, "color", "Channel Name Color (4f out)", KId("CVNC"), 0x0, 1);
  static const char* const labels[KDataEffectFromImageCreateData::kValues][5] = {
      {"Channel Value Enable 0", "Image Channel Value 0", "Channel Name Value 0 (1f out)", "Numbers Minimum 0",
       "Numbers Maximum 0"},
      {"Channel Value Enable 1", "Image Channel Value 1", "Channel Name Value 1 (1f out)", "Numbers Minimum 1",
       "Numbers Maximum 1"},
      {"Channel Value Enable 2", "Image Channel Value 2", "Channel Name Value 2 (1f out)", "Numbers Minimum 2",
       "Numbers Maximum 2"},
      {"Channel Value Enable 3", "Image Channel Value 3", "Channel Name Value 3 (1f out)", "Numbers Minimum 3",
       "Numbers Maximum 3"},
      {"Channel Value Enable 4", "Image Channel Value 4", "Channel Name Value 4 (1f out)", "Numbers Minimum 4",
       "Numbers Maximum 4"}};
  static const char* const names[] = {"red", "green", "blue", "alpha", "luminance"};
  for (int k = 0; k < KDataEffectFromImageCreateData::kValues; ++k) {
    // Row k's ids are the base ids plus k, so value row 3 uses "CEn0" + 3 and so on.
    const uint32_t d = uint32_t(k);
    parameters.AddCheckbox(&r.valueEnables[k], false, labels[k][0], KId("CEn0") + d, 0x0, 1);
    parameters.AddButtonsChannel(&r.channels[k], k, labels[k][1], KId("CIC0") + d, 0x0);
    // Each row's default name matches its default image channel: red, green, blue, alpha,
    // luminance.
    r.valueNames[k] = names[k];
    parameters.AddText(&r.valueNames[k], names[k], labels[k][2], KId("CVN0") + d, 0x0, 1);
    parameters.AddSlider(&r.minimums[k], 0.0f, labels[k][3], KId("CMi0") + d, 0xc00, 0, 1);
    parameters.AddSlider(&r.maximums[k], 1.0f, labels[k][4], KId("CMa0") + d, 0xc00, 0, 1);
  }
}

// The image held by the image input pointer is deleted with the effect.
KEffectDataFromImageCreate::~KEffectDataFromImageCreate() { KSAFE_DELETE(image); }

const char* KEffectDataFromImageCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dImaC";
    case KPN_Help: return "Sample Image";
    default: return "dFrom Image Create";
  }
}

bool KEffectDataFromImageCreate::FromImageCreate(KData& data, const KDataEffectFromImageCreateData& r) {
  const KImage* img = r.image;
  // A missing or empty image leaves data unchanged and counts as success.
  if (!img || !img->image || img->width < 1 || img->height < 1) return true;
  const int nx = r.numberX, ny = r.numberY;
  // A grid with no cells adds nothing and still counts as success.
  if (nx < 1 || ny < 1) return true;
  // The product is taken in long long so that large slider values cannot overflow int before the
  // limit check.
  if ((long long)nx * ny > kMaxSamples) return false;
  const int n = nx * ny;
  const float a = img->FrameAspect();
  const int w = img->width, h = img->height;
  // Each output channel exists only when its name passes KDataNameIsOk; colour and values also
  // need their enable box.
  KDataChannel* position = KDataNameIsOk(r.positionName) ? new KDataChannel(r.positionName, KPT_Point3D, n) : nullptr;
  KDataChannel* colour = r.colorEnable && KDataNameIsOk(r.colorName) ? new KDataChannel(r.colorName, KPT_Color, n)
                                                                      : nullptr;
  KDataChannel* values[KDataEffectFromImageCreateData::kValues] = {};
  for (int k = 0; k < KDataEffectFromImageCreateData::kValues; ++k)
    if (r.valueEnables[k] && KDataNameIsOk(r.valueNames[k])) values[k] = new KDataChannel(r.valueNames[k], KPT_Float, n);
  for (int ix = 0; ix < nx; ++ix) {
    // Cell centres: for nx = 4, u is 0.125, 0.375, 0.625 and 0.875.
    const float u = nx == 1 ? 0.5f : (float(ix) + 0.5f) / float(nx);
    // For w = 1920 and u = 0.125, px is 240; the clamp keeps the index inside 0 to w-1.
    const int px = std::max(0, std::min(int(u * float(w)), w - 1));
    for (int iy = 0; iy < ny; ++iy) {
      const float v = ny == 1 ? 0.5f : (float(iy) + 0.5f) / float(ny);
      const int py = std::max(0, std::min(int(v * float(h)), h - 1));
      // Elements run down each column first: with ny = 90, cell (ix 1, iy 0) is element 90.
      const int e = ix * ny + iy;
      Dovado::FltPixel p;
      img->GetPixel(px, py, p);
      if (position) {
        float* f = &position->floatValues[size_t(e) * 3];
        // Normalized gives u,v in 0 to 1; In Pixels scales them by the image size; Correct Aspect
        // centres on 0 and divides y by the aspect, so v = 0.75 with a = 2 gives 0.125.
        if (r.positionType == KDataEffectFromImageCreateData::kNormalized)
          f[0] = u, f[1] = v;
        else if (r.positionType == KDataEffectFromImageCreateData::kInPixels)
          f[0] = u * float(w), f[1] = v * float(h);
        else
          f[0] = u - 0.5f, f[1] = (v - 0.5f) / a;
        f[2] = 0.0f;
      }
      if (colour) {
        float* f = &colour->floatValues[size_t(e) * 4];
        f[0] = p.R, f[1] = p.G, f[2] = p.B, f[3] = p.A;
      }
      for (int k = 0; k < KDataEffectFromImageCreateData::kValues; ++k) {
        if (!values[k]) continue;
        const int c = r.channels[k];
        // Channel codes 0 to 3 pick R, G, B and A; any other code takes a luminance with the
        // weights 0.299, 0.587 and 0.114.
        const float s = c == 0 ? p.R : c == 1 ? p.G : c == 2 ? p.B : c == 3 ? p.A
                                                                           : 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
        // Maps the sample into the row's range: minimum 0.2, maximum 0.6 and s = 0.5 give 0.4.
        values[k]->floatValues[size_t(e)] = r.minimums[k] + (r.maximums[k] - r.minimums[k]) * s;
      }
    }
  }
  // Channels are appended only after every sample is written, in the order position, colour, then
  // values 0 to 4.
  data.AddChannel(position);
  data.AddChannel(colour);
  for (KDataChannel* c : values) data.AddChannel(c);
  return true;
}

KData* KEffectDataFromImageCreate::FData() {
  KData* out = input ? input->CopyOf() : new KData(0);
  // The image is set only for this call and cleared afterwards, so the record holds no image
  // pointer outside FData.
  record.image = image;
  // On failure the output is still the input copy, with no channels added.
  if (!FromImageCreate(*out, record))
    stepFailure = "dFrom Image Create: a grid of more than " + std::to_string(kMaxSamples) + " samples";
  record.image = nullptr;
  return out;
}
