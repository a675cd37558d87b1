/*
 * Warps the image so that a source line lands on a destination line; F receives a destination
 * point and returns its source. Between the line ends, points are scaled by the ratio of the
 * lengths and turned by the angle between the lines. Beyond either end, points are only turned and
 * moved with that end. Init derives the angles, the ratio and the projection vector, or marks the
 * map as identity.
 */
#include "KEffectStretch.h"

#include "KWarpMath.h"

KEffectStretch::KEffectStretch() {
  const uint32_t relative = KPFL_Viewer | KPFL_RelativePoint;
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Stretch");
  parameters.AddButtons(&type, kSourceDestination, "Type", KId("Type"), KPFL_Notify, "Source and Destination",
                        "Source and Offset", "[end]");
  parameters.AddPoint(&sourceStart, KVector2(0.0f, 0.5f), "Source Start", KId("SoSt"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddPoint(&sourceEnd, KVector2(1.0f, 0.5f), "Source End", KId("SoEn"), relative, KPOT_Aspect);
  parameters.AddPoint(&destinationStart, KVector2(0.0f, 0.5f), "Destination Start", KId("DeSt"), KPFL_Viewer,
                      KPOT_Aspect);
  parameters.AddPoint(&destinationEnd, KVector2(1.0f, 0.5f), "Destination End", KId("DeEn"), relative, KPOT_Aspect);
  parameters.AddScrew(&offsetStart, 0.0f, "Offset Start", KId("OffS"), soft, -0.1, 0.1);
  parameters.AddScrew(&offsetEnd, 0.0f, "Offset End", KId("OffE"), soft, -0.1, 0.1);
}

const char* KEffectStretch::Category() { return "Talvix\\Image Warp"; }

const char* KEffectStretch::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Str";
    default: return "Stretch";
  }
}

KMessageList* KEffectStretch::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("Type")) return KEffectWarp::AffectInputs(id, value);
  auto* messages = new KMessageList;
  const float destinations = value.number == kSourceDestination ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("DeSt"), destinations));
  messages->AddLast(new KMessage(KMT_Visible, KId("DeEn"), destinations));
  messages->AddLast(new KMessage(KMT_Visible, KId("OffS"), value.number == kSourceOffset ? 1.0f : 0.0f));
  messages->AddLast(new KMessage(KMT_Visible, KId("OffE"), value.number == kSourceOffset ? 1.0f : 0.0f));
  return messages;
}

bool KEffectStretch::Init(KImage* source) {
  KEffectWarp::Init(source);
  ss = sourceStart;
  se = sourceEnd;
  ds = destinationStart;
  de = destinationEnd;
  // A line of no length (its two points dragged together) has no direction to stretch along:
  // every pixel stays where it is.
  identity = ss == se;
  if (!identity && type == kSourceOffset) {
    const KVector2 along = (se - ss).Normalize();
    // Positive offsets lengthen the destination past both ends: a source from (0, 0.5) to (1, 0.5)
    // with both offsets 0.1 gives a destination from x -0.1 to 1.1.
    ds = ss - along * offsetStart;
    de = se + along * offsetEnd;
  }
  // Equal destination ends would make ld zero, so they also leave every pixel in place.
  identity = identity || ds == de;
  if (identity) return true;
  phiS = ss.Angle(se);
  phiD = ds.Angle(de);
  turn = phiS - phiD;
  const float ls = (se - ss).Length(), ld = (de - ds).Length();
  stretch = ls / ld;
  // Divided by ld squared so that the dot product with x - ds gives 0 at ds and 1 at de.
  g = (de - ds) / (ld * ld);
  return true;
}

bool KEffectStretch::F(KVector2& s, const KVector2& x) {
  if (identity) {
    s = x;
    return true;
  }
  const float t = g * (x - ds);
  if (t < 0.0f) {
    s = ss + KRotated(x - ds, turn);
  } else if (t > 1.0f) {
    // Past de only the turn applies: with the lines above, (1.2, 0.6) maps to (1.1, 0.6).
    s = se + KRotated(x - de, turn);
  } else {
    // Into the destination line's frame, unstretched along it, and out along the source line.
    const KVector2 local = KRotated(x - ds, -phiD);
    // Example: with the lines above, x = (0.5, 0.5) gives t 0.5 and local (0.6, 0); scaling by
    // 1/1.2 gives 0.5, so s = (0.5, 0.5).
    s = ss + KRotated(KVector2(local.x * stretch, local.y), phiS);
  }
  return true;
}
