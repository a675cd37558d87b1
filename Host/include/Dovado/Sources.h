#pragma once
// The host's own image tools: ImageSource (for programs and tests: serves a given image, or one
// image per frame) and Background (a solid colour in the document's format).
#include <map>

#include "Operator.h"

namespace Dovado {

class Image;

class ImageSource : public ThreadedOperator {
 public:
  ImageSource(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~ImageSource() override;
  uint32_t SizeOf() override { return sizeof(ImageSource); }

  void Process(Request* req) override;

  // The image served at every time (the source takes its own reference; null clears it). Serving
  // a frame map instead: SetFrame. A time t gives frame floor(t + 0.001); a frame the map lacks
  // gives no value.
  void SetImage(Image* image);
  void SetFrame(int frame, Image* image);
  Output* GetOutput() const { return m_Output; }

  static ID ClassID;

 private:
  void Changed();
  Image* m_Image = nullptr;
  std::map<int, Image*> m_Frames;
  Output* m_Output = nullptr;
};

class Background : public SourceOperator {
 public:
  Background(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Background() override;
  uint32_t SizeOf() override { return sizeof(Background); }

  void Process(Request* req) override;

  static ID ClassID;

 private:
  Input* m_Color[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace Dovado
