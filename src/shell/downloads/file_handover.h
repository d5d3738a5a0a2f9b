#pragma once

// Inside the shell only: a downloaded file handed to the desktop.

#include <string>

namespace shell {

// Opens the file with the desktop's default application for its type.
void open_with_default_application(const std::string& path);

// Shows the file selected in the file manager (FileManager1.ShowItems on the
// session bus); where no file manager answers there, opens its folder with
// the desktop's default handler.
void show_in_folder(const std::string& path);

}  // namespace shell
