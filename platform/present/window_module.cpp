#include "platform/present/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace gudgeon {
namespace {

constexpr char module_file[] = "gudgeon-window.so";

// The folder of the running executable, with its final "/"; empty when unknown.
std::string executable_folder() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0)
    return {};
  const std::string_view exe(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(exe.substr(0, slash + 1));
}

}  // namespace

std::unique_ptr<Presenter> load_window_presenter(Vga& vga, MouseDriver& mouse,
                                                 ConsoleKeyboard& keyboard, std::string& why_not) {
  const std::string display = named_display();
  const std::string folder = executable_folder();
  std::string load_error;
  void* module = nullptr;
  // Beside the executable in the build tree; relative to it where installed, so that a
  // staged or moved installation finds its own; the configured folder last.
  for (const std::string& path :
       {folder + module_file, folder + GUDGEON_WINDOW_MODULE_FROM_BINDIR "/" + module_file,
        std::string(GUDGEON_WINDOW_MODULE_DIR "/") + module_file}) {
    if (path.front() != '/')
      continue;
    if (access(path.c_str(), F_OK) != 0)
      continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr)
      break;
    // A module that is there but cannot be loaded (a library it needs is missing) says why.
    if (load_error.empty()) {
      const char* error = dlerror();
      load_error = error != nullptr ? error : path;
    }
  }
  if (module == nullptr && load_error.empty())
    load_error = std::string(module_file) + " not found beside the program or in " +
                 GUDGEON_WINDOW_MODULE_DIR;
  const auto entry = module != nullptr
                         ? reinterpret_cast<WindowModuleEntry>(dlsym(module, window_module_entry))
                         : nullptr;
  if (entry == nullptr) {
    why_not = "cannot open display " + display + ": the window module cannot be loaded (" +
              (module == nullptr ? load_error : std::string("no entry point")) + ")";
    return nullptr;
  }
  // The module stays loaded to the end: the presenter's code is in it.
  WindowModuleRequest request;
  std::string reason;
  request.vga = &vga;
  request.mouse = &mouse;
  request.keyboard = &keyboard;
  request.why_not = &reason;
  std::unique_ptr<Presenter> presenter(entry(&request));
  if (!presenter)
    why_not = "cannot open display " + display + ": " + reason;
  return presenter;
}

}  // namespace gudgeon
