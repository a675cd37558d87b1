#pragma once
// "Connect 3D": tubes, axis-aligned elbow paths or fitted curves between vertices of every
// geometry of a scene (particles included), chosen among all pairs, along a chain or along
// polygon edges, filtered by probability, length and similarity, grown along a range, coloured
// and displaced, with optional spheres at the vertices. Only connections and spheres come out.
#include <cstdint>
#include <string>
#include <vector>

#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffect3D.h"
#include "KColor.h"
#include "KGrowData.h"
#include "KProcessNameType.h"
#include "KRange.h"

struct K3ObjectConnectData : K3ObjectGeneratorData {
  enum Type { kAll = 0, kContinuous = 1, kEdges = 2 };
  enum Shape { kDirect = 0, kAxial = 1, kCurves = 2 };
  enum Order { kObject = 0, kClosest = 1, kRandom = 2 };
  enum ColorMode { kKeep = 0, kRandomColor = 1, kSelected = 2, kJitter = 3 };
  static constexpr int kColors = 64;
  static constexpr int kMaxColorCount = 63;
  // "All" builds one range entry per pair: more pairs than this fail the step instead.
  static constexpr long long kMaxAllPairs = 50000000;
  // The largest number of path samples, and of vertices, one curve may ask for.
  static constexpr int64_t kMaxCurveSize = int64_t(1) << 22;

  int type = kAll;
  int shape = kDirect;
  int objectStep = 1;
  int axialOrder = 5;
  int connectionSeed = 0;
  int order = kObject;
  int closestMeasure = 0;
  int lengthMeasure = 0;
  float radius = 1.0f;
  float radiusJitter = 0.0f;
  KRange fullRadius{0.0f, 1.0f};
  bool radiusRelative = true;
  int subdivisionRound = 3;
  int subsubdivisionRound = 1;
  int subdivisionHeight = 1;
  float rotation = 0.0f;
  float twist = 0.0f;
  float curve = 0.0f;
  KRange length{0.0f, 0.5f};
  float probability = 1.0f;
  int selectiveMode = 0;
  int selectiveChannel = 0;
  KRange selective{0.9f, 1.0f};
  float selectiveFade = 0.1f;
  int limit = 100;
  K3ObjectDisplaceData displace;
  int vertexType = 0;
  int vertexSubdivision = 3;
  float vertexRadius = 1.0f;
  bool vertexRelativeConnection = true;
  bool vertexRelativeParticle = true;
  KRange fullColor{0.0f, 1.0f};
  int colorSeed = 0;
  int colorMode = kKeep;
  int colorCount = 3;
  KColor colors[kColors];
  KGrowData range;
  // Set by the generator when the step cannot be done.
  std::string failure;

  K3ObjectConnectData();
  int ColorCount() const;
};

class K3ObjectConnect : public K3Object {
 public:
  explicit K3ObjectConnect(K3ObjectConnectData& data);

 private:
  K3ObjectConnectData& data;
  K3Object* piece = nullptr;
  K3Object* sphere = nullptr;
  std::vector<KVector3> curvePoints;

  void Run();
  void RunAll(int n);
  void RunContinuous(int n);
  void RunEdges();
  bool OverLimit() const;
  void DrawConnection(int a, int b, float s, float e, float length, int seedIndex);
  void AddPiece(const KMatrix4& m, const KColor& colour, float taperFrom, float taperTo, bool taper, int a, int b,
                int seedIndex, bool displace);
  void AddSpheres(int a, int b, float s, float e, float f, const KColor& colour);
  void CurveAdd(const KVector3& a, const KVector3& b);
  void CurveFinish();
};

class KEffectConnect3D : public KEffect3D {
 public:
  K3ObjectConnectData data;

  KEffectConnect3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetTypes() override { return 63; }
  int GetMaterialCount() override { return 2; }
  const char* GetMaterialName(int index) override { return index == 0 ? "Connection" : "Vertex"; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

 private:
  // The last "Type", "Order", "Colors" and "Number of Colors" seen; before the first change,
  // "All", "Object", "Keep" and 3.
  K3ObjectConnectData shown;
};
