// 3-D scenes: nodes, node data, materials and material sets.
#include "Dovado/Scene3D.h"

#include "Dovado/Image.h"
#include "HostEntry.h"

namespace Dovado {

// Constant-initialised: plug-in entries point at it from their own static initialisers.
ID SurfaceData3D::ClassID{"SurfaceData3D"};

namespace {

// Registered the same way as the other host classes, naming Parameter's class ID beside its own.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&SurfaceData3D::ClassID, &Parameter::ClassID, CK_SurfaceData3D, "SurfaceData3D",
                              nullptr, nullptr, nullptr, nullptr});
}();

}  // namespace

// ---- Data3D ----

Data3D::Data3D(DovadoDoc* doc) : m_Doc(doc) {}

// The document comes from the OBJ_Document tag.
Data3D::Data3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Parameter(reg, table, tags), m_Doc(static_cast<DovadoDoc*>(tags.GetPtr(OBJ_Document))) {}

Data3D::Data3D(const Data3D& other) : Parameter(other), m_Doc(other.m_Doc) {}

Data3D::~Data3D() = default;

// Base data copies nothing; only a subclass that overrides this returns a copy.
Data3D* Data3D::CopyTagList(TagList&) { return nullptr; }

// The box is left as it was.
void Data3D::BuildBoundingBox(AABB&) {}

// ---- SurfaceData3D ----

SurfaceData3D::SurfaceData3D(DovadoDoc* doc) : Data3D(doc) { (void)s_Entered; }

