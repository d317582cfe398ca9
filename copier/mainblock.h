// The program's main block, run after the unit start-up: the application's
// title and help file, the shared library's hidden form, the message loop.
#pragma once

namespace copier {

extern const char kApplicationTitle[];
extern const char kApplicationHelpFile[];

// Everything the main block does before the message loop; the library's
// hidden form is made once the main form shows.
void PrepareApplication();

// PrepareApplication, then the message loop until the program ends.
void MainBlock();

}  // namespace copier
