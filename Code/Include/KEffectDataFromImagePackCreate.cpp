/*
 * Runs the packing engine over an image and lists the packed items as position, scale and colour
 * channels appended to a copy of the input. The constructor registers the inputs and the three
 * names, then lets the pack add its own parameters.
 */
#include "KEffectDataFromImagePackCreate.h"

#include "KCore.h"
#include "KData.h"
#include "KDataNames.h"
#include "KImage.h"
#include "KParameterType.h"

KEffectDataFromImagePackCreate::KEffectDataFromImagePackCreate() {
  parameters.AddData(reinterpret_cast<void**>(&input), "Data", 1, 0x8);
  // Here the data input is id 1 and the image is id 2, the reverse of From Image Create.
  parameters.AddImage(reinterpret_cast<void**>(&image), "Image", 2, 0x8);
  parameters.AddChapter("Data Image Pack Create");
  positionName = "position", scaleName = "scale", colorName = "color";
  parameters.AddText(&positionName, "position", "Channel Name Position (3f out)", KId("CNPo"), 0x0, 1);
  parameters.AddText(&scaleName, "scale", "Channel Name Scale (3f out)", KId("CNSc"), 0x0, 1);
  parameters.AddText(&colorName, "color", "Channel Name Color (4f out)", KId("CVNC"), 0x0, 1);
  // The pack's parameters follow the three name inputs in the list.
  pack.ParameterListAdd(parameters);
}

KEffectDataFromImagePackCreate::~KEffectDataFromImagePackCreate() { KSAFE_DELETE(image); }

const char* KEffectDataFromImagePackCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dIPaC";
    case KPN_Help: return "Sample image using packing method";
    default: return "dFrom Image Pack Create";
  }
}

void KEffectDataFromImagePackCreate::FromImagePackCreate(KData& data, KImage* image, KEffectPackData& pack,
                                                         const Dovado::StringT<char>& positionName,
                                                         const Dovado::StringT<char>& scaleName,
                                                         const Dovado::StringT<char>& colorName) {
  // Without a usable image, data is left unchanged.
  if (!image || !image->image || image->width < 1 || image->height < 1) return;
  const float a = image->FrameAspect();
  // The engine is driven in this order: Init with the image, one Grow step of 1.0, then Done,
  // after which items holds the packed shapes.
  pack.Init(image);
  pack.Grow(1.0f);
  pack.Done();
  const int n = int(pack.items.size());
  // No items means no channels are added, so no empty channels are made.
  if (n == 0) return;
  KDataChannel* position = KDataNameIsOk(positionName) ? new KDataChannel(positionName, KPT_Point3D, n) : nullptr;
  KDataChannel* scale = KDataNameIsOk(scaleName) ? new KDataChannel(scaleName, KPT_Point3D, n) : nullptr;
  KDataChannel* colour = KDataNameIsOk(colorName) ? new KDataChannel(colorName, KPT_Color, n) : nullptr;
  for (int i = 0; i < n; ++i) {
    const KEffectPackShape& item = pack.items[size_t(i)];
    if (position)
      position->SetVector3(i, KVector3(item.position.x - 0.5f, (item.position.y - 0.5f) / a, 0.0f), 0);
    // The z scale repeats the x size.
    if (scale) scale->SetVector3(i, KVector3(item.size.x, item.size.y, item.size.x), 0);
    if (colour) {
      float* f = &colour->floatValues[size_t(i) * 4];
      f[0] = item.colour.r, f[1] = item.colour.g, f[2] = item.colour.b, f[3] = item.colour.a;
    }
  }
  // The three channels are appended in the order position, scale, colour.
  data.AddChannel(position);
  data.AddChannel(scale);
  data.AddChannel(colour);
}

KData* KEffectDataFromImagePackCreate::FData() {
  KData* out = input ? input->CopyOf() : new KData(0);
  FromImagePackCreate(*out, image, pack, positionName, scaleName, colorName);
  return out;
}
