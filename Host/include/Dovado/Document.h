#pragma once
// The document: the flow of tools, their connections and values, the render engine (two-phase
// check, lazy upstream evaluation, result cache, cycle detection), the change-notification
// queue, current time, format, undo log and preferences.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ID.h"
#include "Tags.h"
#include "Types.h"

namespace Dovado {

class Input;
class Operator;
class Output;
class Parameter;
class RenderMessage;
class Request;

// The document's picture format. Depth is the default of new images (DEPTH_Int16 or DEPTH_Float32).
struct DocFormat {
  int Width = 640;
  int Height = 360;
  double AspectX = 1.0;
  double AspectY = 1.0;
  int Depth = DEPTH_Int16;
};

struct RenderOptions {
  bool Quick = false;
  int Proxy = 1;        // 1 = full size
  int Field = 0;        // 0 = frames; 1, 2 = the first or second field
  bool PreCalc = false; // a pre-calculation pass: PreCalcProcess instead of Process
};

class DovadoDoc {
 public:
  DovadoDoc();
  DovadoDoc(const DovadoDoc&) = delete;
  DovadoDoc& operator=(const DovadoDoc&) = delete;
  // Deletes every tool.
  ~DovadoDoc();

  // Tools. CreateTool makes the tool through its registry entry's factory; null with a message
  // when the ID is unknown, has no factory, is not an operator or the factory fails.
  Operator* CreateTool(const ID& id, const char* name = nullptr, std::string* error = nullptr);
  // Takes in an operator made elsewhere (the document then owns it).
  void AddTool(Operator* op, const char* name = nullptr);
  // Disconnects the tool (downstream inputs are notified) and deletes it.
  bool DeleteTool(Operator* op);
  const std::vector<Operator*>& GetTools() const { return m_Tools; }
  Operator* FindTool(const char* name) const;
  // Renames the tool and sends it EventID_Operator_Renamed.
  void RenameTool(Operator* op, const char* name);

  // Values: checks the type, then Input::SetValue (the input takes its own reference).
  bool SetValue(Input* input, Parameter* p, double time = TIME_UNDEFINED, std::string* error = nullptr);

  // Connections. The output's type must be accepted by the input, and the output must belong to
  // another tool. OnConnect may refuse; then OnConnected follows and the input is notified with
  // the upstream value at the current time. An input already connected is disconnected first.
  bool Connect(Output* output, Input* input, std::string* error = nullptr);
  bool Connect(Operator* from, const char* output, Operator* to, const char* input, std::string* error = nullptr);
  // OnConnect(input, null) and OnConnected(input, null), then a notification with no value.
  bool Disconnect(Input* input);

  // Renders output of tool at time; one new reference for the caller, or null (no value, or a
  // failed request: GetLastError tells why).
  Parameter* Render(Operator* tool, Output* output, double time, const RenderOptions& options = RenderOptions());
  Parameter* Render(Operator* tool, const char* output, double time, const RenderOptions& options = RenderOptions());
  // OnStartRender to every tool (once per render job).
  bool StartRender(RenderMessage* msg);
  const std::string& GetLastError() const { return m_LastError; }
  void ClearCache();
  // Warnings collected while rendering (unconnected required inputs, refused values, ...).
  const std::vector<std::string>& GetWarnings() const { return m_Warnings; }
  void Warn(const std::string& text);

  // Host side, used by requests and inputs.
  // The value an input has for a request at time (upstream result or own value); one new
  // reference, or null. Marks req failed when the upstream request failed.
  Parameter* ResolveInput(Request* req, Input* input, double time);
  // Queues a change notification to the input's owner (delivered at once unless a delivery is
  // under way; those raised during a delivery follow it, in order). The parameter is lent.
  void Notify(Input* input, Parameter* p);
  // Empties the cached results of op and of every tool downstream of it.
  void Invalidate(Operator* op);

  double GetCurrentTime() const { return m_CurrentTime; }
  void SetCurrentTime(double t) { m_CurrentTime = t; }
  const DocFormat& GetFormat() const { return m_Format; }
  void SetFormat(const DocFormat& format) { m_Format = format; }
  int GetDefaultDepth() const { return m_Format.Depth; }

