#pragma once
// A small radix-2 fast Fourier transform of complex doubles: forward, decimation in time, in
// place. The size must be a power of two; other sizes are rounded up to one.
#include <cstddef>
#include <vector>

class KComplex {
 public:
  double re = 0.0, im = 0.0;

  KComplex() = default;
  KComplex(double real, double imaginary) : re(real), im(imaginary) {}
  explicit KComplex(double real) : re(real) {}

  KComplex& operator*=(const KComplex& b) {
    const double r = re * b.re - im * b.im;
    im = re * b.im + im * b.re;
    re = r;
    return *this;
  }
  KComplex& operator+=(const KComplex& b) {
    re += b.re;
    im += b.im;
    return *this;
  }
  KComplex& operator-=(const KComplex& b) {
    re -= b.re;
    im -= b.im;
    return *this;
  }
  double Mod() const;
};

class KFft {
 public:
  // The second argument is not used.
  KFft(int n, long);

  int Size() const { return size; }
  int Levels() const { return levels; }
  // values[i] at bit-reversed position i, zeros after count; nothing when count exceeds the size.
  void CopyIn(const double* values, int count);
  void PutAt(int i, double v);
  void Transform();
  // |X[i]| / sqrt(n).
  double GetIntensity(int i) const;
  const KComplex& At(int i) const { return work[size_t(i)]; }

 private:
  int size = 1;
  int levels = 0;
  double norm = 1.0;
  std::vector<int> reversal;
  std::vector<KComplex> work;
  // Table l (1..levels) holds (cos(2 pi k / 2^l), -sin(2 pi k / 2^l)) for k < n; table 0 is empty.
  std::vector<std::vector<KComplex>> twiddle;
};
