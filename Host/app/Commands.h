#pragma once
// The commands of the host program. Each returns the exit status: 0 done, 1 failed (the reason
// is on stderr), 2 the command line was wrong.
#include <string>
#include <vector>

namespace DovadoApp {

enum ExitStatus { EXIT_Done = 0, EXIT_Failed = 1, EXIT_Usage = 2 };

// args: everything after the program name. Memory running out ends the command with status 1
// and a message, never an abort.
int RunCommand(const std::vector<std::string>& args);
// Says that memory ran out while the command args ran; gives status 1.
int NotEnoughMemory(const std::vector<std::string>& args) noexcept;

int ListCommand(const std::vector<std::string>& args);
int InfoCommand(const std::vector<std::string>& args);
int RenderCommand(const std::vector<std::string>& args);
int RunFlowCommand(const std::vector<std::string>& args);
int DrawCommand(const std::vector<std::string>& args);

}  // namespace DovadoApp
