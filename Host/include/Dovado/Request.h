#pragma once
// One render request of one operator at one time. The document makes it, calls CheckRequest at
// priority -1 and then 0, then Process; input values are resolved lazily when first asked for.
// Ownership: SetInputData and SetOutputData take over the caller's reference (also when memory runs
// out before it is stored: it is given back then, and the call throws); GetInputData lends,
// and a lent value stays valid until the request ends, even when its slot is re-timed later.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Types.h"

namespace Dovado {

class DovadoDoc;
class Input;
class Operator;
class Output;
class Parameter;

// Request flags.
enum RequestFlag : uint32_t {
  REQF_Quick = 0x1,
  REQF_PreCalc = 0x2,
  REQF_OtherTime = 0x4000000,  // a value fetched at another time than the request's
};

class Request {
 public:
  // Host side: made by the document for one operator.
  Request(DovadoDoc* doc, Operator* op, double time, uint32_t flags, int proxy, int field);
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // Releases every value the request lent, held or was handed.
  ~Request();

  double GetTime() const { return m_Time; }
  // TIME_UNDEFINED means "no time"; equals the request time for ordinary requests.
  double GetBaseTime() const { return m_BaseTime; }
  bool IsQuick() const { return (m_Flags & REQF_Quick) != 0; }
  int GetPri() const { return m_Pri; }
  uint32_t GetFlags() const { return m_Flags; }
  bool IsFailed() const { return m_Failed; }

  // The input's value in that slot, lent until the request ends; null when there is none.
  Parameter* GetInputData(Input* input, int slot = 0);
  // Asks for the input at that time in that slot.
  void SetInputTime(Input* input, double time, int slot = 0);
  // Gives the slot a value (null: no value). Takes over a non-null parameter.
  void SetInputData(Input* input, Parameter* p, int slot = 0);
  // Hands a result over (null: no value). Takes over a non-null parameter.
  void SetOutputData(Output* output, Parameter* p);

  // Host side.
  Operator* GetOperator() const { return m_Operator; }
  DovadoDoc* GetDoc() const { return m_Doc; }
  int GetProxy() const { return m_Proxy; }
  int GetField() const { return m_Field; }
  void SetPri(int pri) { m_Pri = pri; }
  void SetBaseTime(double t) { m_BaseTime = t; }
  void SetFailed(const std::string& why);
  const std::string& GetFailure() const { return m_Failure; }
  // The value handed over for output, lent (null when none was handed over).
  Parameter* GetOutputData(Output* output) const;
  // Every output value handed over, in the order they were handed over (each lent).
  std::vector<std::pair<Output*, Parameter*>> GetOutputs() const;

 private:
  struct Slot {
    bool HasData = false;  // set explicitly, or resolved
    bool HasTime = false;
    double Time = 0.0;
    Parameter* Data = nullptr;
  };
  typedef std::pair<Input*, int> SlotKey;

  Slot& SlotOf(Input* input, int slot);
  // Keeps a value alive until the request ends.
  void Retire(Parameter* p);

  DovadoDoc* m_Doc;
  Operator* m_Operator;
  double m_Time;
  double m_BaseTime;
  uint32_t m_Flags;
  int m_Proxy;
  int m_Field;
  int m_Pri = -1;
  bool m_Failed = false;
  std::string m_Failure;
  std::map<SlotKey, Slot> m_Slots;
  std::vector<Parameter*> m_Retired;
  std::vector<std::pair<Output*, Parameter*>> m_Outputs;
  mutable std::mutex m_Mutex;
};

}  // namespace Dovado
