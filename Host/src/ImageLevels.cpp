// Levels in place on a range of colour channels. Integer images go through a 65536-entry table
// built once per call; float images are computed per value on the same 0..65535 scale.
#include <algorithm>
#include <cmath>

#include "ImageInternal.h"

namespace Dovado {

namespace {

using namespace ImageInternal;

struct LevelsCurve {
  double ContractExpand, InverseGamma, Low, High;

  // v on the 0..65535 scale; the result on 0..1.
  double operator()(double v) const {
    double t;
    if (High > Low) t = (v - Low) / (High - Low);
    else t = v > Low ? 1.0 : 0.0;  // no range left: a threshold at low
    t = std::min(1.0, std::max(0.0, t));
    if (InverseGamma != 1.0) t = std::pow(t, InverseGamma);
    t += ContractExpand * t * (1.0 - t) * 2.0;
    return std::min(1.0, std::max(0.0, t));
  }
};

}  // namespace

void DoLevels(Image* image, double contractExpand, double gamma, int low, int high, int firstChannel, int lastChannel) {
  if (!image) return;
  const int first = std::max(firstChannel, int(CHAN_RED)), last = std::min(lastChannel, int(CHAN_ALPHA));
  if (first > last) return;
  // A gamma that cannot be inverted leaves the tones as they are.
  const double inverseGamma = std::isfinite(gamma) && gamma > 0.0 ? 1.0 / gamma : 1.0;
  const LevelsCurve curve{std::isfinite(contractExpand) ? contractExpand : 0.0, inverseGamma, double(low), double(high)};
  const bool isFloat = image->IsFloat();
  std::vector<float> table;
  if (!isFloat) {
    table.resize(65536);
    for (int v = 0; v < 65536; ++v) table[size_t(v)] = float(curve(v) * 65535.0);
  }
  const int channels = ChannelCount(*image);
  ParallelBlocks(image->Height, [&](int begin, int end) {
    std::vector<float> row(size_t(image->Width) * channels);
    for (int y = begin; y < end; ++y) {
      LoadRow(*image, y, row.data());
      for (int x = 0; x < image->Width; ++x)
        for (int c = first; c <= last; ++c) {
          float& v = row[size_t(x) * channels + c];
          v = isFloat ? float(curve(double(v) * 65535.0)) : table[size_t(v)];
        }
      StoreRow(*image, y, row.data());
    }
  });
}

}  // namespace Dovado
