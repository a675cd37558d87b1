/*
 * Cut 3D reads a plane placement on each request and cuts every incoming face geometry with it.
 * PreProcessScene fills transformation from the seven inputs, turning degrees into radians, before
 * ProcessGeometry runs. ProcessGeometry converts each geometry into a world-space mesh, cuts it,
 * and moves the remaining vertices back into the node's own space. Rename events are acknowledged
 * and still passed to the base. Registration runs once at static initialisation.
 */
#include "KEffectCut3D.h"

#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include "Effects3D/K3ObjectGeometry.h"
#include "KRegistration.h"
#include "VXF_Create3D.h"

namespace {

// Host input tags without names of their own.
constexpr uint32_t kInpSliderStep = 0x10040003;
constexpr uint32_t kInpScrewStep = 0x10050000;
// Tags of the rename event.
constexpr uint32_t kEventOperator = 0x62030001;
constexpr uint32_t kEventOldName = 0x32030000;
constexpr uint32_t kEventNewName = 0x32030001;

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// role ties each screw to one part of the transform preview in group 1. A steps value of 0 adds no
// step tags; any other value sets both of them.
Dovado::TagList Screw(int role, double minimum, double maximum, int steps) {
  Dovado::TagList tags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_Number},
                       {Dovado::INP_InputControl, Dovado::CLSID_InputControl_Screw},
                       {Dovado::INP_PreviewControl, Dovado::CLSID_PreviewControl_Transform},
                       {Dovado::INP_PreviewGroup, 1},
                       {Dovado::INP_PreviewRole, role},
                       {Dovado::INP_DoNotifyChanged, 1},
                       {Dovado::INP_MinScale, minimum},
                       {Dovado::INP_MaxScale, maximum},
                       {Dovado::INP_Default, 0.0}};
  if (steps) {
    tags.Add(kInpSliderStep, steps);
    tags.Add(kInpScrewStep, 450);
  }
  return tags;
}

Dovado::TagList RotationOrder() {
  // Index i of kOrders matches the index RotationOrderOf returns for that order's ID, and the icon
  // pairs follow the same order.
  static const char* const kOrders[6] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
  static const char* const kIcons[6][2] = {
      {"Icons.Rotation.XYZ.1", "Icons.Rotation.XYZ.2"}, {"Icons.Rotation.XZY.1", "Icons.Rotation.XZY.2"},
      {"Icons.Rotation.YXZ.1", "Icons.Rotation.YXZ.2"}, {"Icons.Rotation.YZX.1", "Icons.Rotation.YZX.2"},
      {"Icons.Rotation.ZXY.1", "Icons.Rotation.ZXY.2"}, {"Icons.Rotation.ZYX.1", "Icons.Rotation.ZYX.2"}};
  Dovado::TagList tags{{Dovado::LINK_DataType, Dovado::CLSID_DataType_ID},
                       {Dovado::INP_InputControl, Dovado::CLSID_InputControl_MultiButtonID},
                       {Dovado::INP_PreviewControl, Dovado::CLSID_PreviewControl_Transform},
                       {Dovado::INP_PreviewGroup, 1},
                       {Dovado::INP_PreviewRole, 15},
                       {Dovado::INP_DoNotifyChanged, 1},
                       {Dovado::INP_DefaultID, Dovado::ROID_XYZ}};
  for (int i = 0; i < 6; ++i) {
    tags.Add(Dovado::INP_ItemName, kOrders[i]);
    tags.Add(Dovado::INP_IconName1, kIcons[i][0]);
    tags.Add(Dovado::INP_IconName3, kIcons[i][1]);
  }
  return tags;
}

// Maps the chosen ID to 0..5 in kOrders' order. Any ID outside the first five, ZYX included, gives
// 5. A missing request, or a value that is not an ID, gives 0 (XYZ).
int RotationOrderOf(Dovado::Request* req, Dovado::Input* input) {
  const auto* value = req ? dynamic_cast<const Dovado::IDValue*>(req->GetInputData(input, 0)) : nullptr;
  if (!value) return 0;
  const Dovado::ID orders[5] = {Dovado::ROID_XYZ, Dovado::ROID_XZY, Dovado::ROID_YXZ, Dovado::ROID_YZX,
                                Dovado::ROID_ZXY};
  for (int i = 0; i < 5; ++i)
    if (value->Value == orders[i]) return i;
  return 5;
}

}  // namespace

KEffectCut3D::KEffectCut3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags)
    : Dovado::SceneGeometryOperator3D(reg, table, tags) {
  transformation.type = 1;
  // Inputs added between a BeginControlNest and its EndControlNest are grouped under that nest, so
  // each Begin needs a matching End.
  AddControlPageTagList("Controls", Dovado::TagList{});
  BeginControlNest("Translation", "Translation", true);
  inputs[0] = AddInputTagList("Offset X", "OffsetX", Screw(2, -2.0, 2.0, 0));
  inputs[1] = AddInputTagList("Offset Y", "OffsetY", Screw(3, -2.0, 2.0, 0));
  inputs[2] = AddInputTagList("Offset Z", "OffsetZ", Screw(4, -10.0, 10.0, 0));
  EndControlNest();
  BeginControlNest("Rotation", "Rotation", true);
  inputs[3] = AddInputTagList("Rotation Order", "RotationOrder", RotationOrder());
  inputs[4] = AddInputTagList("Rotation X", "RotationX", Screw(5, -180.0, 180.0, 3601));
  inputs[5] = AddInputTagList("Rotation Y", "RotationY", Screw(6, -180.0, 180.0, 3601));
  inputs[6] = AddInputTagList("Rotation Z", "RotationZ", Screw(7, -180.0, 180.0, 360));
  EndControlNest();
}

