#pragma once

// Turning the tool's UTF-8 texts into QStrings in the Qt tests.

#include <QString>
#include <string>

namespace ywf::test {

inline QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace ywf::test
