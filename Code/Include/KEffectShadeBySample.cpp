/*
 * Replaces each pixel's colour with a sample of a shading map chosen by the pixel's normal. Init
 * needs a non-empty map and normals on the source, and takes the rotation's matrix. MapPosition
 * turns the normalised, rotated normal into map coordinates. Both F overloads write the map colour
 * premultiplied by the pixel's alpha and keep that alpha.
 */
#include "KEffectShadeBySample.h"

#include "KColor.h"
#include "KEffectMessages.h"
#include "KImage.h"
#include "KParameterValue.h"

KEffectShadeBySample::KEffectShadeBySample() {
  parameters.AddChapter("Shade By Sample");
  // Both rows look the map up the same way.
  parameters.AddButtons(&mapType, 0, "Map Type", KId("TiAd"), 0, "Sphere", "Spherical Map", "[end]");
  parameters.AddTransformation(&rotation, KParameterValue::DefaultTransformation(), "Rotation", KId("Rota"), 0,
                               KTT_Rotation);
  parameters.AddImage(reinterpret_cast<void**>(&shadingMap), "Shading Map", 2, KPFL_MainInput);
}

const char* KEffectShadeBySample::Category() { return "Talvix\\Image Position"; }

const char* KEffectShadeBySample::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Samp";
    case KPN_Help: return "Shade an image bases on the normals";
    default: return "Shade By Sample";
  }
}

// Without a map, or on an image without normals, the runner hands the input on unchanged.
bool KEffectShadeBySample::Init(KImage* source) {
  if (!shadingMap || !shadingMap->image || shadingMap->width < 1 || shadingMap->height < 1) return false;
  if (!source || !source->HasNormals()) return false;
  normalMatrix = rotation.GetMatrix();
  return true;
}

void KEffectShadeBySample::MapPosition(float x, float y, float z, int& u, int& v) const {
  const KVector3 n = normalMatrix * KVector3(x, y, z).Normalize();
  const int W = shadingMap->width, H = shadingMap->height;
  // The normal's x and y, in -1..1, spread across the map: with W = 256, x = 0 lands on column 128
  // and x = 1 on 256, which is clamped to 255.
  u = KTruncClamp((double(n.x) * 0.5 + 0.5) * W, 0, W - 1);
  v = KTruncClamp((double(n.y) * 0.5 + 0.5) * H, 0, H - 1);
}

Dovado::Pixel KEffectShadeBySample::F(Dovado::Pixel& in, KVector2&) {
  int u = 0, v = 0;
  MapPosition(in.NormX, in.NormY, in.NormZ, u, v);
  Dovado::Pixel map;
  shadingMap->GetPixel(u, v, map);
  Dovado::Pixel out = in;
  // Div65535 of c times alpha scales the map colour by an alpha in 0..65535, so full alpha keeps
  // c; the map's own alpha is not read.
  const auto times = [&in](uint32_t c) { return uint32_t(KColor32::Div65535(int64_t(c) * int64_t(in.A))); };
  out.R = times(map.R);
  out.G = times(map.G);
  out.B = times(map.B);
  return out;
}

Dovado::FltPixel KEffectShadeBySample::F(Dovado::FltPixel& in, KVector2&) {
  int u = 0, v = 0;
  MapPosition(in.NormX, in.NormY, in.NormZ, u, v);
  Dovado::FltPixel map;
  shadingMap->GetPixel(u, v, map);
  Dovado::FltPixel out = in;
  out.R = map.R * in.A;
  out.G = map.G * in.A;
  out.B = map.B * in.A;
  return out;
}
