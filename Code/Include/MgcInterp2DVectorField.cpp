#include "MgcInterp2DVectorField.h"

namespace Mgc {

Interp2DVectorField::Interp2DVectorField(int vertexCount, KVector2* domain, KVector2* range) {
  const int n = domain && range && vertexCount > 0 ? vertexCount : 0;
  float* xValues = new float[n];
  float* yValues = new float[n];
  for (int i = 0; i < n; ++i) {
    xValues[i] = range[i].x;
    yValues[i] = range[i].y;
  }
  delete[] range;
  m_pkXInterp = new Interp2DQdrNonuniform(n, domain, xValues);
  m_pkYInterp = new Interp2DQdrNonuniform(*m_pkXInterp, yValues);
}

// The owner of the triangulation goes first; the y interpolant then frees only its own arrays.
Interp2DVectorField::~Interp2DVectorField() {
  delete m_pkXInterp;
  delete m_pkYInterp;
}

bool Interp2DVectorField::Evaluate(const KVector2& p, KVector2& value) const {
  float derivativeX, derivativeY;
  if (!m_pkXInterp->Evaluate(p, value.x, derivativeX, derivativeY)) return false;
  return m_pkYInterp->Evaluate(p, value.y, derivativeX, derivativeY);
}

}  // namespace Mgc
