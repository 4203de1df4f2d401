#pragma once
// "img-vantorel.ini" beside the program: photo display switch, cursor column and row,
// photo folder, inventory base name; one line each.
#include <string>
#include <vector>

namespace core {

inline constexpr const char* kSettingsFileName = "img-vantorel.ini";

struct Settings {
  bool photoDisplay = false;
  int col = 1;
  int row = 2;
  std::string photoFolder;
  std::string inventoryBase;
};

// Exactly five lines (LF, CR, CR LF accepted; a missing line is empty). Throws IoError.
std::vector<std::string> readSettingsLines(const std::string& path);
std::string formatSettings(const Settings& s);
// Written through a temporary file, so a failure leaves the previous lines whole.
void writeSettings(const std::string& path, const Settings& s);
// "img-vantorel_" + day-month-yy + ".ini", day and month without leading zeros.
std::string archivedSettingsName(int year, int month, int day);

}  // namespace core
