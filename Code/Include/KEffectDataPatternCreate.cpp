/*
 * Builds a pattern of items, either a grid or a set of rings, and writes it out as channels:
 * Point3D channels for position, rotation and a constant scale of 1, and Int channels for a
 * running index and three per-item indices. The constructor binds each input to the record, and
 * AffectInputs shows only the ring inputs that belong to the chosen count type. PatternCreate
 * works from a record alone and returns null with an error when a limit would be passed. FData
 * turns that error into stepFailure and an empty set.
 */
#include "KEffectDataPatternCreate.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KData.h"
#include "KDataNames.h"
#include "KParameterType.h"
#include "KWorkBound.h"

KEffectDataPatternCreate::KEffectDataPatternCreate() {
  KDataEffectPatternCreateData& r = record;
  parameters.AddChapter("Data Pattern");
  const struct {
    Dovado::StringT<char>* target;
    const char* value;
    const char* label;
    uint32_t id;
  } names[] = {{&r.positionName, "position", "Channel Name Position (3f out)", KId("CNPo")},
               {&r.rotationName, "rotation", "Channel Name Rotation (3f out)", KId("CNRo")},
               {&r.scaleName, "scale", "Channel Name Scale (3f out)", KId("CNSc")},
               {&r.indexName, "index", "Channel Name Index (1i out)", KId("CNIn")},
               {&r.index1Name, "indexx", "Channel Name Index 1 (1i out)", KId("CNI1")},
               {&r.index2Name, "indexy", "Channel Name Index 2 (1i out)", KId("CNI2")},
               {&r.index3Name, "indexz", "Channel Name Index 3 (1i out)", KId("CNI3")}};
  // Each name is stored into the record with its default before the text input is bound, so the
  // record holds the default even before the parameters are read.
  for (const auto& n : names) {
    *n.target = n.value;
    parameters.AddText(n.target, n.value, n.label, n.id, 0x0, 1);
  }
  parameters.AddButtons(&r.type, 0, "Pattern Type", KId("Type"), 0x1, "Grid", "Ring", "[end]");
  parameters.GroupStart("Grid", KId("Grid"), 0x0);
  parameters.AddSlider(&r.gridSize[0], 1.0f, "Grid Size X", KId("PGSX"), 0xc00, 0.1, 10);
  parameters.AddSlider(&r.gridSize[1], 1.0f, "Grid Size Y", KId("PGSY"), 0xc00, 0.1, 10);
  parameters.AddSlider(&r.gridSize[2], 1.0f, "Grid Size Z", KId("PGSZ"), 0xc00, 0.1, 10);
  parameters.AddSliderInt(&r.gridNumber[0], 10, "Grid Number X", KId("PGrX"), 0x800, 1, 25);
  parameters.AddSliderInt(&r.gridNumber[1], 10, "Grid Number Y", KId("PGrY"), 0x800, 1, 25);
  parameters.AddSliderInt(&r.gridNumber[2], 1, "Grid Number Z", KId("PGrZ"), 0x800, 1, 25);
  parameters.GroupEnd();
  parameters.GroupStart("Ring", KId("Ring"), 0x0);
  parameters.AddButtons(&r.ringCountType, 0, "Ring Count Type", KId("RCTy"), 0x1, "By Number", "By Distance",
                        "By Angle", "[end]");
  parameters.AddSliderInt(&r.ringCount, 3, "Ring Count", KId("RCou"), 0x800, 1, 25);
  parameters.AddSlider(&r.ringRadiusMin, 0.2f, "Ring Radius Minimum", KId("RRMi"), 0xc00, 0.01, 0.5);
  parameters.AddSlider(&r.ringRadiusMax, 0.5f, "Ring Radius Maximum", KId("PRMa"), 0xc00, 0.01, 0.5);
  parameters.AddAngle(&r.ringSegmentMin, 360.0f, "Ring Segment Angle Minimum", KId("RSMi"), 0x0, KAT_Radians);
  parameters.AddAngle(&r.ringSegmentMax, 360.0f, "Ring Segment Angle Maximum", KId("PSMa"), 0x0, KAT_Radians);
  // The start angles have ids of their own.
  parameters.AddAngle(&r.ringStartMin, 0.0f, "Ring Segment Angle Start Minimum", KId("RSSi"), 0x0, KAT_Radians);
  parameters.AddAngle(&r.ringStartMax, 0.0f, "Ring Segment Angle Start Maximum", KId("RSSa"), 0x0, KAT_Radians);
  parameters.AddSliderInt(&r.ringNumberMin, 8, "Ring Number Minimum", KId("RNMi"), 0x800, 1, 25);
  parameters.AddSliderInt(&r.ringNumberMax, 8, "Ring Number Maximum", KId("RNMa"), 0x800, 1, 25);
  parameters.AddSlider(&r.ringDistanceMin, 0.01f, "Ring Distance Minimum", KId("RDMi"), 0xc00, 0, 0.1);
  parameters.AddSlider(&r.ringDistanceMax, 0.01f, "Ring Distance Maximum", KId("PDMa"), 0xc00, 0, 0.1);
  parameters.AddAngle(&r.ringAngleMin, 10.0f, "Ring Angle Minimum", KId("RAMi"), 0x0, KAT_Radians);
  parameters.AddAngle(&r.ringAngleMax, 10.0f, "Ring Angle Maximum", KId("PAMa"), 0x0, KAT_Radians);
  parameters.AddCheckbox(&r.spreadEvenly, true, "Ring Spread Evenly", KId("RSpE"), 0x0, 1);
  parameters.GroupEnd();
}

