#pragma once
// The "Eat" tool: eats into the shapes of an image from chosen sides. Along rows and columns it
// counts how far each pixel lies from the last pixel outside a value range, and replaces the
// pixels within a length of that edge by a colour, with a random fringe. Each fringe pixel seeds
// its own draw from 1234 and its position, so the result does not depend on threading.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KRange.h"

#include <vector>

class KEffectEat : public KEffectPixel {
 public:
  float length = 0.01f;
  float noiseLength = 0.5f;
  int channel = 4;
  KRange range{0.01f, 1.0f};
  bool left = false;
  bool right = false;
  bool top = true;
  bool bottom = false;
  KColor colour{0, 0, 0, 0};

  KEffectEat();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // The fringe draw of pixel (x, y): one KRandom(1) after seeding with 1234 plus the pixel's
  // index in the image, from a generator of the pixel's own.
  float FringeDraw(int x, int y) const;

 private:
  int m_D = 0;
  int m_N = 0;
  int m_Low = 0;
  int m_High = 0;
  KColor32 m_Colour;
  std::vector<uint32_t> m_Distances;

  bool InRange(const Dovado::Pixel& p) const;
  void Walk(const KImage& image, bool rows, bool forward);
};
