/*
 * Reads, writes and names the five-line settings file; formatSettings writes, in order, the five
 * lines readSettingsLines returns.
 */
#include "core/settings_file.h"

#include "core/atomic_file.h"
#include "core/text_file.h"

namespace core {

std::vector<std::string> readSettingsLines(const std::string& path) {
  const std::string data = readWholeFile(path);
  LineSplitter lines(data);
  std::vector<std::string> out;
  // A shorter file still gives five entries, since next() returns an empty line once the data is
  // used up.
  for (int i = 0; i < 5; ++i) out.emplace_back(lines.next());
  return out;
}

std::string formatSettings(const Settings& s) {
  std::string out = s.photoDisplay ? "+\n" : "-\n";
  out += std::to_string(s.col) + "\n";
  out += std::to_string(s.row) + "\n";
  out += s.photoFolder + "\n";
  out += s.inventoryBase + "\n";
  return out;
}

void writeSettings(const std::string& path, const Settings& s) {
  writeFileAtomically(path, formatSettings(s));
}

std::string archivedSettingsName(int year, int month, int day) {
  // Two-digit year, never negative: 2007 gives 7, written "07"; -1 gives 99.
  const int yy = (year % 100 + 100) % 100;
  return "img-vantorel_" + std::to_string(day) + "-" + std::to_string(month) + "-" +
         (yy < 10 ? "0" : "") + std::to_string(yy) + ".ini";
}

}  // namespace core
