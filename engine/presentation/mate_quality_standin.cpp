#include "engine/presentation/mate_quality_standin.h"

uint8_t ClassifyMateQuality(const TChessboard* /*position*/) { return 0; }
