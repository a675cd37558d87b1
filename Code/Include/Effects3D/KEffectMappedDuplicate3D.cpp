/*
 * Lays out nx × ny × nz copies of the scene on a grid and sets each copy's time, offset, rotation,
 * scale and keep chance from base values combined with up to three image maps, one per plane. The
 * constructor registers the inputs through AddScalarPlanes and AddVectorInputs, which build labels
 * and ids from a word, a letter and the plane names. F clamps the counts, refuses grids above
 * kMaxPlaces, builds one KMap3D per quantity and writes one transform record per grid place.
 * AffectInputs hides the Y and Z scale inputs while "Scale Lock XYZ" is on, and hides a plane's
 * "For Y" and "For Z" channels while that plane's lock is on.
 */
#include "Effects3D/KEffectMappedDuplicate3D.h"

#include <memory>
#include <string>
#include <vector>

#include "Effects3D/KMap3D.h"
#include "KCore.h"
#include "KGrowData.h"
#include "KMessage.h"
#include "KRandom.h"
#include "KWorkBound.h"

namespace {

// Plane k pairs with letter k (XY with X, YZ with Y, ZX with Z), and that letter names the plane's
// lock and "For Y"/"For Z" ids.
const char* const kPlaneNames[3] = {"XY", "YZ", "ZX"};
const char kPlaneLetters[3] = {'X', 'Y', 'Z'};
constexpr uint32_t kSoft = KPFL_SoftMinimum | KPFL_SoftMaximum;

// Packs four characters into a null-terminated text for KId, so Id('O', 'C', 'Y', 'L') is the same
// as KId("OCYL").
uint32_t Id(char a, char b, char c, char d) {
  const char text[5] = {a, b, c, d, 0};
  return KId(text);
}

void AddCombine(KParameterList& list, int* target, int defaultValue, const char* label, uint32_t id) {
  // Every combine input offers the same four choices in the same order.
  list.AddButtons(target, defaultValue, label, id, 0, "Multiply", "Add", "Minimum", "Maximum", "[end]");
}

// A grid count from a connected number may be 0 or negative: at least one place per axis.
int AtLeastOne(int count) { return count < 1 ? 1 : count; }

// A scalar rides in the x component of each vector. All six "For Y"/"For Z" channels are -1, the
// same value VectorMap passes for a locked plane.
std::unique_ptr<KMap3D> ScalarMap(const KEffectMappedDuplicate3D::Scalar& s, int x, int y, int z) {
  return std::make_unique<KMap3D>(x, y, z, KVector3(s.base, 0, 0), KVector3(s.black, 0, 0), KVector3(s.white, 0, 0),
                                  s.planes[0].map, s.planes[1].map, s.planes[2].map, s.planes[0].channel,
                                  s.planes[1].channel, s.planes[2].channel, -1, -1, -1, -1, -1, -1);
}

std::unique_ptr<KMap3D> VectorMap(const KEffectMappedDuplicate3D::Vector& v, int x, int y, int z) {
  const auto& p = v.planes;
  // A locked plane passes -1 for both of its extra channels, whatever forY and forZ hold.
  const auto forY = [](const KEffectMappedDuplicate3D::Plane& plane) { return plane.lock ? -1 : plane.forY; };
  const auto forZ = [](const KEffectMappedDuplicate3D::Plane& plane) { return plane.lock ? -1 : plane.forZ; };
  return std::make_unique<KMap3D>(x, y, z, v.base, v.black, v.white, p[0].map, p[1].map, p[2].map, p[0].channel,
                                  p[1].channel, p[2].channel, forY(p[0]), forY(p[1]), forY(p[2]), forZ(p[0]),
                                  forZ(p[1]), forZ(p[2]));
}

template <class Mapped>
KVector3 ValueAt(const KMap3D& map, const Mapped& m, int x, int y, int z, int combine) {
  return map.GetValue(x, y, z, m.planes[0].map != nullptr, m.planes[1].map != nullptr, m.planes[2].map != nullptr,
                      combine);
}

}  // namespace

