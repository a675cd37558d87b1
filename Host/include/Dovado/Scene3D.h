#pragma once
// 3-D scenes: a tree of nodes (root, transform, surface) carried between tools as a parameter.
// Surface nodes hold surface data, which builds geometry when the host asks for it, and
// materials. Ownership:
// - a scene owns its root node, a node owns its children;
// - a node holds one reference to its data, its material set and each of its materials, and
//   gives them back when it is destroyed. SetData and SetMtlSet only store the pointer: the caller
//   arranges that reference (Use the new one, Recycle the one it replaces). AddMtl takes over the
//   caller's reference;
// - a material set holds one reference to each material added to it (taken over from the caller).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Geometry3D.h"
#include "ID.h"
#include "Memory.h"
#include "Parameter.h"
#include "TagList.h"
#include "Types.h"

namespace Dovado {

class DovadoDoc;
class Image;
class Operator;
class Request;

// Data of a scene node, made for a document.
class Data3D : public Parameter {
 public:
  explicit Data3D(DovadoDoc* doc);
  // The tags may carry OBJ_Document.
  Data3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  Data3D(const Data3D& other);
  ~Data3D() override;
  uint32_t SizeOf() override { return sizeof(Data3D); }

  // A new copy of this data (one reference for the caller); null when it cannot be copied.
  virtual Data3D* CopyTagList(TagList& tags);
  // Extends box by the data's extent; the base has none and leaves it as it is.
  virtual void BuildBoundingBox(AABB& box);

  bool Init() { return true; }
  DovadoDoc* GetDoc() const { return m_Doc; }
  void SetDoc(DovadoDoc* doc) { m_Doc = doc; }

 private:
  DovadoDoc* m_Doc = nullptr;
};

// Data of a surface node: builds the node's geometry on request.
class SurfaceData3D : public Data3D {
 public:
  explicit SurfaceData3D(DovadoDoc* doc);
  SurfaceData3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  SurfaceData3D(const SurfaceData3D& other);
  ~SurfaceData3D() override;
  uint32_t SizeOf() override { return sizeof(SurfaceData3D); }

  // One geometry (one reference for the caller), or null; the base has none.
  virtual Geometry3D* CreateGeometryTagList(TagList& tags);
  // Appends the data's geometries to list (one reference each); the host calls this form. The
  // base appends what the single form gives and answers whether it gave one.
  virtual bool CreateGeometryTagList(std::vector<Geometry3D*>& list, TagList& tags);
  // Material slots of the surface; the base has one, "Material".
  virtual int GetNumMtlSlots() const;
  virtual const char* GetMtlSlotName(int slot) const;

  // A new empty geometry for the data's document (one reference), or null when memory is short.
  Geometry3D* NewGeometry();

  // Host bookkeeping of the geometry built last; derived classes clear both when constructed.
  uint32_t GeomStamp = 0;
  uint32_t GeomCache = 0;

  static ID ClassID;
};

// Surface data that holds finished geometry: what a scene operator leaves on a surface node
// after rewriting its geometry. Holds one reference to each geometry; every build hands out one
// more reference to the same geometries, so building twice gives the same result.
class GeometryData3D : public SurfaceData3D {
 public:
  explicit GeometryData3D(DovadoDoc* doc);
  GeometryData3D(const GeometryData3D& other);
  ~GeometryData3D() override;
  uint32_t SizeOf() override { return sizeof(GeometryData3D); }

  Data3D* CopyTagList(TagList& tags) override;
  void BuildBoundingBox(AABB& box) override;
  using SurfaceData3D::CreateGeometryTagList;
  bool CreateGeometryTagList(std::vector<Geometry3D*>& list, TagList& tags) override;

  // Takes over the caller's reference (null is ignored).
  void Add(Geometry3D* geometry);
  int Count() const { return int(m_Geometry.size()); }
  Geometry3D* Get(int i) const { return m_Geometry[size_t(i)]; }

 private:
  std::vector<Geometry3D*> m_Geometry;
};

// Extends box by the positions of geometry (object space, no transform).
void AddGeometryToBox(const Geometry3D& geometry, AABB& box);

// Base of materials. A material travels as a material-graph value.
class MtlData3D : public Data3D {
 public:
  explicit MtlData3D(DovadoDoc* doc) : Data3D(doc) {}
  MtlData3D(const MtlData3D& other) : Data3D(other) {}
  ~MtlData3D() override;
  uint32_t SizeOf() override { return sizeof(MtlData3D); }
  ID GetDataType() const override { return CLSID_DataType_MtlGraph3D; }

  // Size values (r0, r1, r2, r3): (texture width, texture height, 1, pixel height over pixel
  // width), or (1, 1, 1, 1) without a texture. A unit-wide plane with the texture's shape is
  // r2 wide and r1 * r3 / r0 high.
  virtual void GetMtlSize(float size[4]) const;
};

// A material: diffuse colour, an optional texture image and a name.
class MtlData : public MtlData3D {
 public:
  explicit MtlData(DovadoDoc* doc = nullptr) : MtlData3D(doc) {}
  MtlData(const MtlData& other);
  ~MtlData() override;
  uint32_t SizeOf() override { return sizeof(MtlData); }
  Data3D* CopyTagList(TagList& tags) override;
  void GetMtlSize(float size[4]) const override;

