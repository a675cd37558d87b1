/*
 * Move assignment and release for Held. Assignment recycles the old reference first and ignores
 * self-moves.
 */
#include "DovadoTesting/Harness.h"

namespace DovadoTesting {

Held& Held::operator=(Held&& other) noexcept {
  if (this != &other) {
    Reset();
    m_Param = other.m_Param;
    other.m_Param = nullptr;
  }
  return *this;
}

void Held::Reset() {
  if (m_Param) m_Param->Recycle();
  m_Param = nullptr;
}

}  // namespace DovadoTesting
