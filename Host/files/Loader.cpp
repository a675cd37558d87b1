// Loader: PNG and OpenEXR files and sequences as a source of images.
#include "Loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "Dovado/Numbers.h"
#include "FramePattern.h"
#include "ImageFile.h"

namespace Dovado {

ID Loader::ClassID{"Loader"};

namespace {

// These values follow the order of the Depth combo items, Auto, Int and Float, added in the
// constructor.
enum LoaderDepth { LD_Auto = 0, LD_Int = 1, LD_Float = 2 };

// The Loader is built in memory from Reuser's operator new. If the constructor throws, that memory
// goes back through Reuser's operator delete and the exception is passed on. This is the
// REG_Factory that Enter registers.
Object* NewLoader(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(Loader));
  if (!memory) return nullptr;
  try {
    return new (memory) Loader(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

// An integer-only number input. First Frame defaults to 1 and Last Frame to 0, so by default last
// < first and the frames are found on disk.
TagList FrameInputTags(double def) {
  return TagList{{LINK_DataType, CLSID_DataType_Number}, {INP_InputControl, CLSID_InputControl_Screw},
                 {INP_IntegerOnly, 1}, {INP_Default, def}};
}

// def is returned when the input carries no data or its data is not a Number.
double NumberOf(Request* req, Input* input, double def) {
  const auto* n = dynamic_cast<const Number*>(req->GetInputData(input));
  return n ? n->Value : def;
}

// A whole number from an input, kept where int arithmetic on it cannot overflow.
int WholeNumberOf(Request* req, Input* input, double def) {
  // floor(x + 0.5) rounds halves upward: 2.5 gives 3, -2.5 gives -2.
  const int v = SaturatedInt(std::floor(NumberOf(req, input, def) + 0.5));
  // Clamped to [INT_MIN/2, INT_MAX/2] so that a sum or difference of two such values fits in an
  // int.
  return std::max(INT_MIN / 2, std::min(INT_MAX / 2, v));
}

// The rows of one field: field number 0 takes rows 0, 2, 4, ... counted from the top.
Image* FieldOf(const Image& frame, int fieldNumber) {
  // Field 0 has (H + 1) / 2 rows and field 1 has H / 2 rows. For H 5 these are 3 rows (0, 2, 4)
  // and 2 rows (1, 3). Field 1 of a one-row image is empty and gives null.
  const int height = (frame.Height - fieldNumber + 1) / 2;
  if (height < 1) return nullptr;
  Image* field = NewImageTagList(TagList{{IMG_Like, static_cast<const void*>(&frame)},
                                         {IMG_Width, frame.Width},
                                         {IMG_Height, height}});
  if (!field) return nullptr;
  // The smaller of the two strides is copied so that neither row is overrun.
  const size_t bytes = std::min(field->RowStride(), frame.RowStride());
  for (int k = 0; k < height; ++k) {
    const int fromTop = fieldNumber + 2 * k;
    // Images keep row 0 at the bottom, so top-counted rows are flipped on both sides. For H 5,
    // field 1, k 1: fromTop 3 is frame row 1 and field row 0.
    std::memcpy(field->GetRowPtr(height - 1 - k), frame.GetRowPtr(frame.Height - 1 - fromTop), bytes);
  }
  return field;
}

// The image as this request wants it: field and proxy size. Takes over image; null with a
// message in error when it fails.
Image* Fit(Request* req, Image* image, const std::string& path, std::string& error) {
  // The size before the field split and the proxy reduction is kept for IMG_FullWidth and
  // IMG_FullHeight.
  const int fullWidth = image->Width, fullHeight = image->Height;
  if (req->GetField() > 0) {
    // Field 2 takes field number 1; any other positive field takes 0.
    const int fieldNumber = req->GetField() == 2 ? 1 : 0;
    if (image->Height <= fieldNumber) {
      error = path + ": field " + std::to_string(req->GetField()) + " is empty: the image has only " +
              std::to_string(image->Height) + " row";
      // Every failure path releases the image that Fit took over before returning null.
      image->Recycle();
      return nullptr;
    }
    Image* field = FieldOf(*image, fieldNumber);
    image->Recycle();
    if (!field) {
      error = path + ": out of memory";
      return nullptr;
    }
    image = field;
    image->SetAttrsTagList(TagList{{IMG_Field, req->GetField() == 2 ? 1 : 0}});
  }
  const int proxy = req->GetProxy();
  if (proxy > 1) {
    // Each side is divided as an integer and kept at least 1. 1920x1080 at proxy 3 gives 640x360,
    // and 2x1 at proxy 4 gives 1x1.
    Image* small = image->ResizeOfImage(std::max(1, image->Width / proxy), std::max(1, image->Height / proxy));
    image->Recycle();
    if (!small) {
      error = path + ": out of memory";
      return nullptr;
    }
    image = small;
    image->SetAttrsTagList(TagList{{IMG_FullWidth, fullWidth}, {IMG_FullHeight, fullHeight}});
  }
  return image;
}

}  // namespace

bool Loader::Enter() {
  static Registry reg;
  // The function-local statics run the registration once, and C++ makes their first initialisation
  // thread-safe. Later calls return the first result.
  static const bool entered = [] {
    const TagList tags{{REG_InitFunc, reinterpret_cast<const void*>(&Operator::RegInit)},
                       {REG_CleanupFunc, reinterpret_cast<const void*>(&Operator::RegCleanup)},
                       {REG_ClassKind, int64_t(CK_SourceTool)},
                       {REG_ClassName, "Loader"},
                       {REG_ParentClassID, static_cast<const void*>(&ThreadedOperator::ClassID)},
                       {REG_Factory, reinterpret_cast<const void*>(&NewLoader)},
                       {REG_Category, "Dovado\\I/O"},
                       {REG_Name, "Loader"},
                       {REG_ShortName, "LD"},
                       {REG_Help, "Reads PNG and OpenEXR files and numbered sequences of them"}};
    reg._Init(&ClassRegistry, ClassID, tags);
    reg.SetReady(Operator::RegInit(&reg));
    return reg.IsReady();
  }();
  return entered;
}

Loader::Loader(const Registry* reg, const ScriptVal& table, const TagList& tags) : ThreadedOperator(reg, table, tags) {
  m_File = AddInputTagList("File", "File",
                           TagList{{LINK_DataType, CLSID_DataType_Text}, {INP_InputControl, CLSID_InputControl_File}});
  TagList depth{{LINK_DataType, CLSID_DataType_Number}, {INP_InputControl, CLSID_InputControl_Combo},
                {INP_IntegerOnly, 1}, {INP_Default, 0.0}, {INP_MinAllowed, 0.0}, {INP_MaxAllowed, 2.0}};
  // The items are added in LoaderDepth order, matching the 0 to 2 range allowed above.
  for (const char* item : {"Auto", "Int", "Float"}) depth.Add(INP_ItemName, item);
  m_Depth = AddInputTagList("Depth", "Depth", depth);
  m_First = AddInputTagList("First Frame", "FirstFrame", FrameInputTags(1.0));
  m_Last = AddInputTagList("Last Frame", "LastFrame", FrameInputTags(0.0));
  m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}});
}

