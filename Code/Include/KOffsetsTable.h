#pragma once
// A cache of line offsets for quantised directions. Worker threads ask for the offsets of a
// direction per pixel; each direction slot is built the first time it is asked for, under the
// table's host lock, and never changes afterwards. A slot is built from its own lower angle, the
// one its directions are truncated to, and every slot with the length of the first request, so
// what a pixel gets does not depend on which thread asked first, and horizontal and vertical
// directions are drawn exactly.
#include <Dovado/Memory.h>

#include <atomic>

#include "KOffsets.h"

enum KOffsetsTableType : int {
  KOTT_Line = 0,
};

class KOffsetsTable : public Dovado::LockableObject {
 public:
  int slots = 1;
  float aspect = 1.0f;
  bool quick = false;
  bool ceilLength = false;
  // slots pointers, null until built; published with release order, read with acquire order.
  std::atomic<KOffsets*>* entries = nullptr;

  // The type is not used. A table comes from the host allocator: new answers null when memory is
  // short (KNeedMemory), and the constructor throws std::bad_alloc when its slots find none.
  KOffsetsTable(KOffsetsTableType type, int slots, float aspect, bool ceilLength, bool quick);
  ~KOffsetsTable() override;

  // The offsets of the slot of angle's direction, in the first quadrant; multiply each entry's x
  // by signX and y by signY for the direction asked. Memory running short throws std::bad_alloc
  // (on the worker that asked, and the slot stays unbuilt).
  const KOffsets* GetOffsets(float angle, float length, int& signX, int& signY);

  // The slot of a direction folded into 0..pi/2, and the angle that slot is built from: slot k of
  // n starts at k x (pi/2) / (n - 1); a single slot covers the quadrant from 0.
  int SlotOf(double folded) const;
  double LowerAngle(int slot) const;

 private:
  KOffsets* Build(int slot);
  // The length every slot is built with: the first request's.
  float m_Length = 0.0f;
  bool m_HasLength = false;
};
