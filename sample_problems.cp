UTF-8


1 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 2k3b1/5R2/8/8/B6R/8/4P2P/5K2
	Answer:  Rh4-h8
}

2 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 7K/p2P1k2/8/3N2p1/5pP1/5P2/R7/8
	Answer:  Ra2-a6
}

3 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 8/8/6N1/6p1/p7/p1QpK3/8/7k
	Answer:  Ke3-f2
}

4 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 5k2/8/7K/N2NP3/3P4/8/8/3Q4
	Answer:  Qd1-h5
}

5 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: k2K4/6R1/8/4p3/3R4/8/8/8
	Answer:  Rd4-c4
}

6 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 1k4K1/2R3P1/2B2b2/1N6/8/3p4/8/8
	Answer:  Rc7-a7
}

7 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 1k6/3K1Q2/5P2/8/5N2/8/5Pp1/8
	Answer:  Kd7-c6
}

8 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 2k5/B1p5/4K2p/8/8/8/3NQ2P/8
	Answer:  Qe2-b5
}

9 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 7k/2K5/1Q1N2B1/8/8/8/8/8
	Answer:  Nd6-f5
}

10 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 8/4k3/8/2K1p3/B7/8/3Q4/2R5
	Answer:  Rc1-f1
}

11 #2
{
	Description: Problemy Szachowe sample, composed for this program; mate in 2
	FEN: 2k5/7p/1K4p1/4B3/1R2R3/8/7n/8
	Answer:  Re4-d4
}

12 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 2k5/8/8/2K5/3PB2R/5P2/8/2N5
	Answer:  Kc5-d6
}

13 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: b3k3/8/3K4/7p/1R6/p7/1P2P2R/8
	Answer:  Rh2-f2
}

14 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 2k5/1R6/3p3R/8/P2B4/P7/5b2/2K5
	Answer:  Rb7-g7
}

15 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 8/8/2P2K1k/8/6P1/5N2/8/8
	Answer:  c6-c7
}

16 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 7k/4N3/8/1Np5/4K3/8/8/5R2
	Answer:  Nb5-c7
}

17 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 5k2/3p4/6B1/6K1/8/R7/4p3/1N6
	Answer:  Kg5-f6
}

18 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 4k3/8/p7/5K2/1R6/n7/1p6/2B2Q2
	Answer:  Kf5-e6
}

19 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 2B3Q1/k3pp2/8/7P/8/2P5/8/7K
	Answer:  Qg8-d8
}

20 #3
{
	Description: Problemy Szachowe sample, composed for this program; mate in 3
	FEN: 1R6/k1p5/3P3p/5b2/5p1p/6QP/8/4K3
	Answer:  Qg3-b3
}

21 #4
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4
	FEN: 8/3k4/6P1/2K5/8/8/5R2/8
	Answer:  g6-g7
}

22 #4
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4
	FEN: 8/8/3QN3/8/2k5/8/8/K7
	Answer:  Ka1-b2
}

23 #4
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4
	FEN: 1k3N2/1p6/7P/8/K7/5P2/8/3R4
	Answer:  Ka4-b5
}

24 #4
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4
	FEN: 3k4/8/Pp6/P7/2Q5/8/n7/4K3
	Answer:  Qc4-f7
}

25 #4
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4
	FEN: 6n1/k7/3p3r/4P1p1/7p/2K1p3/7R/3N1Q2
	Answer:  Qf1-b5
}

26 #5
{
	Description: Problemy Szachowe sample, composed for this program; mate in 5
	FEN: 2N5/3k1P2/8/8/8/P1B5/2P4K/8
	Answer:  f7-f8Q
}

27 #5
{
	Description: Problemy Szachowe sample, composed for this program; mate in 5
	FEN: 3N4/7k/8/b7/8/4p1Q1/8/5K2
	Answer:  Nd8-e6
}

28 #5
{
	Description: Problemy Szachowe sample, composed for this program; mate in 5
	FEN: 4N1k1/8/1P6/4K3/8/5P1P/8/8
	Answer:  Ke5-f6
}

29 #5
{
	Description: Problemy Szachowe sample, composed for this program; mate in 5
	FEN: 8/2Rp4/k4P2/4p3/8/P2p2K1/8/R7
	Answer:  f6-f7
}

30 s#1
{
	Description: Problemy Szachowe sample, composed for this program; selfmate in 1
	FEN: 8/8/3P1N2/R7/6Nk/5PR1/2p2b1K/5q2
	Answer:  Rg3-h3
}

31 s#2
{
	Description: Problemy Szachowe sample, composed for this program; selfmate in 2
	FEN: 4K3/2q5/3Pk3/7R/4B2Q/2N5/2n1P3/8
	Answer:  Be4-d5
}

32 s#2
{
	Description: Problemy Szachowe sample, composed for this program; selfmate in 2
	FEN: K2k4/5p2/pq5p/3rN3/1Q3B2/8/4P3/8
	Answer:  Qb4-f8
}

33 s#2
{
	Description: Problemy Szachowe sample, composed for this program; selfmate in 2
	FEN: 6QK/8/P6k/8/5qP1/4P3/8/3B4
	Answer:  g4-g5
}

34 
{
	Description: Problemy Szachowe sample, composed for this program; a played line from the game array
	FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR
   Moves:     e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-c4 Ng8-f6 0-0 Bf8-c5
}

35 
{
	Description: Problemy Szachowe sample, composed for this program; a played line from the game array
	FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR
   Moves:     d2-d4 e7-e6 d4-d5 c7-c5 d5:c6 b7:c6 Qd1-d6 Bf8:d6
}

36 #4 SH_FINDFORCEDMATE(on)
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4 by checks
	FEN: 8/6p1/2Q3p1/4p1K1/5N2/4k3/8/8
	Answer:  Qc6-c3
}

37 #4 SH_FINDFORCEDMATE(on)
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4 by checks
	FEN: 8/k7/1p1N4/8/2p1KQ2/8/1p6/8
	Answer:  Qf4-f7
}

38 #5 SH_FINDFORCEDMATE(on)
{
	Description: Problemy Szachowe sample, composed for this program; mate in 5 by checks
	FEN: 4k3/8/1N6/1p6/4K3/8/2p1p3/6Q1
	Answer:  Qg1-g8
}

39 #5 SH_FINDFORCEDMATE(on)
{
	Description: Problemy Szachowe sample, composed for this program; mate in 5 by checks
	FEN: K2Q4/7p/7k/8/1p6/p7/7N/8
	Answer:  Qd8-f6
}

40 #4
{
	Description: Problemy Szachowe sample, composed for this program; mate in 4
	FEN: 3R4/8/2B5/5p2/p2K4/8/8/2k5
	Answer:  Kd4-c3
}

41 #7 SH_FINDFORCEDMATE(on)
{
	Description: Problemy Szachowe sample, composed for this program; mate in 7 by checks
	FEN: 8/2pp1P2/5k2/8/4K2N/8/4p3/8
	Answer:  f7-f8Q
}
