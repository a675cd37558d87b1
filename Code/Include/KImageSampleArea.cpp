/*
 * Routes a four-corner area sample of an endlessly repeating image. When all four x corners lie in
 * one repetition they are shifted into the image. If the y corners also share a repetition, the
 * shifted quadrilateral goes to SampleAreaB; otherwise it goes to SampleAreaW. The two public
 * overloads differ only in pixel type and both run the one template.
 */
#include "KImageSampleArea.h"

#include <cstdint>

#include "KImage.h"

int RepetitionOf(int coordinate, int size) {
  // In 64 bits: the negation of the most negative coordinate does not fit 32.
  const int64_t c = coordinate;
  // The pixel part is c >> 16, so for size 100 a coordinate of 150 pixels gives 1.
  if (c >= 0) return int((c >> 16) / size);
  // For size 100, -50 pixels gives 0 / 100 - 1 = -1 and -200 pixels gives -2 - 1 = -3.
  return int(-(((-c) >> 16) / size) - 1);
}

namespace {

// The same repetition for all four coordinates, or false.
bool SameRepetition(const int* c, int size, int& repetition) {
  repetition = RepetitionOf(c[0], size);
  for (int i = 1; i < 4; ++i)
    if (RepetitionOf(c[i], size) != repetition) return false;
  return true;
}

// Moves the four coordinates by whole repetitions; bounded to what 16.16 holds.
void MoveBy(int* c, int repetitions, int size) {
  for (int i = 0; i < 4; ++i) {
    int64_t v = int64_t(c[i]) - int64_t(repetitions) * int64_t(size) * 65536;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    c[i] = int(v);
  }
}

template <class P>
void SampleWrapped(const KImage& image, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, P& p) {
  int xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  int t = 0, u = 0;
  // A zero or negative size would divide by zero in RepetitionOf, so such images go unchanged to
  // the wrapping sampler, as do x corners that straddle a repetition border.
  if (image.width < 1 || image.height < 1 || !SameRepetition(xs, image.width, t)) {
    image.SampleAreaW(x1, y1, x2, y2, x3, y3, x4, y4, p);
    return;
  }
  // For width 100, x corners at 250 to 280 pixels lie in repetition 2; moving them by 200 pixels
  // gives 50 to 80.
  MoveBy(xs, t, image.width);
  if (SameRepetition(ys, image.height, u)) {
    MoveBy(ys, u, image.height);
    image.SampleAreaB(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3], p);
  } else {
    image.SampleAreaW(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3], p);
  }
}

}  // namespace

void ImageSampleAreaW(const KImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                      Dovado::Pixel& p) {
  SampleWrapped(*image, x1, y1, x2, y2, x3, y3, x4, y4, p);
}

void ImageSampleAreaW(const KImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                      Dovado::FltPixel& p) {
  SampleWrapped(*image, x1, y1, x2, y2, x3, y3, x4, y4, p);
}
