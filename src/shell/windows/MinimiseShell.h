#pragma once

namespace kvq {

// Minimises the shell: every window of it that is visible, so that another program comes to the
// front with none of the book's windows over it.
void minimiseShell();

} // namespace kvq