  // Undo steps. A step records its name when it ends, and only when a value changed inside it.
  void StartUndo(const char* name);
  void EndUndo();
  void NoteChange();
  const std::vector<std::string>& GetUndoLog() const { return m_UndoLog; }

  // Every live document (for unloading modules).
  static std::vector<DovadoDoc*> AllDocuments();
  // Deletes the tools made from a module's entries and drops every value and cached result whose
  // type belongs to the module, in every document.
  static void DeleteModuleObjects(void* module);

 private:
  struct CacheKey {
    Operator* Tool;
    double Time;
    bool Quick;
    int Proxy;
    int Field;
    bool operator<(const CacheKey& o) const {
      return std::tie(Tool, Time, Quick, Proxy, Field) < std::tie(o.Tool, o.Time, o.Quick, o.Proxy, o.Field);
    }
  };
  struct CacheEntry {
    std::vector<std::pair<Output*, Parameter*>> Outputs;  // each holds one reference
    uint64_t Age = 0;
  };
  // A failed request, remembered for the rest of the render so that a tool read by several inputs
  // fails once. A failure that came from how deep the request was (the chain limit) holds only
  // where the tool is asked at least as deep again: asked from nearer the top it may succeed.
  struct Failure {
    std::string Message;
    int FromDepth = 0;
  };
  struct PendingNote {
    Input* Target;
    Parameter* Value;  // holds one reference, or null
  };

  // One request of tool at time, from the cache or by running it; null when it failed.
  const CacheEntry* Evaluate(Operator* tool, double time, const RenderOptions& options, std::string* error);
  // True, with its message, when the request of key failed earlier in this render and would fail
  // again at the current depth.
  bool RememberedFailure(const CacheKey& key, std::string* error);
  bool RunRequest(Request& req, const RenderOptions& options);
  void Store(const CacheKey& key, Request& req);
  void DropCacheOf(Operator* op);
  // A key before every key of the tool (keys are ordered by tool first).
  static CacheKey FirstKeyOf(Operator* tool);
  // The first cached entry of the tool.
  std::map<CacheKey, CacheEntry>::iterator FirstOf(Operator* tool);
  static void ReleaseEntry(CacheEntry& entry);
  void Deliver();
  void DropModule(void* module);
  void Unlink(Operator* op);
  void CutLinks(Operator* op);

  std::vector<Operator*> m_Tools;
  std::map<CacheKey, CacheEntry> m_Cache;
  std::map<CacheKey, Failure> m_Failures;  // forgotten when a render starts and when the tool changes
  uint64_t m_DepthFailures = 0;  // chain-limit and cycle failures made or reused so far
  CacheEntry m_PreCalc;  // outputs of the latest pre-calculation
  uint64_t m_CacheAge = 0;
  std::set<Operator*> m_InProgress;
  int m_Depth = 0;  // requests in progress, nested: each runs its upstream tools inside it
  std::deque<PendingNote> m_Pending;
  bool m_Delivering = false;
  bool m_Connecting = false;  // Connect renders what it connects
  bool m_Closing = false;  // the document is deleting its tools: nobody is told
  DocFormat m_Format;
  double m_CurrentTime = 0.0;
  std::string m_LastError;
  std::vector<std::string> m_Warnings;
  std::vector<std::string> m_UndoLog;
  std::string m_UndoName;
  int m_UndoDepth = 0;
  int m_UndoChanges = 0;
  int m_NameCounter = 0;
};

// Preferences.
enum PrefID : int {
  PREF_GrabDistance = 1,    // pick distance in viewer pixels (default 5)
  PREF_MaxImageSide = 2,    // widest and highest image read from a file (default 32768)
  PREF_MaxImagePixels = 3,  // most pixels of an image read from a file (default by memory, see ImageSizeAllowed)
  PREF_ImagePoolMB = 4,     // MiB of freed image blocks kept for reuse (default 512; 0: none)
};
long GetPrefLong(int pref);
void SetPrefLong(int pref, long value);

}  // namespace Dovado
