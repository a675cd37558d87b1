// The built plug-in as the host meets it: loaded with LoadPlugin, and listed by the dovado program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Operator.h>
#include <Dovado/Parameter.h>
#include <Dovado/Plugin.h>
#include <Dovado/Registry.h>

#include <dlfcn.h>

#include <Dovado/Events.h>
#include <Dovado/Tags.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <sstream>

#include "DovadoTesting/Harness.h"
#include "MenuCategories.h"
#include "ImageFile.h"

// posix_spawn is handed this environment so that the dovado child runs with the same variables as
// the test program.
extern char** environ;

using namespace Dovado;

namespace {

// One tool's expected registry texts, matched both against the loaded entry's getters and against
// the columns of its line in the dovado listing.
struct ToolCase {
  const char* id;
  const char* shortName;
  const char* name;
  const char* help;
};

// The seven tools of the menu category "Talvix\Image Color". The catalogue test below also expects
// seven catalogued entries in that category.
const ToolCase kColorTools[] = {
    {"VessikLantry.VX_Color", "Col", "Color", "Simple tool for easy fading to a certain color"},
    {"VessikLantry.VX_Invert", "Inv", "Invert", "Invert color, luminance or hue"},
    {"VessikLantry.VX_HueSaturation", "HSL", "Hue/Saturation",
     "A simple color correcting tool, operating in HLS color space"},
    {"VessikLantry.VX_MatchColor", "MaC", "Match Color", "Color matching"},
    {"VessikLantry.VX_Recolor", "ReCo", "Recolor", "Simple replacement of uniform colors"},
    {"VessikLantry.VX_ReplaceColor", "Rpl", "Replace Color",
     "This color correcting tool replaces a certain color range with another"},
    {"VessikLantry.VX_Threshold", "Thr", "Threshold", "Clips the color in reference to the threshold"},
};

// The tools of the menu category "Talvix\Image".
const ToolCase kImageTools[] = {
    {"VessikLantry.VX_BoundingBox", "BBox", "Bounding Box", "Bounding Box"},
    {"VessikLantry.VX_ColorMap", "CMap", "Color Map", "Place map in color regions"},
    {"VessikLantry.VX_Dither", "Dtr", "Dither",
     "Reduces the number of bits for each color channel and creates a 'logical noise' doing it"},
};

// The tools of the menu category "Talvix\Image Warp".
const ToolCase kWarpTools[] = {
    {"VessikLantry.VX_Bend", "Bnd", "Bend", "Bend"},
    {"VessikLantry.VX_DirectionalScale", "DSc", "Directional Scale", "Directional Scale"},
    {"VessikLantry.VX_Kaleidoscope", "Kal", "Kaleidoscope", "Kaleidoscope"},
    {"VessikLantry.VX_LensDistortion", "Lns", "Lens Distortion", "Lens Distortion"},
    {"VessikLantry.VX_Mirror", "Mir", "Mirror", "Mirror"},
    {"VessikLantry.VX_Morph", "Mor", "Morph", "Morph or warp images"},
    {"VessikLantry.VX_Offset", "Off", "Offset", "Offsets the  background based on the colors of the second source"},
    {"VessikLantry.VX_Radial", "Radi", "Radial", "Offsets the image radially"},
    {"VessikLantry.VX_RelativeTransform", "RXf", "Relative Transform",
     "Transform relative to the actual pixel distribution of the image"},
    {"VessikLantry.VX_Remap", "RMp", "Remap", "Remap"},
    {"VessikLantry.VX_SegmentTransform", "SXf", "Segment Transform", "Segment Transform"},
    {"VessikLantry.VX_Shear", "Shr", "Shear", "Shear"},
    {"VessikLantry.VX_Shuffle", "Shf", "Shuffle", "Shuffle"},
    {"VessikLantry.VX_Spherize", "Sph", "Spherize", "Spherize"},
    {"VessikLantry.VX_Stretch", "Str", "Stretch", "Stretch"},
    {"VessikLantry.VX_Transform", "KXf", "Transform", "Transform... but with an optional warp mask."},
};

// The parent refers to the host's own ClassID object rather than to an ID built from text. The
// host class objects named here outlive the array.
struct ParentCase {
  const char* id;
  const ID& parent;
};

// Entries that are not menu tools: four plug-in bases, two 3-D stitch entries and three parameter
// types. Each must name the host class it derives from, both after LoadPlugin and in the `dovado
// list --all` output.
const ParentCase kBasesAndTypes[] = {
    {"VX_ThreadedOperator", ThreadedOperator::ClassID},
    {"VX_SourceOperator", ThreadedOperator::ClassID},
    {"VX_MaskOperator", ThreadedOperator::ClassID},
    {"VX_Transform3DOperator", ThreadedOperator::ClassID},
    {"VessikLantry.VX_InputsStitchCreate3D", SurfaceInputs3D::ClassID},
    {"VessikLantry.VX_DataStitchCreate3D", SurfaceData3D::ClassID},
    {"VessikLantry.VX_DataParameter", Parameter::ClassID},
    {"VessikLantry.VX_ShapeParameter", Parameter::ClassID},
    {"VessikLantry.VX_Region3DParameter", Parameter::ClassID},
};

// The entry this load added (the test program may hold an entry of the same ID of its own).
const Registry* Added(const PluginModule& module, const char* id) {
  // Searches only the entries this module registered, so an entry with the same ID held by the
  // test executable itself is never returned.
  for (const Registry* entry : module.Entries)
    if (entry->GetID() == ID(id)) return entry;
  // Null when this load added no such entry; every caller asserts on it before use.
  return nullptr;
}

// A tool made through its entry's factory reports the size of the host block it sits in, has a
// main input and output, and gives every block back when it goes.
void ExpectMadeThroughTheFactory(const Registry& entry, DovadoDoc& doc, const char* id) {
  // The live block count is taken before the tool is made, so that after the delete it must come
  // back to exactly this number, or some block made along with the tool was kept.
  const int64_t blocks = Reuser::LiveBlocks();
  // The factory gets an empty script value and a tag list naming the document, as a tool made by
  // the host would.
  Object* tool = entry.New(ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
  // A fatal assertion inside this void helper returns only from the helper, so the calling test's
  // loop goes on with the next tool.
  ASSERT_NE(tool, nullptr) << id;
  // dynamic_cast<void*> gives the start of the most-derived object, which is where the host block
  // begins. The block's size must equal what the tool's SizeOf reports.
  EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(tool)), tool->SizeOf()) << id;
  auto* op = dynamic_cast<Operator*>(tool);
  ASSERT_NE(op, nullptr);
  // The input and output looked up with argument 1 must both exist for every tool checked here.
  EXPECT_NE(op->FindMainInput(1), nullptr) << id;
  EXPECT_NE(op->FindMainOutput(1), nullptr) << id;
  // Deleting through the Object pointer must give back every block the factory and the tool's
  // constructor took.
  delete tool;
  EXPECT_EQ(Reuser::LiveBlocks(), blocks) << id;
}

