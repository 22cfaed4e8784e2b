// zuna-sign-recognizers: the maintainer's step before publishing a recognizer file. Writes the
// raw 64-byte Ed25519 signature of the file to <file>.sig, which the account-type update checks
// against the public keys installed in suppldata/update_keys.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "runtime/update_keys.hpp"

namespace {

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: zuna-sign-recognizers PRIVATE-KEY.pem accountident.zuna\n"
                 "Writes accountident.zuna.sig, the Ed25519 signature the account-type update checks.\n";
    return 2;
  }
  try {
    const std::string file = argv[2];
    const auto signature = zuna::runtime::sign_ed25519(argv[1], read_file(file));
    write_file(file + ".sig", signature);
    std::cout << "signed " << file << " -> " << file << ".sig\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "zuna-sign-recognizers: " << e.what() << '\n';
    return 1;
  }
}
