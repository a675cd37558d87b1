/*
 * Builds the 64 material names on first call and reuses them, so each returned pointer stays
 * valid; the duplicate base returns no records.
 */
#include "Effects3D/KEffect3D.h"

#include <string>

const char* KEffect3D::GetMaterialName(int index) {
  static const struct Names {
    std::string text[64];
    Names() {
      for (int i = 0; i < 64; ++i) text[i] = "Material" + std::to_string(i + 1);
    }
  } names;
  return index >= 0 && index < 64 ? names.text[index].c_str() : "Material";
}

int KEffectDuplicate3D::F(K3ObjectTransform** records, float) {
  if (records) *records = nullptr;
  return 0;
}
