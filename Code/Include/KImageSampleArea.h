#pragma once
// Area sampling of an image that repeats endlessly in both directions. A quadrilateral inside
// one repetition is moved into the image and read by the black-edge area sampler, which is
// exact there; only one that straddles a repetition border goes to the wrapping sampler.
// Corners are 16.16 fixed point; the caller has prepared the image for area sampling.
#include <Dovado/Types.h>

class KImage;

void ImageSampleAreaW(const KImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                      Dovado::Pixel& p);
void ImageSampleAreaW(const KImage* image, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                      Dovado::FltPixel& p);

// The repetition that a 16.16 coordinate falls in along an axis of size pixels. Negative
// coordinates count from -1, so an exact negative multiple of size lands one repetition further.
int RepetitionOf(int coordinate, int size);
