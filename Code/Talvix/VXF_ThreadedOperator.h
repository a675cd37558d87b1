#pragma once
// The two operator bases of the host-facing tool classes. Each joins a host operator class with
// KTool and hands every host callback to KTool, then to the host base where the host expects it.
// VX_ThreadedOperator serves every tool that works on an incoming value; VX_SourceOperator the
// tools that make their image from scratch, sized by the host source base's width and height.
#include <Dovado/Operator.h>
#include <Dovado/Registry.h>

#include <cstdint>

#include "VXF_Tool.h"

class KEffect;

class VX_ThreadedOperator : public Dovado::ThreadedOperator, public KTool {
 public:
  VX_ThreadedOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_ThreadedOperator() override;
  uint32_t SizeOf() override { return sizeof(VX_ThreadedOperator); }

  bool CheckRequest(Dovado::Request* request) override;
  bool OnStartRender(Dovado::RenderMessage* message, Dovado::TagList* tags) override;
  void Process(Dovado::Request* request) override;
  void PreCalcProcess(Dovado::Request* request) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time, Dovado::TagList* tags) override;
  void ProcessChunk(Dovado::Request* request, int chunk) override;

  // The tool's constructor calls this last, with its own (already built) effect member.
  void Initialise(KEffect* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                  const Dovado::TagList& tags);
  void AddControlPageTalvix();

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

class VX_SourceOperator : public Dovado::SourceOperator, public KTool {
 public:
  VX_SourceOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~VX_SourceOperator() override;
  uint32_t SizeOf() override { return sizeof(VX_SourceOperator); }

  bool CheckRequest(Dovado::Request* request) override;
  bool OnStartRender(Dovado::RenderMessage* message, Dovado::TagList* tags) override;
  void Process(Dovado::Request* request) override;
  void PreCalcProcess(Dovado::Request* request) override;
  void NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time, Dovado::TagList* tags) override;
  void ProcessChunk(Dovado::Request* request, int chunk) override;

  void Initialise(KEffect* effect, const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                  const Dovado::TagList& tags);
  void AddControlPageTalvix();

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};

// Identity needs no input of its own.
void AddIdentityInput(Dovado::ThreadedOperator* op);