KEffectMappedDuplicate3D::KEffectMappedDuplicate3D() {
  parameters.AddChapter("Mapped Duplicate");
  parameters.AddSliderInt(&dupX, 8, "Duplicates X", KId("DupX"), KPFL_SoftMaximum, 1, 16);
  parameters.AddSliderInt(&dupY, 8, "Duplicates Y", KId("DupY"), KPFL_SoftMaximum, 1, 16);
  parameters.AddSliderInt(&dupZ, 8, "Duplicates Z", KId("DupZ"), KPFL_SoftMaximum, 1, 16);
  parameters.AddSlider(&size.x, 10.0f, "Size X", KId("SizX"), kSoft, 0.0, 100.0);
  parameters.AddSlider(&size.y, 10.0f, "Size Y", KId("SizY"), kSoft, 0.0, 100.0);
  parameters.AddSlider(&size.z, 10.0f, "Size Z", KId("SizZ"), kSoft, 0.0, 100.0);

  parameters.GroupStart("Time", KId("Time"), 0);
  parameters.AddCheckbox(&timeRelative, true, "Time Relative to Main Time", KId("TRel"), KPFL_Notify, 1);
  parameters.AddScrew(&time.base, 0.0f, "Time Base", KId("TBas"), kSoft, -100.0, 100.0);
  AddCombine(parameters, &time.combine, KMap3D::kAdd, "Times Combine", KId("TCom"));
  AddScalarPlanes(time, "Time");
  parameters.AddScrew(&time.black, 0.0f, "Time Black", KId("TBla"), kSoft, -100.0, 100.0);
  parameters.AddScrew(&time.white, 25.0f, "Time White", KId("TWhi"), kSoft, -100.0, 100.0);
  parameters.GroupEnd();

  parameters.GroupStart("Probability", KId("Prob"), 0);
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  parameters.AddScrew(&probability.base, 1.0f, "Probability Base", KId("TBas"), 0, 0.0, 1.0);
  AddCombine(parameters, &probability.combine, KMap3D::kAdd, "Probability Combine", KId("TCom"));
  AddScalarPlanes(probability, "Probability");
  parameters.AddScrew(&probability.black, 0.0f, "Probability Black", KId("TBla"), 0, 0.0, 1.0);
  parameters.AddScrew(&probability.white, 1.0f, "Probability White", KId("TWhi"), 0, 0.0, 1.0);
  parameters.GroupEnd();

  parameters.AddChapter("Transform");
  // Set before AddVectorInputs, which uses the current forY and forZ as the channel defaults.
  // Rotation defaults to 1 and 2, scale to 2 and 3.
  for (Plane& p : rotation.planes) p.forY = 1, p.forZ = 2;
  for (Plane& p : scale.planes) p.forY = 2, p.forZ = 3;
  parameters.GroupStart("Offset", KId("Offs"), 0);
  // Offset uses screws from -5 to 5, with bases and whites at their non-slider defaults.
  AddVectorInputs(offset, "Offset", "Offsets Combine", 'O', Kind::kScrew, -5.0, 5.0);
  parameters.GroupEnd();
  parameters.GroupStart("Rotation", KId("Rota"), 0);
  parameters.AddButtons(&rotationOrder, 0, "Rotation Order", KId("ROrd"), 0, "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX",
                        "[end]");
  // Angle inputs ignore the minimum and maximum. Their whites default to 360 on each axis.
  AddVectorInputs(rotation, "Rotate", "Rotations Combine", 'R', Kind::kAngle, 0.0, 0.0);
  parameters.GroupEnd();
  parameters.GroupStart("Scale", KId("Scal"), 0);
  parameters.AddCheckbox(&scaleLock, true, "Scale Lock XYZ", KId("SLoc"), KPFL_Notify, 1);
  // Scale is the only slider kind, so its bases default to 1 and its combine defaults to
  // "Multiply".
  AddVectorInputs(scale, "Scale", "Scales Combine", 'S', Kind::kSlider, 0.0, 5.0);
  parameters.GroupEnd();

  parameters.AddChapter("Range");
  range.ParameterListAdd(parameters);
}

void KEffectMappedDuplicate3D::AddScalarPlanes(Scalar& s, const char* word) {
  // The time and probability groups share their ids, and all six channel inputs carry "TCXY".
  for (int k = 0; k < 3; ++k) {
    const std::string map = std::string("Map ") + word + " " + kPlaneNames[k];
    const std::string channel = std::string(word) + " Channel " + kPlaneNames[k];
    parameters.AddImage(reinterpret_cast<void**>(&s.planes[k].map), map.c_str(),
                        Id('M', 'T', kPlaneNames[k][0], kPlaneNames[k][1]), KPFL_Viewer);
    parameters.AddButtonsChannel(&s.planes[k].channel, 4, channel.c_str(), KId("TCXY"), 0);
  }
}

