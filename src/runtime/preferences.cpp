/*
 * Loads prefs.json, checks it and writes it back. read() keeps the whole parsed object in object_
 * and copies the known members into typed fields, which callers may change. On saving, merged()
 * lays those fields over a copy of the object, so unknown members survive. The folder entries have
 * no typed field: folder() and set_folder() work on object_ directly.
 */
#include "runtime/preferences.hpp"

#include <fstream>
#include <sstream>

namespace zuna::runtime {
namespace {

const nlohmann::ordered_json& required(const nlohmann::ordered_json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) throw PreferencesError(std::string("prefs.json has no \"") + key + "\"");
  return *found;
}

template <typename T>
T required_as(const nlohmann::ordered_json& object, const char* key) {
  try {
    // A missing member leaves as the PreferencesError from required(), since the handler catches
    // only the library's own exceptions.
    return required(object, key).get<T>();
  } catch (const nlohmann::json::exception&) {
    throw PreferencesError(std::string("prefs.json: \"") + key + "\" has the wrong type");
  }
}

// The library's dump() puts no blanks after separators unless it also breaks lines, so the nesting
// is written by hand: an object with a = 1 and b = [2, 3] becomes {"a": 1, "b": [2, 3]}.
void write_compact(std::ostream& out, const nlohmann::ordered_json& value) {
  if (value.is_object()) {
    out << '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) out << ", ";
      out << nlohmann::ordered_json(key).dump(-1, ' ', true) << ": ";
      write_compact(out, member);
      first = false;
    }
    out << '}';
  } else if (value.is_array()) {
    out << '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out << ", ";
      write_compact(out, element);
      first = false;
    }
    out << ']';
  } else {
    out << value.dump(-1, ' ', true);
  }
}

}  // namespace

std::string system_folder_member() {
#if defined(_WIN32)
  return "win";
#elif defined(__linux__)
  return "lin";
#else
  return "mac";
#endif
}

Preferences Preferences::read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PreferencesError("cannot read " + file.string());
  Preferences prefs;
  try {
    prefs.object_ = nlohmann::ordered_json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    throw PreferencesError(file.string() + " is not valid JSON: " + e.what());
  }
  if (!prefs.object_.is_object()) throw PreferencesError(file.string() + " does not hold a JSON object");

  const auto& object = prefs.object_;
  prefs.startcount = required_as<int>(object, "startcount");
  prefs.devel_mode = required_as<bool>(object, "devel_mode");
  prefs.accnames = required_as<std::vector<std::string>>(object, "accnames");
  prefs.classdir = required(object, "classdir");
  // The two are read as a pair: one missing resets both.
  if (object.contains("plot_selection") && object.contains("donpopup")) {
    prefs.plot_selection = required_as<std::string>(object, "plot_selection");
    prefs.donpopup = required_as<bool>(object, "donpopup");
  }
  prefs.predatabase = object.contains("currency_set");
  // Old files are not asked for a locale, so it stays empty here until the caller sets it. The two
  // old members are erased from object_, or save() would write them back and the next start would
  // see an old installation again.
  if (prefs.predatabase) {
    prefs.object_.erase("currency_set");
    prefs.object_.erase("lang_set");
  } else {
    prefs.locale = required_as<std::string>(object, "locale");
  }
  for (const char* folders : {"resdir", "lastusedir"}) {
    const auto& value = required(object, folders);
    // set_folder() later indexes these members by name, which throws on an array or a text, so
    // anything but an object is refused here.
    if (!value.is_object()) throw PreferencesError(std::string("prefs.json: \"") + folders + "\" is no object");
    prefs.folder(folders);  // throws when this system's member is not a text
  }
  return prefs;
}

std::string Preferences::folder(const std::string& member) const {
  const auto& folders = required(object_, member.c_str());
  const auto found = folders.find(system_folder_member());
  if (found == folders.end() || !found->is_string())
    throw PreferencesError("prefs.json: \"" + member + "\" has no text \"" + system_folder_member() + "\"");
  return found->get<std::string>();
}

void Preferences::set_folder(const std::string& member, const std::string& value) {
  // Only the entry of this system changes, so folders stored for the other systems stay.
  object_[member][system_folder_member()] = value;
}

// Assigning to an existing member keeps its place in the order; a new one is appended at the end.
nlohmann::ordered_json Preferences::merged() const {
  auto object = object_;
  object["startcount"] = startcount;
  object["devel_mode"] = devel_mode;
  object["accnames"] = accnames;
  object["classdir"] = classdir;
  object["plot_selection"] = plot_selection;
  object["donpopup"] = donpopup;
  object["locale"] = locale;
  return object;
}

std::string Preferences::serialise() const {
  std::ostringstream out;
  write_compact(out, merged());
  return out.str();
}

void Preferences::save(const std::filesystem::path& file) const {
  // The text is complete before a file is opened, so an exception while building it leaves the
  // disk untouched.
  const std::string text = serialise();
  // Written next to the file and renamed over it, so a failed write never loses the old one.
  const auto temporary = std::filesystem::path(file).concat(".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk shows up in the check below, before the old file
    // is replaced.
    out.close();
    if (!out) throw PreferencesError("cannot write " + temporary.string());
  }
  // A failure here throws std::filesystem::filesystem_error, not PreferencesError.
  std::filesystem::rename(temporary, file);
}

}  // namespace zuna::runtime
