#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the icon sheet icons.svg beside this script.

Every icon is drawn here from simple shapes on a 24-unit grid (rectangles, circles, rings, thick
lines and arcs) and written as one filled path per id, a direct child of the sheet's first group,
with no transforms. Paths are filled with the non-zero rule: the script turns every filled outline
clockwise (on screen) and every hole anticlockwise, so overlapping strokes add up and holes cut.

Run it after changing a shape:  python3 make_icons.py
"""

import math
import os

# ---------------------------------------------------------------------------------------------
# Geometry: a shape is a list of (polygon, is_hole) pairs; a polygon is a list of (x, y) points.


def _area(points):
    a = 0.0
    for i, (x0, y0) in enumerate(points):
        x1, y1 = points[(i + 1) % len(points)]
        a += x0 * y1 - x1 * y0
    return a / 2


def _oriented(points, hole):
    # In screen coordinates (y down) a positive shoelace area runs clockwise.
    clockwise = _area(points) > 0
    if clockwise == hole:
        return list(reversed(points))
    return points


def fill(points):
    return [(list(points), False)]


def hole(points):
    return [(list(points), True)]


def cut(shape):
    """The same outlines as holes."""
    return [(p, True) for p, _ in shape]


def circle_points(cx, cy, r, n=32, ry=None):
    ry = r if ry is None else ry
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def circle(cx, cy, r, n=32):
    return fill(circle_points(cx, cy, r, n))


def ellipse(cx, cy, rx, ry, n=32):
    return fill(circle_points(cx, cy, rx, n, ry))


def ring(cx, cy, r, width, n=32):
    return fill(circle_points(cx, cy, r, n)) + hole(circle_points(cx, cy, r - width, n))


def rect(x, y, w, h):
    return fill([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])


def rrect_points(x, y, w, h, r, n=4):
    r = min(r, w / 2, h / 2)
    pts = []
    for cx, cy, a0 in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)):
        for i in range(n + 1):
            a = math.radians(a0 + 90 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rrect(x, y, w, h, r):
    return fill(rrect_points(x, y, w, h, r))


def frame(x, y, w, h, r, width):
    """A rounded rectangle outline of the given line width."""
    return fill(rrect_points(x, y, w, h, r)) + hole(rrect_points(x + width, y + width, w - 2 * width, h - 2 * width, max(0, r - width)))


def line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return fill([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])


def stroke(points, width, closed=False, round_joints=True):
    """A thick polyline: one quad per segment and a round joint at each inner point."""
    shape = []
    pts = list(points) + ([points[0]] if closed else [])
    for a, b in zip(pts, pts[1:]):
        shape += line(a[0], a[1], b[0], b[1], width)
    if round_joints:
        inner = pts[1:-1] if not closed else pts
        for p in inner:
            shape += circle(p[0], p[1], width / 2, 12)
    return shape


def arc_points(cx, cy, r, a0, a1, n=None):
    """Points on a circle from angle a0 to a1 (degrees, clockwise on screen from 3 o'clock)."""
    n = n or max(4, int(abs(a1 - a0) / 8))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def arc(cx, cy, r, a0, a1, width):
    """A thick arc band."""
    outer = arc_points(cx, cy, r + width / 2, a0, a1)
    inner = arc_points(cx, cy, r - width / 2, a0, a1)
    return fill(outer + list(reversed(inner)))


def poly(*points):
    return fill(points)


def curve(fn, x0, x1, width, n=24):
    """A thick line through y = fn(x)."""
    return stroke([(x0 + (x1 - x0) * i / n, fn(x0 + (x1 - x0) * i / n)) for i in range(n + 1)], width)


def triangle_head(tipx, tipy, angle, size):
    """A filled arrow head whose tip points in the direction of angle (degrees)."""
    a = math.radians(angle)
    bx, by = tipx - size * math.cos(a), tipy - size * math.sin(a)
    px, py = -math.sin(a) * size * 0.6, math.cos(a) * size * 0.6
    return poly((tipx, tipy), (bx + px, by + py), (bx - px, by - py))


def star_points(cx, cy, r_out, r_in, spikes=5, rotation=-90):
    pts = []
    for i in range(spikes * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + 180 * i / spikes)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def translate(shape, dx, dy):
    return [([(x + dx, y + dy) for x, y in p], h) for p, h in shape]


def scale(shape, s, cx=12, cy=12):
    return [([(cx + (x - cx) * s, cy + (y - cy) * s) for x, y in p], h) for p, h in shape]


# ---------------------------------------------------------------------------------------------
# Letters drawn as thick polylines in a box 6 wide and 10 high, placed at (x, y) and scaled by s.

def _letter_strokes(ch):
    bowl_top = [(0, 0), (4, 0)] + arc_points(4, 2.5, 2.5, -90, 90, 8)[1:] + [(0, 5)]
    bowl_bottom = [(0, 5), (4, 5)] + arc_points(4, 7.5, 2.5, -90, 90, 8)[1:] + [(0, 10)]
    s_shape = (arc_points(3, 2.5, 2.5, -20, -270, 12) + arc_points(3, 7.5, 2.5, -90, 160, 12))
    return {
        'A': [[(0, 10), (3, 0), (6, 10)], [(1.2, 6), (4.8, 6)]],
        'B': [[(0, 0), (0, 10)], bowl_top, bowl_bottom],
        'C': [arc_points(3.5, 5, 4.5, -50, -310, 16)],
        'E': [[(6, 0), (0, 0), (0, 10), (6, 10)], [(0, 5), (4.5, 5)]],
        'G': [arc_points(3.5, 5, 4.5, -50, -340, 16) + [(6.5, 5.5), (4, 5.5)]],
        'L': [[(0, 0), (0, 10), (6, 10)]],
        'M': [[(0, 10), (0, 0), (3, 6), (6, 0), (6, 10)]],
        'R': [[(0, 10), (0, 0), (4, 0)] + arc_points(4, 2.5, 2.5, -90, 90, 8)[1:] + [(0, 5)], [(2.5, 5), (6, 10)]],
        'S': [s_shape],
        'U': [[(0, 0)] + arc_points(3, 7, 3, 180, 0, 10) + [(6, 0)]],
        'X': [[(0, 0), (6, 10)], [(6, 0), (0, 10)]],
        '2': [arc_points(3, 3, 3, -170, 20, 10) + [(0, 10), (6, 10)]],
        '-': [[(1, 5), (5, 5)]],
    }[ch]


def letters(text, x, y, s=1.0, width=1.8, advance=7.5):
    shape = []
    for i, ch in enumerate(text):
        for strokes in _letter_strokes(ch):
            pts = [(x + (px + i * advance) * s, y + py * s) for px, py in strokes]
            shape += stroke(pts, width)
    return shape


# ---------------------------------------------------------------------------------------------
# Building blocks shared by several icons.

def speaker():
    return poly((3, 9), (7, 9), (12, 4), (12, 20), (7, 15), (3, 15))


def page(mark):
    """A document with a folded corner and a mark inside."""
    outline = [(5, 2), (15, 2), (20, 7), (20, 22), (5, 22)]
    inner = [(6.8, 3.8), (14.2, 3.8), (18.2, 7.8), (18.2, 20.2), (6.8, 20.2)]
    return fill(outline) + hole(inner) + poly((14, 2.5), (19.5, 8), (14, 8)) + mark


def din():
    """A five-pin connector seen from the front."""
    shape = ring(12, 12, 10, 2)
    for a in (180, 225, 270, 315, 0):
        shape += circle(12 + 5.2 * math.cos(math.radians(a)), 12.8 + 5.2 * math.sin(math.radians(a)), 1.4, 12)
    return shape + rect(10.5, 19, 3, 2)


def response(fn):
    """A filter response curve over a base line."""
    return curve(fn, 2, 22, 2.2) + rect(2, 20, 20, 1.2)


def bell(x, centre, width, height):
    return -height * math.exp(-((x - centre) / width) ** 2)


def smoothstep(x, x0, x1):
    t = min(1, max(0, (x - x0) / (x1 - x0)))
    return t * t * (3 - 2 * t)


def circular_arrow(cx, cy, r, a0, a1, width, head):
    shape = arc(cx, cy, r, a0, a1, width)
    end = math.radians(a1)
    tip_dir = a1 + (90 if a1 > a0 else -90)
    shape += triangle_head(cx + r * math.cos(end) + head * 0.5 * math.cos(math.radians(tip_dir)),
                           cy + r * math.sin(end) + head * 0.5 * math.sin(math.radians(tip_dir)), tip_dir, head)
    return shape


def knob_fader(x, y_knob):
    return rect(x - 0.8, 3, 1.6, 18) + rrect(x - 2.5, y_knob - 1.5, 5, 3, 1)


def pad_square(x, y, size):
    return rrect(x, y, size, size, size * 0.2)


# ---------------------------------------------------------------------------------------------
# The icons. Keys are the ids; each value is a shape.

def icons():
    i = {}

    # Letters and marks of the product.
    i['A'] = letters('A', 6, 2, 2.0, 3.0)
    i['B'] = letters('B', 7, 2, 2.0, 3.0)
    i['logo'] = frame(2, 2, 20, 20, 5, 2.2) + stroke([(7, 7), (12, 17), (17, 7)], 2.8) + circle(12, 8, 1.8)
    i['logo3'] = pad_square(2, 12, 9) + pad_square(8, 7, 9) + cut(rrect(9.5, 8.5, 6, 6, 1.5)) + pad_square(13, 2, 9)

    # Plain actions.
    i['add'] = rect(10, 3, 4, 18) + rect(3, 10, 18, 4)
    i['x'] = line(4, 4, 20, 20, 4) + line(20, 4, 4, 20, 4)
    i['close'] = ring(12, 12, 10, 2) + line(8, 8, 16, 16, 2.4) + line(16, 8, 8, 16, 2.4)
    i['delete'] = (rect(4, 5, 16, 2) + rect(9, 3, 6, 2) + poly((6, 8), (18, 8), (17, 22), (7, 22))
                   + cut(rect(9, 10, 1.6, 9)) + cut(rect(11.2, 10, 1.6, 9)) + cut(rect(13.4, 10, 1.6, 9)))
    i['clear'] = ring(12, 12, 9.5, 2.5) + line(5.3, 18.7, 18.7, 5.3, 2.5)
    i['clear2'] = (frame(2, 6, 9, 12, 2, 1.8) + frame(13, 6, 9, 12, 2, 1.8)
                   + line(11, 12, 13, 12, 1.8) + line(10, 2, 14, 22, 1.8))
    i['duplicate'] = frame(2, 2, 14, 14, 2, 2) + frame(8, 8, 14, 14, 2, 2) + rect(10, 14, 10, 2) + rect(14, 10, 2, 10)
    i['save'] = (fill(rrect_points(3, 3, 18, 18, 2)) + hole([(7, 3.5), (17, 3.5), (17, 9), (7, 9)])
                 + rect(13, 4.5, 2.5, 3.5) + cut(rrect(6, 12, 12, 7, 1)))
    i['load'] = poly((2, 5), (9, 5), (11, 7), (20, 7), (20, 10), (6, 10), (2, 19)) + poly((6.5, 11.5), (23, 11.5), (19, 20), (2.5, 20))
    i['refresh'] = circular_arrow(12, 12, 7.5, 200, 470, 2.8, 6)
    i['random'] = (fill(rrect_points(3, 3, 18, 18, 3.5)) + cut(circle(7.5, 7.5, 1.8)) + cut(circle(16.5, 7.5, 1.8))
                   + cut(circle(12, 12, 1.8)) + cut(circle(7.5, 16.5, 1.8)) + cut(circle(16.5, 16.5, 1.8)))
    i['map'] = (poly((2, 5), (8, 3), (8, 19), (2, 21)) + poly((9, 3), (15, 5), (15, 21), (9, 19))
                + poly((16, 5), (22, 3), (22, 19), (16, 21)))
    i['link'] = (fill(rrect_points(2, 8, 12, 8, 4)) + hole(rrect_points(4.2, 10.2, 7.6, 3.6, 1.8))
                 + fill(rrect_points(10, 8, 12, 8, 4)) + hole(rrect_points(12.2, 10.2, 7.6, 3.6, 1.8)))
    i['snapshot'] = (fill(rrect_points(2, 7, 20, 14, 2.5)) + poly((8, 7), (9.5, 4), (14.5, 4), (16, 7))
                     + hole(circle_points(12, 14, 4.5)) + circle(12, 14, 2.5) + cut(rect(17, 9, 2.5, 1.6)))
    i['freeze'] = []
    for a in (0, 60, 120):
        r = math.radians(a)
        dx, dy = 10 * math.cos(r), 10 * math.sin(r)
        i['freeze'] += line(12 - dx, 12 - dy, 12 + dx, 12 + dy, 2)
        for sgn in (1, -1):
            bx, by = 12 + sgn * dx * 0.62, 12 + sgn * dy * 0.62
            for side in (35, -35):
                rr = math.radians(a + (0 if sgn > 0 else 180) + 180 + side)
                i['freeze'] += line(bx, by, bx - 3.6 * math.cos(rr + math.pi), by - 3.6 * math.sin(rr + math.pi), 1.6)
    teeth = []
    for k in range(8):
        a = math.radians(k * 45)
        teeth.append((12 + 10.5 * math.cos(a - 0.22), 12 + 10.5 * math.sin(a - 0.22)))
        teeth.append((12 + 10.5 * math.cos(a + 0.22), 12 + 10.5 * math.sin(a + 0.22)))
        teeth.append((12 + 7.8 * math.cos(a + 0.42), 12 + 7.8 * math.sin(a + 0.42)))
        teeth.append((12 + 7.8 * math.cos(a + math.pi / 4 - 0.42), 12 + 7.8 * math.sin(a + math.pi / 4 - 0.42)))
    i['gear'] = fill(teeth) + hole(circle_points(12, 12, 3.5))

    # Directions.
    i['top'] = poly((12, 4), (21, 18), (3, 18))
    i['bottom'] = poly((3, 6), (21, 6), (12, 20))
    i['left'] = poly((6, 12), (18, 3), (18, 21))
    i['right'] = poly((18, 12), (6, 3), (6, 21))
    i['leftComic'] = arc(13, 14, 7, -180, 45, 3.2) + triangle_head(6, 18, 90, 7)
    i['rightComic'] = [([(24 - x, y) for x, y in p], h) for p, h in i['leftComic']]
    i['center_h'] = (rect(11, 3, 2, 18) + line(2, 12, 7, 12, 2.4) + triangle_head(10, 12, 0, 4.5)
                     + line(17, 12, 22, 12, 2.4) + triangle_head(14, 12, 180, 4.5))
    i['pan'] = line(5, 12, 19, 12, 2.2) + triangle_head(2, 12, 180, 5) + triangle_head(22, 12, 0, 5) + circle(12, 12, 3)
    i['mirrorY'] = rect(11.2, 2, 1.6, 20) + poly((9.5, 5), (9.5, 19), (2, 19)) + poly((14.5, 5), (22, 19), (14.5, 19))
    i['scale'] = (rect(4, 2, 16, 2) + rect(4, 20, 16, 2) + line(12, 8, 12, 16, 2.4)
                  + triangle_head(12, 5.5, -90, 4.5) + triangle_head(12, 18.5, 90, 4.5))

    # Check boxes.
    box = frame(3, 3, 18, 18, 3, 2)
    i['empty'] = list(box)
    i['checked'] = box + stroke([(7, 12), (10.5, 16), (17, 7.5)], 2.8)
    i['semiChecked'] = box + rect(7, 10.5, 10, 3)

    # Time and sound.
    i['clock'] = ring(12, 12, 10, 2) + rect(11, 5.5, 2, 7.5) + line(12, 12, 16.5, 15, 2)
    i['note'] = (fill([(x, y) for x, y in circle_points(8.5, 18, 3.8, 24, 2.8)]) + rect(11.3, 2, 1.8, 16)
                 + poly((12.5, 2), (17, 5.5), (17, 9.5), (12.5, 6.5)))
    i['volume'] = speaker() + arc(12, 12, 4, -50, 50, 1.8) + arc(12, 12, 7.5, -50, 50, 1.8)
    i['mute'] = speaker() + line(15, 9, 21, 15, 2.2) + line(21, 9, 15, 15, 2.2)
    i['play'] = poly((6, 3), (20, 12), (6, 21))
    i['reverse'] = poly((2, 12), (11, 5), (11, 19)) + poly((11, 12), (20, 5), (20, 19)) + rect(20, 5, 2, 14)
    i['listen'] = (arc(12, 13, 8.5, 180, 360, 2.2) + rrect(2, 13, 5, 8, 1.5) + rrect(17, 13, 5, 8, 1.5))
    i['power'] = arc(12, 13, 8, -60, 240, 2.6) + rrect(10.7, 2, 2.6, 10, 1.2)
    i['solo'] = ring(12, 12, 10, 2) + letters('S', 8.4, 6, 1.2, 2.2)
    i['xfade'] = (curve(lambda x: 20 - 16 * math.sin((x - 2) / 20 * math.pi / 2), 2, 22, 2.2)
                  + curve(lambda x: 4 + 16 * (1 - math.cos((x - 2) / 20 * math.pi / 2)), 2, 22, 2.2))
    i['zero'] = fill(circle_points(12, 12, 7.5, 32, 10)) + hole(circle_points(12, 12, 5.3, 32, 7.8)) + line(8, 20, 16, 4, 2)
    i['jack'] = (rrect(9, 12, 6, 10, 1) + rect(10.2, 6, 3.6, 6) + rect(11, 2, 2, 4)
                 + cut(rect(9, 15, 6, 1)) + circle(12, 2.6, 1.6, 12))
    i['keyboard'] = (fill(rrect_points(2, 5, 20, 14, 1.5)) + hole([(3.5, 6.5), (20.5, 6.5), (20.5, 17.5), (3.5, 17.5)])
                     + rect(7.5, 6.5, 1, 11) + rect(11.5, 6.5, 1, 11) + rect(15.5, 6.5, 1, 11)
                     + rect(6.5, 6.5, 3, 6) + rect(10.5, 6.5, 3, 6) + rect(14.5, 6.5, 3, 6))
    i['mixer'] = knob_fader(6, 8) + knob_fader(12, 15) + knob_fader(18, 11)
    i['midi'] = din()
    i['midiChannel'] = ring(12, 12, 10, 2) + circle(7, 12, 1.5, 12) + circle(17, 12, 1.5, 12) + rect(10.8, 6, 2.4, 12)
    i['midiSelect'] = din() + poly((14, 12), (22, 17), (18.5, 18), (21, 22), (19.5, 23), (17, 19), (14, 21.5))
    i['minimized'] = frame(2, 3, 20, 18, 2, 1.8) + rect(5, 16, 14, 3)
    i['graph'] = rect(2, 2, 2, 20) + rect(2, 20, 20, 2) + rect(7, 12, 3, 7) + rect(12, 7, 3, 12) + rect(17, 10, 3, 9)
    i['viewCurve'] = (rect(2, 2, 1.6, 20) + rect(2, 20.4, 20, 1.6)
                      + curve(lambda x: 17 - 12 * smoothstep(x, 4, 20), 4, 22, 2.4))
    i['star'] = fill(star_points(12, 12.7, 11, 4.6))
    i['starFilter'] = fill(star_points(12, 12.7, 11, 4.6)) + hole(star_points(12, 12.7, 7.4, 3.1))
    i['user'] = circle(12, 7.5, 5) + fill(arc_points(12, 22, 9, 180, 360, 16))
    i['tagomat'] = (rect(3, 3, 4, 18) + rect(8, 5, 4, 16) + poly((13, 6.5), (16.8, 5.5), (21, 20.5), (17.2, 21.5))
                    + rect(2, 21, 20, 1.5))
    i['tag'] = poly((2, 12), (8, 5), (21, 5), (21, 19), (8, 19)) + cut(circle(8.5, 12, 2))
    i['fx'] = (letters_f(3, 3) + stroke([(12, 10), (20, 21)], 2.6) + stroke([(20, 10), (12, 21)], 2.6))
    i['subChain'] = (rrect(2, 3, 7, 5, 1) + rrect(8.5, 10, 7, 5, 1) + rrect(15, 17, 7, 5, 1)
                     + line(5.5, 8, 5.5, 12.5, 1.6) + line(5.5, 12.5, 8.5, 12.5, 1.6)
                     + line(12, 15, 12, 19.5, 1.6) + line(12, 19.5, 15, 19.5, 1.6))
    i['splitChain'] = (line(2, 12, 9, 12, 2.2) + line(9, 12, 15, 5, 2.2) + line(9, 12, 15, 19, 2.2)
                       + rrect(15, 2, 7, 6, 1.5) + rrect(15, 16, 7, 6, 1.5) + circle(9, 12, 2))
    i['help'] = (arc(12, 8, 5, 180, 405, 2.8) + line(15.6, 11.5, 12, 14.5, 2.8) + rect(10.6, 14, 2.8, 3) + circle(12, 20.5, 1.8))
    i['eye'] = (fill(arc_points(12, 22, 14, -135, -45, 16) + arc_points(12, 2, 14, 45, 135, 16)[1:-1])
                + hole(circle_points(12, 12, 4.2)) + circle(12, 12, 2.4))
    i['lock'] = arc(12, 9, 5, 180, 360, 2.4) + rect(6.8, 9, 2.4, 3) + rect(14.8, 9, 2.4, 3) \
        + fill(rrect_points(4, 11, 16, 11, 2)) + hole(circle_points(12, 15.5, 1.8, 16)) + cut(rect(11.2, 15.5, 1.6, 4))
    i['vinyl'] = ring(12, 12, 10.5, 5.5) + ring(12, 12, 4, 2.6) + cut(arc(12, 12, 8, 200, 250, 0.8))

    # Modulation.
    i['lfo'] = curve(lambda x: 12 - 8 * math.sin((x - 2) / 20 * 2 * math.pi), 2, 22, 2.4, 32)
    i['envelope'] = stroke([(2, 21), (6, 3), (10, 11), (16, 11), (22, 21)], 2.4) + rect(2, 21, 20, 1.2)
    i['envelopefollower'] = (curve(lambda x: 14 + 5 * math.sin(x * 2.1) * math.exp(-((x - 10) / 7) ** 2), 2, 22, 1.4, 48)
                             + curve(lambda x: 13 - 7 * math.exp(-((x - 10) / 7) ** 2), 2, 22, 2.4))
    i['input'] = (frame(10, 3, 12, 18, 2, 2) + line(2, 12, 12, 12, 2.4) + triangle_head(16, 12, 0, 6))
    i['automation'] = (stroke([(3, 18), (9, 8), (15, 14), (21, 5)], 1.8) + circle(3, 18, 2.2) + circle(9, 8, 2.2)
                       + circle(15, 14, 2.2) + circle(21, 5, 2.2))
    i['loop'] = (arc(12, 12, 8, 200, 340, 2.6) + triangle_head(19.5, 14.5, 100, 6)
                 + arc(12, 12, 8, 20, 160, 2.6) + triangle_head(4.5, 9.5, -80, 6))
    i['shot'] = line(2, 12, 15, 12, 2.4) + triangle_head(19, 12, 0, 7) + rect(20, 4, 2.4, 16)
    i['pingpong'] = line(6, 12, 18, 12, 2.4) + triangle_head(2, 12, 180, 6) + triangle_head(22, 12, 0, 6)

    # Parameters and channels.
    i['eq'] = response(lambda x: 14 + bell(x, 12, 3.5, 10))
    i['eqGain'] = rect(4, 11, 16, 2) + line(12, 6, 12, 18, 2.4) + triangle_head(12, 2, -90, 5.5) + triangle_head(12, 22, 90, 5.5)
    i['bitcrush'] = stroke([(2, 21), (2, 17), (7, 17), (7, 12), (12, 12), (12, 7), (17, 7), (17, 3), (22, 3)], 2.4, round_joints=False) \
        + rect(0.8, 15.8, 2.4, 2.4) + rect(5.8, 10.8, 2.4, 2.4) + rect(10.8, 5.8, 2.4, 2.4) + rect(15.8, 1.8, 2.4, 2.4)
    lc = circle_points(8.5, 12, 6.5)
    rc = circle_points(15.5, 12, 6.5)
    lcin = circle_points(8.5, 12, 5)
    rcin = circle_points(15.5, 12, 5)
    i['c_all'] = fill(lc) + fill(rc)
    i['c_left'] = fill(lc) + fill(rc) + hole(rcin) + fill(lc)
    i['c_right'] = fill(rc) + fill(lc) + hole(lcin) + fill(rc)
    i['c_mid'] = fill(lc) + hole(lcin) + fill(rc) + hole(rcin) + circle(12, 12, 3.2)
    i['c_side'] = fill(lc) + fill(rc) + cut(ellipse(12, 12, 3, 5.6)) + cut(ellipse(12, 12, 3, 5.6))
    i['stereo'] = ring(7.5, 12, 6, 2) + ring(16.5, 12, 6, 2) + circle(7.5, 12, 1.8) + circle(16.5, 12, 1.8)
    i['x2'] = line(2, 7, 10, 17, 2.6) + line(10, 7, 2, 17, 2.6) + letters('2', 13, 6, 1.1, 2.4)
    i['lr'] = letters('L', 2, 5, 1.4, 2.4) + letters('R', 13, 5, 1.4, 2.4)
    i['ms'] = letters('M', 1.5, 5, 1.4, 2.4) + letters('S', 13, 5, 1.4, 2.4)
    i['layer'] = (poly((12, 2), (22, 7), (12, 12), (2, 7)) + cut(poly((12, 5), (16, 7), (12, 9), (8, 7)))
                  + stroke([(3, 11.5), (12, 16), (21, 11.5)], 2) + stroke([(3, 16), (12, 20.5), (21, 16)], 2))
    i['pad'] = fill(rrect_points(3, 3, 18, 18, 4)) + hole(rrect_points(5.2, 5.2, 13.6, 13.6, 2.5)) + circle(12, 12, 3.5)
    i['pads'] = pad_square(2, 2, 9) + pad_square(13, 2, 9) + pad_square(2, 13, 9) + pad_square(13, 13, 9)
    i['bypass'] = (line(2, 16, 22, 16, 2) + frame(8, 12, 8, 8, 1.5, 1.6) + arc(12, 16, 8, 180, 360, 2.2)
                   + triangle_head(21.8, 14, 90, 4))

    # Filter shapes.
    i['pk'] = response(lambda x: 15 + bell(x, 12, 3, 10))
    i['nt'] = response(lambda x: 6 - bell(x, 12, 2.2, 11))
    i['ls'] = response(lambda x: 6 + 10 * smoothstep(x, 8, 16))
    i['hs'] = response(lambda x: 16 - 10 * smoothstep(x, 8, 16))
    i['lp'] = response(lambda x: 6 + 12 * smoothstep(x, 12, 21))
    i['hp'] = response(lambda x: 18 - 12 * smoothstep(x, 3, 12))
    i['bp'] = response(lambda x: 18 - 12 * smoothstep(x, 3, 10) + 12 * smoothstep(x, 14, 21))
    i['svf'] = response(lambda x: 9 + bell(x, 13, 2, 5) + 9 * smoothstep(x, 13, 21))
    i['minphase'] = rect(2, 12, 20, 1.2) + curve(lambda x: 12.6 - 9 * math.exp(-(x - 4) / 3) * math.cos((x - 4) * 1.3), 4, 22, 2, 36) + rect(3, 3.6, 2, 9)
    i['linphase'] = rect(2, 12, 20, 1.2) + curve(lambda x: 12.6 - 9 * math.exp(-abs(x - 12) / 3) * math.cos((x - 12) * 1.3), 2, 22, 2, 40)

    # Effects.
    i['SnibsnibIcon'] = (rect(3, 17, 18, 3) + line(12, 3, 12, 10, 3) + triangle_head(12, 15, 90, 7)
                         + rect(3, 3, 2, 12) + rect(19, 3, 2, 12))
    i['blorfIcon'] = rect(2, 4, 20, 2.4) + rect(2, 2, 2, 6) + rect(20, 2, 2, 6) \
        + curve(lambda x: max(7.2, 13 - 9 * math.sin((x - 2) / 20 * 2 * math.pi)), 2, 22, 2.2, 40)
    i['uvornIcon'] = curve(lambda x: 12 - max(-5, min(5, 9 * math.sin((x - 2) / 20 * 2 * math.pi))), 2, 22, 2.4, 40) \
        + rect(2, 4.5, 20, 1) + rect(2, 18.5, 20, 1)
    i['Pelumaricon'] = ring(7, 7, 4.5, 1.8) + line(7, 7, 7, 3.5, 1.6) + rect(14, 2, 1.6, 20) \
        + rrect(11.5, 12, 6.6, 3.5, 1) + rect(19.5, 2, 1.6, 20) + rrect(17, 6, 6.6, 3.5, 1) + rect(6.2, 13, 1.6, 9)
    i['GR-U-M-Eicon'] = (fill(arc_points(12, 19, 10, 180, 360, 24)) + hole(arc_points(12, 19, 8, 180, 360, 24))
                         + rect(2, 19, 20, 2) + line(12, 19, 17, 10, 2) + circle(12, 19, 2))
    i['ommatavel'] = (response(lambda x: 13 + bell(x, 6, 2.5, 6) - bell(x, 13, 2, 5) + bell(x, 19, 2, 4))
                      + circle(6, 7, 2) + circle(13, 18, 2) + circle(19, 9, 2))
    i['transient'] = rect(2, 20, 20, 1.2) + stroke([(2, 20), (6, 20), (7.5, 3), (11, 13), (22, 19)], 2.2)
    i['saturation'] = rect(2, 11.4, 20, 1.2) + rect(11.4, 2, 1.2, 20) + curve(lambda x: 12 - 9 * math.tanh((x - 12) / 4), 2, 22, 2.4, 32)

    # Audio file types.
    wave = curve(lambda x: 13 - 3.5 * math.sin((x - 8) / 8 * 2 * math.pi), 8, 17, 1.6, 16)
    i['wav'] = page(wave)
    i['flac'] = page(rect(8, 11, 1.6, 5) + rect(10.5, 8, 1.6, 10) + rect(13, 10, 1.6, 7) + rect(15.5, 12, 1.6, 3))
    i['aiff'] = page(stroke([(8, 15), (10.5, 15), (10.5, 10), (13.5, 10), (13.5, 15), (16.5, 15), (16.5, 10)], 1.6, round_joints=False))
    i['ogg'] = page(ring(10.2, 13, 2.4, 1.3) + ring(14.8, 13, 2.4, 1.3) + rect(8.5, 17, 8, 1.4))
    i['win'] = page(rect(8, 9, 3.6, 3.6) + rect(12.6, 9, 3.6, 3.6) + rect(8, 13.6, 3.6, 3.6) + rect(12.6, 13.6, 3.6, 3.6))

    return i


def letters_f(x, y):
    """A lower-case f for the effect icon."""
    return (stroke(arc_points(x + 6.5, y + 3.5, 3, 0, -180, 8)[::-1] + [(x + 3.5, y + 18)], 2.6)
            + line(x + 0.5, y + 8, x + 7.5, y + 8, 2.4))


# ---------------------------------------------------------------------------------------------

def path_data(shape):
    parts = []
    for points, is_hole in shape:
        pts = _oriented(points, is_hole)
        parts.append("M" + " L".join("%s %s" % (_num(x), _num(y)) for x, y in pts) + " Z")
    return " ".join(parts)


def _num(v):
    text = "%.2f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = []
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    out.append('<!-- SPDX-License-Identifier: GPL-3.0-or-later -->')
    out.append('<!-- The icon sheet, drawn by make_icons.py beside it: edit that script, not this file. -->')
    out.append('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">')
    out.append('  <g id="icons">')
    for name, shape in sorted(icons().items(), key=lambda kv: kv[0].lower()):
        out.append('    <path id="%s" d="%s"/>' % (name, path_data(shape)))
    out.append('  </g>')
    out.append('</svg>')
    with open(os.path.join(here, "icons.svg"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
