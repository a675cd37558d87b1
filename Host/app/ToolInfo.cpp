// Listing registry entries and describing a tool's inputs and outputs.
#include "ToolInfo.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Dovado/Document.h"
#include "Dovado/Link.h"
#include "Dovado/Parameter.h"
#include "ValueText.h"

namespace DovadoApp {

using namespace Dovado;

namespace {

// Wraps text in double quotes as is, without escaping any quote inside it.
std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// Known class kinds get a word. Any other kind is printed in hex: kind 255 gives "kind 0xFF". The
// 24-byte buffer holds "kind 0x", up to 16 hex digits and the NUL.
std::string KindName(int64_t kind) {
  switch (kind) {
    case CK_OperatorBase: return "base";
    case CK_Tool: return "tool";
    case CK_ValueTool: return "value tool";
    case CK_SourceTool: return "source";
    case CK_Cut3D: return "cut 3D";
    case CK_Creator3D: return "3D creator";
    case CK_InputSet3D: return "3D input set";
    case CK_SurfaceData3D: return "3D surface data";
    case CK_ParameterType: return "value type";
    case CK_PreviewControl: return "viewer control";
    case CK_MtlInputs: return "material inputs";
    default: {
      char text[24];
      std::snprintf(text, sizeof text, "kind 0x%llX", static_cast<unsigned long long>(kind));
      return text;
    }
  }
}

// Alpha is left out when it is 255, so (10,20,30,255) prints "10,20,30" and (10,20,30,128) prints
// "10,20,30,128".
std::string ColorText(const Color& c) {
  return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) +
         (c.A == 255 ? "" : "," + std::to_string(c.A));
}

// Prints "-" when the entry has no tile colour, otherwise "first/second", for example
// "10,20,30/40,50,60".
std::string TileText(const Registry& entry) {
  const ResColor* tile = entry.GetTileColor();
  return tile ? ColorText(tile->First) + "/" + ColorText(tile->Second) : "-";
}

// A tag's value by its kind.
std::string TagValueText(const TagItem& item) {
  // The tag's kind decides how Value is read. Text and ID tags carry a character pointer in it, so
  // a zero value prints "null" or "NOID" instead of being read. Pointer tags print only whether
  // they are set, never the address.
  switch (TagKindOf(uint32_t(item.Tag))) {
    case TAGKIND_Int: return std::to_string(int64_t(item.Value));
    case TAGKIND_Double: return ShortNumberText(TagToDouble(item.Value));
    case TAGKIND_Text: return item.Value ? Quote(reinterpret_cast<const char*>(uintptr_t(item.Value))) : "null";
    case TAGKIND_ID: return item.Value ? reinterpret_cast<const char*>(uintptr_t(item.Value)) : "NOID";
    case TAGKIND_Pointer: return item.Value ? "pointer" : "null";
    default: {
      char text[24];
      // Kinds without a reading of their own print the raw value in hex.
      std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(item.Value));
      return text;
    }
  }
}

// The tag is printed as eight zero-padded hex digits, so tag 0x1F with int value 3 gives
// "0x0000001F=3".
std::string TagText(const TagItem& item) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "0x%08X", unsigned(item.Tag));
  return std::string(tag) + "=" + TagValueText(item);
}

// The tags not shown in a field of their own, as TAG=VALUE. A pointer's address changes from run to
// run, so a repeated pointer tag is shown once.
std::string OtherTags(const TagList& tags, const std::set<uint32_t>& shown) {
  // Pointer tags are compared by their printed text, which is only "pointer" or "null". Two set
  // pointers under the same tag therefore collapse into one entry, while repeated non-pointer tags
  // all stay.
  std::string text;
  std::set<std::string> pointers;
  for (const TagItem& item : tags.Flatten()) {
    if (shown.count(uint32_t(item.Tag))) continue;
    const std::string one = TagText(item);
    if (TagKindOf(uint32_t(item.Tag)) == TAGKIND_Pointer && !pointers.insert(one).second) continue;
    text += (text.empty() ? "" : " ") + one;
  }
  return text;
}

// Every field after the head is joined with ", ", so the line starts with the head and no leading
// comma.
void Field(std::string& line, const std::string& field) { line += ", " + field; }

// A missing end is left blank: only a minimum of 0 gives "0..", and only a maximum of 1 gives
// "..1".
std::string Range(const TagList& tags, uint32_t low, uint32_t high) {
  return (tags.Has(low) ? ShortNumberText(tags.GetDouble(low)) : "") + ".." +
         (tags.Has(high) ? ShortNumberText(tags.GetDouble(high)) : "");
}

// The name is quoted only when it differs from the ID's text. Data types are joined with "|", or
// shown as "-" when the link has none.
std::string LinkHead(const char* what, const Link& link) {
  std::string line = std::string(what) + " " + link.GetID().Text();
  if (std::string(link.GetName()) != link.GetID().Text()) line += " " + Quote(link.GetName());
  std::string types;
  for (const ID& type : link.GetDataTypes()) types += (types.empty() ? "" : "|") + std::string(type.Text());
  return line + ": " + (types.empty() ? "-" : types);
}