  // Takes a reference of its own to the image (null: no texture).
  void SetTexture(Image* image);
  Image* GetTexture() const { return m_Texture; }

  float Diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::string Name;

 private:
  Image* m_Texture = nullptr;
};

// A material of whatever value a material input received, one reference for the caller: a
// material stays itself, an image becomes a white material textured with it, anything else
// (null included) a plain grey one. Null only when memory is short.
MtlData* ConvertToMtlData(Parameter* value);

// The materials of a node, in order.
class MtlSet3D : public Reuser {
 public:
  MtlSet3D();
  MtlSet3D(const MtlSet3D&) = delete;
  MtlSet3D& operator=(const MtlSet3D&) = delete;

  // Takes over the caller's reference to the material.
  bool Add(MtlData* mtl, const ID& id, int flags);
  int Count() const { return int(m_Mtls.size()); }
  MtlData* Get(int i) const { return m_Mtls[size_t(i)].Mtl; }
  ID GetID(int i) const { return m_Mtls[size_t(i)].MtlID; }

  void Use() const;
  void Recycle() const;

 protected:
  virtual ~MtlSet3D();

 private:
  struct Entry {
    MtlData* Mtl;
    ID MtlID;
    int Flags;
  };
  std::vector<Entry> m_Mtls;
  mutable std::atomic<int32_t> m_RefCount{1};
};

class Node3D : public Reuser {
 public:
  enum NodeType : int {
    NODE_Root = 1,
    NODE_Transform = 2,
    NODE_Surface = 7,
  };

  // A node of that type made by op; index tells apart the nodes one operator makes.
  Node3D(int type, Operator* op, int index);
  Node3D(const Node3D&) = delete;
  Node3D& operator=(const Node3D&) = delete;
  // Deletes the children and gives back the node's references.
  virtual ~Node3D();

  int GetType() const { return m_Type; }
  void SetID(Operator* op) { m_Operator = op; }
  Operator* GetOperator() const { return m_Operator; }
  void SetSubID(int index) { m_SubID = index; }
  int GetSubID() const { return m_SubID; }
  void SetName(const char* name) { m_Name = name ? name : ""; }
  const char* GetName() const { return m_Name.c_str(); }

  // The node's own transform (16 floats in order) and its world matrix (the parents' applied after it).
  void SetTransformMatrix(const Matrix4f& m) { m_Matrix = m; }
  const Matrix4f& GetTransformMatrix() const { return m_Matrix; }
  Matrix4f GetTransformMatrixAll() const;

  // Takes ownership of child; false (nothing taken) for null, itself or a node with a parent.
  bool AddChild(Node3D* child);
  int GetNumChildren() const { return int(m_Children.size()); }
  Node3D* GetChild(int i) const { return m_Children[size_t(i)]; }
  Node3D* GetParent() const { return m_Parent; }
  // The topmost node above this one (this node when it has no parent).
  Node3D* GetRootParent();
  // A deep copy of the node and its subtree, sharing data and materials (with references of
  // its own); null when memory is short.
  Node3D* Copy() const;

  // Attaches a material under a slot name; takes over the caller's reference.
  bool AddMtl(MtlData* mtl, const char* slot, bool flag);
  int GetNumMtls() const { return int(m_Mtls.size()); }
  MtlData* GetMtl(int i) const { return m_Mtls[size_t(i)].Mtl; }
  const char* GetMtlSlot(int i) const { return m_Mtls[size_t(i)].Slot.c_str(); }

  MtlSet3D* GetMtlSet() const { return m_MtlSet; }
  void SetMtlSet(MtlSet3D* set) { m_MtlSet = set; }
  Data3D* GetData() const { return m_Data; }
  void SetData(Data3D* data) { m_Data = data; }

 private:
  struct MtlSlot {
    MtlData* Mtl;
    std::string Slot;
    bool Flag;
  };

  int m_Type;
  Operator* m_Operator;
  int m_SubID;
  std::string m_Name;
  Matrix4f m_Matrix;
  Node3D* m_Parent = nullptr;
  std::vector<Node3D*> m_Children;
  std::vector<MtlSlot> m_Mtls;
  MtlSet3D* m_MtlSet = nullptr;
  Data3D* m_Data = nullptr;
};

// A scene as a value: owns its root node.
class Scene3D : public Parameter {
 public:
  Scene3D(DovadoDoc* doc, Request* req);
  Scene3D(const Scene3D&) = delete;
  Scene3D& operator=(const Scene3D&) = delete;
  ~Scene3D() override;
  uint32_t SizeOf() override { return sizeof(Scene3D); }
  ID GetDataType() const override { return CLSID_DataType_3D; }
  // A new scene with a deep copy of the tree; null when memory is short.
  Parameter* Copy() override;

  Node3D* GetRootNode() const { return m_Root; }
  // Takes ownership of root; the previous root is deleted.
  void SetRootNode(Node3D* root);
  DovadoDoc* GetDoc() const { return m_Doc; }

 private:
  DovadoDoc* m_Doc;
  Node3D* m_Root = nullptr;
};

}  // namespace Dovado