KEffectCut3D::~KEffectCut3D() = default;

bool KEffectCut3D::HandleEvent(const Dovado::ID& event, void* data, Dovado::TagList& tags) {
  bool handled = false;
  // A rename is reported as handled whatever the base answers, and the base still sees every
  // event.
  if (event == Dovado::EventID_Operator_Renamed) {
    // Read, and nothing more: the plane does not depend on the tool's name.
    (void)tags.GetPtr(kEventOperator);
    (void)tags.GetText(kEventOldName);
    (void)tags.GetText(kEventNewName);
    handled = true;
  }
  const bool result = Dovado::Operator3D::HandleEvent(event, data, tags);
  return handled || result;
}

bool KEffectCut3D::PreProcessScene(Dovado::Request* req) {
  m_WantGeometry = true;
  // Offsets stay in scene units; only the rotations are scaled to radians, so 90 degrees becomes
  // about 1.5708.
  transformation.position3D = KVector3(float(KCreate3DNumber(req, inputs[0], 0.0)),
                                       float(KCreate3DNumber(req, inputs[1], 0.0)),
                                       float(KCreate3DNumber(req, inputs[2], 0.0)));
  transformation.rotationOrder = RotationOrderOf(req, inputs[3]);
  transformation.rotation = KVector3(float(KCreate3DNumber(req, inputs[4], 0.0)) * kDegrees,
                                     float(KCreate3DNumber(req, inputs[5], 0.0)) * kDegrees,
                                     float(KCreate3DNumber(req, inputs[6], 0.0)) * kDegrees);
  return true;
}

Dovado::Geometry3D* KEffectCut3D::ProcessGeometry(Dovado::Geometry3D* geometry) {
  if (!geometry) return nullptr;
  // The Use taken here is released by Recycle once the mesh is made; a geometry with no faces
  // returns before that release.
  geometry->Use();
  // Points and lines have no faces to cut: they pass unchanged.
  if (geometry->NumFaces == 0) return geometry;
  Dovado::Node3D* node = GetCurrentNode();
  // Without a current node, a default-constructed matrix is used.
  Dovado::Matrix4f world = node ? node->GetTransformMatrixAll() : Dovado::Matrix4f();
  KMatrix4 m;
  // The world matrix is copied element by element into the mesh library's type so it can be
  // inverted after the cut.
  for (int i = 0; i < 16; ++i) m.m[i] = world.m[i];
  // The mesh comes out in world space, so the plane is placed in world space rather than in the
  // node's space.
  K3Object* mesh = GeometryToObject(geometry, world);
  geometry->Recycle();
  // The geometry has already been recycled, so this failure path holds no use of it.
  if (!mesh) throw Dovado::OutOfMemoryException3D();
  mesh->PoliesCutPlane(transformation);
  // Applying the inverse of the same world matrix returns the vertices to the node's own space; an
  // empty result skips this step.
  if (!mesh->IsEmpty()) mesh->VerticesTransform(m.Inverse());
  Dovado::Geometry3D* result = GeometryFromObject(GetDoc(), mesh, nullptr, -1);
  delete mesh;
  return result;
}

Dovado::ID KEffectCut3D::ClassID("VessikLantry.VX_Cut3D", true);
static Dovado::ScriptInfoT<KEffectCut3D> __ScriptInfo_KEffectCut3D(1, KEffectCut3D::ClassID.Text(), "", "");
Dovado::Registry KEffectCut3D::Reg;
// The lambda builds and enters the registry pairs; its bool result exists only to run it at static
// initialisation.
static const bool s_Cut3DEntered = KRegisterGuarded(KEffectCut3D::ClassID.Text(), [] {
  Dovado::SetTypeInfo(typeid(KEffectCut3D), typeid(Dovado::SceneGeometryOperator3D));
  KRegPairs pairs;
  KAddHead(pairs, &Dovado::Operator::RegInit, &Dovado::Operator::RegCleanup, Dovado::CK_Cut3D,
           &Dovado::SceneGeometryOperator3D::ClassID, &__ScriptInfo_KEffectCut3D, "KEffectCut3D");
  // The factory, names, category, help and flags are collected first, and Enter then commits them
  // to Reg.
  pairs.AddFunc(RegTag_Factory, &KNewObject<KEffectCut3D>);
  pairs.AddText(RegTag_Name, "Cut 3D");
  pairs.AddText(RegTag_Category, "Talvix\\3D");
  pairs.AddText(RegTag_ShortName, "3Cut");
  pairs.AddText(RegTag_Help, "Cuts off an object");
  pairs.AddText(RegTag_String0C, "");
  pairs.Add(RegTag_Flag03, 1);
  pairs.Add(RegTag_Flag17, 1);
  pairs.Add(RegTag_Flag18, 1);
  pairs.Add(RegTag_Flag19, 1);
  pairs.Enter(KEffectCut3D::Reg, KEffectCut3D::ClassID);
});