class LoadedPlugin : public testing::Test {
 protected:
  // Each test loads the plug-in afresh, so the entries, problems and handle seen by one test are
  // never left over from another.
  void SetUp() override {
    std::string error;
    // The error text LoadPlugin fills in is shown when the load fails.
    module = LoadPlugin(DovadoTesting::PluginPath("Talvix").c_str(), &error);
    ASSERT_NE(module, nullptr) << error;
  }
  void TearDown() override { UnloadPlugin(module); }
  // Filled by SetUp and handed back to UnloadPlugin in TearDown.
  PluginModule* module = nullptr;
};

TEST_F(LoadedPlugin, ColourToolsAreReadyWithTheirMenuTexts) {
  // Each load problem becomes its own failure, so that all of them are shown rather than only a
  // count.
  for (const std::string& problem : module->Problems) ADD_FAILURE() << problem;
  for (const ToolCase& t : kColorTools) {
    const Registry* entry = Added(*module, t.id);
    ASSERT_NE(entry, nullptr) << t.id;
    EXPECT_TRUE(entry->IsReady()) << t.id;
    // The doubled backslash is C++ escaping: the category the host sees is Talvix\Image Color.
    EXPECT_STREQ(entry->GetCategory(), "Talvix\\Image Color");
    EXPECT_STREQ(entry->GetShortName(), t.shortName);
    EXPECT_STREQ(entry->GetName(), t.name);
    EXPECT_STREQ(entry->GetHelp(), t.help);
    EXPECT_STREQ(entry->GetCompany(), "Vessik Lantry");
    // Colour tools name the plug-in's own threaded base as parent. That base in turn names the
    // host's ThreadedOperator, as kBasesAndTypes checks.
    EXPECT_EQ(entry->GetParentID(), ID("VX_ThreadedOperator"));
  }
}

