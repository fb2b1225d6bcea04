#pragma once

// The one place that knows how the operating system separates the parts of a path. The
// rules that find a file's name in its path, and the cut command that joins a folder and
// a name, all use this constant.

namespace ywf {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathSeparatorText = "\\";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparatorText = "/";
#endif

}  // namespace ywf
