// Stand-in until the problem record carries a register and sort indications:
// nothing of the problem depends on the mirrored files yet.
#include "problems/problem.h"

void OnProblemPositionMirroredFiles(TProblem*, TChessboard*) {}