TEST_F(LoadedPlugin, BasesAndParameterTypesNameTheirHostParents) {
  for (const ParentCase& c : kBasesAndTypes) {
    const Registry* entry = Added(*module, c.id);
    ASSERT_NE(entry, nullptr) << c.id;
    EXPECT_TRUE(entry->IsReady()) << c.id;
    EXPECT_EQ(entry->GetParentID(), c.parent) << c.id;
  }
}

// Only the colour tools are made here; the image and warp tests below make their tools through the
// same helper.
TEST_F(LoadedPlugin, ToolsAreMadeThroughTheirFactoriesInSizeOfBytes) {
  DovadoDoc doc;
  for (const ToolCase& t : kColorTools) {
    const Registry* entry = Added(*module, t.id);
    ASSERT_NE(entry, nullptr) << t.id;
    ExpectMadeThroughTheFactory(*entry, doc, t.id);
  }
}

TEST_F(LoadedPlugin, ImageToolsAreReadyAndMadeThroughTheirFactories) {
  DovadoDoc doc;
  for (const ToolCase& t : kImageTools) {
    const Registry* entry = Added(*module, t.id);
    ASSERT_NE(entry, nullptr) << t.id;
    EXPECT_TRUE(entry->IsReady()) << t.id;
    EXPECT_STREQ(entry->GetCategory(), "Talvix\\Image") << t.id;
    EXPECT_STREQ(entry->GetShortName(), t.shortName);
    EXPECT_STREQ(entry->GetName(), t.name);
    EXPECT_STREQ(entry->GetHelp(), t.help);
    EXPECT_EQ(entry->GetParentID(), ID("VX_ThreadedOperator"));
    ExpectMadeThroughTheFactory(*entry, doc, t.id);
  }
}

TEST_F(LoadedPlugin, WarpToolsAreReadyAndMadeThroughTheirFactories) {
  DovadoDoc doc;
  for (const ToolCase& t : kWarpTools) {
    const Registry* entry = Added(*module, t.id);
    ASSERT_NE(entry, nullptr) << t.id;
    EXPECT_TRUE(entry->IsReady()) << t.id;
    EXPECT_STREQ(entry->GetCategory(), "Talvix\\Image Warp") << t.id;
    EXPECT_STREQ(entry->GetShortName(), t.shortName);
    EXPECT_STREQ(entry->GetName(), t.name);
    EXPECT_STREQ(entry->GetHelp(), t.help);
    EXPECT_EQ(entry->GetParentID(), ID("VX_ThreadedOperator"));
    ExpectMadeThroughTheFactory(*entry, doc, t.id);
  }
}

// ---- The dovado program ----

std::string ReadAll(const std::string& path) {
  // A path that cannot be opened yields an empty text rather than an error.
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs dovado with args (no shell) and returns what it printed on stdout; status gets the exit code.
std::string RunDovado(std::vector<std::string> args, int& status) {
  // The program is taken from the harness's binary folder, not looked up on PATH, since
  // posix_spawn does no search.
  const std::string program = DovadoTesting::BinFolder() + "/dovado";
  // The output file is named by this process's ID, so every call reuses one path. O_TRUNC empties
  // it for each run, and it is removed once read, so calls must not overlap.
  const std::string out =
      (std::filesystem::temp_directory_path() / ("talvix-list-" + std::to_string(getpid()) + ".txt")).string();
  // The program path also becomes argv[0], as a shell would pass it.
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  // args is taken by value, so these char pointers into its strings stay valid until the spawn
  // below has copied them.
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's standard output (descriptor 1) goes to the file; its standard error stays on
  // the test's own.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // status stays -1 when the spawn fails, when waitpid fails, or when the child ends by a signal
  // instead of exiting.
  status = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int raw = 0;
    if (waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) status = WEXITSTATUS(raw);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read only after waitpid, so the child has finished writing.
  const std::string text = ReadAll(out);
  std::filesystem::remove(out);
  return text;
}

// The listed line that starts with id, or an empty text.
std::string LineOf(const std::string& listing, const std::string& id) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, id.size() + 1, id + " ") == 0) return line;
  return std::string();
}

