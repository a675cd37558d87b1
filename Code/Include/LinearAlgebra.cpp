/*
 * Minimises a sum of squared residuals with a trust-region Levenberg-Marquardt loop. Solve
 * approximates the Jacobian by forward differences into fjac and factors it with pivoted
 * Householder QR, keeping the permutation in ipvt. It then asks LMPar for a damping parameter, and
 * LMPar uses QRSolve for each damped solve. The member arrays fvec, fjac, diag, qtf, ipvt and wa1
 * to wa4 are shared scratch passed between these steps, so their roles change from call to call.
 * EuclideanNorm guards every norm against overflow and underflow.
 */
#include "LinearAlgebra.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

double DoublePrecisionMachineParameters(int i) {
  switch (i) {
    case 1: return DBL_EPSILON;
    case 2: return DBL_MIN;
    default: return DBL_MAX;
  }
}

namespace {
// Used to turn a size of 0 or less into 1, so that each array has at least one slot.
int Positive(int v) { return v > 0 ? v : 1; }
}  // namespace

LA_LMDif::LA_LMDif(int mm, int nn) : m(mm), n(nn) {
  // Sizes below 1 still get a slot each so that the arrays exist; Solve refuses such a problem.
  const long mj = Positive(m), nj = Positive(n);
  ipvt = new int[nj];
  diag = new double[nj];
  qtf = new double[nj];
  fvec = new double[mj];
  fjac = new double[mj * nj];
  wa1 = new double[nj];
  wa2 = new double[nj];
  wa3 = new double[nj];
  wa4 = new double[mj];
}

LA_LMDif::~LA_LMDif() {
  delete[] ipvt;
  delete[] diag;
  delete[] qtf;
  delete[] fvec;
  delete[] fjac;
  delete[] wa1;
  delete[] wa2;
  delete[] wa3;
  delete[] wa4;
}

double LA_LMDif::EuclideanNorm(int count, const double* v) const {
  // Entries at or below rdwarf, or at or above rgiant / count, go to separate small or large sums,
  // each scaled by its running maximum, so that no square overflows or underflows.
  const double rdwarf = 3.834e-20;
  const double rgiant = 1.304e19;
  if (count <= 0) return 0.0;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, x1max = 0.0, x3max = 0.0;
  const double agiant = rgiant / count;
  for (int i = 0; i < count; ++i) {
    const double xabs = std::fabs(v[i]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs > rdwarf) {
      if (xabs > x1max) {
        // The large sum is rescaled to the new maximum. For two entries of 1e20 with count 2: the
        // first gives s1 = 1 and the second gives s1 = 2, so the result is 1e20 * sqrt(2).
        s1 = 1.0 + s1 * (x1max / xabs) * (x1max / xabs);
        x1max = xabs;
      } else {
        s1 += (xabs / x1max) * (xabs / x1max);
      }
    } else if (xabs > x3max) {
      s3 = 1.0 + s3 * (x3max / xabs) * (x3max / xabs);
      x3max = xabs;
    } else if (xabs != 0.0) {
      s3 += (xabs / x3max) * (xabs / x3max);
    }
  }
  // Large entries dominate, and the intermediate sum is folded in relative to x1max.
  if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0) {
    if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

int LA_LMDif::ForwardDifferenceApproximation(Function fcn, void* data, double* x, double* fv, double* jac,
                                             double eps, double* wa) {
  // With the default epsfcn of 1e-16, which is below DBL_EPSILON, the step is sqrt(DBL_EPSILON),
  // about 1.49e-8. For x[j] = 2 this gives h of about 2.98e-8.
  const double step = std::sqrt(std::max(eps, DoublePrecisionMachineParameters(1)));
  for (int j = 0; j < n; ++j) {
    const double temp = x[j];
    double h = step * std::fabs(temp);
    // A zero coordinate still needs a nonzero step.
    if (h == 0.0) h = step;
    x[j] = temp + h;
    fcn(data, m, n, x, wa);
    // x[j] is restored before the next column, and fv must already hold the residuals at x.
    x[j] = temp;
    for (int i = 0; i < m; ++i) At(jac, i, j) = (wa[i] - fv[i]) / h;
  }
  return 0;
}

int LA_LMDif::QRFactorization(double* a, int pivot, double* rdiag, double* acnorm, double* wa) {
  const double epsmch = DoublePrecisionMachineParameters(1);
  for (int j = 0; j < n; ++j) {
    // acnorm keeps the original column norms. rdiag and wa start as the same norms and are then
    // downdated as rows are eliminated.
    acnorm[j] = EuclideanNorm(m, &At(a, 0, j));
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int i = 0; i < m; ++i) std::swap(At(a, i, j), At(a, i, kmax));
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    double ajnorm = EuclideanNorm(m - j, &At(a, j, j));
    if (ajnorm != 0.0) {
      // The sign is chosen to match the diagonal entry, which avoids cancellation when 1 is added
      // below.
      if (At(a, j, j) < 0.0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) At(a, i, j) /= ajnorm;
      At(a, j, j) += 1.0;
      for (int k = j + 1; k < n; ++k) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += At(a, i, j) * At(a, i, k);
        const double temp = sum / At(a, j, j);
        for (int i = j; i < m; ++i) At(a, i, k) -= temp * At(a, i, j);
        if (pivot && rdiag[k] != 0.0) {
          const double t = At(a, j, k) / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          const double ratio = rdiag[k] / wa[k];
          // When the downdated norm has shrunk to about sqrt(20 * eps) of its last exact value, it
          // is recomputed from the column itself.
          if (0.05 * ratio * ratio <= epsmch) {
            rdiag[k] = EuclideanNorm(m - j - 1, &At(a, j + 1, k));
            wa[k] = rdiag[k];
          }
        }
      }
    }
    // On exit, a holds the Householder vectors on and below the diagonal and R's strict upper part
    // above it. rdiag holds R's diagonal.
    rdiag[j] = -ajnorm;
  }
  return 0;
}

