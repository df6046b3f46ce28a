"""The seventeen pointer shapes, in pixel coordinates for one pixel size.

Every shape is built for its size: edges of straight parts land on whole pixels, thin parts keep
odd pixel widths around the centre pixel so they stay symmetric and sharp, and the drawing units
scale with the size (u = size / 32). A shape is a list of parts; the style paints them.
"""
import math
from dataclasses import dataclass, field

CURSOR_ROLES = ("Arrow", "Help", "AppStarting", "Wait", "Crosshair", "IBeam", "NWPen", "No",
                "SizeNS", "SizeWE", "SizeNWSE", "SizeNESW", "SizeAll", "UpArrow", "Hand", "Pin",
                "Person")
BUSY_ROLES = ("AppStarting", "Wait")


@dataclass
class Part:
    """A closed region (width None) or a stroked line of the given width, painted with `paint`:
    "main" (the pack's fill), "accent", "alert" or "ink"."""
    path: callable
    width: float | None = None
    paint: str = "main"


@dataclass
class Hotspot:
    """Either a fixed pixel (centred shapes) or the solid pixel furthest in `direction` near
    `near` (pointing shapes), found on the finished picture so it sits on the visible tip."""
    pixel: tuple | None = None
    near: tuple | None = None
    direction: tuple | None = None


@dataclass
class Shape:
    parts: list
    hotspot: Hotspot
    marks: list = field(default_factory=list)  # drawn over the outlined parts, no rim
    busy: tuple | None = None                  # (cx, cy, radius) of the busy indicator


class Metrics:
    def __init__(self, size, rim):
        self.size = size
        self.u = size / 32
        self.rim = rim  # total outline width the style lays around every part, in pixels
        self.c = size // 2 + 0.5  # centre of the centre pixel

    def odd(self, design_width):
        """A width of an odd number of whole pixels, at least one."""
        return 2 * max(0, round((design_width * self.u - 1) / 2)) + 1

    def snap(self, v):
        return round(v)


def _polygon(points):
    def draw(ctx):
        ctx.move_to(*points[0])
        for p in points[1:]:
            ctx.line_to(*p)
        ctx.close_path()
    return draw


def _circle(cx, cy, r):
    def draw(ctx):
        ctx.new_sub_path()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
    return draw


def _line(points):
    def draw(ctx):
        ctx.move_to(*points[0])
        for p in points[1:]:
            ctx.line_to(*p)
    return draw


def _rounded(x0, y0, x1, y1, r):
    def draw(ctx):
        ctx.new_sub_path()
        ctx.arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
        ctx.arc(x1 - r, y1 - r, r, 0, math.pi / 2)
        ctx.arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
        ctx.arc(x0 + r, y0 + r, r, math.pi, 3 * math.pi / 2)
        ctx.close_path()
    return draw


def _rect(x0, y0, x1, y1):
    return _polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


# The classic select arrow in 32-grid units, tip at the origin.
ARROW = [(0, 0), (0, 17), (4, 13.2), (6.7, 19.3), (9.5, 18.1), (6.9, 12.3), (12, 12.3)]


def _arrow_tip(m):
    # Room above and left of the tip for the mitred outline (about 2.4 rims upwards).
    return m.rim + 1, math.ceil(2.4 * m.rim) + 1


def _arrow(m):
    tx, ty = _arrow_tip(m)
    pts = [(tx + m.snap(x * m.u), ty + m.snap(y * m.u)) for x, y in ARROW]
    hot = Hotspot(near=(tx, ty - m.rim), direction=(-0.3, -1))
    return Part(_polygon(pts)), hot


def arrow(m):
    part, hot = _arrow(m)
    return Shape([part], hot)


def help_(m):
    part, hot = _arrow(m)
    u = m.u
    cx, cy, r = round(19.5 * u) + 0.5, 7.5 * u + m.rim, 3.4 * u
    w = max(2, round(2.4 * u))

    def hook(ctx):
        ctx.arc(cx, cy, r, math.radians(195), math.radians(390))
        ctx.curve_to(cx + r * 0.6, cy + r * 1.0, cx, cy + r * 0.9, cx, cy + r * 1.7)
        ctx.line_to(cx, cy + r * 1.9)
    dot = _circle(cx, cy + r * 1.9 + w * 1.35, w * 0.62)
    return Shape([part, Part(hook, w, "accent"), Part(dot, None, "accent")], hot)