TEST(DovadoList, ShowsTheColourToolsAndWithAllTheBasesAndTypes) {
  const std::string plugin = DovadoTesting::PluginPath("Talvix");
  int status = -1;
  const std::string tools = RunDovado({"list", "--plugin", plugin}, status);
  ASSERT_EQ(status, 0) << tools;
  for (const ToolCase& t : kColorTools) {
    const std::string line = LineOf(tools, t.id);
    EXPECT_NE(line.find("Talvix\\Image Color"), std::string::npos) << t.id << "\n" << tools;
    // Spaces on both sides make the short name match a whole column, not part of a longer word.
    EXPECT_NE(line.find(std::string(" ") + t.shortName + " "), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("\"") + t.name + "\""), std::string::npos) << line;
  }
  // Without --all the bases must be absent from the listing.
  EXPECT_EQ(LineOf(tools, "VX_ThreadedOperator"), "") << "bases are not menu entries";

  // With --all every entry is listed, bases and parameter types included, each with its parent's
  // ID as a column.
  const std::string all = RunDovado({"list", "--all", "--plugin", plugin}, status);
  ASSERT_EQ(status, 0) << all;
  for (const ParentCase& c : kBasesAndTypes) {
    const std::string line = LineOf(all, c.id);
    EXPECT_NE(line.find(std::string(" ") + c.parent.Text() + " "), std::string::npos) << c.id << "\n" << all;
  }
  // Stitch Create 3D's operator has no entry: only its input set and data are listed.
  size_t stitchLines = 0;
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);)
    if (line.find("StitchCreate3D") != std::string::npos) ++stitchLines;
  EXPECT_EQ(stitchLines, 2u) << all;
}

TEST(DovadoList, ShowsTheImageTools) {
  int status = -1;
  const std::string tools = RunDovado({"list", "--plugin", DovadoTesting::PluginPath("Talvix")}, status);
  ASSERT_EQ(status, 0) << tools;
  for (const ToolCase& t : kImageTools) {
    const std::string line = LineOf(tools, t.id);
    // The trailing space makes the category exactly "Talvix\Image", so a line in "Talvix\Image
    // Color" or "Talvix\Image Warp" does not pass.
    EXPECT_NE(line.find("Talvix\\Image "), std::string::npos) << t.id << "\n" << tools;
    EXPECT_NE(line.find(std::string(" ") + t.shortName + " "), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("\"") + t.name + "\""), std::string::npos) << line;
  }
}

TEST(DovadoList, ShowsTheWarpTools) {
  int status = -1;
  // Only the warp category is asked for, so each of the sixteen tools must still appear under this
  // filter.
  const std::string tools =
      RunDovado({"list", "--category", "Talvix\\Image Warp", "--plugin", DovadoTesting::PluginPath("Talvix")}, status);
  ASSERT_EQ(status, 0) << tools;
  for (const ToolCase& t : kWarpTools) {
    const std::string line = LineOf(tools, t.id);
    EXPECT_NE(line.find("Talvix\\Image Warp"), std::string::npos) << t.id << "\n" << tools;
    EXPECT_NE(line.find(std::string(" ") + t.shortName + " "), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("\"") + t.name + "\""), std::string::npos) << line;
  }
}

TEST(DovadoInfo, ShowsTheHelpTextOfATool) {
  int status = -1;
  const std::string info =
      RunDovado({"info", "VessikLantry.VX_Invert", "--plugin", DovadoTesting::PluginPath("Talvix")}, status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find("Invert color, luminance or hue"), std::string::npos) << info;
  // Besides the help text, the info output must mention the "Talvix Controls" text for this tool.
  EXPECT_NE(info.find("Talvix Controls"), std::string::npos) << info;
}

