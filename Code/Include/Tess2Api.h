#pragma once
// The C interface of the libtess2 tesselator. The installed build ships only its shared library,
// so the declarations live here; a test checks them against the library's behaviour.
#include <cstddef>

extern "C" {

typedef float TESSreal;
typedef int TESSindex;
typedef struct TESStesselator TESStesselator;

// Index value of an unused polygon corner in the element array.
#define TESS_UNDEF (~(TESSindex)0)

enum TessWindingRule {
  TESS_WINDING_ODD,
  TESS_WINDING_NONZERO,
  TESS_WINDING_POSITIVE,
  TESS_WINDING_NEGATIVE,
  TESS_WINDING_ABS_GEQ_TWO,
};

enum TessElementType {
  TESS_POLYGONS,
  TESS_CONNECTED_POLYGONS,
  TESS_BOUNDARY_CONTOURS,
};

// The allocator record. Bucket sizes of 0 ask for the library's own. The sweep grows its event
// queue with memrealloc when the vertices it creates where edges cross outrun extraVertices.
typedef struct TESSalloc {
  void* (*memalloc)(void* userData, unsigned int size);
  void* (*memrealloc)(void* userData, void* ptr, unsigned int size);
  void (*memfree)(void* userData, void* ptr);
  void* userData;
  int meshEdgeBucketSize;
  int meshVertexBucketSize;
  int meshFaceBucketSize;
  int dictNodeBucketSize;
  int regionBucketSize;
  int extraVertices;  // room for vertices the sweep creates where edges cross
} TESSalloc;

TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
// Returns 0 on failure (then there are no elements).
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
const TESSindex* tessGetVertexIndices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
}
