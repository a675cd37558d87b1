/*
 * Builds what the LIC engine needs before computing. Prepare frees the last preparation and makes
 * a scalar field for each used source. It takes the working size from the vector source image, or
 * from the given image, and checks that the source covers that size. Then it builds the direction
 * table and the index field from the vector field. FreeFields releases the fields, the direction
 * table and the index field, and runs again from the destructor, so Prepare may be repeated.
 */
#include "KLIC.h"

#include "KImage.h"

KLicParameters::KLicParameters() {
  // The vector source starts on channel 2 until the caller sets another.
  vectorSource.channel = 2;
  // Nothing else fills the "other" kernel: it starts as a box.
  for (double& w : otherWeights) w = 1.0;
}

KLic::~KLic() { FreeFields(); }

void KLic::FreeFields() {
  for (lic_scalarfield_usage_information* record :
       {&params.vectorSource, &params.lengthSource, &params.frequencySource, &params.phaseSource,
        &params.stepSource}) {
    delete record->field;
    record->field = nullptr;
  }
  delete[] vars.directions;
  vars.directions = nullptr;
  delete vars.vectors;
  vars.vectors = nullptr;
}

lic_scalarfield* KLic::lic_create_scalarfield(const KImage* image, int channel) {
  // Bit 128 of the channel number selects a field built from vectors instead of one channel.
  if (channel & 128) return lic_create_scalarfield_vectors(image, channel);
  return lic_create_scalarfield_channel(image, channel);
}

void KLic::Print(const char*) {}

bool KLic::Prepare(KImage* image) {
  FreeFields();
  source = image;
  for (lic_scalarfield_usage_information* record :
       {&params.vectorSource, &params.lengthSource, &params.frequencySource, &params.phaseSource,
        &params.stepSource}) {
    if (record->used) record->field = lic_create_scalarfield(record->image, record->channel);
  }
  // The working size follows a used vector source that has an image; otherwise it follows the
  // image being prepared.
  const KImage* area = params.vectorSource.used && params.vectorSource.image ? params.vectorSource.image : image;
  vars.width = area ? area->width : 0;
  vars.height = area ? area->height : 0;
  if (lic_main_create_texture_image() != 0) return false;
  return lic_main_create_vectors() == 0;
}

int KLic::lic_main_create_texture_image() {
  // 0 means success: the source must be at least as wide and as tall as the working area.
  if (source && source->width >= vars.width && source->height >= vars.height) return 0;
  Print("texture image is too small. It must be at least as large as the effect image ");
  return 1;
}

int KLic::lic_main_create_vectors() {
  lic_scalarfield_usage_information& vs = params.vectorSource;
  // An unused vector source falls back to the source image; any field it still holds is deleted
  // before it is replaced.
  if (!vs.used) {
    vs.image = source;
    delete vs.field;
    vs.field = lic_create_scalarfield(vs.image, vs.channel);
  }
  if (!vs.field) return 1;
  delete[] vars.directions;
  vars.directions = nullptr;
  lic_create_floatvector_field(&vars.directions);
  delete vars.vectors;
  // The rotation is handed in here, so every direction index carries it.
  vars.vectors = lic_create_vectors(vs.field, params.rotation);
  return vars.vectors ? 0 : 1;
}
