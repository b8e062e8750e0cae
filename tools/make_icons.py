#!/usr/bin/env python3
"""Writes the program's icons and toolbar images as XPM files into src/resources/icons/.

Every image is drawn here as a grid of palette letters (16 by 16, or 16 by 15 for the file
browser's entry images). The marked forms of the tree icons are the plain ones with a green
tick in the lower right corner. Run it after changing a drawing:

    python3 tools/make_icons.py
"""

import os

PALETTE = {
    '.': 'None',
    'k': '#000000',
    'g': '#808080',
    'l': '#C0C0C0',
    'w': '#FFFFFF',
    'y': '#FFD84A',
    'o': '#B08A00',
    'b': '#2060D0',
    'c': '#80B0F0',
    'n': '#102870',
    'r': '#D01010',
    'R': '#FF8080',
    'G': '#10A010',
    'L': '#80E080',
    's': '#F0C090',
    'p': '#8040A0',
    'P': '#C090E0',
    'm': 'None',  # the file browser strip's green ground, drawn transparent
}

ART = {}

ART['artist'] = """
................
......kkkk......
.....kssssk.....
....kssssssk....
....kskssksk....
....kssssssk....
....ksskkssk....
.....kssssk.....
......kkkk......
....kkbbbbkk....
...kbbbbbbbbk...
..kbbbbbbbbbbk..
..kbbbbbbbbbbk..
..kbbbbbbbbbbk..
..kkkkkkkkkkkk..
................
"""

ART['album'] = """
................
.....kkkkkk.....
...kkcccccckk...
..kwwcccccccck..
.kcwwcccccccbbk.
.kcwcccccccccbk.
kccccckkkkcccbbk
kcccckwwwwkccbbk
kcccckw..wkcccbk
kcccckwwwwkcccbk
kccccckkkkccccbk
.kcccccccccccbk.
.kccccccccccbbk.
..kbcccccccbbk..
...kkbbbbbbkk...
.....kkkkkk.....
"""

ART['song'] = """
................
.......kk.......
.......kbk......
.......kbbk.....
.......kbkbk....
.......kbk.bk...
.......kbk..bk..
.......kbk...k..
.......kbk......
.......kbk......
....kkkkbk......
...kbbbbbk......
..kbbbbbbk......
..kbbbbbbk......
...kbbbbk.......
....kkkk........
"""

ART['genre'] = """
................
..kkkkkkkk......
..kPPPPPPPk.....
..kPPwwPPPPk....
..kPwkkwPPPPk...
..kPwkkwPPPPPk..
..kPPwwPPPPPPPk.
..kPPPPPPPPPPPPk
..kPPPPkkkPPPPPk
..kPPPPkPkkPPPk.
..kPPPPkPPPPPk..
..kPPkkkPPPPk...
..kPkkkkPPPk....
..kPPkkPPPk.....
..kkkkkkkk......
................
"""

ART['folder_closed'] = """
................
................
..kkkkk.........
.kyyyyyk........
kyyyyyyykkkkkkk.
kywwwwwwwwwwwwyk
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kyoooooooooooook
kkkkkkkkkkkkkkkk
................
................
"""

ART['folder_open'] = """
................
................
..kkkkk.........
.kyyyyyk........
kyyyyyyykkkkkk..
kywwwwwwwwwwwyk.
kywyykkkkkkkkkkk
kywykyyyyyyyyyyk
kyykyyyyyyyyyyk.
kyykyyyyyyyyyyk.
kykyyyyyyyyyyk..
kykyyyyyyyyyyk..
kkyyyyyyyyyyok..
kkkkkkkkkkkkk...
................
................
"""

# List icons: the check boxes, the "no" sign and two music notes.
ART['check_on'] = """
................
................
..kkkkkkkkkkkk..
..kwwwwwwwwwwk..
..kwwwwwwwwGwk..
..kwwwwwwwGGwk..
..kwwwwwwGGGwk..
..kwGwwwGGGwwk..
..kwGGwGGGwwwk..
..kwGGGGGwwwwk..
..kwwGGGwwwwwk..
..kwwwGwwwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................
................
"""

ART['check_off'] = """
................
................
..kkkkkkkkkkkk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................
................
"""

ART['no_sign'] = """
................
.....rrrrrr.....
...rrrrrrrrrr...
..rrrr....rrrr..
..rrr.....rrrr..
.rrr.....rrrrrr.
.rr.....rrrr.rr.
.rr....rrrr..rr.
.rr...rrrr...rr.
.rr..rrrr....rr.
.rrrrrrr....rrr.
..rrrrr....rrr..
..rrrr....rrrr..
...rrrrrrrrrr...
.....rrrrrr.....
................
"""

