#pragma once
// Flow files: a flow of tools written as text, one statement a line, "#" starting a comment.
//
//   plugin  PATH                           a plug-in, relative to the current or the flow's folder
//   format  W H [aspect=X[:Y]] [depth=int|float]
//   tool    NAME ID [INPUT=VALUE ...]
//   connect NAME[.OUTPUT] -> NAME[.INPUT]  without link names: the main output and input 1
//   set     NAME.INPUT VALUE               number, choice item or index, x,y point, "text"
//   color   NAME.LABEL R G B [A]           the inputs LABEL+Red, Green, Blue, Alpha
//   curve   NAME.INPUT X,Y ...
//   key     NAME.INPUT TIME:VALUE ...
//   param   NAME.INPUT TYPEID {TABLE} [time=T]  a value of a registered parameter type, made by
//                                          the type's factory from the table (one line); with a
//                                          time, a keyframe
//   render  NAME[.OUTPUT] [frames=A..B | frame=N] file=PATH [raw=1]   scenes: .obj or .txt
//   print   NAME[.LINK] [frames=A..B | frame=N]  an output's value, or an input's (its type ID
//                                          and saved table)
//
// A link whose name holds blanks is quoted after the dot: morph."Morph Setup".
//
// Reading checks the whole file (statements, numbers, tool names, file patterns) and reports
// the first error as "file:line: message", so that nothing is rendered from a broken flow.
#include <string>
#include <utility>
#include <vector>

#include "Dovado/Document.h"

namespace Dovado {

struct FlowToken {
  std::string Text;
  bool Quoted = false;  // written (at least partly) in double quotes: a text, never a number (the
                        // reader refuses quoted sizes, aspects, frames, colours, curve points and key times)
};

// "tool.link"; an empty Link means the main one.
struct FlowRef {
  std::string Tool;
  std::string Link;
};

struct FlowSetting {
  std::string Input;
  FlowToken Value;
};

struct FlowStatement {
  enum Kind { Plugin, Format, Tool, Connect, Set, Color, Curve, Key, Render, Print, Param };
  Kind What = Plugin;
  int Line = 0;
  std::string Path;                  // plugin; render: the file name (may hold %04d)
  DocFormat Picture;                 // format
  std::string Name, ClassID;         // tool
  std::vector<FlowSetting> Settings; // tool: INPUT=VALUE
  FlowRef From;                      // connect: the output
  FlowRef Target;                    // the input (connect, set, color, curve, key) or output (render, print)
  std::vector<FlowToken> Values;     // set: one value; curve: the points
  std::vector<double> Numbers;       // color
  std::vector<std::pair<double, FlowToken>> Keys;  // key: time and value
  bool HasFrames = false;            // render, print: frames given
  int First = 1, Last = 1;
  bool Raw = false;                  // render: PNG with the stored (premultiplied) values
  std::string TypeID;                // param: the parameter type
  std::string Table;                 // param: the table as written (checked to parse)
  bool HasTime = false;              // param: a keyframe at Time
  double Time = 0.0;
};

struct FlowFile {
  std::string Path;    // as given
  std::string Folder;  // the folder of the file, for names relative to it
  std::vector<FlowStatement> Statements;
};

// Parses flow text; path names the flow in messages. False with "path:line: message" in error.
bool ParseFlow(const std::string& text, const std::string& path, FlowFile& flow, std::string& error);
// Reads and parses a flow file.
bool ReadFlowFile(const std::string& path, FlowFile& flow, std::string& error);

// "A..B" or "N": a range of frames, first <= last, at most kMaxFrames frames.
constexpr long kMaxFrames = 1000000;
bool ParseFrameRange(const std::string& text, int& first, int& last, std::string& error);

// What to do when frames first..last are to be written to a name with no frame number: the name
// for one frame a file, such as "a.%04d.png" for "a.png". source says who asked for the frames.
std::string OneFileForSeveralFrames(const std::string& name, int first, int last, const std::string& source);

}  // namespace Dovado
