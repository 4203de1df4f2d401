#pragma once
// The grid's XML export ("<base>.xml"), written on every save and never read.
#include <string>

#include "core/grid.h"

namespace core {

// The whole document; throws XmlError for control characters it cannot hold.
std::string gridXml(const Grid& grid);
void writeGridXml(const Grid& grid, const std::string& path);

}  // namespace core