ART['two_notes'] = """
................
.....kkkkkkkkkk.
.....kbbbbbbbbk.
.....kbkkkkkkbk.
.....kbk....kbk.
.....kbk....kbk.
.....kbk....kbk.
.....kbk....kbk.
.....kbk....kbk.
..kkkkbk.kkkkbk.
.kbbbbbkkbbbbbk.
kbbbbbbkbbbbbbk.
kbbbbbbkbbbbbbk.
.kbbbbk.kbbbbk..
..kkkk...kkkk...
................
"""

ART['program'] = """
.....kkkkkk.....
...kkbbbbbbkk...
..kbbbbbbbbbbk..
.kbbbbwwwwwwbbk.
.kbbbbwkkkkwbbk.
kbbbbbwbbbbwbbbk
kbbbbbwbbbbwbbbk
kbbbbbwbbbbwbbbk
kbbbbbwbbbbwbbbk
kbbwwwwbbwwwwbbk
kbwwwwwbwwwwwbbk
.kwwwwwbwwwwwbk.
.kbwwwbbbwwwbbk.
..kbbbbbbbbbbk..
...kkbbbbbbkk...
.....kkkkkk.....
"""

# Toolbar images.
ART['tb_view_order'] = """
................
.kkkkk..........
.kPPPk..........
.kPPPk..........
.kkkkk..........
...k............
...k...kkkkk....
...kkkkkcccbk...
...k...kkkkk....
...k............
...k...kkkkk....
...kkkkkcccbk...
.......kkkkk....
................
kkkkkkkkkkkkkkkk
................
"""

ART['tb_edit_tags'] = """
................
...........kk...
..........krrk..
.........kwrrrk.
........kwyykk..
.......kwyyyk...
......kwyyyk....
.....kwyyyk.....
....kwyyyk......
...kwyyyk.......
...kssyk........
..ksskk.........
..kkk...........
..k.............
................
kkkkkkkkkkkkkkkk
"""

ART['tb_find'] = """
................
....kkkkk.......
...kcwwwck......
..kcwccccck.....
..kwcccccck.....
..kwcccccck.....
..kccccccck.....
..kccccccck.....
...kcccccko.....
....kkkkkooo....
.........ooo....
..........ooo...
...........ooo..
............ook.
.............k..
................
"""

ART['tb_play'] = """
................
................
...kk...........
...kGk..........
...kGGk.........
...kGGGk........
...kGGGGk.......
...kGGGGGk......
...kGGGGGGk.....
...kGGGGGk......
...kGGGGk.......
...kGGGk........
...kGGk.........
...kGk..........
...kk...........
................
"""

ART['tb_copy'] = """
................
.......kk.......
.......kbk......
.......kbbk.....
.......kbkbk....
.......kbk.k....
.......kbk......
....kkkkbk...kk.
...kbbbbbk..kGGk
..kbbbbbbk.kGGk.
..kbbbbbbkkkGGkk
...kbbbbkGGGGGGk
....kkkk.kkGGkkk
..........kGGk..
...........kk...
................
"""

ART['tb_delete'] = """
................
................
..kk........kk..
.krrk......krrk.
.krrrk....krrrk.
..krrrk..krrrk..
...krrrkkrrrk...
....krrrrrrk....
.....krrrrk.....
....krrrrrrk....
...krrrkkrrrk...
..krrrk..krrrk..
.krrrk....krrrk.
.krrk......krrk.
..kk........kk..
................
"""

ART['tb_not_available'] = """
................
................
..gggggggggggg..
..g..........g..
..g.g......g.g..
..g..g....g..g..
..g...g..g...g..
..g....gg....g..
..g....gg....g..
..g...g..g...g..
..g..g....g..g..
..g.g......g.g..
..g..........g..
..gggggggggggg..
................
................
"""

ART['tb_rename'] = """
................
................
................
kkkkkkkkkkkkkkkk
kwwwwwwwwwwwkwwk
kwwkkwwkkkwwkwwk
kwkwwkwkwwkwkwwk
kwkwwkwkkkwwkwwk
kwkkkkwkwwkwkwwk
kwkwwkwkwwkwkwwk
kwkwwkwkkkwwkwwk
kwwwwwwwwwwwkwwk
kkkkkkkkkkkkkkkk
................
................
................
"""

