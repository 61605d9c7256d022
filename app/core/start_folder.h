// The folder the program started in: options.ini, the logs and the working
// files (".\X" names) lie there.
#pragma once

#include <string>

// RecordStartFolder() (start-up: records the current directory once) and
// StartFolder() (the recorded folder; the current directory while none is
// recorded), shared with the engine.
#include "storage/registers/shell_services.h"

// StartFolder() + "/options.ini".
std::string GetOptionsFilePath();