int LA_LMDif::QRSolve(double* r, double* dg, double* qtb, double* x, double* sdiag, double* wa) {
  for (int j = 0; j < n; ++j) {
    // R's upper triangle is copied into the lower triangle, and its diagonal is saved in x, so
    // that R can be restored after the rotations overwrite it.
    for (int i = j; i < n; ++i) At(r, i, j) = At(r, j, i);
    x[j] = At(r, j, j);
    wa[j] = qtb[j];
  }
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[j];
    if (dg[l] != 0.0) {
      for (int k = j; k < n; ++k) sdiag[k] = 0.0;
      sdiag[j] = dg[l];
      double qtbpj = 0.0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0) continue;
        double sn, cs;
        // Givens rotations are built from a tangent or cotangent whose magnitude is at most 1, so
        // the square root cannot overflow.
        if (std::fabs(At(r, k, k)) >= std::fabs(sdiag[k])) {
          const double tn = sdiag[k] / At(r, k, k);
          cs = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
          sn = cs * tn;
        } else {
          const double ct = At(r, k, k) / sdiag[k];
          sn = 0.5 / std::sqrt(0.25 + 0.25 * ct * ct);
          cs = sn * ct;
        }
        At(r, k, k) = cs * At(r, k, k) + sn * sdiag[k];
        const double temp = cs * wa[k] + sn * qtbpj;
        qtbpj = -sn * wa[k] + cs * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          const double t = cs * At(r, i, k) + sn * sdiag[i];
          sdiag[i] = -sn * At(r, i, k) + cs * sdiag[i];
          At(r, i, k) = t;
        }
      }
    }
    sdiag[j] = At(r, j, j);
    // Puts R's diagonal back. The reduced triangle now lives in the lower part of r, with its
    // diagonal in sdiag.
    At(r, j, j) = x[j];
  }
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    // From the first zero diagonal on, the components are set to 0, which solves the
    // rank-deficient case.
    if (sdiag[j] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    double sum = 0.0;
    for (int i = j + 1; i < nsing; ++i) sum += At(r, i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
  return 0;
}

int LA_LMDif::LMPar(double* r, double* dg, double* qtb, double delta, double* par, double* x, double* sdiag,
                    double* w1, double* w2) {
  const double dwarf = DoublePrecisionMachineParameters(2);
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    w1[j] = qtb[j];
    // This is the same singular truncation, giving the Gauss-Newton step for par = 0.
    if (At(r, j, j) == 0.0 && nsing == n) nsing = j;
    if (nsing < n) w1[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    w1[j] /= At(r, j, j);
    const double temp = w1[j];
    for (int i = 0; i < j; ++i) w1[i] -= At(r, i, j) * temp;
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = w1[j];

  int iter = 0;
  for (int j = 0; j < n; ++j) w2[j] = dg[j] * x[j];
  double dxnorm = EuclideanNorm(n, w2);
  double fp = dxnorm - delta;
  // If the undamped step is within 10% beyond delta, or inside it, no damping is needed.
  if (fp <= 0.1 * delta) {
    *par = 0.0;
    return 0;
  }
  double parl = 0.0;
  if (nsing >= n) {
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      w1[j] = dg[l] * (w2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int i = 0; i < j; ++i) sum += At(r, i, j) * w1[i];
      w1[j] = (w1[j] - sum) / At(r, j, j);
    }
    const double temp = EuclideanNorm(n, w1);
    // The lower bound parl comes from a Newton step on ||D x|| - delta and exists only when R has
    // full rank.
    parl = ((fp / delta) / temp) / temp;
  }
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int i = 0; i <= j; ++i) sum += At(r, i, j) * qtb[i];
    w1[j] = sum / dg[ipvt[j]];
  }
  const double gnorm = EuclideanNorm(n, w1);
  double paru = gnorm / delta;
  // If the scaled gradient is zero, the upper bound falls back to a tiny positive value.
  if (paru == 0.0) paru = dwarf / std::min(delta, 0.1);
  *par = std::max(*par, parl);
  *par = std::min(*par, paru);
  if (*par == 0.0) *par = gnorm / dxnorm;
  for (;;) {
    ++iter;
    if (*par == 0.0) *par = std::max(dwarf, 0.001 * paru);
    const double root = std::sqrt(*par);
    for (int j = 0; j < n; ++j) w1[j] = root * dg[j];
    QRSolve(r, w1, qtb, x, sdiag, w2);
    for (int j = 0; j < n; ++j) w2[j] = dg[j] * x[j];
    dxnorm = EuclideanNorm(n, w2);
    const double previous = fp;
    fp = dxnorm - delta;
    // Stops when ||D x|| is within 10% of delta, when a zero lower bound makes no progress below
    // delta, or after 10 iterations.
    if (std::fabs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= previous && previous < 0.0) || iter == 10) break;
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      w1[j] = dg[l] * (w2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      w1[j] /= sdiag[j];
      const double temp = w1[j];
      for (int i = j + 1; i < n; ++i) w1[i] -= At(r, i, j) * temp;
    }
    const double temp = EuclideanNorm(n, w1);
    // This is the Newton correction to par, and the bounds parl and paru are narrowed according to
    // the sign of fp.
    const double parc = ((fp / delta) / temp) / temp;
    if (fp > 0.0) parl = std::max(parl, *par);
    if (fp < 0.0) paru = std::min(paru, *par);
    *par = std::max(parl, *par + parc);
  }
  if (iter == 0) *par = 0.0;
  return 0;
}

