// The folder the program started in: options.ini, the logs and the working
// files (".\X" names) lie there.
#pragma once

#include <string>

// Records the current directory once, at start-up; later calls keep the first.
void RecordStartFolder();
// The recorded folder; the current directory while none is recorded.
std::string StartFolder();
// StartFolder() + "/options.ini".
std::string GetOptionsFilePath();
