// Flow files: what a correct flow reads as, the line each kind of mistake is reported on, and
// how the statements build a document from the host's own tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Dovado/Dovado.h"
#include "FlowFile.h"
#include "FlowSession.h"
#include "FramePattern.h"
#include "HostileFiles.h"
#include "TempFolder.h"

using namespace Dovado;

namespace {

// Reads the input's value at time, giving -12345.0 when GetValueAt returns null or a non-Number,
// so a wrong lookup fails the comparison instead of crashing; the parameter is handed back with
// Recycle only after its value has been copied into v, since n points into it.
double NumberAt(Input* input, double time) {
  Parameter* p = input->GetValueAt(time);
  const auto* n = dynamic_cast<const Number*>(p);
  const double v = n ? n->Value : -12345.0;
  if (p) p->Recycle();
  return v;
}

// Each statement kind appears once. The full-line comment yields no statement, so twelve text
// lines give eleven statements. The render line ends in \r\n, so a CRLF ending must read like a
// plain one.
TEST(FlowFile, ReadsStatementsQuotedTextsAndOptions) {
  const char* text =
      "# a comment line\n"
      "plugin some/where.plugin\n"
      "format 320 180 aspect=2:1 depth=float   # a trailing comment\n"
      "tool   src Loader File=\"my file #1.png\" Depth=Float\n"
      "tool   inv Some.Tool\n"
      "connect src -> inv.Image\n"
      "set    inv.Label \"two \\\"quoted\\\" words\"\n"
      "color  inv.Tint 1 0.5 0\n"
      "curve  inv.Curve 0,0 0.5,0.8 1,1\n"
      "key    inv.Amount 1:0 10:-2.5,3\n"
      "render inv.Output frames=1..3 file=out.%04d.png raw=1\r\n"
      "print  inv frame=7\n";
  FlowFile flow;
  std::string error;
  ASSERT_TRUE(ParseFlow(text, "dir/t.flow", flow, error)) << error;
  ASSERT_EQ(flow.Statements.size(), 11u);
  // Folder is the directory part of the name given to ParseFlow: "dir/t.flow" gives "dir".
  EXPECT_EQ(flow.Folder, "dir");
  const auto& st = flow.Statements;
  EXPECT_EQ(st[0].Path, "some/where.plugin");
  EXPECT_EQ(st[1].Picture.Width, 320);
  // aspect=X:Y fills AspectX and AspectY, so 2:1 gives AspectX 2.
  EXPECT_EQ(st[1].Picture.AspectX, 2.0);
  EXPECT_EQ(st[1].Picture.Depth, DEPTH_Float32);
  ASSERT_EQ(st[2].Settings.size(), 2u);
  EXPECT_EQ(st[2].Settings[0].Input, "File");
  // The # inside quotes stays part of the text, while the unquoted # on the format line starts a
  // comment.
  EXPECT_EQ(st[2].Settings[0].Value.Text, "my file #1.png");
  EXPECT_TRUE(st[2].Settings[0].Value.Quoted);
  EXPECT_EQ(st[4].From.Tool, "src");
  // A source written without a dot leaves Link empty; the target's part after the dot becomes its
  // Link.
  EXPECT_EQ(st[4].From.Link, "");
  EXPECT_EQ(st[4].Target.Link, "Image");
  EXPECT_EQ(st[5].Values[0].Text, "two \"quoted\" words");
  EXPECT_EQ(st[6].Numbers, (std::vector<double>{1.0, 0.5, 0.0}));
  // Each point of the curve is kept as one value, so three points give three.
  EXPECT_EQ(st[7].Values.size(), 3u);
  ASSERT_EQ(st[8].Keys.size(), 2u);
  EXPECT_EQ(st[8].Keys[1].first, 10.0);
  // The key splits at its first colon: 10 is read as the time, and the rest, "-2.5,3", stays an
  // unparsed text.
  EXPECT_EQ(st[8].Keys[1].second.Text, "-2.5,3");
  EXPECT_EQ(st[9].Line, 11);
  EXPECT_EQ(st[9].First, 1);
  EXPECT_EQ(st[9].Last, 3);
  EXPECT_TRUE(st[9].Raw);
  EXPECT_EQ(st[9].Path, "out.%04d.png");
  // A single frame=N sets both First and Last to N.
  EXPECT_EQ(st[10].First, 7);
  EXPECT_EQ(st[10].Last, 7);
}

// One refused flow: its text, the 1-based line the error must name, and a fragment the message
// must contain.
struct BadFlow {
  const char* Text;
  int Line;
  const char* Says;
};

TEST(FlowFile, ReportsEachMistakeWithFileAndLine) {
  // Among the render cases, frames=1..2 with a name lacking a frame field is refused, and the
  // suggested name puts %04d before the extension even when the folder holds a dot, as in
  // "v1.2/a.%04d.exr".
  const BadFlow cases[] = {
      {"tool a Background\nfrobnicate a\n", 2, "unknown statement"},
      {"tool a Background File=\"open\n", 1, "not closed"},
      {"tool 1a Background\n", 1, "tool name"},
      {"tool a Background\ntool a Background\n", 2, "already"},
      {"set b.Width 3\n", 1, "unknown tool \"b\""},
      {"tool a Background\nset a.Width\n", 2, "set takes"},
      {"tool a Background\nset a 3\n", 2, "TOOL.INPUT"},
      {"tool a Background\ntool b Background\nconnect a b\n", 3, "connect takes"},
      {"tool a Background\ncolor a.Color 1 x 0\n", 2, "colour component"},
      {"tool a Background\ncurve a.Curve 0,0 1\n", 2, "curve point"},
      {"tool a Background\nkey a.Width 1=3\n", 2, "keyframe"},
      {"tool a Background\nrender a frame=1\n", 2, "file="},
      {"tool a Background\nrender a frames=1..2 file=a.png\n", 2, "add a frame number to the name, such as \"a.%04d.png\""},
      {"tool a Background\nrender a frames=1..2 file=v1.2/a.exr\n", 2, "such as \"v1.2/a.%04d.exr\""},
      {"tool a Background\nrender a file=a.jpg\n", 2, ".png, .exr, .txt or .obj"},
      {"tool a Background\nrender a frames=3..1 file=a.%04d.png\n", 2, "upward"},
      {"tool a Background\nrender a frames=1..99999999 file=a.%04d.png\n", 2, "at most"},
      {"tool a Background\nrender a file=a%s.png\n", 2, "frame number"},
      {"tool a Background\nprint a file=x.png\n", 2, "unknown option"},
      {"tool a Background\nformat 10 10\n", 2, "before the first tool"},
      {"format 0 10\n", 1, "width"},
      {"format 10 10 depth=half\n", 1, "format option"},
      {"plugin\n", 1, "one path"},
      // Quoted tokens are texts, never numbers.
      {"format \"64\" \"36\"\n", 1, "width"},
      {"format 64 36 aspect=\"2\"\n", 1, "aspect takes"},
      {"tool a Background\nrender a frames=\"1..2\" file=a.%04d.png\n", 2, "not a text in quotes"},
      {"tool a Background\nrender a frame=1 file=a.png raw=\"1\"\n", 2, "unknown option"},
      {"tool a Background\nkey a.Width \"1\":3\n", 2, "keyframe"},
      {"tool a Background\nkey a.Width \"1:3\"\n", 2, "keyframe"},
      {"tool a Background\ncolor a.Color 1 \"0\" 0\n", 2, "colour component"},
      // Pixel aspects OpenEXR files cannot hold.
      {"format 4 4 aspect=1e-300\n", 1, "between 1e-6 and 1e6"},
      {"format 4 4 aspect=1:1e7\n", 1, "between 1e-6 and 1e6"},
      {"format 4 4 aspect=1e300:1e-300\n", 1, "between 1e-6 and 1e6"},
      // Frame numbers padded beyond any int.
      {"tool a Background\nrender a frames=1..3 file=a.%099d.txt\n", 2, "at most 10 digits"},
      {"tool a Background\nrender a file=a.%011d.txt\n", 2, "at most 10 digits"},
      {"tool a Background\nrender a file=a.%0123d.txt\n", 2, "at most 10 digits"},
      {"tool a Background\nparam a.Width Number\n", 2, "param takes"},
      {"tool a Background\nparam a.Width Number { X = 1\n", 2, "not closed"},
      {"tool a Background\nparam a.Width Number { X = }\n", 2, "the table of param"},
      {"tool a Background\nparam a.Width Number { } frame=2\n", 2, "time=T"},
      {"tool a Background\nparam a Number { }\n", 2, "TOOL.INPUT"},
  };
  for (const BadFlow& c : cases) {
    FlowFile flow;
    std::string error;
    EXPECT_FALSE(ParseFlow(c.Text, "t.flow", flow, error)) << c.Text;
    const std::string where = "t.flow:" + std::to_string(c.Line) + ": ";
    EXPECT_EQ(error.compare(0, where.size(), where), 0) << error;
    // The fragment may sit anywhere after the prefix.
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
  }
}

// Quoted parts stay texts where the flow takes a text; the extreme aspects files can hold read.
TEST(FlowFile, QuotedTextsAndStorableAspectsRead) {
  FlowFile flow;
  std::string error;
  // 1:1e6 lies on the edge of the accepted aspect range, and the quoted key value "x: y" keeps its
  // colon because only the first, unquoted colon separates time from value.
  ASSERT_TRUE(ParseFlow("format 4 4 aspect=1:1e6\ntool a Background\nkey a.Label 1:\"x: y\" 2:\"3\"\n"
                        "render a frame=1 file=\"my a.%010d.png\"\n",
                        "q.flow", flow, error))
      << error;
  EXPECT_EQ(flow.Statements[0].Picture.AspectY, 1e6);
  ASSERT_EQ(flow.Statements[2].Keys.size(), 2u);
  EXPECT_EQ(flow.Statements[2].Keys[0].second.Text, "x: y");
  // A quoted "3" stays a text marked Quoted, not a number.
  EXPECT_TRUE(flow.Statements[2].Keys[1].second.Quoted);
  // The quoted name keeps its space, and a %010d field, ten digits, is the widest allowed.
  EXPECT_EQ(flow.Statements[3].Path, "my a.%010d.png");
}

// Frame numbers are padded as printf pads them, to any width the reader allows, without limit
// on the name's length; widths beyond an int's digits are refused.
TEST(FramePattern, ExpandsEveryWidthAsPrintfDoes) {
  // A 300-character prefix shows that the length of the name is not limited; width 0 stands for
  // the plain "%d" field.
  const std::string before(300, 'b');
  for (int width = 0; width <= 10; ++width)
    for (const int frame : {0, 7, -7, 12345, -12345, 2147483647, -2147483647 - 1}) {
      FramePattern pattern;
      std::string error;
      const std::string field = width ? "%0" + std::to_string(width) + "d" : "%d";
      ASSERT_TRUE(ParseFramePattern(before + field + ".png", pattern, error)) << error;
      char expected[64];
      // "%0*d" pads as the pattern must: width 10 and frame -12345 give "-000012345", the sign
      // counting toward the width.
      std::snprintf(expected, sizeof expected, "%0*d", width, frame);
      EXPECT_EQ(ExpandFramePattern(pattern, frame), before + expected + ".png") << width << " " << frame;
    }
  FramePattern pattern;
  std::string error;
  // The last name is refused although printf would take it as width 1, since its field holds more
  // than ten digits.
  for (const char* name : {"a.%011d.png", "a.%099d.png", "a.%00000000000000000001d.png"}) {
    EXPECT_FALSE(ParseFramePattern(name, pattern, error)) << name;
    EXPECT_NE(error.find("at most 10 digits"), std::string::npos) << error;
  }
}

// The checkout: $TALVIX_SOURCE, else the folder the build was configured from.
std::string SourceFolder() {
  // A variable that is set but empty falls back to the configured folder as well.
  const char* env = std::getenv("TALVIX_SOURCE");
  if (env && *env) return env;
  return TALVIX_SOURCE_DIR;
}

TEST(FlowFile, ExampleFlowsRead) {
  const std::string source = SourceFolder();
  // make-images.flow is read along with every .flow file in Examples/flows; other files there are
  // skipped.
  std::vector<std::string> flows{source + "/Examples/make-images.flow"};
  for (const auto& entry : std::filesystem::directory_iterator(source + "/Examples/flows"))
    if (entry.path().extension() == ".flow") flows.push_back(entry.path().string());
  // At least three flows means the flows folder must hold at least two.
  EXPECT_GE(flows.size(), 3u);
  for (const std::string& path : flows) {
    FlowFile flow;
    std::string error;
    EXPECT_TRUE(ReadFlowFile(path, flow, error)) << error;
  }
}

// Parses under the name "b.flow" and builds only if parsing succeeded, so error holds the message
// of whichever step failed.
bool Build(const std::string& text, FlowSession& session, std::string& error) {
  FlowFile flow;
  return ParseFlow(text, "b.flow", flow, error) && session.Build(flow, error);
}

TEST(FlowSession, SetsValuesByWhatEachInputTakes) {
  FlowSession session;
  std::string error;
  ASSERT_TRUE(Build("format 40 20\n"
                    "tool ld Loader File=no-such.png Depth=float\n"
                    "tool l2 Loader Depth=1\n"
                    "tool bg Background Width=32\n"
                    "color bg.Color 0.25 0.5 0.75\n"
                    "key bg.Height 1:10 3:30\n",
                    session, error))
      << error;
  DovadoDoc& doc = session.Doc();
  // "float" matches the third item of "Auto" "Int" "Float" regardless of case, giving 2; l2's
  // Depth=1 is taken as an index and selects "Int".
  EXPECT_EQ(NumberAt(doc.FindTool("ld")->FindInput("Depth"), 1.0), 2.0);  // by item name, case ignored
  EXPECT_EQ(NumberAt(doc.FindTool("l2")->FindInput("Depth"), 1.0), 1.0);  // by index
  // File takes a text, so its value is a Text, which must be recycled after reading like any value
  // from GetValueAt.
  Parameter* file = doc.FindTool("ld")->FindInput("File")->GetValueAt(1.0);
  ASSERT_NE(dynamic_cast<Text*>(file), nullptr);
  EXPECT_EQ(dynamic_cast<Text*>(file)->GetText().str(), "no-such.png");
  file->Recycle();
  Operator* bg = doc.FindTool("bg");
  EXPECT_EQ(NumberAt(bg->FindInput("Width"), 1.0), 32.0);
  // color X.Color r g b writes the inputs ColorRed, ColorGreen and ColorBlue.
  EXPECT_EQ(NumberAt(bg->FindInput("ColorGreen"), 1.0), 0.5);
  // With three components given, alpha is not written.
  EXPECT_EQ(NumberAt(bg->FindInput("ColorAlpha"), 1.0), 1.0);  // left at its default
  // Keys 1:10 and 3:30 give 20 at time 2, midway between them.
  EXPECT_EQ(NumberAt(bg->FindInput("Height"), 2.0), 20.0);
  EXPECT_EQ(doc.GetFormat().Width, 40);
}

TEST(FlowSession, RefusesWhatTheToolsDoNotTakeNamingTheLine) {
  // These flows all parse; each is refused by Build when the named tool, input, output, type or
  // plugin path does not take what the flow gives, for instance a quoted "12" for a number input,
  // or Tint expanding to the missing input TintRed.
  const BadFlow cases[] = {
      {"tool x No.Such.Tool\n", 1, "unknown tool ID \"No.Such.Tool\""},
      {"tool ld Loader Depth=Huge\n", 1, "one of \"Auto\" \"Int\" \"Float\""},
      {"tool bg Background\nset bg.Width wide\n", 2, "takes a number"},
      {"tool bg Background\nset bg.Width \"12\"\n", 2, "the text"},
      {"tool bg Background\nset bg.Nope 1\n", 2, "no input \"Nope\""},
      {"tool bg Background\ncolor bg.Tint 1 1 1\n", 2, "no input \"TintRed\""},
      {"tool bg Background\ncurve bg.Width 0,0 1,1\n", 2, "LookUpTable"},
      {"tool a Background\ntool b Background\nconnect a -> b\n", 3, "no main input"},
      {"tool a Loader\ntool b Background\nconnect a -> b.Width\n", 3, "does not accept"},
      {"tool bg Background\nrender bg.Nope file=x.png\n", 2, "no output \"Nope\""},
      {"plugin no/such.plugin\n", 1, "not found"},
      {"plugin /\n", 1, "is not a file"},
      {"tool bg Background\nparam bg.Width No.Type { }\n", 2, "not a registered parameter type"},
      {"tool bg Background\nparam bg.\"No Input\" No.Type { }\n", 2, "no input \"No Input\""},
      {"tool bg Background\nprint bg.Nope\n", 2, "no output \"Nope\""},
  };
  for (const BadFlow& c : cases) {
    FlowSession session;
    std::string error;
    EXPECT_FALSE(Build(c.Text, session, error)) << c.Text;
    // Build parses under "b.flow", so the expected prefix uses that name.
    const std::string where = "b.flow:" + std::to_string(c.Line) + ": ";
    EXPECT_EQ(error.compare(0, where.size(), where), 0) << error;
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
  }
}

// A FIFO or a folder given as the flow fails at once instead of waiting for a writer.
TEST(FlowFile, OnlyRegularFilesAreRead) {
  // The watcher thread records whether anything opened the FIFO for reading while it existed.
  const HostTests::TempFolder folder;
  const HostTests::WatchedFifo fifo(folder / "pipe.flow");
  ASSERT_TRUE(fifo.Made());
  // The loop covers both the FIFO and the folder itself; each must be refused with exactly "PATH:
  // not a file".
  for (const std::string& path : {folder / "pipe.flow", folder.Path()}) {
    FlowFile flow;
    std::string error;
    EXPECT_FALSE(ReadFlowFile(path, flow, error));
    EXPECT_EQ(error, path + ": not a file");
  }
  // Not Blocked means ReadFlowFile never opened the FIFO for reading.
  EXPECT_FALSE(fifo.Blocked());
}

TEST(FlowSession, EachFrameOfAStatementWritesAFileOfItsOwn) {
  const HostTests::TempFolder folder;
  FlowFile flow;
  std::string error;
  // The %010d field gives each of the three frames its own name, padded to ten digits.
  ASSERT_TRUE(ParseFlow("format 4 2\ntool bg Background\nrender bg frames=1..3 file=a.%010d.txt\n", "w.flow", flow, error))
      << error;
  FlowSession session;
  ASSERT_TRUE(session.Build(flow, error)) << error;
  FlowRunOptions options;
  options.OutDir = folder.Path();
  std::ostringstream out;
  std::vector<std::string> written;
  ASSERT_TRUE(session.Run(flow, options, out, written, error)) << error;
  const std::vector<std::string> expected{folder / "a.0000000001.txt", folder / "a.0000000002.txt",
                                          folder / "a.0000000003.txt"};
  // written lists the files in frame order, each under OutDir.
  EXPECT_EQ(written, expected);
  // The folder holds exactly these three files and nothing else.
  EXPECT_EQ(folder.Count(), 3);
}

TEST(FlowSession, PrintShowsAnInputsValueAtEachFrame) {
  FlowFile flow;
  std::string error;
  // The input's name may be quoted after the dot; the printed name is bare.
  ASSERT_TRUE(ParseFlow("tool bg Background\nkey bg.Width 1:10 3:30\nprint bg.\"Width\" frames=1..3\n", "p.flow", flow,
                        error))
      << error;
  FlowSession session;
  ASSERT_TRUE(session.Build(flow, error)) << error;
  std::ostringstream out;
  std::vector<std::string> written;
  ASSERT_TRUE(session.Run(flow, FlowRunOptions(), out, written, error)) << error;
  // Each frame prints "TOOL.INPUT frame N: value"; frame 2 lies between the keys and reads 20.
  EXPECT_EQ(out.str(), "bg.Width frame 1: 10\nbg.Width frame 2: 20\nbg.Width frame 3: 30\n");
}

TEST(FlowSession, PrintsEveryFrameAndCommandLineFramesReplaceTheFlows) {
  FlowFile flow;
  std::string error;
  ASSERT_TRUE(ParseFlow("format 12 6\ntool bg Background\nprint bg.Output frames=1..2\n", "p.flow", flow, error));
  FlowSession session;
  ASSERT_TRUE(session.Build(flow, error)) << error;
  std::ostringstream out;
  std::vector<std::string> written;
  ASSERT_TRUE(session.Run(flow, FlowRunOptions(), out, written, error)) << error;
  // Printing an output describes its image instead of writing it, so nothing is listed in written.
  EXPECT_EQ(out.str(), "bg.Output frame 1: image 12x6 16-bit\nbg.Output frame 2: image 12x6 16-bit\n");
  EXPECT_TRUE(written.empty());

  FlowRunOptions options;
  // Frames from the options replace the flow's 1..2, so only frame 5 is printed.
  options.HasFrames = true;
  options.First = options.Last = 5;
  // Proxy 2 halves each side: 12x6 prints as 6x3.
  options.Render.Proxy = 2;
  // Clearing the stream leaves only the second run's output to compare.
  out.str("");
  ASSERT_TRUE(session.Run(flow, options, out, written, error)) << error;
  EXPECT_EQ(out.str(), "bg.Output frame 5: image 6x3 16-bit\n");
}

}  // namespace
