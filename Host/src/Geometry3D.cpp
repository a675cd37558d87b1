// 3-D geometry: streams, stream sets and geometry objects.
#include "Dovado/Geometry3D.h"

namespace Dovado {

// ---- Stream ----

Stream::Stream(int type, int space, int count, int components, size_t elementSize)
    : m_Type(type), m_Space(space), m_Count(count > 0 ? count : 0), m_Components(components),
      m_ElementSize(elementSize) {}

Stream::~Stream() = default;

// Replaces whatever index list this stream held or shared with a new zero-filled one of count
// entries (none when count is not positive); other streams that shared the old list keep it.
uint32_t* Stream::AllocIndices(int count) {
  m_Indices = std::make_shared<std::vector<uint32_t>>(count > 0 ? size_t(count) : 0, 0u);
  return m_Indices->data();
}

// Both streams then hold the same list, so writes through either one's Indices() show in the
// other; a later AllocIndices on one parts them. A null or self argument changes nothing.
void Stream::ShareIndices(Stream* other) {
  if (other && other != this) m_Indices = other->m_Indices;
}

uint32_t* Stream::Indices() { return m_Indices ? m_Indices->data() : nullptr; }

const uint32_t* Stream::Indices() const { return m_Indices ? m_Indices->data() : nullptr; }

int Stream::NumIndices() const { return m_Indices ? int(m_Indices->size()) : 0; }

// True only when both hold the very same list, not equal contents; two streams without indices do
// not count as sharing.
bool Stream::SharesIndicesWith(const Stream* other) const {
  return other && m_Indices && m_Indices == other->m_Indices;
}

void Stream::Use() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

// The decrement that takes the count from 1 to 0 deletes the stream; acq_rel makes other holders'
// earlier writes visible before the delete.
void Stream::Recycle() const {
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// ---- StreamSet3D ----

StreamSet3D::~StreamSet3D() { Clear(); }

// First match in insertion order; a negative space matches any space. The set keeps its reference.
Stream* StreamSet3D::Get(int type, int space) const {
  for (Stream* s : m_Streams)
    if (s->GetType() == type && (space < 0 || s->GetSpace() == space)) return s;
  return nullptr;
}

// The set takes over the caller's reference, which Clear and the destructor later recycle.
bool StreamSet3D::Add(Stream* stream) {
  if (!stream) return false;
  try {
    m_Streams.push_back(stream);
  } catch (...) {
    stream->Recycle();  // the reference was handed over: a set that cannot hold it gives it back
    throw;
  }
  return true;
}

void StreamSet3D::Clear() {
  for (Stream* s : m_Streams) s->Recycle();
  m_Streams.clear();
}

// ---- Geometry3D ----

Geometry3D::Geometry3D(DovadoDoc* doc, bool counted) : m_Doc(doc), m_Counted(counted) {}

Geometry3D::~Geometry3D() { Release(); }

// Pointers are nulled after freeing, so the second call that Init followed by the destructor makes
// frees nothing twice.
void Geometry3D::Release() {
  delete[] FaceCounts;
  FaceCounts = nullptr;
  delete MtlIDs;
  MtlIDs = nullptr;
  delete FaceArray2;
  FaceArray2 = nullptr;
  Streams.Clear();
}

bool Geometry3D::Init() {
  Release();
  PrimType = PRIM_Points;
  NumFaces = 0;
  NumIndices = 0;
  NumMtls = 1;
  return true;
}

bool Geometry3D::IsEmpty() const {
  const Stream* positions = Streams.Get(Stream::Position);
  return NumFaces == 0 && (!positions || positions->Count() == 0);
}

void Geometry3D::Use() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

// A geometry made uncounted is never deleted here when its count reaches zero.
void Geometry3D::Recycle() const {
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Counted) delete this;
}

}  // namespace Dovado
