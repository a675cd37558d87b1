// Background: a solid colour over the whole frame of the document's format.
#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "Dovado/Numbers.h"
#include "Dovado/Sources.h"
#include "HostEntry.h"

namespace Dovado {

ID Background::ClassID{"Background"};

namespace {

// The memory comes from Reuser and the object is built in place. If the constructor throws, the
// memory goes back to Reuser before the exception continues, since no delete expression would
// release it.
Object* NewBackground(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(Background));
  if (!memory) return nullptr;
  try {
    return new (memory) Background(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

// Registers Background under SourceOperator as a source tool, with a menu path, a display name and
// a short name.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&Background::ClassID, &SourceOperator::ClassID, CK_SourceTool, "Background",
                              &NewBackground, "Dovado\\Generators", "Background", "BG"});
}();

// A missing input, or one whose data is not a Number, gives def.
double NumberOf(Request* req, Input* input, double def) {
  auto* n = dynamic_cast<Number*>(req->GetInputData(input));
  return n ? n->Value : def;
}

}  // namespace

// The four numbers form one colour control (group 1, indices 0 to 3). Alpha starts at 1 and the
// rest at 0, so the default colour is opaque black.
Background::Background(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : SourceOperator(reg, table, tags) {
  static const char* const ids[4] = {"ColorRed", "ColorGreen", "ColorBlue", "ColorAlpha"};
  for (int i = 0; i < 4; ++i) {
    TagList inputTags{{LINK_DataType, CLSID_DataType_Number},
                      {INP_InputControl, CLSID_InputControl_Color},
                      {INP_ControlGroup, 1},
                      {INP_ControlIndex, i},
                      {INP_MinScale, 0.0},
                      {INP_MaxScale, 1.0},
                      {INP_Default, i == 3 ? 1.0 : 0.0}};
    // Only the first channel carries the control's name.
    if (i == 0) inputTags.Add(INP_Name, "Color");
    m_Color[i] = AddInputTagList(ids[i], ids[i], inputTags);
  }
}

Background::~Background() = default;

void Background::Process(Request* req) {
  // An unset width or height reads as 0, which makes the image empty below.
  int width = SaturatedInt(NumberOf(req, WidthInput, 0.0));
  int height = SaturatedInt(NumberOf(req, HeightInput, 0.0));
  // The unscaled size is kept for the full-size attributes set on proxy images.
  const int fullWidth = width, fullHeight = height;
  // For example, 1920x1080 at proxy 2 gives 960x540, and in field mode 960x270.
  width /= ProxyScale;
  height /= ProxyScale;
  if (FieldMode) height /= 2;
  if (width < 1 || height < 1) return;  // nothing to show; the output stays empty
  TagList tags{{IMG_Width, width},
               {IMG_Height, height},
               {IMG_XScale, PixelAspectX},
               {IMG_YScale, PixelAspectY},
               {IMG_Document, static_cast<const void*>(GetDoc())}};
  Image* image = NewImageTagList(tags);
  if (!image) {
    // The message names the tool and adds the text that ImageNotMade builds from the size.
    req->SetFailed(std::string("tool \"") + GetName() + "\": " + ImageNotMade(width, height));
    return;
  }
  // Records the unscaled size, so a proxy image still carries the frame's real size.
  if (ProxyScale > 1) image->SetAttrsTagList(TagList{{IMG_FullWidth, fullWidth}, {IMG_FullHeight, fullHeight}});
  // Marks which field this image holds, using the 0 or 1 that StartRequest set.
  if (FieldMode) image->SetAttrsTagList(TagList{{IMG_Field, FieldNumber}});
  // Inputs are straight colour; images hold premultiplied pixels.
  const double alpha = NumberOf(req, m_Color[3], 1.0);
  FltPixel p;
  p.R = float(NumberOf(req, m_Color[0], 0.0) * alpha);
  p.G = float(NumberOf(req, m_Color[1], 0.0) * alpha);
  p.B = float(NumberOf(req, m_Color[2], 0.0) * alpha);
  p.A = float(alpha);
  image->Fill(p);
  req->SetOutputData(ImageOutput, image);
}

}  // namespace Dovado