ART['tb_view_contents'] = """
................
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwkkkkkwkkkk..
..kwwwwwwwwwwk..
..kwkkkkkkkkwk..
..kwwwwwwwwwwk..
..kwkkkkkkkkwk..
..kwwwwwwwwwwk..
..kwkkkkkkkkwk..
..kwwwwwwwwwwk..
..kwkkkkkwwwwk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
................
"""

ART['tb_select_all'] = """
................
kkkkkkk.........
kwwwwwk.........
kwwwwGk..kkkkkkk
kwGwGGk.........
kwGGGwk.........
kwwGwwk.........
kkkkkkk.........
................
kkkkkkk.........
kwwwwwk.........
kwwwwGk..kkkkkkk
kwGwGGk.........
kwGGGwk.........
kwwGwwk.........
kkkkkkk.........
"""

ART['tb_move_up'] = """
................
.......kk.......
......kbbk......
.....kbbbbk.....
....kbbbbbbk....
...kbbbbbbbbk...
..kbbbbbbbbbbk..
..kkkkbbbbkkkk..
.....kbbbbk.....
.....kbbbbk.....
.....kbbbbk.....
.....kbbbbk.....
.....kbbbbk.....
.....kbbbbk.....
.....kkkkkk.....
................
"""

ART['tb_save'] = """
................
.kkkkkkkkkkkkkk.
.kbkwwwwwwwwkbk.
.kbkwwwwwwwwkbk.
.kbkwwwwwwwwkbk.
.kbkwwwwwwwwkbk.
.kbkkkkkkkkkkbk.
.kbbbbbbbbbbbbk.
.kbbkkkkkkkkbbk.
.kbbkllllkwkbbk.
.kbbkllllkwkbbk.
.kbbkllllkwkbbk.
.kbbkllllllkbbk.
.kbbkkkkkkkkbbk.
.kkkkkkkkkkkkkk.
................
"""

# File browser entry images (16 by 15 on a green ground) and its two pictures.
ART['fb_note'] = """
mmmmmmmmmmmmmmmm
mmmmmmmkkmmmmmmm
mmmmmmmkbkmmmmmm
mmmmmmmkbbkmmmmm
mmmmmmmkbkbkmmmm
mmmmmmmkbkmbkmmm
mmmmmmmkbkmmkmmm
mmmmmmmkbkmmmmmm
mmmmmmmkbkmmmmmm
mmmmkkkkbkmmmmmm
mmmkbbbbbkmmmmmm
mmkbbbbbbkmmmmmm
mmkbbbbbbkmmmmmm
mmmkbbbbkmmmmmmm
mmmmkkkkmmmmmmmm
"""

ART['fb_folder'] = """
mmmmmmmmmmmmmmmm
mmkkkkkmmmmmmmmm
mkyyyyykmmmmmmmm
kyyyyyyykkkkkkkm
kywwwwwwwwwwwwyk
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kywyyyyyyyyyyyok
kyoooooooooooook
kkkkkkkkkkkkkkkk
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

ART['fb_book'] = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mkkkkkkmmkkkkkkm
kwwwwwwkkwwwwwwk
kwkkkkwkkwkkkkwk
kwwwwwwkkwwwwwwk
kwkkkkwkkwkkkkwk
kwwwwwwkkwwwwwwk
kwkkkkwkkwkkkkwk
kwwwwwwkkwwwwwwk
kwkkkwwkkwkkkwwk
kwwwwwwkkwwwwwwk
kkkkkkkkkkkkkkkk
mmmmmmmkkmmmmmmm
mmmmmmmmmmmmmmmm
"""

ART['fb_two_notes'] = """
mmmmmmmmmmmmmmmm
mmmmmkkkkkkkkkkm
mmmmmkbbbbbbbbkm
mmmmmkbkkkkkkbkm
mmmmmkbkmmmmkbkm
mmmmmkbkmmmmkbkm
mmmmmkbkmmmmkbkm
mmmmmkbkmmmmkbkm
mmkkkkbkmkkkkbkm
mkbbbbbkkbbbbbkm
kbbbbbbkbbbbbbkm
kbbbbbbkbbbbbbkm
mkbbbbkmkbbbbkmm
mmkkkkmmmkkkkmmm
mmmmmmmmmmmmmmmm
"""

ART['fb_page'] = """
mmkkkkkkkkkmmmmm
mmkwwwwwwwkkmmmm
mmkwwwwwwwkwkmmm
mmkwwwwwwwkkkkmm
mmkwkkkkkwwwwkmm
mmkwwwwwwwwwwkmm
mmkwkkkkkkkkwkmm
mmkwwwwwwwwwwkmm
mmkwkkkkkkkkwkmm
mmkwwwwwwwwwwkmm
mmkwkkkkkkkkwkmm
mmkwwwwwwwwwwkmm
mmkwkkkkkwwwwkmm
mmkwwwwwwwwwwkmm
mmkkkkkkkkkkkkmm
"""

