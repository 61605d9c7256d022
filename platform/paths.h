// File names: the program writes its data names Windows-style
// (".\SavedTmpSyzygyData\x.lichess", "\Precalc\"); these turn them into
// local paths.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Every backslash becomes '/', runs of separators become one. A name that
// starts with ".\" or with a single backslash is taken in the working
// folder; a name starting with '/' stays absolute; other names stay relative.
std::filesystem::path ToLocalPath(std::string name);

// The current folder ("." when it cannot be read).
std::filesystem::path WorkingFolder();

// Writable per-user folder for files that would sit beside the program:
// $PROBLEMY_DATA_DIR when set, else $XDG_DATA_HOME/problemy-szachowe, else
// ~/.local/share/problemy-szachowe. Created when missing.
std::filesystem::path DataFolder();

}  // namespace platform
