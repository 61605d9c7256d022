// Node instances of forced-mate stage 5.
#include "engine/forcedmate/find_forced_mate_impl.h"

FFM_FOR_STAGE(FFM_INSTANTIATE_NODE, 5)
