#pragma once
// A soft region of 3-D space: asked about a point, it answers a membership from 0 (outside) to
// 1 (inside). A region is a primitive or is built from other regions; every region carries a
// placement, and composite regions hand the point, already in their own space, to their
// inputs, so placements compose. Regions are built once, then only queried and deep-copied;
// IsIn changes nothing, so any number of threads may query one region at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "KVector.h"
#include "PerlinNoise/PerlinNoise.h"

class KImage;
class KLookUpTable;
class KShapeGroup;

enum KRegion3DType : int32_t {
  KRT_None = 0,
  KRT_Merge = 1,
  KRT_Transform = 2,
  KRT_Modify = 3,
  KRT_Plane = 4,
  KRT_Cube = 5,
  KRT_Image = 6,
  KRT_Reserved = 7,
  KRT_Shape = 8,
  KRT_Sphere = 9,
  KRT_Noise = 10,
};

enum KRegion3DMergeType : int32_t {
  KRM_Union = 0,
  KRM_Intersect = 1,
  KRM_Add = 2,
  KRM_Subtract = 3,
  KRM_Exclusive = 4,
};

enum KRegion3DMappingType : int32_t {
  KRMAP_Planar = 0,
  KRMAP_Spherical = 1,
  KRMAP_Cylindrical = 2,
};

class KRegion3D {
 public:
  explicit KRegion3D(KRegion3DType type);
  KRegion3D& operator=(const KRegion3D&) = delete;
  ~KRegion3D();

  KRegion3DType GetType() const { return type; }
  // A deep copy owned by the caller; the image, if any, is shared with one more use of it.
  KRegion3D* CopyOf() const;

  // Stores deep copies of the inputs given (null leaves an input empty) and the merge mode.
  void SetInputs(const KRegion3D* first, const KRegion3D* second, KRegion3DMergeType mode);
  // Brightness, contrast and edge emphasis; the curve is copied (null: none).
  void SetModify(float brightness, float contrast, float edge, const KLookUpTable* table);
  // The 2-D shapes of a shape region, copied (null: none), extruded without end along z.
  void SetShape(const KShapeGroup* shape, KRegion3DMappingType mapping);
  // sampled 1 reads the image once into a grid of width x height values (each clamped to
  // 1..100); sampled 0 keeps a use of the image and samples it per query; a null image leaves
  // the region without image values. outside: 0 empty, 1 duplicate the border, 2 wrap.
  void SetImage(KImage* image, int channel, int outside, KRegion3DMappingType mapping, int sampled, int width,
                int height, bool interpolate);
  // Replaces the placement (it does not compose with an earlier one).
  void Transform(const KMatrix4& matrix);
  void Set(const KMatrix4& matrix, bool invert, const KVector3& softness);
  // A use of the kept image taken and given back around the host's use of a parameter.
  void Use() const;
  void Recycle() const;

  // The number of regions in the tree this one heads, itself included.
  int64_t NodeCount() const;
  // The membership of a point given in the caller's space. A point that is not a number lies
  // in no region primitive.
  float IsIn(const KVector3& point) const;

 private:
  KRegion3D(const KRegion3D& other);
  float Membership(const KVector3& p) const;
  float MergeValue(const KVector3& p) const;
  float ModifyValue(const KVector3& p) const;
  float PlaneValue(const KVector3& p) const;
  float CubeValue(const KVector3& p) const;
  float ShapeValue(const KVector3& p) const;
  float ImageValue(const KVector3& p) const;
  float SampledValue(float u, float t) const;
  float WholeImageValue(float u, float t) const;
  float Levels(float w) const;
  float Finish(float v) const;
  void ReadSamples(KImage* source);
  void KeepImage(KImage* source);
  void ReleaseImage();

  KRegion3DType type;
  KRegion3D* first = nullptr;
  KRegion3D* second = nullptr;
  KRegion3DMergeType mergeMode = KRM_Union;
  bool invert = false;
  KMatrix4 matrix;
  KMatrix4 inverse;
  KVector3 softness;
  int32_t unused = 0;
  int32_t seed = 1234;
  PerlinNoise noise;
  float brightness = 0.0f;
  float contrast = 1.0f;
  float edge = 0.0f;
  // Never changed once set, so copies of the region share it rather than each holding its 64K
  // entries: a chain of modified regions copies its tree at every step.
  std::shared_ptr<const KLookUpTable> lookUpTable;
  // The region's own wrapper of the host image, holding one use of it.
  KImage* image = nullptr;
  int32_t channel = 4;
  int32_t outside = 0;
  int32_t sampled = 0;
  int32_t sampleWidth = 0;
  int32_t sampleHeight = 0;
  KRegion3DMappingType mapping = KRMAP_Planar;
  bool interpolate = false;
  std::vector<float> samples;
  KShapeGroup* shapeGroup = nullptr;
  // The shape group with its curves already flattened the way a membership test flattens them,
  // so that per-point queries give the same answers without flattening on every call.
  KShapeGroup* flatShape = nullptr;
};

// 0 at and above centre + softness / 2, 1 at and below centre - softness / 2, a linear ramp
// between; a softness of 0 is a hard step. A value that is not a number gives 0.
float ClipValue(float value, float centre, float softness);
// fmod that wraps negative x into 0..y.
float KMod(float x, float y);
