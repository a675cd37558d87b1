#pragma once
// 3-D geometry: faces over vertex streams. A geometry holds a set of streams (positions, normals,
// texture coordinates, colours, ...), each an array of elements with an index list of its own or
// shared with another stream, and per-face arrays (corner counts, material ids).
// Geometry and streams come from the host allocator and are reference counted: made holding one
// reference, freed when Recycle() gives back the last one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ID.h"
#include "Memory.h"

namespace Dovado {

class DovadoDoc;

// Raised when building geometry runs out of memory, after whatever was built has been released.
class OutOfMemoryException3D : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "out of memory while building 3-D geometry"; }
};

// Element types of streams and per-face arrays.
struct Vec2f {
  float X, Y;
};
struct Vec3f {
  float X, Y, Z;
};
struct Vec4f {
  float X, Y, Z, W;
};

struct VertexTraits1ui {
  typedef uint32_t Element;
  static constexpr int Components = 1;
};
struct VertexTraits2f {
  typedef Vec2f Element;
  static constexpr int Components = 2;
};
struct VertexTraits3f {
  typedef Vec3f Element;
  static constexpr int Components = 3;
};
struct VertexTraits4f {
  typedef Vec4f Element;
  static constexpr int Components = 4;
};

// A plain array of count elements, zeroed. Owned by whoever made it (a geometry deletes its
// per-face arrays). Running out of memory for the elements throws std::bad_alloc.
template <class Traits>
class VertexArrayT : public Reuser {
 public:
  typedef typename Traits::Element Element;

  explicit VertexArrayT(int count) : m_Data(count > 0 ? size_t(count) : 0, Element()) {}
  VertexArrayT(const VertexArrayT&) = delete;
  VertexArrayT& operator=(const VertexArrayT&) = delete;

  int Count() const { return int(m_Data.size()); }
  Element* Data() { return m_Data.data(); }
  const Element* Data() const { return m_Data.data(); }
  Element& operator[](int i) { return m_Data[size_t(i)]; }
  const Element& operator[](int i) const { return m_Data[size_t(i)]; }

 private:
  std::vector<Element> m_Data;
};

// One vertex stream: its type, its coordinate space, its elements and its index list.
class Stream : public Reuser {
 public:
  enum Type : int {
    Position = 0,        // three floats
    Normal = 1,          // three floats
    TexCoord = 2,        // two floats, of a named texture-coordinate set
    VertexColor = 6,     // four floats
    VertexScale = 15,    // one float, for point geometry
    RenderTexCoord = 23, // two floats, the coordinates the renderer maps with
  };
  // Object space moves with the node's transform; attribute space does not (texture
  // coordinates, colours).
  enum Space : int {
    ObjectSpace = 0,
    AttributeSpace = 6,
  };

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int GetType() const { return m_Type; }
  int GetSpace() const { return m_Space; }
  int Count() const { return m_Count; }
  int Components() const { return m_Components; }
  size_t ElementSize() const { return m_ElementSize; }
  virtual void* RawData() = 0;
  const void* RawData() const { return const_cast<Stream*>(this)->RawData(); }

  // A new index list of count entries, zeroed, replacing the one the stream had (its own or a
  // shared one). Throws std::bad_alloc when memory is short.
  uint32_t* AllocIndices(int count);
  // Uses other's index list; the list stays alive as long as either stream holds it.
  void ShareIndices(Stream* other);
  uint32_t* Indices();
  const uint32_t* Indices() const;
  int NumIndices() const;
  bool SharesIndicesWith(const Stream* other) const;

  // The texture-coordinate set of a texture-coordinate stream.
  void SetUVSet(const ID& set) { m_UVSet = set; }
  ID GetUVSet() const { return m_UVSet; }

  void Use() const;
  void Recycle() const;

 protected:
  Stream(int type, int space, int count, int components, size_t elementSize);
  virtual ~Stream();

 private:
  int m_Type;
  int m_Space;
  int m_Count;
  int m_Components;
  size_t m_ElementSize;
  ID m_UVSet;
  std::shared_ptr<std::vector<uint32_t>> m_Indices;
  mutable std::atomic<int32_t> m_RefCount{1};
};

// A stream of count elements of the traits' type, zeroed. Throws std::bad_alloc when memory
// for the elements is short (the object itself comes from the host allocator: null then).
template <class Traits>
class StreamT : public Stream {
 public:
  typedef typename Traits::Element Element;

  StreamT(int type, int space, int count)
      : Stream(type, space, count, Traits::Components, sizeof(Element)),
        m_Data(count > 0 ? size_t(count) : 0, Element()) {}

  void* RawData() override { return m_Data.data(); }
  Element* Data() { return m_Data.data(); }
  const Element* Data() const { return m_Data.data(); }
  Element& operator[](int i) { return m_Data[size_t(i)]; }
  const Element& operator[](int i) const { return m_Data[size_t(i)]; }

 private:
  std::vector<Element> m_Data;
};

// The streams of one geometry, in the order they were added. Holds one reference to each.
class StreamSet3D {
 public:
  StreamSet3D() = default;
  StreamSet3D(const StreamSet3D&) = delete;
  StreamSet3D& operator=(const StreamSet3D&) = delete;
  ~StreamSet3D();

  // The first stream of that type in that space (any space for -1), or null.
  Stream* Get(int type, int space = -1) const;
  // Takes over the caller's reference to the stream, also when it throws (it gives it back then).
  bool Add(Stream* stream);
  int Count() const { return int(m_Streams.size()); }
  Stream* At(int i) const { return m_Streams[size_t(i)]; }
  void Clear();

 private:
  std::vector<Stream*> m_Streams;
};

class Geometry3D : public Reuser {
 public:
  enum PrimitiveType : int {
    PRIM_Points = 0,    // no faces
    PRIM_Triangles = 3,
    PRIM_Quads = 4,
    PRIM_Polygons = 5,  // corner counts in FaceCounts
  };

  // counted: the geometry frees itself when its last reference is recycled (geometry made with
  // new); false for geometry whose owner deletes it.
  Geometry3D(DovadoDoc* doc, bool counted);
  Geometry3D(const Geometry3D&) = delete;
  Geometry3D& operator=(const Geometry3D&) = delete;
  virtual ~Geometry3D();

  // Makes the geometry empty: no primitive, no faces, no streams, one material.
  bool Init();
  // No faces and no positions.
  bool IsEmpty() const;
  DovadoDoc* GetDoc() const { return m_Doc; }

  void Use() const;
  void Recycle() const;

  int PrimType = PRIM_Points;
  int NumFaces = 0;
  int NumIndices = 0;
  // Corner count of each face (polygons only); owned, allocated with new[].
  uint32_t* FaceCounts = nullptr;
  // Material id of each face, and a second per-face array beside it; owned. Without them the
  // geometry has one material.
  VertexArrayT<VertexTraits1ui>* MtlIDs = nullptr;
  VertexArrayT<VertexTraits1ui>* FaceArray2 = nullptr;
  int NumMtls = 1;
  StreamSet3D Streams;

 private:
  void Release();

  DovadoDoc* m_Doc;
  bool m_Counted;
  mutable std::atomic<int32_t> m_RefCount{1};
};

}  // namespace Dovado
