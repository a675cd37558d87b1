#pragma once
// A 3-D path with one coordinate frame per vertex, along which 3-D code sweeps profiles. A path
// goes through SampleCurve (vertices, tangents, parameters), BuildFrames and AdaptFrames, in that
// order. A frame's first three columns are its axes and its fourth column the vertex.
#include <vector>

#include "Effects3D/KBSpline.h"
#include "KRange.h"
#include "KShapeShapingData.h"
#include "KVector.h"

class KShape;
class KShapeArray;

class KShapeArray3 {
 public:
  std::vector<KVector3> points;
  std::vector<KVector3> tangents;  // unit tangents, from SampleCurve only
  std::vector<float> params;       // curve parameters, from SampleCurve only
  std::vector<KMatrix4> frames;
  bool closed = false;

  KShapeArray3() = default;
  // Every point of the chain at z = 0; open.
  explicit KShapeArray3(const KShape* s);
  // Every vertex at z = 0, open or closed as a is.
  explicit KShapeArray3(const KShapeArray* a);

  void Add(const KVector3& v) { points.push_back(v); }
  int GetCount() const { return int(points.size()); }
  const KVector3& GetVector(int i) const { return points[i]; }
  // Vertex 0 follows the last.
  const KVector3& GetVectorNext(int i) const { return points[i + 1 < GetCount() ? i + 1 : 0]; }
  const KVector3& GetTangent(int i) const { return tangents[i]; }
  const KMatrix4& GetFrame(int i) const { return frames[i]; }
  bool IsClosed() const { return closed; }

  float Length() const;
  void Transform(const KMatrix4& m);
  // Replaces vertices, tangents and parameters by samples of the spline over range: n + 1 evenly
  // spaced ones, or (onGrid) the range's ends and the multiples of 1/n between them.
  void SampleCurve(const KBSpline<KVector3>* spline, int n, const KRange& range, bool onGrid);
  void BuildFrames(bool parallel);
  void BuildFramesPTF();
  void BuildFramesFrenet();
  // Scales and twists every frame by the shaping settings along the path.
  void AdaptFrames(const KShapeShapingData& data, float scale, float twist);
  // Frame i becomes frame i x m.
  void FrameTransformPre(int i, const KMatrix4& m);

 private:
  void AddSample(const KBSpline<KVector3>& spline, float t);
  KMatrix4 FrenetFrame(int i) const;
};
