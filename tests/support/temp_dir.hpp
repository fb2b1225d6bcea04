/*
 * Gives each test a folder of its own with a unique name, created in the constructor and removed
 * with its contents in the destructor; the helpers write, read and list files in it. Paths cross
 * this API as UTF-8 std::string and turn into std::filesystem::path only through fsPath and text,
 * so non-ASCII names keep their bytes on every system.
 */
#pragma once

#ifndef _WIN32
#include <stdlib.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/path.hpp"

namespace ywf::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
#ifdef _WIN32
        std::random_device random;
        // create_directory returns false when the name already exists, so up to 100 random names
        // are tried before throwing.
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("ywf-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path_ = candidate;
        }
        if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "ywf-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder, readable only
        // by its owner.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing separator.
    std::string folder() const {
        return text(path_) + kPathSeparatorText;
    }
    // A file in the folder; '/' in `name` becomes the system's separator.
    std::string path(const std::string& name) const {
        return text((path_ / fsPath(name)).make_preferred());
    }

    std::string write(const std::string& name, const std::string& content) const {
        const std::string p = path(name);
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(fsPath(p), std::ios::binary) << content;
        return p;
    }
    static std::string read(const std::string& p) {
        std::ifstream in(fsPath(p), std::ios::binary);
        // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool exists(const std::string& p) {
        return std::filesystem::exists(fsPath(p));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(text(e.path().filename()));
        // Sorted because directory order is unspecified, so tests can compare against a fixed
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The tool's paths are UTF-8 text on every system.
    static std::filesystem::path fsPath(const std::string& utf8) {
        // Building from u8string makes the bytes be read as UTF-8 rather than in the narrow native
        // encoding, which on Windows would change non-ASCII names.
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }
    static std::string text(const std::filesystem::path& p) {
        const std::u8string u8 = p.u8string();
        return std::string(u8.begin(), u8.end());
    }

  private:
    std::filesystem::path path_;
};

}  // namespace ywf::test
