/*
 * Fills each pixel's velocity channels with a vector from a KVectorField sampler while keeping its
 * colour and alpha. The constructor registers the inputs, and AffectInputs remembers the last type
 * and channel choices and returns visibility and name messages. Each render, Init copies every
 * input into field, supplies the source as the default map and falls back from unusable velocity
 * bitmaps; when both angle and length are linear it also works out one vector in advance. F and
 * FFlt both go through Apply, which turns an angle and length into fullWidth * length * (cos,
 * sin).
 */
#include "KEffectVectorField.h"

#include <cmath>

#include "KImage.h"

KEffectVectorField::KEffectVectorField() {
  parameters.AddChapter("Vector Field");
  parameters.AddButtons(&angleType, 0, "Angle type", KId("VeAT"), 0x1, "Linear", "Radial", "Bitmap", "[end]");
  parameters.AddList(&angleChannel, 0, "Angle channel", KId("VeAC"), 0x1, "Velocity", "Luminance", "Height",
                     "Red", "Green", "Blue", "Alpha", "[end]");
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("VeCe"), 0x4, KPOT_Aspect);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("VeAn"), 0x1000004, KAT_Radians);
  parameters.AddAngle(&angleWhite, 360.0f, "Angle white", KId("VeAW"), 0x0, KAT_Radians);
  parameters.AddCheckbox(&swap, false, "Swap X/Y", KId("VeSw"), 0x0, 1);
  parameters.AddButtons(&lengthType, 0, "Length type", KId("VeLT"), 0x1, "Constant", "Radial", "Bitmap",
                        "[end]");
  parameters.AddList(&lengthChannel, 0, "Length channel", KId("VeLC"), 0x1, "Velocity", "Luminance", "Height",
                     "Red", "Green", "Blue", "Alpha", "[end]");
  parameters.AddSlider(&length, 0.01f, "Length", KId("VeLe"), 0x800, 0.0, 0.1);
  parameters.AddSlider(&lengthWhite, 0.05f, "Length white", KId("VeLW"), 0x800, 0.0, 0.1);
  parameters.AddSlider(&lengthMultiplier, 1.0f, "Length multiplier", KId("VeLM"), 0x802, 0.0, 10.0);
  parameters.AddImage(reinterpret_cast<void**>(&orientationMapInput), "Vector orientation map", 2, 0x8);
  parameters.AddImage(reinterpret_cast<void**>(&lengthMapInput), "Vector length map", 3, 0x8);
  parameters.AddStandard(&multiThreading, 0, KPS_MultiThreading, 0x0);
}

const char* KEffectVectorField::Category() { return "Talvix\\Image Vector"; }

// KPN_ShortName gets the short code, and every other name type gets the full name.
const char* KEffectVectorField::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "VFi";
    default: return "Vector Field";
  }
}

// Ids other than the angle and length types and channels go to the base. For these four a new list
// is always returned. The remembered choices let the rules use both members of a pair when one
// call carries only one value.
KMessageList* KEffectVectorField::AffectInputs(unsigned id, KParameterValue& value) {
  const int v = int(value.number);
  const bool angleInput = id == KId("VeAT") || id == KId("VeAC");
  const bool lengthInput = id == KId("VeLT") || id == KId("VeLC");
  if (!angleInput && !lengthInput) return KEffectPixel::AffectInputs(id, value);
  if (id == KId("VeAT")) lastAngleType = v;
  if (id == KId("VeAC")) lastAngleChannel = v;
  if (id == KId("VeLT")) lastLengthType = v;
  if (id == KId("VeLC")) lastLengthChannel = v;

  auto* m = new KMessageList;
  const auto show = [m](const char (&code)[5], bool shown) {
    m->AddLast(new KMessage(KMT_Visible, KId(code), shown ? 1.0f : 0.0f));
  };
  // Center is shown when either type is Radial (1).
  const bool centre = lastAngleType == 1 || lastLengthType == 1;
  if (angleInput) {
    const bool bitmap = lastAngleType == 2;
    show("VeAC", bitmap);
    show("VeSw", bitmap);
    // Angle is hidden only for a bitmap (2) read from the velocity channel (0).
    show("VeAn", !(bitmap && lastAngleChannel == 0));
    show("VeAW", bitmap && lastAngleChannel != 0);
    show("VeCe", centre);
    m->AddLast(new KMessage(KMT_Name, KId("VeAn"), bitmap ? "Angle black" : "Angle"));
  } else {
    const bool bitmap = lastLengthType == 2;
    show("VeLC", bitmap);
    show("VeLe", !bitmap || lastLengthChannel != 0);
    show("VeLW", bitmap && lastLengthChannel != 0);
    show("VeCe", centre);
    show("VeLM", bitmap && lastLengthChannel == 0);
    m->AddLast(new KMessage(KMT_Name, KId("VeLe"), bitmap ? "Length black" : "Length"));
  }
  return m;
}

