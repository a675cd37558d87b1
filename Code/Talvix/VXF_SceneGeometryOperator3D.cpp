/*
 * Runs the effect on the scene's geometries and gives surface nodes the tool's materials. Process
 * builds the material set first. It then runs the host's scene processing, which calls back
 * ProcessNode for each node and ProcessGeometry for each geometry. Afterwards Process drops its
 * own reference to the set and reports any failure the effect recorded.
 */
#include "VXF_SceneGeometryOperator3D.h"

#include <Dovado/Document.h>

#include "Effects3D/K3ObjectGeometry.h"
#include "Effects3D/KEffect3D.h"

VX_SceneGeometryOperator3D::VX_SceneGeometryOperator3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                                       const Dovado::TagList& tags)
    : Dovado::SceneGeometryOperator3D(reg, table, tags), KTool() {}

VX_SceneGeometryOperator3D::~VX_SceneGeometryOperator3D() = default;

KEffect3D* VX_SceneGeometryOperator3D::Effect3D() const { return dynamic_cast<KEffect3D*>(effect); }

void VX_SceneGeometryOperator3D::Initialise(KEffect* e, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                            const Dovado::TagList& tags) {
  AddEffectInputs(this, e);
  materialInputs.Add(this, dynamic_cast<KEffect3D*>(e), reg, table, tags);
}

void VX_SceneGeometryOperator3D::AddControlPageTalvix() {
  hostOperator = this;
  AddControlPageVX();
}

bool VX_SceneGeometryOperator3D::OnConnect(Dovado::Link* link, Dovado::Link* other, Dovado::TagList* tags) {
  materialInputs.OnConnect(link, other, tags);
  return Dovado::Operator3D::OnConnect(link, other, tags);
}

bool VX_SceneGeometryOperator3D::CheckRequest(Dovado::Request* req) {
  materialInputs.CheckRequest(req);
  return Dovado::Operator3D::CheckRequest(req);
}

bool VX_SceneGeometryOperator3D::PreProcessScene(Dovado::Request* req) {
  Dovado::SceneGeometryOperator3D::PreProcessScene(req);
  PreProcess(req);
  ProcessSetData(this, req, 1, false, 0, 1.0f, 1.0f);
  return true;
}

void VX_SceneGeometryOperator3D::Process(Dovado::Request* req) {
  auto* mesher = dynamic_cast<KEffect3D*>(effect);
  if (mesher) mesher->failure.clear();
  materialInputs.Process(req);
  try {
    Dovado::SceneOperator3D::Process(req);
  } catch (...) {
    if (materialInputs.materialSet) materialInputs.materialSet->Recycle();
    materialInputs.materialSet = nullptr;
    ProcessCleanUp();
    throw;
  }
  // The surface nodes hold references of their own.
  if (materialInputs.materialSet) materialInputs.materialSet->Recycle();
  materialInputs.materialSet = nullptr;
  ProcessCleanUp();
  if (mesher && !mesher->failure.empty()) req->SetFailed(mesher->failure);
}

bool VX_SceneGeometryOperator3D::OnStartRender(Dovado::RenderMessage* msg, Dovado::TagList* tags) {
  StartProcess();
  return Dovado::Operator3D::OnStartRender(msg, tags);
}

void VX_SceneGeometryOperator3D::NotifyChanged(Dovado::Input* input, Dovado::Parameter* param, double time,
                                               Dovado::TagList* tags) {
  const Dovado::DovadoDoc* doc = GetDoc();
  // KTool gets the document's current time, or 0 without a document; the material inputs and the
  // base get the time of the change.
  Notify(input, param, doc ? float(doc->GetCurrentTime()) : 0.0f);
  materialInputs.NotifyChanged(input, param, time);
  Dovado::SceneGeometryOperator3D::NotifyChanged(input, param, time, tags);
}

bool VX_SceneGeometryOperator3D::ProcessNode(Dovado::Node3D* node, Dovado::Node3D* parent) {
  if (!effect) return false;
  if (!Dovado::SceneGeometryOperator3D::ProcessNode(node, parent)) return false;
  Dovado::MtlSet3D* set = materialInputs.materialSet;
  // Only surface nodes qualify, and only with at least one material input and a built set. A node
  // that holds the set already is skipped, so one node never takes two references to it.
  if (node->GetType() == Dovado::Node3D::NODE_Surface && materialInputs.count >= 1 && set &&
      node->GetMtlSet() != set) {
    // The node's old set loses the node's reference. Use gives the node a reference of its own,
    // which outlives the operator's Recycle in Process.
    if (node->GetMtlSet()) node->GetMtlSet()->Recycle();
    node->SetMtlSet(set);
    set->Use();
  }
  return true;
}

Dovado::Geometry3D* VX_SceneGeometryOperator3D::ProcessGeometry(Dovado::Geometry3D* geometry) {
  KEffect3D* e = Effect3D();
  if (!geometry) return nullptr;
  // This reference goes to the caller on the early returns below; the converting path drops it at
  // the end and returns the new geometry instead.
  geometry->Use();
  if (!e) return geometry;
  const int mask = e->GetTypes();
  // The effect's type mask decides what it takes: bit 4 triangles, bit 8 quads. An empty geometry
  // is passed over unless one of them (12 = 4 | 8) is set.
  if (!(mask & 12) && geometry->IsEmpty()) return geometry;
  if (geometry->PrimType == Dovado::Geometry3D::PRIM_Triangles && !(mask & 4)) return geometry;
  if (geometry->PrimType == Dovado::Geometry3D::PRIM_Quads && !(mask & 8)) return geometry;

  Dovado::Node3D* node = GetCurrentNode();
  Dovado::Matrix4f world = node ? node->GetTransformMatrixAll() : Dovado::Matrix4f();
  KMatrix4 placement;
  for (int i = 0; i < 16; ++i) placement.m[i] = world.m[i];
  // The mesh is built in world space and the inverse brings the effect's vertices back. For
  // example, a node moved by 5 on x turns local x = 1 into 6 for the effect, and back to 1
  // afterwards.
  const KMatrix4 inverse = placement.Inverse();

  K3Object* result = nullptr;
  try {
    K3Object* mesh = GeometryToObject(geometry, world);
    mesh->SetOriginalTransformation(placement);
    try {
      result = e->ProcessGeometry(mesh);
    } catch (...) {
      delete mesh;
      throw;
    }
    // The effect may return the mesh it was given or a new one; a new one leaves the input mesh to
    // delete, and a null result is replaced by an empty mesh.
    if (result != mesh) delete mesh;
    if (!result) result = new K3Object();
    result->VerticesTransform(inverse);
  } catch (const std::bad_alloc&) {
    delete result;
    geometry->Recycle();
    throw Dovado::OutOfMemoryException3D();
  }
  const int materials = e->GetMaterialCount();
  Dovado::Geometry3D* made = nullptr;
  try {
    // One material or none gives -1; two or more pass their count, e.g. 3 materials give 3.
    made = GeometryFromObject(GetDoc(), result, nullptr, materials >= 2 ? materials : -1);
  } catch (...) {
    // GeometryFromObject deleted the mesh already.
    geometry->Recycle();
    throw;
  }
  geometry->Recycle();
  delete result;
  return made;
}