SurfaceData3D::SurfaceData3D(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Data3D(reg, table, tags) {}

SurfaceData3D::SurfaceData3D(const SurfaceData3D& other) : Data3D(other) {}

SurfaceData3D::~SurfaceData3D() = default;

// A plain surface makes no geometry, so the list overload below returns false for it.
Geometry3D* SurfaceData3D::CreateGeometryTagList(TagList&) { return nullptr; }

// Appends at most one geometry. If push_back throws, the geometry's reference is given back before
// rethrowing, so nothing holds it.
bool SurfaceData3D::CreateGeometryTagList(std::vector<Geometry3D*>& list, TagList& tags) {
  Geometry3D* geometry = CreateGeometryTagList(tags);
  if (!geometry) return false;
  try {
    list.push_back(geometry);
  } catch (...) {
    geometry->Recycle();
    throw;
  }
  return true;
}

int SurfaceData3D::GetNumMtlSlots() const { return 1; }

// There is one slot, number 0, named "Material"; any other number gives null.
const char* SurfaceData3D::GetMtlSlotName(int slot) const { return slot == 0 ? "Material" : nullptr; }

Geometry3D* SurfaceData3D::NewGeometry() {
  Geometry3D* geometry = new Geometry3D(GetDoc(), true);
  if (geometry) geometry->Init();
  return geometry;
}

// ---- GeometryData3D ----

GeometryData3D::GeometryData3D(DovadoDoc* doc) : SurfaceData3D(doc) {}

// The copy shares every geometry, each gaining a reference so that both destructors can give
// theirs back. The reserve means no push_back can throw after a Use.
GeometryData3D::GeometryData3D(const GeometryData3D& other) : SurfaceData3D(other) {
  m_Geometry.reserve(other.m_Geometry.size());
  for (Geometry3D* g : other.m_Geometry) {
    g->Use();
    m_Geometry.push_back(g);
  }
}

GeometryData3D::~GeometryData3D() {
  for (Geometry3D* g : m_Geometry) g->Recycle();
}

// A shallow copy: the geometries are shared, not duplicated.
Data3D* GeometryData3D::CopyTagList(TagList&) { return new GeometryData3D(*this); }

// Only a first position stream of three floats counts. A geometry whose positions have another
// type leaves the box unchanged.
void AddGeometryToBox(const Geometry3D& geometry, AABB& box) {
  const auto* positions = dynamic_cast<const StreamT<VertexTraits3f>*>(geometry.Streams.Get(Stream::Position, 0));
  if (!positions) return;
  for (int i = 0; i < positions->Count(); ++i) {
    const Vec3f& p = (*positions)[i];
    box.Add(p.X, p.Y, p.Z);
  }
}

void GeometryData3D::BuildBoundingBox(AABB& box) {
  for (const Geometry3D* g : m_Geometry) AddGeometryToBox(*g, box);
}

// Each geometry is appended with its own reference. The result is false when this data holds none,
// although nothing failed.
bool GeometryData3D::CreateGeometryTagList(std::vector<Geometry3D*>& list, TagList&) {
  list.reserve(list.size() + m_Geometry.size());
  for (Geometry3D* g : m_Geometry) {
    g->Use();
    list.push_back(g);  // cannot throw after the reserve
  }
  return !m_Geometry.empty();
}

// Takes over the caller's reference, which is given back if the push_back throws.
void GeometryData3D::Add(Geometry3D* geometry) {
  if (!geometry) return;
  try {
    m_Geometry.push_back(geometry);
  } catch (...) {
    geometry->Recycle();
    throw;
  }
}

// ---- Materials ----

MtlData3D::~MtlData3D() = default;

void MtlData3D::GetMtlSize(float size[4]) const { size[0] = size[1] = size[2] = size[3] = 1.0f; }

MtlData::MtlData(const MtlData& other)
    : MtlData3D(other), Diffuse{other.Diffuse[0], other.Diffuse[1], other.Diffuse[2], other.Diffuse[3]},
      Name(other.Name) {
  SetTexture(other.m_Texture);
}

MtlData::~MtlData() { SetTexture(nullptr); }

Data3D* MtlData::CopyTagList(TagList&) { return new MtlData(*this); }

// The size is width, height, 1 and the ratio YScale / XScale. For example, a 640 x 480 texture
// with XScale 2 and YScale 1 gives {640, 480, 1, 0.5}. With no texture, or an empty one, all four
// values are 1.
void MtlData::GetMtlSize(float size[4]) const {
  if (!m_Texture || m_Texture->Width <= 0 || m_Texture->Height <= 0) {
    MtlData3D::GetMtlSize(size);
    return;
  }
  size[0] = float(m_Texture->Width);
  size[1] = float(m_Texture->Height);
  size[2] = 1.0f;
  size[3] = m_Texture->XScale > 0.0 ? float(m_Texture->YScale / m_Texture->XScale) : 1.0f;
}

// Use comes before Recycle, so setting the image already held never lets its count reach zero in
// between.
void MtlData::SetTexture(Image* image) {
  if (image) image->Use();
  if (m_Texture) m_Texture->Recycle();
  m_Texture = image;
}

// An existing material gains a reference. An image becomes the texture of a new material. Anything
// else, null included, gives a new material whose first three diffuse values are 0.5.
MtlData* ConvertToMtlData(Parameter* value) {
  if (auto* mtl = dynamic_cast<MtlData*>(value)) {
    mtl->Use();
    return mtl;
  }
  auto* made = new MtlData();
  if (!made) return nullptr;
  if (auto* image = dynamic_cast<Image*>(value)) {
    made->SetTexture(image);
  } else {
    made->Diffuse[0] = made->Diffuse[1] = made->Diffuse[2] = 0.5f;
  }
  return made;
}

MtlSet3D::MtlSet3D() = default;

MtlSet3D::~MtlSet3D() {
  for (Entry& e : m_Mtls)
    if (e.Mtl) e.Mtl->Recycle();
}

// Takes over the caller's reference, which is given back if the push_back throws.
bool MtlSet3D::Add(MtlData* mtl, const ID& id, int flags) {
  try {
    m_Mtls.push_back({mtl, id, flags});
  } catch (...) {
    if (mtl) mtl->Recycle();
    throw;
  }
  return true;
}

void MtlSet3D::Use() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

// A relaxed increment is enough to take a reference. The acq_rel decrement lets the last owner see
// every earlier write before it deletes.
void MtlSet3D::Recycle() const {
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// ---- Node3D ----

Node3D::Node3D(int type, Operator* op, int index) : m_Type(type), m_Operator(op), m_SubID(index) {}

// A node owns its children and deletes the subtree. Its materials, material set and data are only
// referenced, and those references are given back.
Node3D::~Node3D() {
  for (Node3D* child : m_Children) delete child;
  for (MtlSlot& slot : m_Mtls)
    if (slot.Mtl) slot.Mtl->Recycle();
  if (m_MtlSet) m_MtlSet->Recycle();
  if (m_Data) m_Data->Recycle();
}

// The world matrix is the parent's world matrix times the local one. For a root R, child C and
// grandchild G, the grandchild's world matrix is R*C*G.
Matrix4f Node3D::GetTransformMatrixAll() const {
  return m_Parent ? m_Parent->GetTransformMatrixAll() * m_Matrix : m_Matrix;
}

// Refuses null, the node itself, or a child that already has a parent; an accepted child is
// deleted with this node.
bool Node3D::AddChild(Node3D* child) {
  if (!child || child == this || child->m_Parent) return false;
  m_Children.push_back(child);
  child->m_Parent = this;
  return true;
}

Node3D* Node3D::GetRootParent() {
  Node3D* top = this;
  while (top->m_Parent) top = top->m_Parent;
  return top;
}

// The tree is copied node by node, while materials, the material set and the data are shared by
// reference. If a child copy fails, the partly made copy is deleted.
Node3D* Node3D::Copy() const {
  auto* copy = new Node3D(m_Type, m_Operator, m_SubID);
  if (!copy) return nullptr;
  try {
    copy->m_Name = m_Name;
    copy->m_Matrix = m_Matrix;
    // Each reference is taken once its slot is in the copy, whose destructor gives it back.
    for (const MtlSlot& slot : m_Mtls) {
      copy->m_Mtls.push_back(slot);
      if (slot.Mtl) slot.Mtl->Use();
    }
    if (m_MtlSet) m_MtlSet->Use();
    copy->m_MtlSet = m_MtlSet;
    if (m_Data) m_Data->Use();
    copy->m_Data = m_Data;
    copy->m_Children.reserve(m_Children.size());
    for (const Node3D* child : m_Children) {
      Node3D* c = child->Copy();
      if (!c) {
        delete copy;
        return nullptr;
      }
      // This cannot be refused, because c is new and has no parent.
      copy->AddChild(c);  // cannot throw after the reserve
    }
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}

bool Node3D::AddMtl(MtlData* mtl, const char* slot, bool flag) {
  try {
    m_Mtls.push_back({mtl, slot ? slot : "", flag});
  } catch (...) {
    if (mtl) mtl->Recycle();
    throw;
  }
  return true;
}

// ---- Scene3D ----

Scene3D::Scene3D(DovadoDoc* doc, Request*) : m_Doc(doc) {}

Scene3D::~Scene3D() { delete m_Root; }

// Setting the current root again is ignored so that the tree is not deleted under itself;
// otherwise the old tree is deleted.
void Scene3D::SetRootNode(Node3D* root) {
  if (root == m_Root) return;
  delete m_Root;
  m_Root = root;
}

// An empty scene copies to a scene with no root. A failed node copy recycles the new scene,
// returning null or rethrowing.
Parameter* Scene3D::Copy() {
  auto* copy = new Scene3D(m_Doc, nullptr);
  if (!copy || !m_Root) return copy;
  Node3D* root = nullptr;
  try {
    root = m_Root->Copy();
  } catch (...) {
    copy->Recycle();
    throw;
  }
  if (!root) {
    copy->Recycle();
    return nullptr;
  }
  copy->SetRootNode(root);
  return copy;
}

}  // namespace Dovado
