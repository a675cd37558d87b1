#pragma once
// The root of every algorithm. An effect says what the host needs to know about it by
// declaration: its constructor fills the parameter and output lists, and a few virtual
// operations answer its flags, its kind, the defaults of standard inputs and the frames it reads.
// The effect never talks to the host: the tool turns the declarations into inputs and outputs and
// writes every input's value into the declared target before the effect runs.
//
// An effect is always a member of its tool's host-facing class and is destroyed with it, so the
// destructor is not virtual.
#include <string>

#include "KMessage.h"
#include "KOutputList.h"
#include "KParameterList.h"
#include "KParameterType.h"
#include "KParameterValue.h"
#include "KProcessImageData.h"

class KImage;

class KEffect {
 public:
  KProcessImageData settings;
  KParameterList parameters;
  KOutputList outputs;
  // Set by Init or ProcessData when the step cannot be done (a file that must not be read, say):
  // the tool then fails the request with this message instead of handing outputs on. Cleared
  // before each request's image step and ProcessData.
  std::string stepFailure;

  KEffect() = default;
  KEffect(const KEffect&) = delete;
  KEffect& operator=(const KEffect&) = delete;
  ~KEffect() = default;

  virtual bool GetFlag(KProcessFlag flag);
  // Asked only when GetFlag(KPF_Resize) is true; false leaves the arguments as they are.
  virtual bool GetResize(int scale, int& width, int& height, float& xScale, float& yScale);
  virtual int ProcessType() = 0;
  virtual float Default(KParameterStandard code);
  virtual bool Init(KImage* source);
  virtual void ProcessData();
  // The effect may replace the image in the destination slot.
  virtual void Done(KImage** destination);
  // A new list that the caller carries out and deletes.
  virtual KMessageList* AffectInputs(unsigned id, KParameterValue& value);
  // The number of frames the effect reads from an input; with an array of that length, also one
  // time a slot, 1e10 meaning that the slot gets no frame.
  virtual int GetInputTimes(unsigned input, float time, float* times);

  void SetData(const KProcessImageData& data) { settings = data; }
  KParameter* FirstParameter() const { return parameters.First(); }
  int ParameterCount() const { return parameters.Count(); }
  KOutput* FirstOutput() const { return outputs.First(); }
  int OutputCount(KParameterType kind) const { return outputs.Count(kind); }
};
