/*
 * Each F call replaces one row with the magnitude spectrum of its red channel. It reads up to 1024
 * pixels, zero-padded, transforms them, and writes the intensities as grey, keeping each pixel's
 * source alpha.
 */
#include "KEffectFFT.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KImage.h"
#include "KMathFFT.h"

KEffectFFT::KEffectFFT() { parameters.AddChapter("FFT"); }

const char* KEffectFFT::Category() { return "Talvix\\Image"; }

const char* KEffectFFT::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "FFT";
    case KPN_Help: return "Magnitude spectrum of every row";
    default: return "FFT";
  }
}

void KEffectFFT::F(int, int y, KImage* in, KImage* out) {
  // The row must exist in both images; otherwise the call does nothing.
  if (!in || !out || y < 0 || y >= out->height || y >= in->height) return;
  const int w = std::min(in->width, out->width);
  // Samples from the first 1024 pixels only: the transform has no more bins.
  std::vector<double> samples(kPoints, 0.0);
  Dovado::Pixel p;
  for (int x = 0; x < std::min(w, kPoints); ++x) {
    in->GetPixel(x, y, p);
    // Red is scaled from the 16-bit range to 0 to 1.
    samples[size_t(x)] = double(p.R) / 65535.0;
  }
  // Each call builds its own transform, so rows run on different threads share nothing.
  KFft fft(kPoints, 0);
  fft.CopyIn(samples.data(), kPoints);
  fft.Transform();
  for (int x = 0; x < w; ++x) {
    in->GetPixel(x, y, p);
    uint32_t v = 0;
    // Intensities are scaled to 16 bits and clamped. Columns from 1024 on keep v = 0.
    if (x < kPoints) v = uint32_t(std::clamp(fft.GetIntensity(x) * 65535.0, 0.0, 65535.0));
    Dovado::Pixel grey;
    grey.R = grey.G = grey.B = v;
    grey.A = p.A;
    out->SetPixel(x, y, grey);
  }
}