// An input that a tag points at, by its ID when it is one of the tool's.
std::string InputOfTool(const Operator& tool, const void* pointer) {
  // Compares addresses only; the pointer is never dereferenced, so it may point anywhere.
  for (const Input* input : tool.GetInputs())
    if (input == pointer) return input->GetID().Text();
  return "an input of another tool";
}

// The icon names of a choice's items: pairs of texts, shown as "first"/"second".
std::string IconNames(const TagList& tags) {
  std::vector<std::string> first, second;
  for (const TagItem& item : tags.Flatten()) {
    const auto* name = reinterpret_cast<const char*>(uintptr_t(item.Value));
    if (uint32_t(item.Tag) == INP_IconName1) first.push_back(name ? Quote(name) : "-");
    if (uint32_t(item.Tag) == INP_IconName3) second.push_back(name ? Quote(name) : "-");
  }
  std::string text = "icons";
  for (size_t i = 0; i < std::max(first.size(), second.size()); ++i)
    text += " " + (i < first.size() ? first[i] : "-") + "/" + (i < second.size() ? second[i] : "-");
  return text;
}

std::string InputLine(Operator& tool, Input& input) {
  // A nest prints only its ID and name, with none of the attribute fields below.
  if (input.IsNest()) return "nest " + std::string(input.GetID().Text()) + " " + Quote(input.GetName());
  const TagList& tags = input.GetAttrs();
  std::string line = LinkHead("input", input);
  if (input.GetMainNumber()) Field(line, "main " + std::to_string(input.GetMainNumber()));
  if (tags.Has(INP_InputControl)) Field(line, std::string("control ") + tags.GetID(INP_InputControl).Text());
  if (tags.Has(INP_PreviewControl)) Field(line, std::string("viewer ") + tags.GetID(INP_PreviewControl).Text());
  // The default is the value at the document's current time, or at time 0 when the tool has no
  // document. Text values are quoted so that empty or spaced text stays visible, and the value is
  // handed back with Recycle once printed.
  Parameter* def = input.GetValueAt(tool.GetDoc() ? tool.GetDoc()->GetCurrentTime() : 0.0);
  if (def) {
    Field(line, "default " + (dynamic_cast<const Text*>(def) ? Quote(ValueToText(def)) : ValueToText(def)));
    def->Recycle();
  }
  if (tags.Has(INP_MinAllowed) || tags.Has(INP_MaxAllowed)) Field(line, "limits " + Range(tags, INP_MinAllowed, INP_MaxAllowed));
  if (tags.Has(INP_MinScale) || tags.Has(INP_MaxScale)) Field(line, "range " + Range(tags, INP_MinScale, INP_MaxScale));
  // GetInt here falls back to 0 when the tag is absent, so "integer" appears only for a non-zero
  // flag.
  if (tags.GetInt(INP_IntegerOnly, 0)) Field(line, "integer");
  const std::vector<std::string> items = ChoiceItems(input);
  if (!items.empty()) {
    std::string list = "items";
    for (const std::string& item : items) list += " " + Quote(item);
    Field(line, list);
  }
  if (tags.Has(INP_FrameCount)) Field(line, "frames " + std::to_string(tags.GetInt(INP_FrameCount)));
  if (!input.IsVisible()) Field(line, "hidden");
  if (!input.IsRequired()) Field(line, "optional");
  if (tags.Has(INP_ControlGroup))
    Field(line, "control group " + std::to_string(tags.GetInt(INP_ControlGroup)) + " index " +
                    std::to_string(tags.GetInt(INP_ControlIndex)));
  if (tags.Has(INP_PreviewGroup))
    Field(line, "viewer group " + std::to_string(tags.GetInt(INP_PreviewGroup)) + " role " +
                    std::to_string(tags.GetInt(INP_PreviewRole)));
  // Tags holding pointers are shown by what they point at, never by the address.
  if (tags.Has(INP_WatchedInput))
    Field(line, "watches " + InputOfTool(tool, tags.GetPtr(INP_WatchedInput)));
  if (tags.Has(INP_CenterInput)) Field(line, "centre " + InputOfTool(tool, tags.GetPtr(INP_CenterInput)));
  if (tags.Has(INP_IconName1) || tags.Has(INP_IconName3)) Field(line, IconNames(tags));
  // A negative index, or one past the tool's groups, adds no group field.
  if (input.GetGroupIndex() >= 0 && size_t(input.GetGroupIndex()) < tool.GetGroups().size())
    Field(line, "group " + Quote(tool.GetGroups()[size_t(input.GetGroupIndex())].Name));
  // These are the tags already rendered as fields above, kept out of the catch-all list. A field
  // added above must also be added here, or its tag is printed twice. The set is built once, on
  // first use.
  static const std::set<uint32_t> kShown{LINK_DataType,  LINK_Main,    INP_InputControl, INP_PreviewControl, INP_Default,
                                         INP_DefaultX,   INP_DefaultY, INP_DefaultText,  INP_DefaultID,      INP_MinAllowed,
                                         INP_MaxAllowed, INP_MinScale, INP_MaxScale,     INP_IntegerOnly,    INP_ItemName,
                                         INP_Visible,    INP_Required, INP_FrameCount,   INP_Name,
                                         INP_ControlGroup, INP_ControlIndex, INP_PreviewGroup, INP_PreviewRole,
                                         INP_WatchedInput, INP_CenterInput, INP_IconName1,   INP_IconName3};
  const std::string other = OtherTags(tags, kShown);
  if (!other.empty()) Field(line, other);
  return line;
}

