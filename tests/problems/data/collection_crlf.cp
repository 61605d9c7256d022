UTF-8
//!default #3 AllSolutions

/* Collection of the reader and writer tests: every option word, tags,
   variants with comments, sort indications, FEN and men-list bodies. */

1 #2 NoMirror StopOnDual GUICHECK 3 THREADS 4^2 SAFEMODE Requires KQK Requires KRK SH_KEYSQUARE(e4, f5) SH_DONTLETFIGUREUNBLOCK off
//#TAGS
//#Zugzwang
//#Miniatura ąę
//!VARIANTS
//!{Main variant} Hd1-d8+[threat: Qd8-e7] Ke8-e7 Qd8-d7x
//!{Try} Qd1-h5[refuted by „Ke8-d8”] Ke8-d8
//!ENDVARIANTS
//@SortIndications: Qd1-d8; ~2.:e5+
{
	Description: W. Shinkman – Łódź 1877  
	W: Ke1, Hd1, Wa1, e2, Sb1
	B: Ke8, e5
	Answer: Qd1-d8, 0-0-0
}

// a selfmate in three; the default clause gives it AllSolutions
2 s#3 MirrorOnly StopOn3Sol StopOn4Sol UseMainVariantAsSortIndications GUICHECKBESTDEFENCE RequiresSyzygy
  AllSolutionsRequiresSyzygy UsePredefinedSettings NOGLOBREG GLOBREGMB 512 SCHEDULERLEVELS 0 LICHESSLEVELS 3
  ALLSOLUTIONSREQUIRES KQKR STOPRELAXHEURISTICSONFIRSTSOLUTION SH_KEEPKINGONTHEEDGE(STRICT) SH_ZUGZWANG(1)
{
	DESC: Selfmate
	FEN: 4k3/8/4K3/8/8/8/8/R7
	SWM: Ra1-a8, Ke6-d6
}

3 #3 ONLYIFAVAIL KBNK GUICHECKBESTDEFENCEANDAUX THREADS 2 SH_SEASNAKE(c3,,2) sh_keyline(A)
//!VARIANTS
//!{Main variant} Bb1-e4+ Kh8-g8 Nh1-g3
//!{Second} e7-e8Q[promotion] Kh8-h7
{
	FEN: 7k/8/6K1/8/8/8/8/1B5N
	Answer: Bb1-e4
	ExpectedSortWhiteMovesOnly: Bb1-e4, Nh1-g3
}

4 NoMirror
{
	D: Opening line
	FEN: 7k/8/8/8/8/8/8/K7
	Moves: e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-c4 Ng8-f6 0-0 Bf8-c5
	A: d2-d4
}

5
//#TAGS
//#Played line
{
	WHITE: Ke1
	BLACK: Ke8
	MOVES: e2-e4 d7-d5 e4:d5 c7-c5 d5:c6 Qd8-d6 c6:b7 Qd6-d5 b7:a8Q
}

7 #1 StopOn4Sol
{
	White: Ke1, Qd1
	Black:
	Answer: Qd1-d8, e7-e8P
}

8 s #2 SH_KEYSQUARE OFF
{
	FEN: k7/8/1K6/8/8/8/8/7Q
	SWM: Qh1-a1 Qh1-h8
}
/* trailing comment
