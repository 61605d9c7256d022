// The one list of forced-mate instances. Every explicit instantiation,
// `extern template` declaration and dispatch switch is generated from it, so
// adding a stage, group or depth cannot miss a case.
#pragma once

// Stages 0..9.
#define FFM_STAGE_LIST(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9)

// The 72 node instances of one stage: M(stage, group, log, registers, queen cap, depth).
#define FFM_FOR_STAGE(M, S) FFM_FOR_GROUP_(M, S, 255) FFM_FOR_GROUP_(M, S, 0) FFM_FOR_GROUP_(M, S, 1)
#define FFM_FOR_GROUP_(M, S, V) FFM_FOR_LOG_(M, S, V, 1) FFM_FOR_LOG_(M, S, V, 0)
#define FFM_FOR_LOG_(M, S, V, L) FFM_FOR_REG_(M, S, V, L, 1) FFM_FOR_REG_(M, S, V, L, 0)
#define FFM_FOR_REG_(M, S, V, L, R) FFM_FOR_CAP_(M, S, V, L, R, 1) FFM_FOR_CAP_(M, S, V, L, R, 0)
#define FFM_FOR_CAP_(M, S, V, L, R, Q) M(S, V, L, R, Q, 9) M(S, V, L, R, Q, 11) M(S, V, L, R, Q, 0x7fff)

// The 12 root entries of one stage: M(stage, group, log, depth); the built-in
// depth is 9 for stages 0-6 and 11 for stages 7-9.
#define FFM_ROOT_DEPTH(S) ((S) <= 6 ? 9 : 11)
#define FFM_ROOTS_FOR_STAGE(M, S) \
  FFM_ROOTS_FOR_GROUP_(M, S, 255) FFM_ROOTS_FOR_GROUP_(M, S, 0) FFM_ROOTS_FOR_GROUP_(M, S, 1)
#define FFM_ROOTS_FOR_GROUP_(M, S, V) FFM_ROOTS_FOR_LOG_(M, S, V, 1) FFM_ROOTS_FOR_LOG_(M, S, V, 0)
#define FFM_ROOTS_FOR_LOG_(M, S, V, L) M(S, V, L, FFM_ROOT_DEPTH(S)) M(S, V, L, 0x7fff)

#define FFM_EXTERN_NODE_(S, V, L, R, Q, D) \
  extern template TSearchResult FindForcedMate<S, V, L, R, Q, D>(TChessboard*, uint16_t);
#define FFM_EXTERN_NODES_OF_STAGE_(S) FFM_FOR_STAGE(FFM_EXTERN_NODE_, S)
FFM_STAGE_LIST(FFM_EXTERN_NODES_OF_STAGE_)

#define FFM_EXTERN_ROOT_(S, V, L, D) extern template TSearchResult FindMateRoot<S, V, L, D>(TChessboard*, uint16_t);
#define FFM_EXTERN_ROOTS_OF_STAGE_(S) FFM_ROOTS_FOR_STAGE(FFM_EXTERN_ROOT_, S)
FFM_STAGE_LIST(FFM_EXTERN_ROOTS_OF_STAGE_)

// Used by the instantiation units.
#define FFM_INSTANTIATE_NODE(S, V, L, R, Q, D) template TSearchResult FindForcedMate<S, V, L, R, Q, D>(TChessboard*, uint16_t);
#define FFM_INSTANTIATE_ROOT(S, V, L, D) template TSearchResult FindMateRoot<S, V, L, D>(TChessboard*, uint16_t);
