#pragma once
// The runner base of the warp family. It adds nothing to KProcessImage but its own type, so that
// warp runners can be told apart from the other kinds.
#include "KProcessImage.h"

class KProcessImageWarp : public KProcessImage {
 public:
  using KProcessImage::KProcessImage;
};
