// The host program end to end: the test plug-in's inverting tool on PNG and OpenEXR files through
// "render" and "run", and bad input of every kind failing cleanly without leaving files behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DovadoTesting/Harness.h"
#include "ImageFile.h"
#include "TempFolder.h"

// Declared so that posix_spawn can pass the test's own environment to the program it starts.
extern char** environ;

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Status stays -1 when the program cannot be started or does not exit normally; Out and Err hold
// what it wrote to standard output and standard error.
struct ProgramResult {
  int Status = -1;
  std::string Out, Err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the dovado program with args (no shell), its output caught in files of folder; in the
// folder workingFolder when one is given.
ProgramResult RunDovado(const HostTests::TempFolder& folder, const std::vector<std::string>& args,
                        const std::string& workingFolder = std::string()) {
  const std::string program = BinFolder() + "/dovado";
  // The captured output goes to hidden files in the test folder, and both are removed after
  // reading, so they never count as files a run left behind.
  const std::string out = folder / ".stdout", err = folder / ".stderr";
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which stays unchanged until the spawn, so those pointers
  // stay valid for the call.
  for (std::string& arg : all) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child are opened on the two capture files, truncated on each run.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With a working folder given, relative names in args and in the program's messages resolve from
  // there.
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  ProgramResult result;
  pid_t pid = 0;
  // The program is started directly rather than through a shell, so each argument reaches it as
  // one word, spaces included.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // On a failed start there are no capture files to read: Status stays -1 and Err names the
  // program.
  if (spawned != 0) {
    result.Err = "cannot start " + program;
    return result;
  }
  int status = 0;
  // Only a normal exit sets Status; a child ended by a signal leaves it at -1.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.Status = WEXITSTATUS(status);
  result.Out = ReadAll(out);
  result.Err = ReadAll(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

std::string InvertPlugin() { return PluginPath("InvertTestPlugin"); }

// Varied colour under partial alpha, premultiplied.
Pixel Pattern(int x, int y) {
  // Alpha falls by 9000 per column and 4000 per row from 65535, and colour is alpha times a
  // fraction, so it stays premultiplied: R = A·(x+1)/8 is at most A while x+1 ≤ 8, and G =
  // A·(y+1)/5 is at most A while y+1 ≤ 5, both of which the 7×4 image meets. At (0, 0): A 65535, R
  // 8191, G 13107, B 21845.
  Pixel p;
  p.A = 65535 - uint32_t(x) * 9000 - uint32_t(y) * 4000;
  p.R = p.A * uint32_t(x + 1) / 8;
  p.G = p.A * uint32_t(y + 1) / 5;
  p.B = p.A / 3;
  return p;
}

// The premultiplied inverse the test tool makes: alpha minus colour.
Image* Inverted(const Image& in) {
  Image* out = in.CopyOfImage(false);
  for (int y = 0; y < in.Height; ++y)
    for (int x = 0; x < in.Width; ++x) {
      // Works in float pixels: with premultiplied values, A − C is the premultiplied form of one
      // minus the straight colour. For example, A 0.5 and R 0.125 (straight 0.25) give 0.375,
      // which is straight 0.75.
      FltPixel p;
      in.GetPixel(x, y, p);
      p.R = p.A - p.R;
      p.G = p.A - p.G;
      p.B = p.A - p.B;
      out->SetPixel(x, y, p);
    }
  return out;
}

// Each test gets its own temporary folder holding in.png and in.exr, both written from the same
// 7×4 pattern, the OpenEXR file with half-float channels.
class DovadoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    Image* source = MakeImage(7, 4, Pattern);
    std::string error;
    EXPECT_TRUE(WriteImageFile(*source, m_Folder / "in.png", error)) << error;
    ImageWriteOptions half;
    half.ExrHalf = true;
    EXPECT_TRUE(WriteImageFile(*source, m_Folder / "in.exr", error, half)) << error;
    source->Recycle();
  }

  // The input as the program reads it, and what inverting it must give.
  void ExpectInverted(const std::string& input, const std::string& output, double tolerance) {
    std::string error;
    // The expected result is built from the input file as read back, so what PNG or half-float
    // storage lost does not count against the tool; both reads share one error string.
    Held in(ReadImageFile(m_Folder / input, error));
    Held out(ReadImageFile(m_Folder / output, error));
    ASSERT_TRUE(in && out) << error;
    Held expected(Inverted(*in.AsImage()));
    // CompareImages gives an empty string when the images agree within the tolerance, otherwise a
    // description, which is then shown with the output's name.
    EXPECT_EQ(CompareImages(out.AsImage(), expected.AsImage(), tolerance), "") << output;
  }

  HostTests::TempFolder m_Folder;
};

TEST_F(DovadoProgram, RenderInvertsPngAndExrFiles) {
  struct Case {
    const char* In;
    const char* Out;
    double Tolerance;  // PNG stores straight alpha: one code either way on the way back
  };
  // Each case runs render on the plug-in's tool at frame 3 with the input file bound to its Image
  // input, then checks the written file against the inverse of that input.
  for (const Case& c : {Case{"in.png", "out.png", 1.0}, Case{"in.exr", "out.exr", 1e-6}}) {
    const ProgramResult run = RunDovado(m_Folder, {"render", "HostTest.InvertTool", "--plugin", InvertPlugin(), "--in",
                                                   std::string("Image=") + (m_Folder / c.In), "--frame", "3", "--out",
                                                   m_Folder / c.Out});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectInverted(c.In, c.Out, c.Tolerance);
  }
}

TEST_F(DovadoProgram, RunRendersAFlowWithNamesBesideTheFlowFile) {
  // The plug-in by absolute path, the images by names relative to the flow's folder.
  const std::string flow = m_Folder.Write("invert.flow",
                                          "plugin " + InvertPlugin() +
                                              "\n"
                                              "tool png Loader File=in.png\n"
                                              "tool exr Loader File=in.exr\n"
                                              "tool a HostTest.InvertTool\n"
                                              "tool b HostTest.InvertTool\n"
                                              "connect png.Output -> a.Image\n"
                                              "connect exr -> b\n"
                                              "render a.Output frames=1..2 file=a.%04d.png\n"
                                              "render b frame=1 file=b.exr\n");
  // The flow names its tools' ports in full for one link and leaves them out for the other;
  // frames=1..2 with a.%04d.png must give a.0001.png and a.0002.png under out, and stderr must
  // name the second one as written.
  const ProgramResult run = RunDovado(m_Folder, {"run", flow, "--threads", "3", "--out", m_Folder / "out"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("out/a.0002.png"), std::string::npos) << run.Err;
  ExpectInverted("in.png", "out/a.0001.png", 1.0);
  ExpectInverted("in.png", "out/a.0002.png", 1.0);
  ExpectInverted("in.exr", "out/b.exr", 1e-6);
}

TEST_F(DovadoProgram, ListAndInfoShowTheTestTool) {
  const ProgramResult list = RunDovado(m_Folder, {"list", "--plugin", InvertPlugin(), "--category", "Tests"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  EXPECT_NE(list.Out.find("HostTest.InvertTool"), std::string::npos) << list.Out;
  EXPECT_EQ(list.Out.find("Background"), std::string::npos) << list.Out;  // another category
  const ProgramResult info = RunDovado(m_Folder, {"info", "HostTest.InvertTool", "--plugin", InvertPlugin()});
  ASSERT_EQ(info.Status, 0) << info.Err;
  // info lists each input and output with its data type and main number, and inputs with whether
  // they are optional.
  EXPECT_NE(info.Out.find("input Image: Image, main 1, optional"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("output Output: Image, main 1"), std::string::npos) << info.Out;
}

// The blocks of a Markdown text fenced as ```info.
std::vector<std::string> FencedBlocks(const std::string& text, const std::string& info) {
  // The opening fence must follow a newline, so a fence at the very start of text is not found; a
  // block without a closing fence is dropped. For "a\n```flow\nx\n```\n", the opening fence is
  // found at index 1 and the block starts at 10; the closing fence is found at 11, giving "x\n".
  std::vector<std::string> blocks;
  const std::string open = "\n```" + info + "\n";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    at += open.size();
    // The search starts one character back, at the newline that ends the opening line, so an empty
    // block, whose closing fence follows at once, is found and comes out as "".
    const size_t end = text.find("\n```", at - 1);
    if (end == std::string::npos) break;
    blocks.push_back(text.substr(at, end + 1 - at));
    // Skips past the closing fence before looking for the next opening one.
    at = end + 4;
  }
  return blocks;
}

// The README's example flows, run as it says: from a folder that holds build-release/bin (here the
// programs under test) and the checkout's Examples/, with "build-release/bin/dovado run FLOW --out out".
TEST_F(DovadoProgram, ReadmeExampleFlowsRunAsWritten) {
  const std::string source = TALVIX_SOURCE_DIR;
  const std::vector<std::string> flows = FencedBlocks(ReadAll(source + "/README.md"), "flow");
  ASSERT_FALSE(flows.empty()) << "README.md holds no ```flow block";
  // This rebuilds the layout the README assumes: build-release/bin links to the programs under
  // test and Examples links to the checkout's, and each flow is run with the test folder as
  // working folder so its relative names resolve.
  std::filesystem::create_directory(m_Folder / "build-release");
  std::filesystem::create_directory_symlink(BinFolder(), m_Folder / "build-release/bin");
  std::filesystem::create_directory_symlink(source + "/Examples", m_Folder / "Examples");
  for (const std::string& text : flows) {
    m_Folder.Write("example.flow", text);
    const ProgramResult run = RunDovado(m_Folder, {"run", "example.flow", "--out", "out"}, m_Folder.Path());
    EXPECT_EQ(run.Status, 0) << text << run.Err;
    // Each flow must report writing something under out/ and must warn of nothing; out is removed
    // so the next flow starts without its files.
    EXPECT_NE(run.Err.find("wrote out/"), std::string::npos) << text << run.Err;
    EXPECT_EQ(run.Err.find("warning"), std::string::npos) << text << run.Err;
    std::filesystem::remove_all(m_Folder / "out");
  }
}

// Says is a fragment that the run's stderr must contain.
struct BadRun {
  const char* Name;
  const char* Flow;                // written to bad.flow and run, unless empty
  std::vector<std::string> Args;   // these arguments (after "run bad.flow" when there is a flow);
                                   // "@" starts a name in the folder
  const char* Says;
};

TEST_F(DovadoProgram, BadInputFailsWithAClearMessageAndNoOutputFile) {
  // The test's files: a PNG cut in half, an OpenEXR file cut in half, a sequence whose third
  // frame is cut.
  const auto cut = [&](const std::string& from, const std::string& to) {
    // Copies a file and truncates the copy to half its size.
    std::filesystem::copy_file(m_Folder / from, m_Folder / to);
    std::filesystem::resize_file(m_Folder / to, std::filesystem::file_size(m_Folder / from) / 2);
  };
  cut("in.png", "cut.png");
  cut("in.exr", "cut.exr");
  std::filesystem::copy_file(m_Folder / "in.png", m_Folder / "seq.0001.png");
  std::filesystem::copy_file(m_Folder / "in.png", m_Folder / "seq.0002.png");
  // Only the third frame of the sequence is cut, so that case fails part way through a frame
  // range, and the count check below also requires that nothing frames 1 and 2 produced remains.
  cut("in.png", "seq.0003.png");
  // These two lines build the flow for the cycle case, whose Flow is empty: two inverting tools,
  // each connected to the other, then a render.
  const std::string plugin = "plugin " + InvertPlugin() + "\n";
  const std::string render = "render b frame=1 file=@out.png\n";

  const std::vector<BadRun> cases = {
      {"unknown tool", "tool bg Background\ntool x No.Such.Tool\n", {}, "bad.flow:2: unknown tool ID"},
      {"unknown input", "tool bg Background\nset bg.Nope 1\n", {}, "bad.flow:2: tool \"bg\" (Background) has no input \"Nope\""},
      {"wrong kind", "tool bg Background\nset bg.ColorRed red\n", {}, "bad.flow:2: input \"ColorRed\" takes a number"},
      {"syntax after a render", "tool bg Background\nrender bg frame=1 file=@out.png\nconnect bg bg\n", {}, "bad.flow:3:"},
      {"cycle", "", {}, "would make a cycle"},
      {"missing image", "tool ld Loader File=@missing.png\nrender ld frame=1 file=@out.png\n", {}, "missing.png"},
      {"truncated png", "tool ld Loader File=@cut.png\nrender ld frame=1 file=@out.png\n", {}, "cut.png"},
      {"truncated exr", "tool ld Loader File=@cut.exr\nrender ld frame=1 file=@out.png\n", {}, "cut.exr"},
      {"truncated frame", "tool ld Loader File=@seq.%04d.png\nrender ld frames=1..3 file=@out.%04d.png\n", {}, "seq.0003.png"},
      {"render: unknown tool", "", {"render", "No.Such.Tool", "--out", "@out.png"}, "unknown tool ID"},
      {"render: unknown input", "", {"render", "HostTest.InvertTool", "--plugin", InvertPlugin(), "--in", "Nope=@in.png", "--out", "@out.png"}, "no input \"Nope\""},
      {"render: wrong kind", "", {"render", "Background", "--set", "ColorRed=red", "--out", "@out.png"}, "takes a number"},
      {"render: not an image input", "", {"render", "Background", "--in", "Width=@in.png", "--out", "@out.png"}, "not an image"},
      {"render: truncated png", "", {"render", "HostTest.InvertTool", "--plugin", InvertPlugin(), "--in", "Image=@cut.png", "--out", "@out.png"}, "cut.png"},
      {"render: truncated exr", "", {"render", "HostTest.InvertTool", "--plugin", InvertPlugin(), "--in", "Image=@cut.exr", "--out", "@out.exr"}, "cut.exr"},
      {"render: the Loader of --in named by its input", "", {"render", "HostTest.InvertTool", "--plugin", InvertPlugin(), "--in", "Image=@missing.png", "--out", "@out.png"}, "input \"Image\" (file "},
      {"run: --frames on a name for one file", "tool bg Background\nrender bg frame=1 file=out.png\n", {"--frames", "2..3"},
       "bad.flow:2: \"out.png\" names one file, but --frames asks for frames 2..3: add a frame number to the name, such as \"out.%04d.png\""},
  };
  // Turns each "@" into the folder path and a slash, so "@out.png" names out.png inside the test
  // folder.
  const auto inFolder = [&](std::string text) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) text.replace(at, 1, m_Folder.Path() + "/");
    return text;
  };
  // Counted after the setup files exist, so any file a failing run leaves behind raises the count.
  const int before = m_Folder.Count();
  for (const BadRun& c : cases) {
    std::vector<std::string> args;
    // Cases with a flow run "run bad.flow" followed by any Args, as does the cycle case, which has
    // neither a flow nor Args; the remaining cases pass their Args alone.
    if (*c.Flow || c.Args.empty()) {
      const std::string text = *c.Flow ? std::string(c.Flow)
                                       : plugin + "tool a HostTest.InvertTool\ntool b HostTest.InvertTool\n"
                                                  "connect a -> b\nconnect b -> a\n" + render;
      args = {"run", m_Folder.Write("bad.flow", inFolder(text))};
      for (const std::string& arg : c.Args) args.push_back(inFolder(arg));
    } else {
      for (const std::string& arg : c.Args) args.push_back(inFolder(arg));
    }
    const ProgramResult run = RunDovado(m_Folder, args);
    // Every case must fail with a nonzero status, print its message, and produce no sanitizer
    // report on stderr.
    EXPECT_NE(run.Status, 0) << c.Name;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err.find("Sanitizer"), std::string::npos) << c.Name << ": " << run.Err;
    // bad.flow is written by the test itself, so it is removed before the count.
    std::filesystem::remove(m_Folder / "bad.flow");
    EXPECT_EQ(m_Folder.Count(), before) << c.Name << ": a file was left behind";
  }
}

}  // namespace

