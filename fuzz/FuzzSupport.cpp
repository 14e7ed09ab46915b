/*
 * Gives the fuzz harnesses a scratch folder of their own, file writing, an installed home with a
 * started program, and checks of parser results. Scratch builds its folder once per process: it
 * picks a base, removes folders left by dead processes, creates one named by this process id and
 * schedules its removal at exit. InstalledFolders and WriteBytes callers work under that folder,
 * and StartProgram expects folders from InstalledFolders. Every failed check ends in Violated.
 */
#include "FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "persistence/Installation.h"
#include "ui/MainProgram.h"
#include "ui/WindowHandlers.h"

namespace tessarik::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path ScratchBase() {
  std::error_code error;
  // /dev/shm is used only when it is a directory this process can write; otherwise a nonempty
  // TMPDIR, otherwise /tmp.
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') return tmp;
  return "/tmp";
}

// Scratch folders of runs that crashed (and so never removed theirs) are removed by the next run.
void RemoveStaleScratch(const fs::path& base) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view kPrefix = "tessarik-fuzz-";
    if (!name.starts_with(kPrefix)) continue;
    // Reads the digits after the prefix, so "tessarik-fuzz-4242" gives 4242; a name with no number
    // gives 0 and is skipped.
    const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
    // Signal 0 only probes the process id; the folder goes only on ESRCH, so a live process of
    // another user (EPERM) keeps its folder.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), error);
  }
}

void RemoveScratch() {
  std::error_code error;
  // The error_code overload keeps a failed removal at exit from throwing.
  fs::remove_all(Scratch(), error);
}

}  // namespace

const fs::path& Scratch() {
  // A function-local static is initialised once, so stale cleanup and the atexit registration also
  // happen once.
  static const fs::path folder = [] {
    const fs::path base = ScratchBase();
    RemoveStaleScratch(base);
    const fs::path made = base / ("tessarik-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made);
    std::atexit(RemoveScratch);
    return made;
  }();
  return folder;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  // Truncation drops whatever an earlier input left in the file, and binary mode writes the bytes
  // unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after writing, so a failed open and a failed write both end here.
  if (!out) Violated(__FILE__, __LINE__, "cannot write the scratch file " + path.string());
}

void Violated(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what.c_str());
  std::abort();
}

Folders InstalledFolders(const std::string& name) {
  FolderOverrides overrides;
  // Each name gets its own subfolder, so harnesses using different names never share a home.
  overrides.home = Scratch() / name;
  const Folders folders = ResolveFolders(overrides);
  Result<InstallReport> installed = Install(folders);
  if (!installed) Violated(__FILE__, __LINE__, "installation failed: " + installed.error().Describe());
  return folders;
}

std::unique_ptr<StartedProgram> StartProgram(const Folders& folders) {
  auto started = std::make_unique<StartedProgram>();
  started->folders = folders;
  started->program = std::make_unique<Program>(started->host, folders, BindWindowHandlers);
  StartOptions options;
  options.openRecentSource = false;
  options.loadCurrentLibrary = false;
  // A failed start gives nullptr, which callers must check.
  if (!FormCreate(*started->program, options)) return nullptr;
  return started;
}

void CheckDecodedPicture(const Result<DecodedPicture>& decoded) {
  if (!decoded) {
    FUZZ_CHECK(!decoded.error().message.empty(), "an error without a message");
    return;
  }
  const Bitmap32& picture = decoded->picture;
  // 64-bit sides keep w * h from overflowing: 50000 by 50000 is 2.5 billion, beyond a 32-bit int.
  const int64_t w = picture.Width(), h = picture.Height();
  FUZZ_CHECK(w > 0 && h > 0, "a picture without pixels");
  FUZZ_CHECK(w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxDecodePixels,
             "a picture beyond the size limits");
  if (decoded->hasAlpha) return;
  for (int y = 0; y < h; ++y) {
    const Pixel32* row = picture.Row(y);
    for (int x = 0; x < w; ++x) FUZZ_CHECK(row[x].a == 255, "a picture without transparency has a pixel with alpha below 255");
  }
}

void CheckControlModels(const Program& program) {
  for (const Control* control : program.registry.All()) {
    if (const auto* bar = dynamic_cast<const ScrollBar*>(control)) {
      FUZZ_CHECK(bar->min <= bar->max && bar->position >= bar->min && bar->position <= bar->max,
                 bar->name + " is outside its range");
    } else if (const auto* list = dynamic_cast<const ComboBox*>(control)) {
      // -1 means no choice, so with three items the index must lie in -1 to 2.
      FUZZ_CHECK(list->itemIndex >= -1 && list->itemIndex < static_cast<int>(list->items.size()),
                 list->name + " chooses no item of its list");
    } else if (const auto* radio = dynamic_cast<const RadioButton*>(control)) {
      int checked = 0;
      // The whole group is counted from any member, so each group is checked once per radio button
      // in it.
      for (const RadioButton* member : radio->group) checked += member->checked ? 1 : 0;
      FUZZ_CHECK(checked <= 1, "more than one radio button of " + radio->name + "'s group is checked");
    }
  }
}

}  // namespace tessarik::fuzz
