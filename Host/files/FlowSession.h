#pragma once
// A flow file at work: Build makes the document (plug-ins, format, tools, values, connections),
// Run renders and prints. Everything that can be checked without rendering is checked in Build,
// and Run writes its files only when every statement succeeded.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Dovado/Document.h"
#include "FlowFile.h"

namespace Dovado {
class Scene3D;

class Image;
class Input;
class Operator;
class Output;
struct PluginModule;

struct FlowRunOptions {
  bool HasFrames = false;  // replaces the frames of every render and print statement
  int First = 1, Last = 1;
  RenderOptions Render;    // quick, proxy, field; PreCalc adds a pre-calculation pass before each frame
  std::string OutDir;      // relative output names go there (made when missing); empty: current folder
};

class FlowSession {
 public:
  FlowSession();
  FlowSession(const FlowSession&) = delete;
  FlowSession& operator=(const FlowSession&) = delete;
  // Deletes the tools, then unloads the plug-ins.
  ~FlowSession();

  // False with "file:line: message" in error.
  bool Build(const FlowFile& flow, std::string& error);
  // Renders and prints in statement order; prints go to out. The files written are listed in
  // written. False with a message in error; then no file was written.
  bool Run(const FlowFile& flow, const FlowRunOptions& options, std::ostream& out, std::vector<std::string>& written,
           std::string& error);

  DovadoDoc& Doc() { return *m_Doc; }
  // Problems the plug-in loader reported and the document's warnings.
  std::vector<std::string> Warnings() const;

 private:
  struct Staged {
    std::string Final, Temp;
  };

  bool Apply(const FlowFile& flow, const FlowStatement& st, std::string& why);
  bool OpenPlugin(const FlowFile& flow, const FlowStatement& st, std::string& why);
  bool MakeTool(const FlowFile& flow, const FlowStatement& st, std::string& why);
  bool ConnectTools(const FlowStatement& st, std::string& why);
  bool SetText(const FlowFile& flow, Input* input, const FlowToken& value, double time, std::string& why);
  bool SetColor(const FlowStatement& st, std::string& why);
  bool SetCurve(const FlowStatement& st, std::string& why);
  bool SetKeys(const FlowFile& flow, const FlowStatement& st, std::string& why);
  bool SetParam(const FlowStatement& st, std::string& why);
  bool CheckOutput(const FlowStatement& st, std::string& why);
  Input* FindInput(const FlowRef& ref, std::string& why) const;
  Output* FindOutput(const FlowRef& ref, std::string& why) const;
  void Remember(Input* input);
  void NotifyLoaded();

  bool RunStatement(const FlowStatement& st, int first, int last, const FlowRunOptions& options, std::ostream& out,
                    std::string& why);
  bool PrintInput(const FlowStatement& st, Input* input, int frame, std::ostream& out);
  bool RenderFrame(const FlowStatement& st, Output* output, int frame, const FlowRunOptions& options, std::ostream& out,
                   std::string& why);
  // False with the reason when the statement's files cannot be written (checked before rendering).
  bool CheckFiles(const FlowStatement& st, const FlowRunOptions& options, std::string& why) const;
  std::string OutputPath(const FlowStatement& st, int frame, const FlowRunOptions& options) const;
  bool Stage(const Image& image, const std::string& path, bool raw, std::string& why);
  // A scene as OBJ (.obj) or its full dump (.txt), staged like images.
  bool StageScene(Scene3D* scene, const std::string& path, std::string& why);
  std::string StageName(const std::string& path);
  void Keep(const std::string& path, const std::string& temp);
  bool Commit(std::vector<std::string>& written, std::string& error);
  void Discard();

  std::vector<PluginModule*> m_Modules;
  std::unique_ptr<DovadoDoc> m_Doc;
  std::vector<Input*> m_SetInputs;  // inputs the flow gave values, in the order first set
  std::vector<std::string> m_PluginProblems;
  std::string m_Where;  // "file:line" of the statement being built, for warnings
  std::vector<Staged> m_Staged;
  int m_StageCount = 0;
  std::map<std::string, int> m_StatementFiles;  // the files the running statement wrote, by frame
};

}  // namespace Dovado
