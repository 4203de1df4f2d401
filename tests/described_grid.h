#pragma once
// An inventory grid for the search tests of core and window alike: the titles, the info row
// and one data row per description, the data rows' file names and places given by a callback.
#include <functional>
#include <string>
#include <vector>

#include "core/grid.h"

inline core::Grid describedGrid(const std::vector<std::string>& descriptions,
                                const std::string& info,
                                const std::function<std::string(int index)>& fileName,
                                const std::string& place) {
  core::Grid g(static_cast<int>(descriptions.size()) + 2);
  g.setCell(0, 0, "Имя файла");
  g.setCell(1, 0, "Место съемки");
  g.setCell(2, 0, "Описание фотографии");
  g.setCell(1, 1, "Информация:");
  g.setCell(2, 1, info);
  for (size_t i = 0; i < descriptions.size(); ++i) {
    const int row = static_cast<int>(i) + 2;
    g.setCell(0, row, fileName(static_cast<int>(i)));
    g.setCell(1, row, place);
    g.setCell(2, row, descriptions[i]);
  }
  return g;
}
