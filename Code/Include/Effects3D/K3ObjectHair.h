#pragma once
// The hair generator: one thin tapered cylinder (or flat ribbon) on every polygon of a mesh,
// standing on the polygon's centre along its averaged normal. Length and radius come from seeded
// per-polygon jitter, scaled by a growth range over the polygons and by a soft region; the hair
// takes the polygon's colour, a random colour or one of a list.
#include "Effects3D/K3Object.h"
#include "KColor.h"
#include "KGrowData.h"

class KRegion3D;

struct K3ObjectHairData {
  enum ColorMode { kKeep = 0, kRandom = 1, kSelected = 2 };
  static constexpr int kColors = 64;
  // "Number of Colors" reaches this many at most; a connected number is held to it.
  static constexpr int kMaxColorCount = 63;

  // Borrowed: the mesh to grow hair on.
  K3Object* mesh = nullptr;
  int seed = 0;
  float length = 0.1f;
  float lengthJitter = 0.0f;
  // Declared settings only: the generator makes one hair per polygon whatever they are.
  float density = 1.0f;
  float densityJitter = 0.0f;
  // Radius factor: a hair is 0.01 times this thick.
  float radius = 0.0f;
  float radiusJitter = 0.0f;
  int sidesRound = 0;
  // Above 1 the prototype is a flat patch and the hair a ribbon.
  int sidesSub = 0;
  int segments = 0;
  // Radius factor at the tip (1 at the root).
  float taper = 0.0f;
  // No input sets these: the prototype's turn about its axis, its twist and its radial bulge.
  float rotation = 0.0f;
  float twist = 0.0f;
  float curve = 0.0f;
  int colorSeed = 1;
  int colorMode = kKeep;
  int colorCount = 3;
  KColor colors[kColors];
  KGrowData grow;
  // Borrowed: the soft region that scales the growth.
  KRegion3D* region = nullptr;
  bool regionActive = false;
  // Set by the generator when the step cannot be done.
  const char* failure = nullptr;

  K3ObjectHairData();

  // The region takes part when one is connected and its type is not none.
  void PreProces();
  // "Number of Colors" held to 1..63.
  int ColorCount() const;
};

class K3ObjectHair : public K3Object {
 public:
  explicit K3ObjectHair(K3ObjectHairData& data);
};
