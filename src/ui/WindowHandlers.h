// The handlers of the window layer: saving, projects, the start button, the library maintenance,
// the wizard, help, about, web update, printing and the panel windows. The program's constructor
// binds them when it is given BindWindowHandlers, as the window, the command line and the tests
// build it: `Program program(host, folders, BindWindowHandlers);`.
#pragma once

namespace tessarik {

struct Program;

// Binds the window layer's handlers into the program's event table.
void BindWindowHandlers(Program& program);

}  // namespace tessarik
