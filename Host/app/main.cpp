// dovado: the stand-in host program. It loads plug-ins, lists what they registered, describes
// tools, renders one tool on image files, and runs flow files.
#include <exception>
#include <iostream>
#include <new>

#include "Commands.h"

int main(int argc, char** argv) {
  try {
    return DovadoApp::RunCommand(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    return DovadoApp::NotEnoughMemory({});
  } catch (const std::exception& e) {
    std::cerr << "dovado: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "dovado: failed\n";
  }
  return DovadoApp::EXIT_Failed;
}