// Without a source, the full width is 1 and the maps may be null. The velocity test treats a null
// map as having no velocity, so velocity bitmaps then fall back to linear.
bool KEffectVectorField::Init(KImage* source) {
  KEffectPixel::Init(source);
  field.angleType = angleType;
  field.angleChannel = angleChannel;
  field.centre = centre;
  field.angle = angle;
  field.angleWhite = angleWhite;
  field.swap = swap;
  field.lengthType = lengthType;
  field.lengthChannel = lengthChannel;
  field.length = length;
  field.lengthWhite = lengthWhite;
  field.frameAspect = frameAspect;
  field.pixelAspect = pixelAspect;
  fullWidth = source ? source->OriginalWidth() : 1;
  field.orientationMap = orientationMapInput ? orientationMapInput : source;
  field.lengthMap = lengthMapInput ? lengthMapInput : source;
  const auto velocity = [](const KImage* map) { return map && map->HasVelocity(); };
  if (!velocity(field.orientationMap) && field.angleType == KVectorField::kBitmap &&
      field.angleChannel == KVectorField::kVelocity) {
    field.angleType = KVectorField::kLinear;
    field.angle = 0.0f;
  }
  // Velocity lengths are full-resolution pixels already; F scales every length by the
  // full-resolution width, so the multiplier takes that width out again.
  field.lengthMultiplier = lengthMultiplier / float(fullWidth > 0 ? fullWidth : 1);
  if (!velocity(field.lengthMap) && field.lengthType == KVectorField::kBitmap &&
      field.lengthChannel == KVectorField::kVelocity) {
    field.lengthType = KVectorField::kLinear;
    field.length = 0.0f;
  }
  // With both types linear, every pixel gets the vector sampled at (0, 0): full width 1920, length
  // 0.01 and angle 0 give (19.2, 0).
  constant = field.angleType == KVectorField::kLinear && field.lengthType == KVectorField::kLinear;
  if (constant) {
    float a = 0.0f, l = 0.0f, weight = 1.0f;
    field.GetVector(0, 0, a, l, weight);
    const float v = float(fullWidth) * l;
    constantVector = KVector2(v * std::cos(a), v * std::sin(a));
  }
  return true;
}

template <class P>
P KEffectVectorField::Apply(int x, int y, KImage* in) const {
  P p;
  in->GetPixel(x, y, p);
  if (constant) {
    p.VelX = constantVector.x;
    p.VelY = constantVector.y;
    return p;
  }
  float angle = 0.0f, length = 0.0f, weight = 1.0f;
  field.GetVector(x, y, angle, length, weight);
  const float v = float(fullWidth) * length;
  p.VelX = v * std::cos(angle);
  p.VelY = v * std::sin(angle);
  return p;
}

Dovado::Pixel KEffectVectorField::F(int x, int y, KImage* in) { return Apply<Dovado::Pixel>(x, y, in); }

Dovado::FltPixel KEffectVectorField::FFlt(int x, int y, KImage* in) { return Apply<Dovado::FltPixel>(x, y, in); }