void KEffectMappedDuplicate3D::AddVectorInputs(Vector& v, const char* word, const char* combineLabel, char letter,
                                               Kind kind, double minimum, double maximum) {
  // Sliders (scale) start at a base of 1 and other kinds at 0. Angles get a white of 360 and other
  // kinds a white of 1.
  const KVector3 base = kind == Kind::kSlider ? KVector3(1, 1, 1) : KVector3(0, 0, 0);
  const KVector3 white = kind == Kind::kAngle ? KVector3(360, 360, 360) : KVector3(1, 1, 1);
  const char axes[3] = {'X', 'Y', 'Z'};
  const auto number = [&](float* target, float value, const std::string& label, uint32_t id) {
    if (kind == Kind::kAngle)
      parameters.AddAngle(target, value, label.c_str(), id, 0, KAT_Radians);
    else if (kind == Kind::kScrew)
      parameters.AddScrew(target, value, label.c_str(), id, kSoft, minimum, maximum);
    else
      parameters.AddSlider(target, value, label.c_str(), id, kSoft, minimum, maximum);
  };
  float* bases[3] = {&v.base.x, &v.base.y, &v.base.z};
  float* blacks[3] = {&v.black.x, &v.black.y, &v.black.z};
  float* whites[3] = {&v.white.x, &v.white.y, &v.white.z};
  const float baseValues[3] = {base.x, base.y, base.z};
  for (int a = 0; a < 3; ++a)
    number(bases[a], baseValues[a], std::string(word) + " Base " + axes[a], Id(letter, 'B', 'a', axes[a]));
  // Only the offset group gets this checkbox; F skips the grid position when it is checked.
  if (letter == 'O')
    parameters.AddCheckbox(&offsetIgnoreSize, false, "Offset Ignore Global Size", KId("OIgn"), 0, 1);
  AddCombine(parameters, &v.combine, letter == 'S' ? KMap3D::kMultiply : KMap3D::kAdd, combineLabel,
             Id(letter, 'C', 'o', 'm'));
  const char mapLetter = letter;
  for (int k = 0; k < 3; ++k) {
    Plane& p = v.planes[k];
    const std::string plane = kPlaneNames[k];
    const std::string channel = std::string(word) + " Channel " + plane;
    const char c = kPlaneLetters[k];
    parameters.AddImage(reinterpret_cast<void**>(&p.map), (std::string("Map ") + word + " " + plane).c_str(),
                        Id('M', mapLetter, plane[0], plane[1]), KPFL_Viewer);
    // The lock id is the letter, 'C', the plane letter and 'L', for example "RCZL" for the
    // rotation ZX plane. AffectInputs matches this same pattern.
    parameters.AddCheckbox(&p.lock, true, (channel + " Lock").c_str(), Id(letter, 'C', c, 'L'), KPFL_Notify, 1);
    parameters.AddButtonsChannel(&p.channel, 4, channel.c_str(), Id(letter, 'C', plane[0], plane[1]), 0);
    // The default is whatever the constructor stored in forY beforehand.
    parameters.AddButtonsChannel(&p.forY, p.forY, (channel + " For Y").c_str(), Id(letter, 'C', c, '1'), 0);
    parameters.AddButtonsChannel(&p.forZ, p.forZ, (channel + " For Z").c_str(), Id(letter, 'C', c, '2'), 0);
  }
  for (int a = 0; a < 3; ++a)
    number(blacks[a], 0.0f, std::string(word) + " Black " + axes[a], Id(letter, 'B', 'l', axes[a]));
  const float whiteValues[3] = {white.x, white.y, white.z};
  for (int a = 0; a < 3; ++a)
    number(whites[a], whiteValues[a], std::string(word) + " White " + axes[a], Id(letter, 'W', 'h', axes[a]));
}

const char* KEffectMappedDuplicate3D::Category() { return "Talvix\\3D"; }

const char* KEffectMappedDuplicate3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3MDup";
    case KPN_Help: return "Create dulpicates, fully controlled by image maps.";
    default: return "Mapped Duplicate 3D";
  }
}

