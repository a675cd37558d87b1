// A plug-in built only for the host's tests. It registers one tool the way a real plug-in does
// (static objects, a tag array handed to Registry::_Init, a factory allocating with Reuser) and
// inverts the colour of its image input on the worker threads, one row per chunk.
#include <stdexcept>

#include "Dovado/Dovado.h"

namespace {

using namespace Dovado;

class InvertTestTool : public ThreadedOperator {
 public:
  InvertTestTool(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~InvertTestTool() override = default;
  uint32_t SizeOf() override { return sizeof(InvertTestTool); }

  void Process(Request* req) override;
  void ProcessChunk(Request* req, int row) override;

  static ID ClassID;
  static Registry Reg;

 private:
  Input* m_Image = nullptr;
  Output* m_Output = nullptr;
  const Image* m_Source = nullptr;  // set for the length of one Process
  Image* m_Dest = nullptr;
};

InvertTestTool::InvertTestTool(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : ThreadedOperator(reg, table, tags) {
  // Lets the tests reach the path where a constructor throws inside the factory.
  if (table.FindKey("Throw").GetBool(false)) throw std::runtime_error("asked to fail");
  const ID page("Controls");
  TagList pageTags{{PAGE_ChapterID, page}};
  AddControlPageTagList("Controls", pageTags);
  m_Image = AddInputTagList("Image", "Image",
                            TagList{{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}, {INP_Required, 0}});
  m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_Image}, {LINK_Main, 1}});
}

void InvertTestTool::Process(Request* req) {
  auto* source = dynamic_cast<Image*>(req->GetInputData(m_Image));
  if (!source) return;
  Image* dest = source->CopyOfImage(true);
  if (!dest) return;
  m_Source = source;
  m_Dest = dest;
  try {
    DoMultiProcess(req, dest->Height);
  } catch (...) {
    m_Source = m_Dest = nullptr;
    dest->Recycle();
    throw;
  }
  m_Source = m_Dest = nullptr;
  req->SetOutputData(m_Output, dest);
}

// Premultiplied colour: the inverse of c under alpha a is a - c.
void InvertTestTool::ProcessChunk(Request*, int row) {
  if (!m_Source || !m_Dest) return;
  const uint8_t* in = m_Source->GetRowPtr(row);
  uint8_t* out = m_Dest->GetRowPtr(row);
  const int inStride = m_Source->PixelStride(), outStride = m_Dest->PixelStride();
  if (m_Source->IsFloat()) {
    FltPixel p;
    for (int x = 0; x < m_Source->Width; ++x, in += inStride, out += outStride) {
      m_Source->ReadPixel(in, p);
      p.R = p.A - p.R;
      p.G = p.A - p.G;
      p.B = p.A - p.B;
      m_Dest->WritePixel(out, p);
    }
  } else {
    Pixel p;
    for (int x = 0; x < m_Source->Width; ++x, in += inStride, out += outStride) {
      m_Source->ReadPixel(in, p);
      p.R = p.A > p.R ? p.A - p.R : 0;
      p.G = p.A > p.G ? p.A - p.G : 0;
      p.B = p.A > p.B ? p.A - p.B : 0;
      m_Dest->WritePixel(out, p);
    }
  }
}

Object* InvertTestTool_newfunc(const Registry* reg, const ScriptVal& table, const TagList& tags) {
  void* memory = Reuser::operator new(sizeof(InvertTestTool));
  if (!memory) return nullptr;
  try {
    return new (memory) InvertTestTool(reg, table, tags);
  } catch (...) {
    Reuser::operator delete(memory);
    throw;
  }
}

ID InvertTestTool::ClassID("HostTest.InvertTool", true);
ScriptInfoT<InvertTestTool> ScriptInfo_InvertTestTool(1, InvertTestTool::ClassID.Text(), "", "");
Registry InvertTestTool::Reg;

// The entry: a head run, the tail run of texts, the end pair. The array lives for the call only.
const bool s_Registered = [] {
  SetTypeInfo(typeid(InvertTestTool), typeid(ThreadedOperator));
  const uint64_t pairs[] = {
      REG_InitFunc,       TagPtr(reinterpret_cast<const void*>(&Operator::RegInit)),
      REG_CleanupFunc,    TagPtr(reinterpret_cast<const void*>(&Operator::RegCleanup)),
      REG_ClassKind,      uint64_t(CK_Tool),
      REG_Build,          TagText("Built: test"),
      REG_ParentClassID,  TagPtr(&ThreadedOperator::ClassID),
      REG_ScriptInfo,     TagPtr(&ScriptInfo_InvertTestTool),
      REG_ClassName,      TagText("InvertTestTool"),
      REG_Factory,        TagPtr(reinterpret_cast<const void*>(&InvertTestTool_newfunc)),
      REG_Category,       TagText("Tests\\Image"),
      REG_Company,        TagText("Talvix tests"),
      REG_URL,            TagText("about:blank"),
      REG_ShortName,      TagText("Inv"),
      REG_Name,           TagText("Invert (test)"),
      REG_Help,           TagText("Inverts the colour of its image"),
      0,                  0,
  };
  const TagList tags(pairs, false);
  InvertTestTool::Reg._Init(&ClassRegistry, InvertTestTool::ClassID, tags);
  return true;
}();

}  // namespace