TEST_F(DovadoProgram, ScenesAreWrittenAsObjAndDumpsAndPrinted) {
  const std::string objects = std::string(TALVIX_SOURCE_DIR) + "/Examples/objects/";
  // The output name picks what is written: a .obj name gets an OBJ file, a .txt name a text dump,
  // no --out prints the scene to stdout, and a .png name is refused.
  const ProgramResult obj = RunDovado(m_Folder, {"render", "Import3D", "--set", "File=" + objects + "cube.obj", "--set",
                                                 "TranslateZ=1", "--out", m_Folder / "cube.obj"});
  ASSERT_EQ(obj.Status, 0) << obj.Err;
  const std::string written = ReadAll(m_Folder / "cube.obj");
  EXPECT_NE(written.find("o cube_1\nv -0.5 -0.5 0.5 1 0 0\n"), std::string::npos) << written;
  // No material library is written, so the faces name no material (viewers would warn of each),
  // and the file reads back as the same six quads.
  EXPECT_EQ(written.find("usemtl"), std::string::npos) << written;
  EXPECT_EQ(written.find("mtllib"), std::string::npos) << written;
  const ProgramResult back = RunDovado(m_Folder, {"render", "Import3D", "--set", "File=" + (m_Folder / "cube.obj")});
  ASSERT_EQ(back.Status, 0) << back.Err;
  EXPECT_EQ(back.Err, "");
  // Reading the written cube back gives the same six quads: 6 faces × 4 = 24 indices.
  EXPECT_NE(back.Out.find("geometry 0: type 4 faces 6 indices 24"), std::string::npos) << back.Out;

  const ProgramResult dump = RunDovado(m_Folder, {"render", "Import3D", "--set", "File=" + objects + "mixed.obj",
                                                  "--out", m_Folder / "mixed.txt"});
  ASSERT_EQ(dump.Status, 0) << dump.Err;
  // mixed.obj holds faces of 3, 3, 4 and 5 corners; printing the same scene below reports those 4
  // faces as 3+3+4+5 = 15 indices, without the per-face counts that the dump holds.
  EXPECT_NE(ReadAll(m_Folder / "mixed.txt").find("face counts: 3 3 4 5"), std::string::npos);

  const ProgramResult print = RunDovado(m_Folder, {"render", "Import3D", "--set", "File=" + objects + "mixed.obj"});
  ASSERT_EQ(print.Status, 0) << print.Err;
  EXPECT_NE(print.Out.find("geometry 0: type 5 faces 4 indices 15"), std::string::npos) << print.Out;
  EXPECT_EQ(print.Out.find("face counts"), std::string::npos);

  const ProgramResult bad = RunDovado(m_Folder, {"render", "Import3D", "--set", "File=" + objects + "cube.obj", "--out",
                                                 m_Folder / "cube.png"});
  EXPECT_NE(bad.Status, 0);
  EXPECT_NE(bad.Err.find("a scene is written to .obj or .txt"), std::string::npos) << bad.Err;
}

