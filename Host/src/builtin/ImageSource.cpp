// ImageSource: serves images handed to it through the API, for programs and tests.
#include <cmath>

#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "Dovado/Sources.h"
#include "HostEntry.h"

namespace Dovado {

ID ImageSource::ClassID{"ImageSource"};

namespace {

Object* NewImageSource(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(ImageSource));
  if (!memory) return nullptr;
  try {
    return new (memory) ImageSource(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

const bool s_Entered = [] {
  static Registry reg;
  // Not a menu entry: a flow has no way to hand it an image.
  return EnterHostClass(reg, {&ImageSource::ClassID, &ThreadedOperator::ClassID, CK_SourceTool, "ImageSource",
                              &NewImageSource, nullptr, "Image Source", "Img"});
}();

}  // namespace

ImageSource::ImageSource(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}});
}

ImageSource::~ImageSource() {
  if (m_Image) m_Image->Recycle();
  for (auto& frame : m_Frames)
    if (frame.second) frame.second->Recycle();
}

void ImageSource::Changed() {
  if (GetDoc()) GetDoc()->Invalidate(this);
}

void ImageSource::SetImage(Image* image) {
  if (image) image->Use();
  if (m_Image) m_Image->Recycle();
  m_Image = image;
  Changed();
}

void ImageSource::SetFrame(int frame, Image* image) {
  if (image) image->Use();
  auto found = m_Frames.find(frame);
  if (found != m_Frames.end()) {
    if (found->second) found->second->Recycle();
    if (image)
      found->second = image;
    else
      m_Frames.erase(found);
  } else if (image) {
    m_Frames.emplace(frame, image);
  }
  Changed();
}

void ImageSource::Process(Request* req) {
  Image* served = m_Image;
  if (!m_Frames.empty()) {
    // Times a little past a frame (t + 0.0001) still mean that frame.
    const double frame = std::floor(req->GetTime() + 0.001);
    served = nullptr;
    if (frame >= -2147483648.0 && frame <= 2147483647.0) {
      const auto found = m_Frames.find(int(frame));
      if (found != m_Frames.end()) served = found->second;
    }
  }
  if (!served) return;
  served->Use();  // the request takes this reference over
  req->SetOutputData(m_Output, served);
}

}  // namespace Dovado