int KEffectMappedDuplicate3D::F(K3ObjectTransform** records, float t) {
  *records = nullptr;
  cachable = true;
  // Counts below 1 from a connected number become 1, so the grid is never empty.
  const int nx = AtLeastOne(dupX), ny = AtLeastOne(dupY), nz = AtLeastOne(dupZ);
  // Counted so that no product overflows, whatever the three numbers are.
  const int64_t places = KWorkBound::Product(KWorkBound::Product(nx, ny), nz);
  // Above the limit F writes no records. The message names the largest count, with ties going to
  // the earlier axis, so 20, 20, 5 names "Duplicates X".
  if (places > kMaxPlaces) {
    const int largest = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
    const char* inputs[3] = {"Duplicates X", "Duplicates Y", "Duplicates Z"};
    failure = KWorkBound::Message(Name(KPN_DisplayName), inputs[largest], kMaxPlaces, "duplicates");
    return 0;
  }
  const int n = int(places);
  // While locked, X is copied onto Y and Z on every call, before the maps are built from these
  // values.
  if (scaleLock) {
    scale.base.y = scale.base.z = scale.base.x;
    scale.black.y = scale.black.z = scale.black.x;
    scale.white.y = scale.white.z = scale.white.x;
  }
  const std::unique_ptr<KMap3D> timeMap = ScalarMap(time, nx, ny, nz);
  const std::unique_ptr<KMap3D> probabilityMap = ScalarMap(probability, nx, ny, nz);
  const std::unique_ptr<KMap3D> offsetMap = VectorMap(offset, nx, ny, nz);
  const std::unique_ptr<KMap3D> rotationMap = VectorMap(rotation, nx, ny, nz);
  const std::unique_ptr<KMap3D> scaleMap = VectorMap(scale, nx, ny, nz);

  // Places spread evenly over the size and are centred on 0. With 5 places and size 10, the step
  // is 2.5 and the positions are -5, -2.5, 0, 2.5 and 5. A single place sits at 0.
  const auto spacing = [](int count, float extent) { return count > 1 ? extent / float(count - 1) : 0.0f; };
  const auto start = [](int count, float extent) { return count > 1 ? -extent / 2.0f : 0.0f; };
  const KVector3 step(spacing(nx, size.x), spacing(ny, size.y), spacing(nz, size.z));
  const KVector3 origin(start(nx, size.x), start(ny, size.y), start(nz, size.z));

  // The grow covers all n places, indexed in the same order as the records.
  const KGrow grow(n, range);
  KRandomSeed(unsigned(seed));
  // Every record starts inactive at time 0; each place below writes its own.
  auto* out = new K3ObjectTransform[size_t(n)];
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        // x varies fastest. With nx = ny = 8, the place (1, 2, 3) is index (3 * 8 + 2) * 8 + 1 =
        // 209.
        const int i = (z * ny + y) * nx + x;
        K3ObjectTransform& record = out[i];
        // Only x of the time map is used, where ScalarMap put the scalar.
        record.time = (timeRelative ? t : 0.0f) + ValueAt(*timeMap, time, x, y, z, time.combine).x;
        if (record.time != t) cachable = false;
        float low = 0.0f, high = 0.0f;
        grow.Get(i, low, high);
        // a is the smaller of high and 1 - low. With low 0.2 and high 0.9, a is 0.8, and any copy
        // is shrunk by this factor.
        const float a = high < 1.0f - low ? high : 1.0f - low;
        if (!offsetIgnoreSize)
          record.matrix.Move(float(x) * step.x + origin.x, float(y) * step.y + origin.y, float(z) * step.z + origin.z);
        // The mapped offset is added after the grid position, or alone when the global size is
        // ignored.
        record.matrix.Move(ValueAt(*offsetMap, offset, x, y, z, offset.combine));
        record.matrix.Rotate(ValueAt(*rotationMap, rotation, x, y, z, rotation.combine), rotationOrder);
        const KVector3 s = ValueAt(*scaleMap, scale, x, y, z, scale.combine);
        const KVector3 grown(a * s.x, a * s.y, a * s.z);
        record.matrix.Scale(grown);
        // A grown scale of 0 or less on any axis, including a = 0, deactivates the copy.
        record.active = grown.x > 0.0f && grown.y > 0.0f && grown.z > 0.0f;
        // A value is drawn for every place, active or not, so each index keeps the same draw
        // whichever copies are dropped.
        const float r = KRandom(1.0f);
        if (record.active) record.active = ValueAt(*probabilityMap, probability, x, y, z, probability.combine).x >= r;
      }
  *records = out;
  return n;
}

KMessageList* KEffectMappedDuplicate3D::AffectInputs(unsigned id, KParameterValue& value) {
  // For both rules, a checkbox value of 0 shows the targets and any other value hides them.
  KMessageList* messages = KEffectDuplicate3D::AffectInputs(id, value);
  const float shown = value.number == 0 ? 1.0f : 0.0f;
  if (id == KId("SLoc")) {
    // The Y and Z base, black and white ids of the scale group, built as letter, 'B', 'a', axis
    // and so on.
    for (const uint32_t target : {KId("SBaY"), KId("SBaZ"), KId("SBlY"), KId("SBlZ"), KId("SWhY"), KId("SWhZ")})
      messages->AddLast(new KMessage(KMT_Visible, target, shown));
    return messages;
  }
  for (const char letter : {'O', 'R', 'S'})
    for (const char plane : kPlaneLetters)
      if (id == Id(letter, 'C', plane, 'L')) {
        messages->AddLast(new KMessage(KMT_Visible, Id(letter, 'C', plane, '1'), shown));
        messages->AddLast(new KMessage(KMT_Visible, Id(letter, 'C', plane, '2'), shown));
      }
  return messages;
}
