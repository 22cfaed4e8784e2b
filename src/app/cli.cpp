#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/cli.hpp"

int main(int argc, char** argv) {
  // The command line speaks English; without this, texts of the system and its libraries (a
  // missing file, a full disk) would follow the German locale of the data and mix languages.
  ::setenv("LANGUAGE", "en", 1);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zuna::runtime::run_cli(args, std::cout, std::cerr);
}
