// Builds the installed plain database from the text sources: the schema, the category rules
// and the training texts of both languages.
#include <filesystem>
#include <iostream>

#include "runtime/rules_transfer.hpp"
#include "storage/connection.hpp"
#include "storage/database.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zuna-seeddb OUTPUT.db SEED_FOLDER\n";
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const std::filesystem::path seeds = argv[2];
  try {
    std::filesystem::remove(output);
    zuna::storage::Connection conn(output);
    zuna::storage::create_tables(conn);
    for (const std::string language : {"deu", "eng"}) {
      zuna::runtime::import_rules_file(conn, seeds / ("categories_" + language + ".csv"), language);
      zuna::runtime::import_training_file(conn, seeds / ("training_" + language + ".csv"), language);
    }
  } catch (const std::exception& e) {
    std::filesystem::remove(output);
    std::cerr << "zuna-seeddb: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
