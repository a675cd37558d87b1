/*
 * Declares the nine inputs of Object Create 3D, copies them per request into the primitive block
 * of a KDataObjectCreate3D surface, and builds the mesh from that block when the host asks for
 * geometry. ProcessTagList carries data from inputs to block: it reads each input with a fallback,
 * rounds the integer ones, and refuses blocks whose mesh would exceed kMaxCreatePrimitiveSize.
 * CreateGeometryTagList then generates from a copy of the block and passes the mesh to the host
 * converter. Both classes register at static initialisation, the input set before the data class.
 */
#include "KDataObjectCreate3D.h"

#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include <cmath>
#include <string>

#include "Effects3D/K3ObjectGeometry.h"
#include "KMemory.h"
#include "KRegistration.h"
#include "VXF_Create3D.h"
#include "VXF_Create3DRegistration.h"

namespace {

// Host input tags without names of their own.
constexpr uint32_t kInpButtonRows = 0x1005000C;
constexpr uint32_t kInpButtonWidth = 0x1005000A;
constexpr uint32_t kInpSliderStep = 0x10040003;

// Items are added in the order given. The default of 0 selects the first item, which matches the
// fallback ProcessTagList uses for these inputs.
Dovado::TagList Buttons(std::initializer_list<const char*> names) {
  Dovado::TagList tags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                       {Dovado::INP_InputControl, Dovado::CLSID_InputControl_MultiButton},
                       {kInpButtonRows, 1},
                       {kInpButtonWidth, 50}};
  for (const char* name : names) tags.Add(Dovado::INP_ItemName, name);
  tags.Add(Dovado::INP_Default, 0.0);
  return tags;
}

// Only the lower bound of 1 is enforced (INP_MinAllowed); 40 is just the slider's scale, so larger
// values reach ProcessTagList and are stopped only by its mesh size check.
Dovado::TagList Subdivision() {
  return Dovado::TagList{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                         {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Slider},
                         {Dovado::INP_IntegerOnly, 1},
                         {kInpSliderStep, 10},
                         {Dovado::INP_MinScale, 1.0},
                         {Dovado::INP_MaxScale, 40.0},
                         {Dovado::INP_MinAllowed, 1.0},
                         {Dovado::INP_Default, 10.0},
                         {Dovado::INP_DoNotifyChanged, 1}};
}

// lowerLimit chooses whether minimum is a hard floor (INP_MinAllowed) or only the slider's scale
// (INP_MinScale). The maximum is always only a scale. Radius is the one input built with a floor.
Dovado::TagList Slider(double minimum, double maximum, double defaultValue, bool lowerLimit) {
  Dovado::TagList tags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                       {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Slider}};
  if (lowerLimit) tags.Add(Dovado::INP_MinAllowed, minimum);
  if (!lowerLimit) tags.Add(Dovado::INP_MinScale, minimum);
  tags.Add(Dovado::INP_MaxScale, maximum);
  tags.Add(Dovado::INP_Default, defaultValue);
  return tags;
}

// Rounded as the inputs are read (value + 0.5, truncated), held to a range an int keeps.
int Rounded(double value) {
  // Converting NaN to int would be undefined, so NaN maps to 0.
  if (std::isnan(value)) return 0;
  // Clamping before the cast keeps the value in int range. For example, 2.5 gives 3, 2.4 gives 2,
  // and -0.7 gives 0.
  const double held = std::fmin(std::fmax(value + 0.5, -1e9), 1e9);
  return int(held);
}

}  // namespace

// ---- KDataObjectCreate3D ----

KDataObjectCreate3D::KDataObjectCreate3D(Dovado::DovadoDoc* doc) : Dovado::SurfaceData3D(doc) {
  // Only the document constructor sets the registry itself.
  SetRegistry(&Reg);
}

KDataObjectCreate3D::KDataObjectCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                         const Dovado::TagList& tags)
    : Dovado::SurfaceData3D(reg, table, tags) {}