const char* KEffectDataPatternCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dPatC";
    case KPN_Help: return "Create a pattern";
    default: return "dPattern Create";
  }
}

KMessageList* KEffectDataPatternCreate::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("RCTy")) return nullptr;
  auto messages = std::make_unique<KMessageList>();  // held: memory running out part-way frees it
  const int t = value.number;
  const auto show = [&messages](uint32_t target, bool on) {
    messages->AddLast(new KMessage(KMT_Visible, target, on ? 1.0f : 0.0f));
  };
  // The number range shows for By Number (0), the distance range for By Distance (1) and the angle
  // range for By Angle (2). Spread Evenly shows only for the last two, because By Number always
  // divides the segment evenly.
  show(KId("RNMi"), t == 0), show(KId("RNMa"), t == 0);
  show(KId("RDMi"), t == 1), show(KId("PDMa"), t == 1);
  show(KId("RAMi"), t == 2), show(KId("PAMa"), t == 2);
  show(KId("RSpE"), t == 1 || t == 2);
  return messages.release();
}

namespace {

// Grid items carry ix, iy and iz in i1 to i3; ring items carry the ring, their place in the ring
// and 0.
struct Item {
  KVector3 position, rotation;
  int ring, q;
  int i1, i2, i3;
};

// Linear blend: t = 0 gives a, t = 1 gives b, t = 0.5 the midpoint.
float Mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

KData* KEffectDataPatternCreate::PatternCreate(const KDataEffectPatternCreateData& r, std::string& error) {
  std::vector<Item> items;
  if (r.type == KDataEffectPatternCreateData::kGrid) {
    const int nx = r.gridNumber[0], ny = r.gridNumber[1], nz = r.gridNumber[2];
    // A grid number below 1 gives an empty pattern, not an error.
    if (nx >= 1 && ny >= 1 && nz >= 1) {
      // Counted so that no product overflows, whatever the three numbers are.
      if (KWorkBound::Product(KWorkBound::Product(nx, ny), nz) > kMaxElements) {
        // Named by its largest number; the message is the tool's, less the tool's name.
        const int largest = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
        const char* inputs[3] = {"Grid Number X", "Grid Number Y", "Grid Number Z"};
        error = KWorkBound::Message("", inputs[largest], kMaxElements, "items");
        return nullptr;
      }
      // Spreads n items over size, centred on 0: n = 3 and size 1 give -0.5, 0 and 0.5, and a
      // single item sits at 0.
      const auto place = [](int i, int n, float size) { return n == 1 ? 0.0f : float(i) * size / float(n - 1) - size / 2; };
      items.reserve(size_t(nx) * size_t(ny) * size_t(nz));
      // X is the outermost loop and Z the innermost, so element e = (ix * ny + iy) * nz + iz.
      for (int ix = 0; ix < nx; ++ix)
        for (int iy = 0; iy < ny; ++iy)
          for (int iz = 0; iz < nz; ++iz)
            items.push_back({KVector3(place(ix, nx, r.gridSize[0]), place(iy, ny, r.gridSize[1]),
                                      place(iz, nz, r.gridSize[2])),
                             KVector3(), 0, 0, ix, iy, iz});
    }
  } else {
    const int rings = r.ringCount;
    // Only counts above the limit are an error; a count of 0 or less simply makes no rings.
    if (rings > kMaxRings) {
      error = "more than " + std::to_string(kMaxRings) + " rings";
      return nullptr;
    }
    for (int ring = 0; ring < rings; ++ring) {
      // t goes from 0 on the first ring to 1 on the last, so 3 rings use 0, 0.5 and 1, and a
      // single ring takes the minimum values.
      const float t = rings == 1 ? 0.0f : float(ring) / float(rings - 1);
      const float rad = Mix(r.ringRadiusMin, r.ringRadiusMax, t);
      const float seg = Mix(r.ringSegmentMin, r.ringSegmentMax, t);
      const float st = Mix(r.ringStartMin, r.ringStartMax, t);
      double exact = 0.0;
      switch (r.ringCountType) {
        case KDataEffectPatternCreateData::kByNumber:
          // Adding 0.5 makes the later truncation round to nearest: min 8 and max 11 at t = 0.5
          // give 9.5 + 0.5 = 10.
          exact = double(Mix(float(r.ringNumberMin), float(r.ringNumberMax), t)) + 0.5;
          break;
        case KDataEffectPatternCreateData::kByDistance:
          // The circumference divided by the spacing: radius 0.5 and distance 0.01 give about
          // 314.16, which truncates to 314 items.
          exact = double(rad) * 2.0 * 3.14159265358979 / double(Mix(r.ringDistanceMin, r.ringDistanceMax, t));
          break;
        // By Angle divides the segment by the angle step: a segment of 6.28 with a step of 0.5
        // gives 12.56, so 12 items.
        default: exact = double(seg) / double(Mix(r.ringAngleMin, r.ringAngleMax, t)); break;
      }
      // A count of 0 or less, or none at all (a distance or angle of 0), gives no items.
      if (!std::isfinite(exact) || exact < 1.0) continue;
      // Checked while the count is still a double, so the conversion to int below cannot overflow.
      if (exact > double(kMaxRingItems)) {
        error = "a ring of more than " + std::to_string(kMaxRingItems) + " items";
        return nullptr;
      }
      const int count = int(exact);
      // The total runs across all rings, so later rings can pass the limit that earlier ones kept.
      if ((long long)items.size() + count > kMaxElements) {
        error = "more than " + std::to_string(kMaxElements) + " items";
        return nullptr;
      }
      // By Number, or when spreading evenly, the segment is split by the whole count: a segment of
      // 2π with 8 items gives a step of π/4, and the last item sits at start + 7π/4. Without
      // spreading, By Distance divides by the unrounded count and By Angle steps by the angle
      // itself.
      double step = 0.0;
      if (r.ringCountType == KDataEffectPatternCreateData::kByNumber || r.spreadEvenly)
        step = double(seg) / count;
      else if (r.ringCountType == KDataEffectPatternCreateData::kByDistance)
        step = double(seg) / exact;
      else
        step = double(Mix(r.ringAngleMin, r.ringAngleMax, t));
      for (int q = 0; q < count; ++q) {
        // The angle is summed in double and only then narrowed to float.
        const float a = float(double(st) + q * step);
        // The z rotation is the same angle in degrees, at 57.29578 per radian; i1 is the ring and
        // i2 the item's place within it.
        items.push_back({KVector3(std::cos(a) * rad, std::sin(a) * rad, 0.0f), KVector3(0, 0, a * 57.29578f), ring, q,
                         ring, q, 0});
      }
    }
  }
  // n cannot pass kMaxElements, so it fits in an int.
  const int n = int(items.size());
  auto out = std::make_unique<KData>(0);  // held: memory running out part-way frees it
  // A name that KDataNameIsOk rejects leaves its channel out of the output rather than failing the
  // pattern.
  const auto vectors = [&](const Dovado::StringT<char>& name, auto value) {
    if (!KDataNameIsOk(name)) return;
    auto* c = new KDataChannel(name, KPT_Point3D, n);
    for (int e = 0; e < n; ++e) c->SetVector3(e, value(items[size_t(e)]), 0);
    out->AddChannel(c);
  };
  const auto ints = [&](const Dovado::StringT<char>& name, auto value) {
    if (!KDataNameIsOk(name)) return;
    auto* c = new KDataChannel(name, KPT_Int, n);
    for (int e = 0; e < n; ++e) c->intValues[size_t(e)] = value(e, items[size_t(e)]);
    out->AddChannel(c);
  };
  vectors(r.positionName, [](const Item& i) { return i.position; });
  vectors(r.rotationName, [](const Item& i) { return i.rotation; });
  vectors(r.scaleName, [](const Item&) { return KVector3(1, 1, 1); });
  // The plain index is the element's place in creation order.
  ints(r.indexName, [](int e, const Item&) { return e; });
  ints(r.index1Name, [](int, const Item& i) { return i.i1; });
  ints(r.index2Name, [](int, const Item& i) { return i.i2; });
  ints(r.index3Name, [](int, const Item& i) { return i.i3; });
  return out.release();
}

KData* KEffectDataPatternCreate::FData() {
  std::string error;
  KData* data = PatternCreate(record, error);
  if (data) return data;
  // The error has no tool name in it, so it is prefixed here.
  stepFailure = "dPattern Create: " + error;
  return new KData(0);
}
