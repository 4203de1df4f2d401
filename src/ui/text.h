#pragma once
// Conversions at the widget boundary: the program's texts are UTF-8 bytes.
#include <QFile>
#include <QString>
#include <string>

inline QString qs(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string bytes(const QString& text) { return text.toUtf8().toStdString(); }

// A path from a dialog, as the file system spells it.
inline std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
