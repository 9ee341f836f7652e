// GTK's native file choosers (through the desktop portal when there is one). Called on a
// worker thread; the dialog itself runs on the main thread while the worker waits.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "file_dialogs.h"

namespace nivra {

class NativeDialogs : public FileDialogs {
 public:
  // `parent` answers the window the dialogs belong to (null when there is none); it is
  // called on the main thread.
  explicit NativeDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  std::vector<std::string> pick_files(const std::string& title, const std::optional<std::string>& folder,
                                      const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_save(const std::string& title, const std::string& suggested,
                                       const std::optional<std::string>& folder,
                                       const std::vector<FileFilter>& filters) override;
  bool confirm_replace(const std::string& path) override;

 private:
  std::function<GtkWindow*()> parent_;
};

}  // namespace nivra
