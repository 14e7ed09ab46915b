/*
 * Supplies Host's default memory figures and web fetch, the error message box, and the /proc
 * reader behind the memory figures.
 */
#include "host/Host.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tessarik {

MemoryFigures Host::Memory() { return ReadProcMemoryFigures(); }

Status Host::FetchUrl(const std::string& url, const WebTransferSink& /*sink*/) {
  return Error{"This program has no web access", url};
}

void ShowError(Host& host, const Error& error) {
  host.ShowMessage(error.Describe(), MessageIcon::Error, MessageButtons::Ok);
}

MemoryFigures ReadProcMemoryFigures() {
  MemoryFigures figures;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kilobytes = 0;
  std::string unit;
  // Each line is read as a key and a number of kilobytes, and getline drops the rest (the unit). A
  // missing file leaves both figures at zero.
  while (meminfo >> key >> kilobytes) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") figures.availableBytes = kilobytes * 1024;
  }
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind at position 0 tests the "VmRSS:" prefix; the number after it is in kilobytes.
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      fields >> kilobytes;
      figures.workingSetBytes = kilobytes * 1024;
    }
  }
  return figures;
}

}  // namespace tessarik
