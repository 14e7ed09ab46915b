// The program's version as the build gives it: the project version in CMakeLists.txt, four numbers
// "major.minor.release.build".
#pragma once

namespace tessarik {

const char* ProgramVersion();

}  // namespace tessarik