Loader::~Loader() {
  // This drops the cache's own reference; callers hold theirs from Decode.
  if (m_Cached) m_Cached->Recycle();
}

bool Loader::FileForTime(Request* req, const std::string& name, std::string& path, std::string& error) {
  FramePattern pattern;
  if (!ParseFramePattern(name, pattern, error)) return false;
  path.clear();
  if (!pattern.HasFrame) {
    path = name;
    return true;
  }
  // The 0.001 absorbs small float errors just below a whole frame: 4.9995 gives frame 5. frame is
  // compared as a double against the int range before the cast, so the cast only sees values
  // inside [first, last].
  const double frame = std::floor(req->GetTime() + 0.001);
  int first = WholeNumberOf(req, m_First, 1.0), last = WholeNumberOf(req, m_Last, 0.0);
  // A successful disk scan overwrites first and last with the lowest and highest frames found.
  if (last < first && !FindFramesOnDisk(pattern, first, last)) {
    error = "\"" + name + "\": no frames of this sequence were found";
    return false;
  }
  // A frame outside the range leaves path empty and still returns true.
  if (frame >= first && frame <= last) path = ExpandFramePattern(pattern, int(frame));
  return true;
}

Image* Loader::Decode(const std::string& path, int depth, std::string& error) {
  // A file changed on disk, or another pixel aspect, is read again.
  const DocFormat format = GetDoc() ? GetDoc()->GetFormat() : DocFormat();
  struct stat info;
  // The key joins the path and the document's pixel aspect with the file's size and modification
  // time, down to nanoseconds. When stat fails, the key has no file part and ReadImageFile reports
  // the error. Depth is compared separately.
  std::string key = path + "\n" + std::to_string(format.AspectX) + ":" + std::to_string(format.AspectY);
  if (stat(path.c_str(), &info) == 0)
    key += "\n" + std::to_string(info.st_size) + "." + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
  if (!m_Cached || key != m_CachedPath || depth != m_CachedDepth) {
    ImageReadOptions options;
    options.Depth = depth;
    Image* image = ReadImageFile(path, error, options);
    // A failed read leaves the earlier cached image in place.
    if (!image) return nullptr;
    image->XScale = format.AspectX;
    image->YScale = format.AspectY;
    // The old image is released only after the new one has been read.
    if (m_Cached) m_Cached->Recycle();
    m_Cached = image;
    m_CachedPath = key;
    m_CachedDepth = depth;
  }
  // Later steps make new images, so the kept one is never changed.
  m_Cached->Use();
  return m_Cached;
}

void Loader::Process(Request* req) {
  const std::string who = std::string("tool \"") + GetName() + "\": ";
  const auto* file = dynamic_cast<const Text*>(req->GetInputData(m_File));
  const std::string name = file ? file->GetText().str() : std::string();
  if (name.empty()) {
    req->SetFailed(who + "no file given");
    return;
  }
  std::string path, error;
  if (!FileForTime(req, name, path, error)) {
    req->SetFailed(who + error);
    return;
  }
  // A time outside the sequence sets no output and does not fail the request.
  if (path.empty()) return;  // no frame at this time
  const int choice = WholeNumberOf(req, m_Depth, 0.0);
  // Any choice other than Int or Float gives 0, which is the file's own kind.
  const int depth = choice == LD_Int ? DEPTH_Int16 : choice == LD_Float ? DEPTH_Float32 : 0;
  Image* image = Decode(path, depth, error);
  // Fit takes over the reference that Decode returned.
  if (image) image = Fit(req, image, path, error);
  if (!image) {
    req->SetFailed(who + error);
    return;
  }
  req->SetOutputData(m_Output, image);
}

}  // namespace Dovado
