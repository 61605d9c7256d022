#!/usr/bin/env python3
"""Writes sample_problems.cp from sample_picks.txt in the layout the program's
own writer produces (UTF-8 marker, one problem per block, answers and played
lines in long notation). Usage: write_sample_file.py picks.txt out.cp"""
import sys

SOURCE = "Problemy Szachowe sample, composed for this program"
INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"


def board_of(placement):
    board = {}
    for row, text in enumerate(placement.split("/")):
        rank, file = 7 - row, 0
        for c in text:
            if c.isdigit():
                file += int(c)
            else:
                board[(file, rank)] = c
                file += 1
    return board


def square(text):
    return ord(text[0]) - ord("a"), int(text[1]) - 1


def move_text(board, uci):
    """Long notation: figure letter, from, '-' or ':', to, promotion letter."""
    frm, to, promo = square(uci[0:2]), square(uci[2:4]), uci[4:].upper()
    man = board[frm]
    if man.upper() == "K" and abs(frm[0] - to[0]) == 2:
        return "0-0" if to[0] == 6 else "0-0-0"
    en_passant = man.upper() == "P" and frm[0] != to[0] and to not in board
    capture = to in board or en_passant
    letter = "" if man.upper() == "P" or promo else man.upper()
    return f"{letter}{uci[0:2]}{':' if capture else '-'}{uci[2:4]}{promo}"


def play(board, uci):
    frm, to, promo = square(uci[0:2]), square(uci[2:4]), uci[4:]
    man = board.pop(frm)
    if man.upper() == "P" and frm[0] != to[0] and to not in board:
        board.pop((to[0], frm[1]))  # en passant victim
    if man.upper() == "K" and abs(frm[0] - to[0]) == 2:
        rook_from = (7 if to[0] == 6 else 0, frm[1])
        board[(5 if to[0] == 6 else 3, frm[1])] = board.pop(rook_from)
    board[to] = (promo.upper() if man.isupper() else promo) if promo else man


def problem_block(number, fields):
    if fields[0] == "line":
        board, texts = board_of(INITIAL), []
        for uci in fields[1:]:
            texts.append(move_text(board, uci))
            play(board, uci)
        header = f"{number} "
        body = [f"\tDescription: {SOURCE}; a played line from the game array",
                f"\tFEN: {INITIAL}",
                "   Moves:    " + "".join(" " + t for t in texts)]
    else:
        stipulation, placement, key = fields
        kind = "self" if stipulation.startswith("s") else "direct"
        header = f"{number} {stipulation}"
        what = "selfmate" if kind == "self" else "mate"
        moves = stipulation.split("#")[1]
        body = [f"\tDescription: {SOURCE}; {what} in {moves}",
                f"\tFEN: {placement}",
                f"\tAnswer:  {move_text(board_of(placement), key)}"]
    return "\n" + header + "\n{\n" + "\n".join(body) + "\n}\n"


def main():
    picks = [line.split() for line in open(sys.argv[1], encoding="utf-8")
             if line.strip() and not line.startswith("# ")]
    text = "UTF-8\n\n" + "".join(problem_block(i + 1, f) for i, f in enumerate(picks))
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main()