// Counts the parent nests. The caller indents by 2 plus 2 a level, so an input inside two nests
// gets 6 spaces.
int NestDepth(const Input& input) {
  int depth = 0;
  for (const Input* nest = input.GetParentNest(); nest; nest = nest->GetParentNest()) ++depth;
  return depth;
}

// The category line appears only for menu entries. The company line appears when any of company,
// URL or build has a first character, and then shows all three, empty ones as "".
void PrintEntryHead(std::ostream& out, const Registry& entry) {
  out << entry.GetID().Text() << ": " << Quote(entry.GetName()) << "\n";
  out << "  " << KindName(entry.GetKind()) << ", parent " << (entry.GetParentID().IsNull() ? "-" : entry.GetParentID().Text())
      << ", class " << entry.GetClassName() << "\n";
  if (entry.IsMenuEntry())
    out << "  category " << Quote(entry.GetCategory()) << ", short name " << Quote(entry.GetShortName()) << "\n";
  if (*entry.GetCompany() || *entry.GetURL() || *entry.GetBuild())
    out << "  company " << Quote(entry.GetCompany()) << ", URL " << Quote(entry.GetURL()) << ", build "
        << Quote(entry.GetBuild()) << "\n";
  if (*entry.GetHelp()) out << "  help " << Quote(entry.GetHelp()) << "\n";
  if (entry.GetTileColor()) out << "  tile " << TileText(entry) << "\n";
  if (!entry.GetOutputType().IsNull()) out << "  output type " << entry.GetOutputType().Text() << "\n";
  // As with inputs, tags shown on the lines above are excluded. Whatever else the entry carries is
  // printed on a "flags" line.
  static const std::set<uint32_t> kShown{REG_Factory,  REG_InitFunc, REG_CleanupFunc, REG_ScriptInfo, REG_TileColor,
                                         REG_ParentClassID, REG_ClassKind, REG_Name, REG_Category, REG_ShortName,
                                         REG_Help, REG_Build, REG_Company, REG_URL, REG_ClassName, REG_OutputType};
  const std::string other = OtherTags(entry.GetTags(), kShown);
  if (!other.empty()) out << "  flags " << other << "\n";
}

}  // namespace

void PrintEntryList(std::ostream& out, const std::vector<const Registry*>& entries) {
  // The first row is the header, so the column widths also cover the titles. Entries that are not
  // ready get a note appended to the tile column, which makes it wider.
  std::vector<std::vector<std::string>> rows{{"ID", "Category", "Short", "Name", "Kind", "Parent", "Tile"}};
  for (const Registry* entry : entries)
    rows.push_back({entry->GetID().Text(), *entry->GetCategory() ? entry->GetCategory() : "-",
                    *entry->GetShortName() ? entry->GetShortName() : "-", Quote(entry->GetName()),
                    KindName(entry->GetKind()), entry->GetParentID().IsNull() ? "-" : entry->GetParentID().Text(),
                    TileText(*entry) + (entry->IsReady() ? "" : "  (not ready)")});
  // Each column's width is its longest cell across all rows.
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  for (const auto& row : rows) {
    std::string line;
    // Each cell except the last is padded to its column width plus two spaces. With width 4, "Tx"
    // is followed by 4 spaces. The last cell carries no trailing blanks.
    for (size_t i = 0; i < row.size(); ++i)
      line += i + 1 < row.size() ? row[i] + std::string(widths[i] - row[i].size() + 2, ' ') : row[i];
    out << line << "\n";
  }
}

void PrintToolInfo(std::ostream& out, const Registry& entry, Operator& tool) {
  PrintEntryHead(out, entry);
  const std::vector<ControlPage>& pages = tool.GetPages();
  for (size_t page = 0; page < pages.size(); ++page) {
    // An empty shown set means every tag of the page is listed after its name.
    const std::string tags = OtherTags(pages[page].Tags, {});
    out << "page " << Quote(pages[page].Name) << (tags.empty() ? "" : " " + tags) << "\n";
    // All inputs are scanned once per page and printed under the page whose index they name, in
    // the tool's input order. Nest depth gives the indent.
    for (Input* input : tool.GetInputs())
      if (input->GetPageIndex() == int(page))
        out << std::string(size_t(2 + 2 * NestDepth(*input)), ' ') << InputLine(tool, *input) << "\n";
  }
  out << "outputs\n";
  // Outputs show only the head and the main number. Their other attributes are not listed.
  for (const Output* output : tool.GetOutputs()) {
    std::string line = LinkHead("output", *output);
    if (output->GetMainNumber()) Field(line, "main " + std::to_string(output->GetMainNumber()));
    out << "  " << line << "\n";
  }
}

}  // namespace DovadoApp
