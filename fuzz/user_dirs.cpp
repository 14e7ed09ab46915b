// The desktop's user-dirs.dirs, read for the pictures folder: whatever it holds, the pictures
// folder comes out absolute, and a file that names none leaves ~/Pictures.
#include "FuzzSupport.h"

using namespace tessarik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path config = [] {
    const std::filesystem::path folder = fuzz::Scratch() / "config";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  fuzz::WriteBytes(config / "user-dirs.dirs", fuzz::AsText(data, size));

  FolderEnvironment environment;
  environment.variables["HOME"] = "/home/fuzz";
  environment.variables["XDG_CONFIG_HOME"] = config.string();
  environment.executable = "/usr/bin/tessarik";
  const Folders folders = ResolveFolders(FolderOverrides{}, environment);
  FUZZ_CHECK(folders.pictures.is_absolute(), "the pictures folder is not absolute: " + folders.pictures.string());
  if (fuzz::AsText(data, size).find("XDG_PICTURES_DIR") == std::string_view::npos)
    FUZZ_CHECK(folders.pictures == "/home/fuzz/Pictures", "a file naming no pictures folder moved it");
  FUZZ_CHECK(folders.macroPath == folders.pictures / "Super", "the macro path is not below the pictures folder");
  return 0;
}