TEST_F(DovadoProgram, TheExampleSceneFlowGivesBackTheMergedScene) {
  // The example flow names the release build's plug-in: point it at this build's.
  std::string flow = ReadAll(std::string(TALVIX_SOURCE_DIR) + "/Examples/flows/scene3d.flow");
  const std::string from = "build-release/bin/Scene3DTestPlugin.plugin";
  ASSERT_NE(flow.find(from), std::string::npos);
  // Only the first occurrence of the release plug-in path is replaced, and the assertion above
  // makes sure one exists.
  flow.replace(flow.find(from), from.size(), PluginPath("Scene3DTestPlugin"));
  const std::string path = m_Folder.Write("scene3d.flow", flow);
  // Examples is linked beside the written flow, because the flow names its files relative to its
  // own folder.
  std::filesystem::create_symlink(std::string(TALVIX_SOURCE_DIR) + "/Examples", m_Folder / "Examples");
  const ProgramResult run = RunDovado(m_Folder, {"run", path, "--out", m_Folder / "out"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string merged = ReadAll(m_Folder / "out/scene3d-merge.obj");
  std::string identity = ReadAll(m_Folder / "out/scene3d-identity.obj");
  ASSERT_FALSE(merged.empty());
  // The round trip through the mesh adds zero texture coordinates; without them the files agree.
  std::string stripped;
  std::istringstream lines(identity);
  for (std::string line; std::getline(lines, line);) {
    // Texture coordinate lines are dropped, and in each index group the middle number is erased,
    // so "f 1/5/2 3/6/4" becomes "f 1//2 3//4".
    if (line.rfind("vt ", 0) == 0) continue;
    // Resuming two past the slash skips the "//" just made: in "f 1//2 3/6/4" the next search
    // starts at index 5 and finds the slash at 8.
    for (size_t at = line.find('/'); at != std::string::npos; at = line.find('/', at + 2)) {
      const size_t end = line.find('/', at + 1);
      if (end == std::string::npos) break;
      line.erase(at + 1, end - at - 1);
    }
    stripped += line + "\n";
  }
  EXPECT_EQ(stripped, merged);
  // The flow's print statement must show same.Output at frame 1 as a scene.
  EXPECT_NE(run.Out.find("same.Output frame 1: scene"), std::string::npos) << run.Out;
}

// The inspection module prints a region as its type and its membership at the 27 points of
// coordinates -1, 0 and 1; the region tools are listed under their own category.
TEST_F(DovadoProgram, PrintOfARegionShowsItsTypeAndMembership) {
  const std::string flow = m_Folder.Write("region.flow", "plugin " + PluginPath("Talvix") + "\nplugin " +
                                                             PluginPath("Inspect") +
                                                             "\n"
                                                             "tool ball VessikLantry.VX_Region3DSphere SoftnessX=0.4\n"
                                                             "tool flip VessikLantry.VX_Region3DTransform Invert=1\n"
                                                             "connect ball.Output -> flip.Region\n"
                                                             "print ball.Output frame=1\n"
                                                             "print flip.Output frame=1\n");
  const ProgramResult run = RunDovado(m_Folder, {"run", flow, "--out", m_Folder / "out"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The sphere is 0 at the corner (-1, -1, -1), 1 at the origin and 0.5 at (1, 0, 0); the inverted
  // transform gives the opposite values, 1 at the corner and 0 at the origin.
  EXPECT_NE(run.Out.find("region, type 9 (sphere)\n  -1 -1 -1: 0\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  0 0 0: 1\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  1 0 0: 0.5\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("region, type 2 (transform)\n  -1 -1 -1: 1\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  0 0 0: 0\n"), std::string::npos) << run.Out;

  const ProgramResult list =
      RunDovado(m_Folder, {"list", "--plugin", PluginPath("Talvix"), "--category", "Talvix\\3D Region"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  for (const char* name : {"\"rCube\"", "\"rImage\"", "\"rMerge\"", "\"rModify\"", "\"rNoise\"", "\"rPlane\"",
                           "\"rShape\"", "\"rSphere\"", "\"rTransform\""})
    EXPECT_NE(list.Out.find(name), std::string::npos) << name;
}

// The data and number example flows through the program: the inspection module prints data sets
// element by element, and the flows give the same text on every run.
TEST_F(DovadoProgram, TheDataExampleFlowsPrintTheirSets) {
  // Examples is linked beside the written flows so that their relative file names resolve from the
  // test folder.
  std::filesystem::create_symlink(std::string(TALVIX_SOURCE_DIR) + "/Examples", m_Folder / "Examples");
  for (const char* name : {"data-chain", "data-files", "number-tools", "text-tools"}) {
    SCOPED_TRACE(name);
    std::string flow = ReadAll(std::string(TALVIX_SOURCE_DIR) + "/Examples/flows/" + name + ".flow");
    for (const char* plugin : {"Talvix", "Inspect"}) {
      const std::string from = std::string("build-release/bin/") + plugin + ".plugin";
      const size_t at = flow.find(from);
      // Each release plug-in path a flow names is replaced, first occurrence only, with this
      // build's plug-in; a flow that names neither is left as it is.
      if (at != std::string::npos) flow.replace(at, from.size(), PluginPath(plugin));
    }
    const std::string path = m_Folder.Write(std::string(name) + ".flow", flow);
    const ProgramResult first = RunDovado(m_Folder, {"run", path});
    ASSERT_EQ(first.Status, 0) << first.Err;
    const ProgramResult second = RunDovado(m_Folder, {"run", path});
    // Two runs of the same flow must print identical text.
    EXPECT_EQ(first.Out, second.Out);
    if (std::string(name) == "data-files") {
      EXPECT_NE(first.Out.find("x [4]     float32 [1]      Float\n  0: 0.5\n  1: 0.25"), std::string::npos) << first.Out;
    }
    if (std::string(name) == "number-tools") {
      EXPECT_NE(first.Out.find("beat.Number frame 2: 1\n"), std::string::npos) << first.Out;
      EXPECT_NE(first.Out.find("cs.B8 frame 1: 0\n"), std::string::npos) << first.Out;
    }
  }
}

// Info names what pointer-valued attributes point at (the Morph setup watches "Subdivisions", the
// rotation order's items have their icons) instead of printing addresses, so two runs agree.
TEST_F(DovadoProgram, InfoPrintsTheSameTextOnEveryRun) {
  for (const char* tool : {"VessikLantry.VX_Morph", "VessikLantry.VX_Cut3D"}) {
    SCOPED_TRACE(tool);
    const ProgramResult first = RunDovado(m_Folder, {"info", tool, "--plugin", PluginPath("Talvix")});
    ASSERT_EQ(first.Status, 0) << first.Err;
    const ProgramResult second = RunDovado(m_Folder, {"info", tool, "--plugin", PluginPath("Talvix")});
    EXPECT_EQ(first.Out, second.Out);
    // Two runs of info must agree, and neither may print a pointer as a raw value.
    EXPECT_EQ(first.Out.find("=pointer"), std::string::npos) << first.Out;
    EXPECT_EQ(first.Out.find("0x10058000"), std::string::npos) << first.Out;
  }
  const ProgramResult morph = RunDovado(m_Folder, {"info", "VessikLantry.VX_Morph", "--plugin", PluginPath("Talvix")});
  // Morph's info must name what it watches.
  EXPECT_NE(morph.Out.find(", watches "), std::string::npos) << morph.Out;
}

// What a new user meets without a failure: each says so on stderr and the status stays as it was.
TEST_F(DovadoProgram, SilentCasesWarn) {
  const std::string talvix = PluginPath("Talvix");
  struct Case {
    const char* Name;
    const char* Flow;                // written to case.flow and run with "--out out", unless empty
    std::vector<std::string> Args;   // otherwise these arguments; "@" starts a name in the folder
    int Status;
    const char* Says;
  };
  const std::vector<Case> cases = {
      {"no render or print", "tool bg Background\n", {}, 0, "warning: @case.flow: nothing to render"},
      {"flow set beyond the hard limits", "plugin TALVIX\ntool inv VessikLantry.VX_Invert\nset inv.Alpha 5\n"
                                          "tool ld Loader File=in.png\nconnect ld -> inv\nrender inv frame=1 file=x.txt\n",
       {}, 0, "warning: @case.flow:3: tool \"inv\" input \"Alpha\": 5 is outside its hard limits 0..1, set to 1"},
      {"tool statement below the hard limits", "plugin TALVIX\ntool inv VessikLantry.VX_Invert Alpha=-2\n"
                                               "tool ld Loader File=in.png\nconnect ld -> inv\nrender inv frame=1 file=x.txt\n",
       {}, 0, "warning: @case.flow:2: tool \"inv\" input \"Alpha\": -2 is outside its hard limits 0..1, set to 0"},
      {"render --set beyond the hard limits", "",
       {"render", "VessikLantry.VX_Invert", "--plugin", "TALVIX", "--in", "Image=@in.png", "--set", "Alpha=5",
        "--out", "@x.png"},
       0, "warning: --set Alpha=5: tool"},
      {"--out names a file", "tool bg Background\nrender bg frame=1 file=x.png\n", {"--out", "@in.png"}, 1,
       "\"@in.png\" is a file, not a folder"},
  };
  // Besides the "@" names, every occurrence of the capitalised plug-in word becomes the plug-in's
  // path; Says goes through the same replacement, so the expected message holds the real folder
  // path.
  const auto inFolder = [&](std::string text) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) text.replace(at, 1, m_Folder.Path() + "/");
    for (size_t at = text.find("TALVIX"); at != std::string::npos; at = text.find("TALVIX", at)) text.replace(at, 6, talvix);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args;
    // A flow case gets "--out" with the folder's out only when it has no Args of its own; the last
    // case supplies its own --out, naming in.png, which is a file.
    if (*c.Flow) {
      args = {"run", m_Folder.Write("case.flow", inFolder(c.Flow))};
      if (c.Args.empty()) args.insert(args.end(), {"--out", m_Folder / "out"});
    }
    for (const std::string& arg : c.Args) args.push_back(inFolder(arg));
    const ProgramResult run = RunDovado(m_Folder, args);
    // Warnings leave the status at 0, and only the --out case expects 1.
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(inFolder(c.Says)), std::string::npos) << run.Err;
  }
  // The value set is the clamped one: Alpha 1 inverts the alpha too, so an opaque pixel comes out
  // transparent.
  std::string error;
  // x.png comes from the render --set case, where Alpha=5 was clamped to 1; at (0, 3) the input's
  // alpha is 65535 − 3·4000 = 53535, so the output's alpha must be 12000.
  Held clamped(ReadImageFile(m_Folder / "x.png", error));
  ASSERT_TRUE(clamped) << error;
  EXPECT_EQ(ReadPixel(clamped.AsImage(), 0, 3).A, 65535u - Pattern(0, 3).A);
}

// A comma-separated file with ragged rows prints what the data set holds: the header row is a Text
// channel that keeps its count and stores no values, each other row its own count of numbers.
TEST_F(DovadoProgram, PrintOfARaggedCommaSeparatedFileShowsWhatTheSetHolds) {
  // The header row gives a Text channel "time" with count 3 and no stored values; row x holds 1
  // number and row y holds 5, giving 3 channels in all.
  m_Folder.Write("ragged.csv", "time,1,2,3\nx,0.5\ny,1,2,3,4,5\n");
  const std::string flow = m_Folder.Write("ragged.flow", "plugin " + PluginPath("Talvix") + "\nplugin " +
                                                             PluginPath("Inspect") +
                                                             "\ntool rows VessikLantry.VX_DataLoaderCreate\n"
                                                             "set rows.Filename ragged.csv\n"
                                                             "print rows.Output frame=1\n");
  const ProgramResult run = RunDovado(m_Folder, {"run", flow});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("data set, kind 0, 3 channels\n"
                         "time [3]     Text, no values stored\n"
                         "x [1]     float32 [1]      Float\n  0: 0.5\n"
                         "y [5]     float32 [1]      Float\n  0: 1\n  1: 2\n  2: 3\n  3: 4\n  4: 5"),
            std::string::npos)
      << run.Out;
}

// The host's own viewer controls belong to viewers the stand-in host does not have: draw says so.
TEST_F(DovadoProgram, DrawOfAHostControlSaysTheStandInHostDoesNotDrawIt) {
  const std::string flow = m_Folder.Write("cut.flow", "plugin " + PluginPath("Talvix") + "\ntool cut VessikLantry.VX_Cut3D\n");
  // Drawing a control that belongs to an unregistered viewer control must fail with status 1 and
  // must write no image file.
  const ProgramResult draw = RunDovado(m_Folder, {"draw", flow, "cut.RotationOrder", "--out", m_Folder / "x.png"});
  EXPECT_EQ(draw.Status, 1);
  EXPECT_NE(draw.Err.find("viewer control TransformPreview, which is not registered: host controls are not drawn by "
                          "the stand-in host"),
            std::string::npos)
      << draw.Err;
  EXPECT_FALSE(std::filesystem::exists(m_Folder / "x.png"));
}
