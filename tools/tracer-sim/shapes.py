"""Frame shapes for the simulated tracers, in hundredths of a millimetre.

A shape is a dict: {"kind": "circle", "r": R}, {"kind": "ellipse", "a": A,
"b": B} (half width and half height) or {"kind": "d", "a": A, "b": B,
"flat": H} (the ellipse cut by the straight line y = H above the centre).
"""
import math


def radius(shape, angle):
    """Distance from the centre to the outline in direction angle (radians)."""
    kind = shape["kind"]
    if kind == "circle":
        return float(shape["r"])
    a = float(shape["a"])
    b = float(shape["b"])
    c, s = math.cos(angle), math.sin(angle)
    r = a * b / math.sqrt((b * c) ** 2 + (a * s) ** 2)
    if kind == "ellipse":
        return r
    if kind == "d":
        flat = float(shape["flat"])
        if s > 0 and r * s > flat:
            return flat / s
        return r
    raise ValueError("unknown shape %r" % kind)


def radii(shape, count):
    """count radii at equal angles, the first at 0 degrees."""
    return [radius(shape, 2 * math.pi * i / count) for i in range(count)]


def outline(shape, count=3600):
    return [(radius(shape, 2 * math.pi * i / count) * math.cos(2 * math.pi * i / count),
             radius(shape, 2 * math.pi * i / count) * math.sin(2 * math.pi * i / count)) for i in range(count)]


def circumference(shape, count=3600):
    pts = outline(shape, count)
    return sum(math.dist(pts[i], pts[(i + 1) % count]) for i in range(count))


def box(shape, count=3600):
    pts = outline(shape, count)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return max(xs) - min(xs), max(ys) - min(ys)


def offset_radii(shape, offset, count, dense=7200):
    """Radii in count equal directions of the outline moved outwards by offset
    (the path of a stylus of that radius round the outline)."""
    pts = outline(shape, dense)
    moved = []
    n = len(pts)
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i - 1], pts[(i + 1) % n]
        tx, ty = x1 - x0, y1 - y0
        length = math.hypot(tx, ty) or 1.0
        nx, ny = ty / length, -tx / length  # outward for a counter-clockwise outline
        moved.append((pts[i][0] + offset * nx, pts[i][1] + offset * ny))
    polar = sorted((math.atan2(y, x) % (2 * math.pi), math.hypot(x, y)) for x, y in moved)
    result = []
    for k in range(count):
        want = 2 * math.pi * k / count
        # nearest points on both sides of the wanted direction
        lo = max((p for p in polar if p[0] <= want), default=polar[-1])
        hi = min((p for p in polar if p[0] >= want), default=polar[0])
        span = (hi[0] - lo[0]) % (2 * math.pi)
        f = 0.0 if span == 0 else ((want - lo[0]) % (2 * math.pi)) / span
        result.append(lo[1] + (hi[1] - lo[1]) * f)
    return result
