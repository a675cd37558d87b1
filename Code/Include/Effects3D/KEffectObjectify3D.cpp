/*
 * Builds a new mesh from the input, polygon by polygon, moving each triangle's or quad's corners
 * by a matrix and scaling their colours by a factor. Both come from how far a reference point lies
 * in the region. With "By Element" grouping and the region flag set, each element's reference
 * point is its centre. Otherwise the whole mesh uses the point its frame carries the origin to.
 * The transform, weighted by that membership, acts in the mesh's own frame. ProcessGeometry points
 * the data at the caller's mesh only while the object is being built.
 */
#include "Effects3D/KEffectObjectify3D.h"

#include <vector>

#include "Effects3D/K3Element.h"
#include "Effects3D/K3ObjectCorners.h"
#include "Effects3D/K3Poly.h"
#include "KCore.h"

namespace {

// What a part with membership x becomes: the transform scaled by x about the mesh's frame, and
// its colours faded toward the opacity by x.
struct PartChange {
  KMatrix4 matrix;
  float factor = 1.0f;
};

PartChange ChangeFor(float x, const K3ObjectObjectifyData& data, const KMatrix4& frame, const KMatrix4& inverse) {
  PartChange change;
  // Read right to left: the inverse takes a point into the mesh's frame, the weighted transform
  // acts there, and the frame carries it back, so turns and scales pivot on the frame's origin.
  change.matrix = frame * data.transform.GetMatrixInterpolate(x) * inverse;
  // A linear fade from 1 to the opacity. For example, opacity 0.2 with x = 0.5 gives 0.5 + 0.1 =
  // 0.6, and x = 0 keeps colours unchanged.
  change.factor = (1.0f - x) + data.objectOpacity * x;
  return change;
}

// The default value for both transformation inputs, with scale locked.
KTransformation LockedIdentity() {
  KTransformation t;
  t.type = 1;
  t.scaleLock = true;
  return t;
}

}  // namespace

K3ObjectObjectify::K3ObjectObjectify(K3ObjectObjectifyData& data) {
  // Prepared before any input check, so this runs even when there is no mesh.
  data.PreProces();
  if (!data.input) return;
  K3Object& in = *data.input;
  const int n = in.GetPolyCount();
  // An empty mesh gives an empty object.
  if (n == 0) return;
  const KMatrix4 frame = in.GetOriginalTransformation();
  const KMatrix4 inverse = frame.Inverse();
  // Element grouping takes effect only with the region flag set; otherwise every polygon uses the
  // whole-mesh change.
  const bool byElement = data.regionFlag && data.grouping == K3ObjectObjectifyData::kByElement;
  std::vector<PartChange> parts;
  if (byElement) {
    // Labels the input's polygons with their elements; the input is the caller's working copy.
    K3ObjectAnalyseData analyse;
    in.Analyse(analyse);
    parts.reserve(size_t(in.GetElementCount()));
    // One change per element, in the order of in.elements, so a polygon's element index picks its
    // entry.
    for (const K3Element* e : in.elements) {
      const KVector3 c = e->GetCenter(data.elementReference);
      parts.push_back(ChangeFor(data.Weight(c.x, c.y, c.z), data, frame, inverse));
    }
  }
  // The whole mesh's reference point is where its frame puts the origin.
  const KVector3 p0 = frame.TransformPoint(KVector3(0, 0, 0));
  const PartChange whole = ChangeFor(data.Weight(p0.x, p0.y, p0.z), data, frame, inverse);

  for (int i = 0; i < n; ++i) {
    const K3Poly* poly = in.GetPoly(i);
    const PartChange& change =
        byElement && poly->element >= 0 && poly->element < int(parts.size()) ? parts[size_t(poly->element)] : whole;
    K3PolyCorners corners;
    // Polygons of one or two corners are left out; their copies go with the corners.
    if (!corners.Read(in, i) || corners.count < 3) continue;
    for (int j = 0; j < corners.count; ++j) {
      K3Vertex* v = corners.vertices[j];
      v->position = change.matrix.TransformPoint(v->position);
      v->color *= change.factor;
    }
    K3Vertex** v = corners.vertices;
    if (corners.count == 3)
      AddTriangle(v[0], v[1], v[2], poly->material);
    else
      AddQuad(v[0], v[1], v[2], v[3], poly->material);
    // Every slot is emptied after the polygon is added, so corners keeps no pointer to the
    // vertices now added.
    for (K3Vertex*& taken : corners.vertices) taken = nullptr;
    // Normals follow the polygon, one per corner, in corner order.
    for (int j = 0; j < corners.count; ++j) AddNormal(corners.normals[j]);
  }
}

KEffectObjectify3D::KEffectObjectify3D() {
  parameters.AddRegion3D(reinterpret_cast<void**>(&data.region), "Region", 2, KPFL_MainInput);
  parameters.AddChapter("Objectify");
  parameters.AddButtons(&data.grouping, K3ObjectObjectifyData::kByObject, "Grouping", KId("NTyp"), KPFL_Notify,
                        "By Object", "By Element", "[end]");
  parameters.AddSlider(&data.objectOpacity, 1.0f, "Object Opacity", KId("DOpa"), 0, 0.0, 1.0);
  parameters.AddSlider(&data.overallTransformation, 1.0f, "Overall Transformation", KId("OvTr"), KPFL_SoftMaximum,
                       0.0, 1.0);
  parameters.AddTransformation(&data.transform, LockedIdentity(), "Transform", KId("Tran"), KPFL_Viewer, KTT_All);
  parameters.AddSliderSeed(&data.transformJitterSeed, "Transform Jitter Seed", KId("TrSe"), 0);
  parameters.AddTransformation(&data.transformJitter, LockedIdentity(), "Transform Jitter", KId("TraJ"), 0, KTT_All);
}

const char* KEffectObjectify3D::Category() { return "Talvix\\3D"; }

const char* KEffectObjectify3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3Obj";
    case KPN_Help: return "Manibulates objects as a whole";
    default: return "Objectify 3D";
  }
}

K3Object* KEffectObjectify3D::ProcessGeometry(K3Object* mesh) {
  // The input is set only for the construction and cleared afterwards; the new object goes to the
  // caller.
  data.input = mesh;
  K3Object* result = new K3ObjectObjectify(data);
  data.input = nullptr;
  return result;
}
