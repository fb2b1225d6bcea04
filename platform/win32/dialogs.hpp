#pragma once

#include <string>

#include "platform/services.hpp"

namespace ywf {

// The open-file dialog 通用对话框1 over the common file dialog. Title, filter and file
// name are kept between openings; the dialog starts in the folder of the last file.
class Win32OpenFileDialog final : public OpenFileDialog {
  public:
    void setTitle(const std::string& title) override { title_ = title; }
    void setFilter(const std::string& filter) override { filter_ = filter; }
    std::string title() const override { return title_; }
    std::string filter() const override { return filter_; }
    std::string fileName() const override { return fileName_; }
    bool open() override;

  private:
    std::string title_, filter_, fileName_;
};

// The folder dialog: the system's folder picker. A drive root keeps its trailing '\',
// any other folder comes without one.
class Win32FolderDialog final : public FolderDialog {
  public:
    std::string chooseFolder(const std::string& title) override;

  private:
    std::string lastFolder_;
};

// The filter "label|pattern|label|pattern" in the form the common dialog takes: pairs of
// NUL-terminated strings and a final NUL.
std::wstring win32FilterText(const std::string& filter);
// A folder path as the folder dialog reports it: a trailing '\' only for a drive root.
std::string folderPathForTool(std::string path);

}  // namespace ywf