TEST(DovadoInfo, ShowsTheMorphToolsOwnInputsAndItsUnderSampleDefault) {
  int status = -1;
  const std::string info =
      RunDovado({"info", "VessikLantry.VX_Morph", "--plugin", DovadoTesting::PluginPath("Talvix")}, status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find("help \"Morph or warp images\""), std::string::npos) << info;
  // The under-sample input must be shown with its ID, label, type, control and a default of 4, in
  // exactly this order and punctuation.
  EXPECT_NE(info.find("input Undersampleresolution \"Under-sample resolution\": Number, control SliderControl, default 4,"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("viewer VessikLantry.VX_MorphControl"), std::string::npos) << info;
}

// A flow that sets a morph value and a keyframe, prints the input between the keys, renders, and
// draws the control over the output.
TEST(DovadoFlow, ParamPrintAndDrawOfTheMorphSetup) {
  // A folder per process ID holds the flow, the render and the overlay, and is removed at the end.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("talvix-morph-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string flow = (folder / "morph.flow").string();
  {
    std::ofstream out(flow);
    // The flow loads the plug-in, sets a 40 x 30 format, feeds a red background into the morph
    // tool, and sets one morph control at two keyframes, times 1 and 3.
    out << "plugin " << DovadoTesting::PluginPath("Talvix") << "\n"
        << "format 40 30\n"
        << "tool bg Background Width=40 Height=30 ColorRed=0.5 ColorAlpha=1\n"
        << "tool morph VessikLantry.VX_Morph\n"
        << "connect bg -> morph\n"
        << "param morph.\"Morph Setup\" VessikLantry.VX_MorphParameter { Controls_Specification = { { Controls_Morph "
           "= { { Type = 1, X0 = 0.5, Y0 = 0.5, X1 = 0.5, Y1 = 0.5 } } } } } time=1\n"
        << "param morph.\"Morph Setup\" VessikLantry.VX_MorphParameter { Controls_Specification = { { Controls_Morph "
           "= { { Type = 1, X0 = 0.5, Y0 = 0.5, X1 = 0.7, Y1 = 0.3 } } } } } time=3\n"
        << "print morph.\"Morph Setup\" frame=2\n"
        << "render morph frame=2 file=" << (folder / "out.png").string() << "\n";
  }
  int status = -1;
  // run prints the parameter at frame 2 and renders to out.png.
  const std::string printed = RunDovado({"run", flow}, status);
  ASSERT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("morph.Morph Setup frame 2: VessikLantry.VX_MorphParameter {"), std::string::npos) << printed;
  // Frame 2 lies halfway between the keys at 1 and 3. X1 going from 0.5 to 0.7 must print 0.6, and
  // Y1 going from 0.5 to 0.3 must print 0.4.
  EXPECT_NE(printed.find("X1 = 0.6"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Y1 = 0.4"), std::string::npos) << printed;
  EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));

  const std::string overlay = (folder / "overlay.png").string();
  // Frame 3 is the second key, so the destination point is exactly (0.7, 0.3) there.
  RunDovado({"draw", flow, "morph.Morph Setup", "--frame", "3", "--out", overlay}, status);
  EXPECT_EQ(status, 0);
  std::string error;
  Dovado::Image* drawn = Dovado::ReadImageFile(overlay, error);
  ASSERT_TRUE(drawn) << error;
  // The destination square at (0.7, 0.3) of a 40 x 30 picture: pixel (27, 8), outlined 2 away.
  // Colour 10 is (0, 255, 128) at half alpha, laid over the red background.
  const Dovado::Pixel edge = DovadoTesting::ReadPixel(drawn, 25, 8);
  // The outline pixel must show about half of full green from the half-alpha overlay; the
  // tolerance of 300 allows for rounding in the blend.
  EXPECT_NEAR(double(edge.G), 32896.0, 300.0);
  // The centre pixel itself is not painted, so its green stays 0 from the red background.
  EXPECT_EQ(DovadoTesting::ReadPixel(drawn, 27, 8).G, 0u);
  // The image is handed back with Recycle rather than delete.
  drawn->Recycle();

  RunDovado({"draw", flow, "morph.Width"}, status);
  // Drawing an input other than the setup parameter must end with exit status 2. No output file is
  // asked for.
  EXPECT_EQ(status, 2);
  std::filesystem::remove_all(folder);
}

// ---- Counts of the plug-in's own entries ----