def app_starting(m):
    part, hot = _arrow(m)
    u = m.u
    return Shape([part], hot, busy=(20.5 * u + m.rim * 0.5, 21.5 * u + m.rim * 0.5, 6.5 * u))


def wait(m):
    c = m.c
    return Shape([], Hotspot(pixel=(m.size // 2, m.size // 2)),
                 busy=(c, c, m.size / 2 - m.rim - 2 * m.u))


def crosshair(m):
    c, u = m.c, m.u
    h = m.odd(0.9) / 2
    gap, arm = max(2, round(2.5 * u)) + h, round(12 * u) + h
    parts = [Part(_rect(c - h, c - arm, c + h, c - gap)), Part(_rect(c - h, c + gap, c + h, c + arm)),
             Part(_rect(c - arm, c - h, c - gap, c + h)), Part(_rect(c + gap, c - h, c + arm, c + h))]
    if m.size >= 64:  # a centre dot shows the exact point once there is room for one
        parts.append(Part(_rect(c - h, c - h, c + h, c + h), None, "accent"))
    return Shape(parts, Hotspot(pixel=(m.size // 2, m.size // 2)))


def ibeam(m):
    c, u = m.c, m.u
    h = m.odd(1.3) / 2 if m.size < 96 else m.odd(1.0) / 2
    top, bot = c - round(9 * u) - 0.5, c + round(9 * u) + 0.5
    serif = round(3.5 * u) + h
    bar = max(1, round(1.6 * u))
    parts = [Part(_rect(c - h, top, c + h, bot)),
             Part(_rect(c - serif, top, c + serif, top + bar)),
             Part(_rect(c - serif, bot - bar, c + serif, bot))]
    return Shape(parts, Hotspot(pixel=(m.size // 2, m.size // 2)))


def _local(ctx_fn, ox, oy, angle):
    """Draws ctx_fn in a frame rotated by angle about (ox, oy)."""
    def draw(ctx):
        ctx.save()
        ctx.translate(ox, oy)
        ctx.rotate(angle)
        ctx_fn(ctx)
        ctx.restore()
    return draw


def nwpen(m):
    u = m.u
    nib = (m.rim + 1.5 * u, m.size - m.rim - 1.5 * u)
    angle = -math.pi / 4  # the pen leans up and to the right from its nib
    length, half, cone = 30 * u, 3.2 * u, 7.5 * u

    def body(ctx):
        ctx.move_to(0, 0)
        ctx.line_to(cone, -half)
        ctx.line_to(length - half, -half)
        ctx.arc(length - half, 0, half, -math.pi / 2, math.pi / 2)
        ctx.line_to(cone, half)
        ctx.close_path()

    def band(ctx):
        ctx.rectangle(cone, -half, 2.5 * u, 2 * half)

    def tip(ctx):
        ctx.move_to(0, 0)
        ctx.line_to(cone * 0.45, -half * 0.45)
        ctx.line_to(cone * 0.45, half * 0.45)
        ctx.close_path()
    parts = [Part(_local(body, *nib, angle)), Part(_local(band, *nib, angle), None, "accent"),
             Part(_local(tip, *nib, angle), None, "ink")]
    return Shape(parts, Hotspot(near=nib, direction=(-1, 1)))


def no(m):
    c, u = m.c, m.u
    r, w = 10.5 * u, max(3, round(3.4 * u))
    d = (r - w / 2) * math.sqrt(0.5)
    return Shape([Part(_circle(c, c, r - w / 2), w, "alert"),
                  Part(_line([(c - d, c - d), (c + d, c + d)]), w, "alert")],
                 Hotspot(pixel=(m.size // 2, m.size // 2)))


def _double_arrow(m, angle, reach=12.5, head=5.5):
    """A resize arrow along the x axis, rotated about the centre; axis-aligned ones are snapped."""
    c, u = m.c, m.u
    s = m.odd(2.6) / 2
    hw = round(head * u) + 0.5
    tip = round(reach * u) + 0.5
    neck = tip - round(head * 1.1 * u)
    local = [(-tip, 0), (-neck, -hw), (-neck, -s), (neck, -s), (neck, -hw), (tip, 0), (neck, hw),
             (neck, s), (-neck, s), (-neck, hw)]
    ca, sa = math.cos(angle), math.sin(angle)
    return Part(_polygon([(c + x * ca - y * sa, c + x * sa + y * ca) for x, y in local]))


def _centred(m, parts):
    return Shape(parts, Hotspot(pixel=(m.size // 2, m.size // 2)))


def size_ns(m):
    return _centred(m, [_double_arrow(m, math.pi / 2)])


def size_we(m):
    return _centred(m, [_double_arrow(m, 0)])


def size_nwse(m):
    return _centred(m, [_double_arrow(m, math.pi / 4, 13.5)])


def size_nesw(m):
    return _centred(m, [_double_arrow(m, -math.pi / 4, 13.5)])


def size_all(m):
    # Smaller heads than the two-way arrows, so the four stay apart at 32 px.
    return _centred(m, [_double_arrow(m, 0, 13, 4.2), _double_arrow(m, math.pi / 2, 13, 4.2)])


def up_arrow(m):
    c, u = m.c, m.u
    top = m.rim * 2.2 + 1
    hw, head = round(7 * u) + 0.5, round(8 * u)
    s = m.odd(3.2) / 2
    bottom = round(26 * u) + top
    pts = [(c, top), (c + hw, top + head), (c + s, top + head), (c + s, bottom), (c - s, bottom),
           (c - s, top + head), (c - hw, top + head)]
    return Shape([Part(_polygon(pts))], Hotspot(near=(c, top), direction=(0, -1)))


def hand(m):
    u, r = m.u, m.rim
    x, y = lambda v: v * u + r, lambda v: v * u + r + 1
    fw = 4.4 * u
    index = _rounded(x(8.5), y(0), x(8.5) + fw, y(17), fw / 2)
    middle = _rounded(x(8.5) + fw, y(9.5), x(8.5) + 2 * fw, y(18), fw / 2)
    ring = _rounded(x(8.5) + 2 * fw, y(11), x(8.5) + 3 * fw, y(19), fw / 2)
    pinky = _rounded(x(8.5) + 3 * fw - 0.2 * u, y(13), x(8.5) + 3.8 * fw, y(20), fw * 0.4)
    palm = _rounded(x(8.5), y(13.5), x(8.5) + 3.8 * fw, y(27.5), 4.5 * u)
    thumb = _line([(x(9.6), y(21)), (x(3.8), y(14.2))])
    parts = [Part(index), Part(middle), Part(ring), Part(pinky), Part(palm), Part(thumb, 4 * u)]
    marks = []
    if m.size >= 48:  # finger creases once the fingers are wide enough to read them
        for k in (1, 2):
            xk = x(8.5) + k * fw
            marks.append(Part(_line([(xk, y(14.5 + k)), (xk, y(17.5 + k))]), max(1, 0.8 * u), "ink"))
    return Shape(parts, Hotspot(near=(x(8.5) + fw / 2, y(0)), direction=(0, -1)), marks)


def pin(m):
    c, u = m.c, m.u
    r, cy = 9 * u, 11 * u + m.rim + 1
    point = m.size - m.rim * 2.4 - 1
    spread = math.asin(min(1, r / (point - cy)))

    def drop(ctx):
        ctx.arc(c, cy, r, math.pi / 2 + spread, math.pi / 2 - spread + 2 * math.pi)
        ctx.line_to(c, point)
        ctx.close_path()
    hole = Part(_circle(c, cy, 3.4 * u), None, "ink")
    return Shape([Part(drop, None, "alert")], Hotspot(near=(c, point), direction=(0, 1)), [hole])


def person(m):
    part, hot = _arrow(m)
    u = m.u
    hx, hy = 21.5 * u + m.rim, 15 * u + m.rim
    head = Part(_circle(hx, hy, 3.6 * u), None, "accent")

    def shoulders(ctx):
        ctx.move_to(hx - 6.5 * u, hy + 12 * u)
        ctx.curve_to(hx - 6.5 * u, hy + 4.2 * u, hx + 6.5 * u, hy + 4.2 * u, hx + 6.5 * u, hy + 12 * u)
        ctx.close_path()
    return Shape([part, head, Part(shoulders, None, "accent")], hot)


SHAPES = {"Arrow": arrow, "Help": help_, "AppStarting": app_starting, "Wait": wait,
          "Crosshair": crosshair, "IBeam": ibeam, "NWPen": nwpen, "No": no, "SizeNS": size_ns,
          "SizeWE": size_we, "SizeNWSE": size_nwse, "SizeNESW": size_nesw, "SizeAll": size_all,
          "UpArrow": up_arrow, "Hand": hand, "Pin": pin, "Person": person}