int LA_LMDif::Solve(Function fcn, void* data, double* x) {
  // Such a problem returns at once and leaves info and nfev unchanged.
  if (n <= 0 || m < n) return 0;
  const double epsmch = DoublePrecisionMachineParameters(1);
  fcn(data, m, n, x, fvec);
  nfev = 1;
  double fnorm = EuclideanNorm(m, fvec);
  double par = 0.0, xnorm = 0.0, delta = 0.0;
  int iter = 1;
  for (;;) {
    ForwardDifferenceApproximation(fcn, data, x, fvec, fjac, epsfcn, wa4);
    nfev += n;
    QRFactorization(fjac, 1, wa1, wa2, wa3);
    if (iter == 1) {
      // On the first iteration in mode 1, the scales are the Jacobian's column norms, and a zero
      // norm becomes 1.
      if (mode != 2)
        for (int j = 0; j < n; ++j) diag[j] = wa2[j] == 0.0 ? 1.0 : wa2[j];
      for (int j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
      xnorm = EuclideanNorm(n, wa3);
      delta = factor * xnorm;
      // For x = 0 the first bound is factor itself, 100 by default.
      if (delta == 0.0) delta = factor;
    }
    // Q^T fvec into qtf; the R diagonal goes back into fjac.
    for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
    for (int j = 0; j < n; ++j) {
      if (At(fjac, j, j) != 0.0) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += At(fjac, i, j) * wa4[i];
        const double temp = -sum / At(fjac, j, j);
        for (int i = j; i < m; ++i) wa4[i] += At(fjac, i, j) * temp;
      }
      // The Householder vectors at j have now been applied to the residuals, so the diagonal slot
      // can take R's diagonal from wa1.
      At(fjac, j, j) = wa1[j];
      qtf[j] = wa4[j];
    }
    double gnorm = 0.0;
    // gnorm is the largest cosine between the residual vector and any Jacobian column, using the
    // column norms kept in wa2.
    if (fnorm != 0.0)
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        if (wa2[l] == 0.0) continue;
        double sum = 0.0;
        for (int i = 0; i <= j; ++i) sum += At(fjac, i, j) * (qtf[i] / fnorm);
        gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
      }
    if (gnorm <= gtol) info = 4;
    // info is not reset, so a nonzero code left by an earlier solve also ends this one here. Codes
    // 5 to 8 set in the inner loop are returned here too, after one more Jacobian.
    if (info != 0) return 0;
    if (mode != 2)
      for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

    double ratio = 0.0;
    do {
      LMPar(fjac, diag, qtf, delta, &par, wa1, wa2, wa3, wa4);
      for (int j = 0; j < n; ++j) {
        wa1[j] = -wa1[j];
        wa2[j] = x[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const double pnorm = EuclideanNorm(n, wa3);
      // The first step length also caps the first trust radius.
      if (iter == 1) delta = std::min(delta, pnorm);
      fcn(data, m, n, wa2, wa4);
      ++nfev;
      const double fnorm1 = EuclideanNorm(m, wa4);
      double actred = -1.0;
      // A trial whose residual norm is 10 times or more the current one counts as actred = -1.
      if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0;
        const double temp = wa1[ipvt[j]];
        for (int i = 0; i <= j; ++i) wa3[i] += At(fjac, i, j) * temp;
      }
      const double temp1 = EuclideanNorm(n, wa3) / fnorm;
      const double temp2 = std::sqrt(par) * pnorm / fnorm;
      // prered is the relative reduction predicted by the linear model for this step.
      const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
      const double dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = prered != 0.0 ? actred / prered : 0.0;
      // A poor ratio shrinks the radius by a factor between 0.1 and 0.5 and raises the damping by
      // the same factor.
      if (ratio <= 0.25) {
        double temp = actred >= 0.0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * std::min(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0.0 || ratio > 0.75) {
        delta = pnorm / 0.5;
        par *= 0.5;
      }
      // The trial is accepted only if it achieves at least 1e-4 of the predicted reduction.
      if (ratio >= 1e-4) {
        for (int j = 0; j < n; ++j) {
          x[j] = wa2[j];
          wa2[j] = diag[j] * x[j];
        }
        for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
        xnorm = EuclideanNorm(n, wa2);
        fnorm = fnorm1;
        ++iter;
      }
      // Code 1 is set when both the actual and predicted reductions are within ftol. Code 2 is set
      // when the radius is within xtol of ||D x||, and code 3 when both hold.
      if (std::fabs(actred) <= ftol && prered <= ftol && 0.5 * ratio <= 1.0) info = 1;
      if (delta <= xtol * xnorm) info = info == 1 ? 3 : 2;
      if (info != 0) return 0;
      // Codes 5 to 8 mean the evaluation limit was reached or a tolerance is below machine
      // precision.
      if (nfev >= maxfev * n) info = 5;
      if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5 * ratio <= 1.0) info = 6;
      if (delta <= epsmch * xnorm) info = 7;
      if (gnorm <= epsmch) info = 8;
    } while (ratio < 1e-4 && info == 0);
  }
}
