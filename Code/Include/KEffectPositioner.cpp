/*
 * Corner-pins an image, carrying the content at up to four source points to the matching
 * destination points by a projective mapping. AffectInputs shows only the point pairs the chosen
 * type uses. Init fills in the rest with Complete, builds the mapping, inverts it into pinMap and
 * picks the pinned image. F and FFlt sample it per output pixel and lay it over the input when a
 * map is connected. Init must run before F and FFlt.
 */
#include "KEffectPositioner.h"

#include "KImage.h"
#include "KMessage.h"
#include "KPlanePlacement.h"

namespace {

const char* const kSourceLabels[] = {"Source 1", "Source 2", "Source 3", "Source 4"};
const char* const kDestinationLabels[] = {"Destination 1", "Destination 2", "Destination 3", "Destination 4"};

}  // namespace

KEffectPositioner::KEffectPositioner() {
  parameters.AddChapter("Positioner");
  parameters.AddButtons(&type, kFourPoint, "Type of positioner", KId("PoTy"), KPFL_Notify, "One point ", "Two point",
                        "Three point", "Four point", "[end]");
  // Sources default to the frame corners, and destinations to the same corners drawn in by 0.2.
  const KVector2 sourceDefaults[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const KVector2 destinationDefaults[] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}};
  for (int i = 0; i < kPoints; ++i) {
    parameters.AddPoint(&sources[i], sourceDefaults[i], kSourceLabels[i], KId("PoS0") + uint32_t(i), KPFL_Viewer,
                        KPOT_Frame);
    parameters.AddPoint(&destinations[i], destinationDefaults[i], kDestinationLabels[i], KId("PoD0") + uint32_t(i),
                        KPFL_Viewer | KPFL_RelativePoint, KPOT_Frame);
  }
  parameters.AddStandard(&underSample, 1, KPS_UnderSample, 0);
  parameters.AddStandard(&filtering, 1, KPS_Filtering, 0);
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
  parameters.AddImage(reinterpret_cast<void**>(&map), "Map (optional)", 2, KPFL_MainInput);
}

const char* KEffectPositioner::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectPositioner::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pos";
    default: return "Positioner";
  }
}

// Ids other than the type get an empty list. Type n shows pairs 0 to n, so Two point (1) shows
// pairs 0 and 1 and hides 2 and 3.
KMessageList* KEffectPositioner::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  if (id != KId("PoTy")) return messages;
  for (int i = 0; i < kPoints; ++i) {
    const float shown = i <= value.number ? 1.0f : 0.0f;
    messages->AddLast(new KMessage(KMT_Visible, KId("PoS0") + uint32_t(i), shown));
    messages->AddLast(new KMessage(KMT_Visible, KId("PoD0") + uint32_t(i), shown));
  }
  return messages;
}

// For two points with p0 = (0, 0) and p1 = (1, 0) the perpendicular is (0, -1), giving p2 = (0,
// -1) and p3 = (1, -1); three points close a parallelogram, and four points are left as given.
void KEffectPositioner::Complete(int type, KVector2* p) {
  switch (type) {
    case kOnePoint:
      p[1] = p[0] + KVector2(1.0f, 0.0f);
      p[2] = p[0] + KVector2(0.0f, 1.0f);
      p[3] = p[0] + KVector2(1.0f, 1.0f);
      break;
    case kTwoPoint: {
      const KVector2 e = p[1] - p[0];
      const KVector2 perpendicular(e.y, -e.x);
      p[2] = p[0] + perpendicular;
      p[3] = p[1] + perpendicular;
      break;
    }
    case kThreePoint:
      p[3] = p[1] + p[2] - p[0];
      break;
    default:
      break;
  }
}

bool KEffectPositioner::Init(KImage* source) {
  KEffectImage::Init(source);
  filtering = settings.filtering;
  edges = settings.edges;
  mapPresent = map && map->width > 0 && map->height > 0;
  pinned = mapPresent ? map : source;
  if (!pinned) return false;
  if (filtering == 2) pinned->PrepareAreaSampling();
  const float A = frameAspect;
  // Complete works with y divided by the frame aspect, so its perpendicular and unit offsets are
  // equal on both axes; y is scaled back after. These arrays are the parameters themselves, so
  // points the type does not use are overwritten.
  for (int i = 0; i < kPoints; ++i) {
    sources[i].y /= A;
    destinations[i].y /= A;
  }
  Complete(type, sources);
  Complete(type, destinations);
  for (int i = 0; i < kPoints; ++i) {
    sources[i].y *= A;
    destinations[i].y *= A;
  }
  KMatrix3 pin;
  // MapPoly reports failure with -1.
  if (pin.MapPoly(sources, destinations) == -1) return false;
  // Points that leave no mapping to invert keep the input as it is.
  if (!KPlanePlacement::Invertible(pin)) return false;
  // pinMap chains a scale of output pixels to 0..1, the inverse of pin, and a scale up to the
  // pinned image's pixels, so SampleMapped goes straight from output pixels to pinned-image
  // pixels.
  KMatrix3 N;
  N.Scale(1.0f / float(width), 1.0f / float(height));
  pinMap = N * pin.Inverse();
  pinMap.Scale(float(pinned->width), float(pinned->height));
  return true;
}

template <class P>
P KEffectPositioner::Sample(int x, int y) const {
  P p;
  KVector2 s;
  SampleMapped(*pinned, pinMap, float(x), float(y), filtering, edges, p, s);
  return p;
}

Dovado::Pixel KEffectPositioner::F(int x, int y, KImage* in) {
  Dovado::Pixel o = Sample<Dovado::Pixel>(x, y);
  if (mapPresent) {
    Dovado::Pixel b;
    in->GetPixel(x, y, b);
    // Premultiplied over: the input shows through by one minus the sample's alpha, so an opaque
    // sample (A = 65535) hides it and a transparent one adds it in full.
    const int64_t keep = 65535 - int64_t(o.A);
    o.R = uint32_t(int64_t(o.R) + KColor32::Div65535(int64_t(b.R) * keep));
    o.G = uint32_t(int64_t(o.G) + KColor32::Div65535(int64_t(b.G) * keep));
    o.B = uint32_t(int64_t(o.B) + KColor32::Div65535(int64_t(b.B) * keep));
    o.A = uint32_t(int64_t(o.A) + KColor32::Div65535(int64_t(b.A) * keep));
  }
  return o;
}

Dovado::FltPixel KEffectPositioner::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel o = Sample<Dovado::FltPixel>(x, y);
  if (mapPresent) {
    Dovado::FltPixel b;
    in->GetPixel(x, y, b);
    const float keep = 1.0f - o.A;
    o.R += b.R * keep;
    o.G += b.G * keep;
    o.B += b.B * keep;
    o.A += b.A * keep;
  }
  return o;
}

void KEffectPositioner::Done(KImage** destination) {
  // The input was only borrowed for this request.
  if (!mapPresent) pinned = nullptr;
  KEffectImage::Done(destination);
}
