#include "KOffsetsTable.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
// Finer directions than this cannot be told apart by any line an image can hold.
constexpr int kMaxSlots = 1 << 16;

// The angle in 0..2 pi, folded into the first quadrant with the signs that unfold it. NaN and
// infinite angles fold to 0.
double Fold(float angle, int& signX, int& signY) {
  double a = std::fmod(angle, 6.2831855f);
  if (!(a == a)) a = 0.0;
  if (a < 0.0) a += 2.0 * kPi;
  signX = 1;
  signY = 1;
  if (a <= kHalfPi) return a;
  if (a <= kPi) {
    signX = -1;
    return kPi - a;
  }
  if (a <= 3.0 * kHalfPi) {
    signX = signY = -1;
    return a - kPi;
  }
  signY = -1;
  return 2.0 * kPi - a;
}

}  // namespace

KOffsetsTable::KOffsetsTable(KOffsetsTableType, int slotCount, float asp, bool ceil, bool quickLine)
    : slots(slotCount < 1 ? 1 : (slotCount > kMaxSlots ? kMaxSlots : slotCount)),
      aspect(asp),
      quick(quickLine),
      ceilLength(ceil) {
  entries = new std::atomic<KOffsets*>[size_t(slots)];
  for (int i = 0; i < slots; ++i) entries[i].store(nullptr, std::memory_order_relaxed);
}

KOffsetsTable::~KOffsetsTable() {
  for (int i = 0; i < slots; ++i) delete entries[i].load(std::memory_order_relaxed);
  delete[] entries;
}

int KOffsetsTable::SlotOf(double folded) const {
  // Directions arrive as floats: a float pi/2 lies just above pi/2 and folds to just below it.
  // Within two float steps of a slot's lower angle a direction belongs to that slot, so that a
  // vertical request reaches the vertical slot.
  constexpr double kFloatRounding = 2.4e-7;
  const double s = (folded + kFloatRounding) / kHalfPi * double(slots - 1);
  if (!(s > 0.0)) return 0;
  return s >= double(slots - 1) ? slots - 1 : int(s);
}

double KOffsetsTable::LowerAngle(int slot) const {
  // SlotOf truncates, so a slot holds the directions from this angle up to the next slot's: the
  // first slot starts at 0 (horizontal) and the last holds only pi/2 (vertical).
  if (slots <= 1 || slot <= 0) return 0.0;
  if (slot >= slots - 1) return kHalfPi;
  return double(slot) * kHalfPi / double(slots - 1);
}

KOffsets* KOffsetsTable::Build(int slot) {
  const float a = float(LowerAngle(slot));
  return new KOffsets(a, m_Length, aspect, ceilLength, quick);
}

const KOffsets* KOffsetsTable::GetOffsets(float angle, float length, int& signX, int& signY) {
  const double folded = Fold(angle, signX, signY);
  const int slot = SlotOf(folded);
  // Built slots never change, so the common case reads them without the lock.
  KOffsets* built = entries[slot].load(std::memory_order_acquire);
  if (built) return built;
  ObtainLock();
  try {
    built = entries[slot].load(std::memory_order_relaxed);
    if (!built) {
      if (!m_HasLength) {
        m_Length = length;
        m_HasLength = true;
      }
      built = Build(slot);
      entries[slot].store(built, std::memory_order_release);
    }
  } catch (...) {
    // Memory ran short building the slot: it stays unbuilt, and the lock is given back.
    ReleaseLock();
    throw;
  }
  ReleaseLock();
  return built;
}
