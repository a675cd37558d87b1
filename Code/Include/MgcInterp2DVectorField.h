#pragma once
// A 2-D vector field given at scattered points, interpolated by two piecewise-quadratic
// interpolants (x and y components) over one shared triangulation.
#include "MgcInterp2DQdrNonuniform.h"

namespace Mgc {

class Interp2DVectorField {
 public:
  // Takes over domain and range (allocated with new[]); range is released at once.
  Interp2DVectorField(int vertexCount, KVector2* domain, KVector2* range);
  Interp2DVectorField(const Interp2DVectorField&) = delete;
  Interp2DVectorField& operator=(const Interp2DVectorField&) = delete;
  ~Interp2DVectorField();

  // False, with y untouched, when p lies outside the triangulation.
  bool Evaluate(const KVector2& p, KVector2& value) const;

  const Interp2DQdrNonuniform& XInterpolant() const { return *m_pkXInterp; }
  const Interp2DQdrNonuniform& YInterpolant() const { return *m_pkYInterp; }

 private:
  Interp2DQdrNonuniform* m_pkXInterp;  // owns the triangulation
  Interp2DQdrNonuniform* m_pkYInterp;  // shares it
};

}  // namespace Mgc