ART['fb_new_folder'] = """
..........y.....
.......y..y..y..
........y.y.y...
.........yyy....
..kkkkkyyyyyyy..
.kyyyyyk.yyy....
kyyyyyyykyky....
kywwwwwwwwwwwyk.
kywyyyyyyyyyyok.
kywyyyyyyyyyyok.
kywyyyyyyyyyyok.
kywyyyyyyyyyyok.
kywyyyyyyyyyyok.
kyoooooooooooook
kkkkkkkkkkkkkkkk
................
"""

ART['fb_up_folder'] = """
................
..kkkkk.........
.kyyyyyk........
kyyyyyyykkkkkkk.
kywwwwwwwwwwwwyk
kywyyyykyyyyyyok
kywyyykGkyyyyyok
kywyykGGGkyyyyok
kywykGGGGGkyyyok
kywyyykGkyyyyyok
kywyyykGkyyyyyok
kywyyykGkkkkyyok
kywyyykGGGGGkyok
kyoooookkkkkkook
kkkkkkkkkkkkkkkk
................
"""

TICK = [
    "....www",
    "...wwGw",
    "w.wwGGw",
    "GwwGGww",
    "wGGGww.",
    ".wGww..",
]

# Resource number, file name and the images of each resource, left to right.
TREE_ICONS = [
    (122, 'artist'), (120, 'album'), (121, 'song'),
    (127, 'artist_marked'), (126, 'album_marked'), (125, 'song_marked'),
    (128, 'genre'), (129, 'genre_marked'),
    (130, 'folder_closed'), (131, 'folder_open'),
    (132, 'folder_closed_marked'), (133, 'folder_open_marked'),
]
LIST_ICONS = [(134, 'check_on'), (135, 'check_off'), (136, 'no_sign'), (137, 'two_notes')]
STRIPS = {
    'toolbar_library': ['tb_view_order', 'tb_edit_tags', 'tb_find', 'tb_play', 'tb_copy',
                        'tb_delete', 'tb_not_available'],
    'toolbar_song_list': ['tb_view_order', 'tb_move_up', 'tb_move_down', 'tb_save', 'tb_play',
                          'tb_delete', 'tb_select_all'],
    'toolbar_playlists': ['tb_view_order', 'tb_rename', 'tb_view_contents', 'tb_play',
                          'tb_copy', 'tb_delete', 'tb_select_all'],
    'browser_entries': ['fb_note', 'fb_folder', 'fb_book', 'fb_two_notes', 'fb_page'],
}


def grid(name):
    rows = [r for r in ART[name].strip('\n').split('\n')]
    width = len(rows[0])
    for r in rows:
        assert len(r) == width, (name, r)
    return rows


def marked(rows):
    out = [list(r) for r in rows]
    top = len(out) - len(TICK)
    left = len(out[0]) - len(TICK[0])
    for y, line in enumerate(TICK):
        for x, ch in enumerate(line):
            if ch != '.':
                out[top + y][left + x] = ch
    return [''.join(r) for r in out]


def side_by_side(images):
    return [''.join(parts) for parts in zip(*images)]


def write_xpm(folder, name, rows):
    used = sorted({ch for r in rows for ch in r})
    lines = [f'"{len(rows[0])} {len(rows)} {len(used)} 1",']
    lines += [f'"{ch} c {PALETTE[ch]}",' for ch in used]
    lines += [f'"{r}",' for r in rows]
    lines[-1] = lines[-1].rstrip(',')
    text = '/* XPM */\nstatic const char* const ' + name + '_xpm[] = {\n' + \
        '\n'.join(lines) + '\n};\n'
    with open(os.path.join(folder, name + '.xpm'), 'w') as f:
        f.write(text)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(top, 'src', 'resources', 'icons')
    images = {name: grid(name) for name in ART}
    for base in ['artist', 'album', 'song', 'genre', 'folder_closed', 'folder_open']:
        images[base + '_marked'] = marked(images[base])
    images['tb_move_down'] = list(reversed(images['tb_move_up']))
    singles = [name for _, name in TREE_ICONS + LIST_ICONS]
    singles += ['program', 'fb_new_folder', 'fb_up_folder']
    for name in singles:
        write_xpm(folder, name, images[name])
    for strip, names in STRIPS.items():
        write_xpm(folder, strip, side_by_side([images[n] for n in names]))


if __name__ == '__main__':
    main()
