#include "app/core/start_folder.h"

std::string GetOptionsFilePath() { return StartFolder() + "/options.ini"; }