// The block is copied along with the base, so the clone made by CopyTagList generates the same
// primitive.
KDataObjectCreate3D::KDataObjectCreate3D(const KDataObjectCreate3D& other)
    : Dovado::SurfaceData3D(other), block(other.block) {}

KDataObjectCreate3D::~KDataObjectCreate3D() = default;

bool KDataObjectCreate3D::Init() {
  // Only the cache is cleared; the block keeps whatever it held.
  GeomCache = 0;
  return true;
}

// The tag list is ignored; the clone gets the block through the copy constructor.
Dovado::Data3D* KDataObjectCreate3D::CopyTagList(Dovado::TagList&) { return new KDataObjectCreate3D(*this); }

void KDataObjectCreate3D::BuildBoundingBox(Dovado::AABB& box) {
  // The box does not depend on the block, so every primitive type reports the same bounds.
  box.Min[0] = box.Min[1] = box.Min[2] = -1.0f;
  box.Max[0] = box.Max[1] = box.Max[2] = 1.0f;
  box.Empty = false;
}

Dovado::Geometry3D* KDataObjectCreate3D::CreateGeometryTagList(Dovado::TagList&) {
  // The generator reads a copy: the stored block stays as the request left it.
  const K3ObjectCreateData copy = block;
  // The mesh exists only for the conversion and is deleted once GeometryFromObject returns; only
  // the geometry it gives back leaves this method.
  auto* mesh = new K3ObjectCreate(copy);
  Dovado::Geometry3D* geometry = GeometryFromObject(GetDoc(), mesh, this, -1);
  delete mesh;
  return geometry;
}

// ---- KDataObjectCreateInputs3D ----

KDataObjectCreateInputs3D::KDataObjectCreateInputs3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                     const Dovado::TagList& tags)
    : Dovado::SurfaceInputs3D(reg, table, tags) {}

KDataObjectCreateInputs3D::~KDataObjectCreateInputs3D() = default;

bool KDataObjectCreateInputs3D::AddInputsTagList(const Dovado::TagList& tags) {
  // The slot order here fixes the index ProcessTagList reads for each value and the order of its
  // defaults array.
  inputs[0] = AddInputTagList("Type", "Type", Buttons({"Cube", "Sphere", "GeoSphere", "Cylinder", "Torus"}));
  inputs[1] = AddInputTagList("Subtype", "Subtype", Buttons({"Tetra", "Octa"}));
  inputs[2] = AddInputTagList("Subdivision X", "SubdivisionX", Subdivision());
  inputs[3] = AddInputTagList("Subdivision Y", "SubdivisionY", Subdivision());
  inputs[4] = AddInputTagList("Subdivision Z", "SubdivisionZ", Subdivision());
  inputs[5] = AddInputTagList("Fraction", "Fraction", Slider(0.0, 1.0, 1.0, false));
  inputs[6] = AddInputTagList("Radius", "Radius", Slider(0.0, 1.0, 0.1, true));
  inputs[7] = AddInputTagList("Spherize", "Spherize", Slider(0.0, 1.0, 0.0, false));
  inputs[8] = AddInputTagList("Subdivision Radiality", "SubdivisionRadiality", Slider(0.0, 1.0, 1.0, false));
  // The base adds its inputs after these nine.
  return Dovado::SurfaceInputs3D::AddInputsTagList(tags);
}

bool KDataObjectCreateInputs3D::NotifyChanged(Dovado::Input* input, Dovado::Parameter* p, double time,
                                              Dovado::TagList* tags) {
  // Adds nothing to the base, although the subdivision sliders ask for change notification.
  return Dovado::SurfaceInputs3D::NotifyChanged(input, p, time, tags);
}

void KDataObjectCreateInputs3D::ShowInputs(bool show) {
  // Slots that were never filled stay null from the member initialiser and are skipped.
  for (Dovado::Input* input : inputs) {
    if (!input) continue;
    if (show)
      input->Show(1);
    else
      input->Hide(1);
  }
  Dovado::SurfaceInputs3D::ShowInputs(show);
}