// The kind of tool entry, read from the entry's class kind, parent, output type, time flag and
// tile colour.
std::string KindOf(const Registry& entry) {
  const std::string parent = entry.GetParentID().Text();
  // The output type's text may be null, which is read as an empty output.
  const std::string output = entry.GetOutputType().Text() ? entry.GetOutputType().Text() : "";
  // Only an explicit value of 1 marks an entry as time-dependent; a missing tag counts as 0.
  const bool time = entry.GetInt(REG_TimeDependent, 0) == 1;
  // Only class kinds 11, 5 and 3 are sorted into labels. Any other kind gives a label with its
  // number, which matches no expected key and so shows up in the map comparison.
  switch (entry.GetKind()) {
    // A tile colour, when present, marks the source that yields shapes.
    case 11: return entry.GetTileColor() ? "shape source" : "source";
    case 5:
      // Kind 5 entries are told apart only by whether they output the host's number type; any
      // other output counts as text.
      if (output == CLSID_DataType_Number.Text()) return time ? "number (time)" : "number";
      return time ? "text (time)" : "text";
    case 3:
      // The output type is tested before the parent. A 3-D scene or duplicate tool must output
      // none of these three types to be labelled by its parent.
      if (output == "VessikLantry.VX_DataParameter") return "data";
      if (output == "VessikLantry.VX_ShapeParameter") return "shape";
      if (output == "VessikLantry.VX_Region3DParameter") return "region";
      if (parent == "VX_SceneGeometryOperator3D") return "3-D scene";
      if (parent == "VX_DuplicateOperator3D") return "3-D duplicate";
      return time ? "image (time)" : "image";
    default: return "class kind " + std::to_string(entry.GetKind());
  }
}

// The catalogued tools: the menu entries less Morph, the seven 3-D creators and Cut 3D.
bool IsCatalogued(const Registry& entry) {
  // 166 menu entries less the seven in "Talvix\3D Create", Morph and Cut 3D give the 157
  // catalogued tools counted below.
  const std::string id = entry.GetID().Text();
  return entry.IsMenuEntry() && std::string(entry.GetCategory()) != "Talvix\\3D Create" &&
         id != "VessikLantry.VX_Morph" && id != "VessikLantry.VX_Cut3D";
}

TEST_F(LoadedPlugin, LoadsWithoutProblemsAndEveryEntryIsReady) {
  // The emptiness check fails once; the loop then names each problem in a failure of its own.
  EXPECT_TRUE(module->Problems.empty());
  for (const std::string& problem : module->Problems) ADD_FAILURE() << problem;
  for (const Registry* entry : module->Entries) {
    EXPECT_TRUE(entry->IsReady()) << entry->GetID().Text();
    if (entry->IsMenuEntry()) {
      // Every menu entry needs a factory, since the host makes menu tools through it.
      EXPECT_NE(entry->GetFactory(), nullptr) << entry->GetID().Text();
    }
  }
}

TEST_F(LoadedPlugin, CountsOfEntriesToolsKindsCategoriesAndBases) {
  // Every entry this load added, menu tools and non-menu entries alike.
  EXPECT_EQ(module->Entries.size(), 195u);
  std::set<std::string> ids;
  std::map<std::string, int> kinds, categories, bases;
  int menu = 0, catalogued = 0;
  for (const Registry* entry : module->Entries) {
    const std::string id = entry->GetID().Text();
    // insert reports false for an ID already seen, so each duplicate ID fails with its name.
    EXPECT_TRUE(ids.insert(id).second) << "duplicate " << id;
    if (!entry->IsMenuEntry()) continue;
    ++menu;
    const size_t shortName = std::string(entry->GetShortName()).size();
    // Every menu tool's short name is 2 to 5 characters long; catalogued or not does not matter
    // here.
    EXPECT_TRUE(shortName >= 2 && shortName <= 5) << id << " " << entry->GetShortName();
    if (!IsCatalogued(*entry)) continue;
    ++catalogued;
    ++kinds[KindOf(*entry)];
    ++categories[entry->GetCategory()];
    ++bases[entry->GetParentID().Text()];
  }
  EXPECT_EQ(menu, 166);
  EXPECT_EQ(catalogued, 157);
  // The thirteen kinds add up to 157, the catalogued count, so every catalogued tool must fall in
  // one of them.
  const std::map<std::string, int> expectedKinds{
      {"image", 82}, {"image (time)", 5}, {"source", 5}, {"number", 1},        {"number (time)", 2},
      {"text", 3},   {"text (time)", 1},  {"data", 22},  {"shape", 16},        {"shape source", 1},
      {"region", 9}, {"3-D scene", 7},    {"3-D duplicate", 3}};
  EXPECT_EQ(kinds, expectedKinds);
  // These also add up to 157. Warp shows 15, not the 16 tools of kWarpTools, because Morph is not
  // catalogued.
  const std::map<std::string, int> expectedCategories{
      {"Talvix\\Image", 25},         {"Talvix\\Image Create", 6}, {"Talvix\\Image Pixel", 31},
      {"Talvix\\Image Color", 7},    {"Talvix\\Image Warp", 15},  {"Talvix\\Image Position", 3},
      {"Talvix\\Image Vector", 5},   {"Talvix", 7},               {"Talvix\\Data", 15},
      {"Talvix\\Data Create", 7},    {"Talvix\\Shape", 13},       {"Talvix\\Shape Create", 4},
      {"Talvix\\3D", 10},            {"Talvix\\3D Region", 9}};
  EXPECT_EQ(categories, expectedCategories);
  // 141 + 6 + 7 + 3 = 157, every catalogued tool under one of four plug-in bases.
  const std::map<std::string, int> expectedBases{{"VX_ThreadedOperator", 141},
                                                 {"VX_SourceOperator", 6},
                                                 {"VX_SceneGeometryOperator3D", 7},
                                                 {"VX_DuplicateOperator3D", 3}};
  EXPECT_EQ(bases, expectedBases);
}

