/*
 * Declares the image, channel, sampling, mapping and outside inputs, with "Transform" last. Each
 * request builds an image region from a sampled grid of the chosen channel. The mapping is passed
 * through MappingOf so that an out-of-range number counts as planar. Softness is zero, and the
 * placement and invert flag are set after sampling.
 */
#include "Effects3D/KEffectRegion3DImage.h"

#include "Effects3D/KRegion3D.h"
#include "KCore.h"
#include "KImage.h"

KEffectRegion3DImage::KEffectRegion3DImage() {
  parameters.AddImage(reinterpret_cast<void**>(&image), "Image", 1, KPFL_MainInput);
  parameters.AddChapter("Region Image");
  parameters.AddButtons(&channel, 4, "Channel", KId("Chan"), 0, "Red", "Green", "Blue", "Alpha", "Lumin.", "[end]");
  parameters.AddCheckbox(&invert, false, "Invert", KId("Inve"), 0, 1);
  parameters.AddButtons(&resolution, 0, "Resolution", KId("Reso"), KPFL_Notify, "Full", "Sampled", "[end]");
  parameters.AddSliderInt(&samplingHorizontal, 32, "Sampling Horizontal", KId("ResX"), KPFL_SoftMaximum, 2, 100);
  parameters.AddSliderInt(&samplingVertical, 32, "Sampling Vertical", KId("ResY"), KPFL_SoftMaximum, 2, 100);
  parameters.AddCheckbox(&interpolation, false, "Do Interpolation", KId("SaIn"), 0, 1);
  parameters.AddButtons(&mapping, 0, "Mapping", KId("Mapp"), KPFL_Notify, "Planar", "Spherical", "Cylindrical",
                        "[end]");
  parameters.AddButtons(&outside, 0, "Outside", KId("Outs"), KPFL_Notify, "Empty", "Duplicate", "Wrap", "[end]");
  // Called last so that the placement comes after this tool's own inputs.
  ParametersAddTransform();
}

const char* KEffectRegion3DImage::Category() { return "Talvix\\3D Region"; }

const char* KEffectRegion3DImage::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "rIma";
    case KPN_Help: return "Region 3D Image";
    default: return "rImage";
  }
}

KRegion3D* KEffectRegion3DImage::FRegion3D() {
  // The shared softness field is reset to zero on each request before it is handed to the region.
  softness = KVector3(0, 0, 0);
  auto* region = new KRegion3D(KRT_Image);
  // The host image is held for as long as the samples are read.
  if (image) image->Use();
  region->SetImage(image, channel, outside, MappingOf(mapping), 1, samplingHorizontal, samplingVertical,
                   interpolation);
  if (image) image->Recycle();
  // The placement, invert flag and zero softness are set after the samples are read.
  region->Set(transform.GetMatrix(), invert, softness);
  return region;
}