Dovado::Data3D* KDataObjectCreateInputs3D::ProcessTagList(Dovado::Request* req, Dovado::Data3D* data,
                                                          Dovado::TagList& tags) {
  // The host allocator answers null when memory is short, which fails the step rather than
  // passing for a request without a surface.
  if (!data) data = KNeedMemory(new KDataObjectCreate3D(GetDoc()));
  auto* surface = dynamic_cast<KDataObjectCreate3D*>(data);
  // Data of another class, or a missing request, passes to the base untouched.
  if (surface && req) {
    K3ObjectCreateData& b = surface->block;
    // The fallbacks repeat each input's INP_Default, in slot order.
    const double defaults[kInputCount] = {0, 0, 10, 10, 10, 1, 0.1, 0, 1};
    double v[kInputCount];
    for (int i = 0; i < kInputCount; ++i) v[i] = KCreate3DNumber(req, inputs[i], defaults[i]);
    // The first five values are choices and counts, so they are rounded; the last four stay
    // fractional and are narrowed to float.
    b.type = Rounded(v[0]);
    b.subtype = Rounded(v[1]);
    b.subdivisionX = Rounded(v[2]);
    b.subdivisionY = Rounded(v[3]);
    b.subdivisionZ = Rounded(v[4]);
    b.fraction = float(v[5]);
    b.radius = float(v[6]);
    b.spherize = float(v[7]);
    b.subdivisionRadiality = float(v[8]);
    // Written as "not less than or equal" so that a NaN size also fails.
    if (!(K3ObjectCreateSize(b) <= kMaxCreatePrimitiveSize)) {
      req->SetFailed("Object Create 3D: the subdivisions ask for a mesh of more than " +
                     std::to_string(long(kMaxCreatePrimitiveSize)) + " vertices or polygons");
      // The data is recycled before failing, whether it was passed in or created above, so the
      // caller gets null and must not use data again.
      data->Recycle();
      return nullptr;
    }
  }
  return Dovado::SurfaceInputs3D::ProcessTagList(req, data, tags);
}

// ---- registration: the input set, then the data class ----

Dovado::ID KDataObjectCreateInputs3D::ClassID("VessikLantry.VX_InputsObjectCreate3D", true);
static Dovado::ScriptInfoT<KDataObjectCreateInputs3D> __ScriptInfo_KDataObjectCreateInputs3D(
    1, KDataObjectCreateInputs3D::ClassID.Text(), "", "");
Dovado::Registry KDataObjectCreateInputs3D::Reg;
// The call runs at static initialisation; the bool exists only to force it.
static const bool s_ObjectCreateInputsEntered = KEnterCreate3DInputs(
    KDataObjectCreateInputs3D::Reg, KDataObjectCreateInputs3D::ClassID, __ScriptInfo_KDataObjectCreateInputs3D,
    typeid(KDataObjectCreateInputs3D), "KDataObjectCreateInputs3D", &KNewObject<KDataObjectCreateInputs3D>,
    "VessikLantryVX_InputsObjectCreate3D");

Dovado::ID KDataObjectCreate3D::ClassID("VessikLantry.VX_DataObjectCreate3D", true);
static Dovado::ScriptInfoT<KDataObjectCreate3D> __ScriptInfo_KDataObjectCreate3D(1, KDataObjectCreate3D::ClassID.Text(),
                                                                                  "", "");
Dovado::Registry KDataObjectCreate3D::Reg;
static const bool s_ObjectCreateDataEntered = KEnterCreate3DData(
    KDataObjectCreate3D::Reg, KDataObjectCreate3D::ClassID, __ScriptInfo_KDataObjectCreate3D,
    typeid(KDataObjectCreate3D), "KDataObjectCreate3D", &KNewObject<KDataObjectCreate3D>,
    "VessikLantryVX_DataObjectCreate3D");
