// Root entries of every stage, group, log setting and depth.
#include "engine/forcedmate/find_mate_root_impl.h"

#define FFM_INSTANTIATE_ROOTS_OF_STAGE_(S) FFM_ROOTS_FOR_STAGE(FFM_INSTANTIATE_ROOT, S)
FFM_STAGE_LIST(FFM_INSTANTIATE_ROOTS_OF_STAGE_)