// Data Create 3D keeps Heightfield Create 3D's short name and help text: the one shared short name.
TEST_F(LoadedPlugin, DataCreate3DSharesHeightfieldCreate3DsShortNameAndHelp) {
  const Registry* data = Added(*module, "VessikLantry.VX_DataCreate3D");
  const Registry* heightfield = Added(*module, "VessikLantry.VX_HeightfieldCreate3D");
  ASSERT_NE(data, nullptr);
  ASSERT_NE(heightfield, nullptr);
  // "3HFlC" is the only short name any two menu entries share; the loop below checks that every
  // other one occurs once.
  EXPECT_STREQ(data->GetShortName(), "3HFlC");
  EXPECT_STREQ(heightfield->GetShortName(), "3HFlC");
  EXPECT_STREQ(data->GetHelp(), heightfield->GetHelp());
  std::map<std::string, int> shortNames;
  for (const Registry* entry : module->Entries)
    if (entry->IsMenuEntry()) ++shortNames[entry->GetShortName()];
  for (const auto& [name, count] : shortNames) EXPECT_EQ(count, name == "3HFlC" ? 2 : 1) << name;
}

// Every catalogued class's type is linked to the base its entry names as parent.
TEST_F(LoadedPlugin, TypeLinksMatchTheParents) {
  DovadoDoc doc;
  std::map<std::string, int> links;
  for (const Registry* entry : module->Entries) {
    if (!IsCatalogued(*entry)) continue;
    Object* tool = entry->New(ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
    ASSERT_NE(tool, nullptr) << entry->GetID().Text();
    // typeid of the dereferenced polymorphic pointer names the tool's dynamic class, and the
    // harness maps it to its base's type name.
    const std::string base = GetBaseTypeName(typeid(*tool));
    EXPECT_EQ(base, entry->GetParentID().Text()) << entry->GetID().Text();
    ++links[base];
    delete tool;
  }
  // The same counts as the parents in the catalogue test, now reached through the made objects
  // instead of the registry texts.
  const std::map<std::string, int> expected{{"VX_ThreadedOperator", 141},
                                            {"VX_SourceOperator", 6},
                                            {"VX_SceneGeometryOperator3D", 7},
                                            {"VX_DuplicateOperator3D", 3}};
  EXPECT_EQ(links, expected);
}

TEST_F(LoadedPlugin, EightMorphControlEventsWithDistinctIDs) {
  std::set<std::string> ids;
  for (const char* symbol : {"Event_Morph_ControlAdd", "Event_Morph_ControlDelete", "Event_Morph_SourceDestination",
                             "Event_Morph_Linear", "Event_Morph_Smooth", "Event_Morph_CopySource",
                             "Event_Morph_CopyDestination", "Event_Morph_Links"}) {
    // Each event object is looked up by its exported symbol name in the loaded library's handle.
    const auto* event = static_cast<const InternalEvent*>(dlsym(module->Handle, symbol));
    ASSERT_NE(event, nullptr) << symbol;
    // The name must not be empty, checked for every one of the eight events.
    EXPECT_STRNE(event->GetName(), "") << symbol;
    ids.insert(event->GetID().Text());
  }
  // The set must hold eight IDs, so no two events share one. The Links event's ID is "ShowLinks",
  // not its symbol's tail.
  EXPECT_EQ(ids, (std::set<std::string>{"ControlAdd", "ControlDelete", "SourceDestination", "Linear", "Smooth",
                                        "CopySource", "CopyDestination", "ShowLinks"}));
}

// The dovado program lists the 166 menu tools beside the host's own and all 195 entries with --all.
TEST(DovadoList, CountsTheMenuToolsAndEntries) {
  const std::string plugin = DovadoTesting::PluginPath("Talvix");
  int status = -1;
  // The host's own listings, with and without --all, are taken as baselines, so the plug-in's
  // share is the difference in line count.
  const std::string hostMenu = RunDovado({"list"}, status);
  ASSERT_EQ(status, 0);
  const std::string hostAll = RunDovado({"list", "--all"}, status);
  ASSERT_EQ(status, 0);
  const std::string menu = RunDovado({"list", "--plugin", plugin}, status);
  ASSERT_EQ(status, 0);
  const std::string all = RunDovado({"list", "--all", "--plugin", plugin}, status);
  ASSERT_EQ(status, 0);
  // Counts newline characters, that is, listed lines including any heading, which cancels out in
  // the differences.
  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  EXPECT_EQ(lines(menu) - lines(hostMenu), 166) << menu;
  EXPECT_EQ(lines(all) - lines(hostAll), 195) << all;
}

// dovado info describes every menu tool, one menu category at a time.
class DovadoInfoOfCategory : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(DovadoInfoOfCategory, DescribesEveryTool) {
  const std::string plugin = DovadoTesting::PluginPath("Talvix");
  const std::string category = GetParam().first;
  int status = -1;
  const std::string listed = RunDovado({"list", "--category", category, "--plugin", plugin}, status);
  ASSERT_EQ(status, 0) << listed;
  std::istringstream rows(listed);
  std::string row;
  // The first row is a heading and is skipped before tools are counted.
  std::getline(rows, row);  // heading
  int described = 0;
  while (std::getline(rows, row)) {
    // Exactly this category, not one whose name it begins.
    if (row.find(" " + category + " ") == std::string::npos) continue;
    // The tool's ID is the row's first column, up to the first space.
    const std::string id = row.substr(0, row.find(' '));
    const std::string info = RunDovado({"info", id, "--plugin", plugin}, status);
    EXPECT_EQ(status, 0) << id << "\n" << info;
    ++described;
  }
  // The number of tools described must equal the count the parameter gives for this category.
  EXPECT_EQ(described, GetParam().second) << listed;
}

// Parameters come from MenuCategories::All and test names from MenuCategories::Name.
INSTANTIATE_TEST_SUITE_P(MenuCategories, DovadoInfoOfCategory, MenuCategories::All(), MenuCategories::Name);

}  // namespace

// The dormant effects are carried but entered nowhere in the plug-in: the test executable's own
// "TalvixTest." entries stay there.
TEST(DovadoList, EntersNoneOfTheDormantEffects) {
  const std::string plugin = DovadoTesting::PluginPath("Talvix");
  int status = -1;
  const std::string all = RunDovado({"list", "--all", "--plugin", plugin}, status);
  ASSERT_EQ(status, 0) << all;
  // Each name is searched anywhere in the --all output. "Web\"" carries its closing quote, so only
  // a quoted name ending in Web fails, not any text containing Web.
  for (const char* name : {"TalvixTest", "Weave", "Contrastize", "Taper", "DropShadow", "Defocus", "FFT", "Drip", "KEffectEdge", "Web\"", "ShapeLoader", "ShapeAlign", "ShapeReplicate", "ShapeDuplicate", "ToyShape", "Mesh"})
    EXPECT_EQ(all.find(name), std::string::npos) << name << "\n" << all;
}
