"""The six packs: their names, file names and styles."""
import math

import cairo

from . import busy
from .brand import ACCENT, GOLD, INK, LIME
from .geometry import BUSY_ROLES, CURSOR_ROLES
from .render import outline_width
from .style import Style, rgba
from .app_icon import star


class TamselGlow(Style):
    id, name = "tamsel-glow", "Tamsel Glow"
    colours = {"main": (ACCENT, GOLD), "accent": "#ffffff", "alert": "#ff3f5e", "ink": INK}
    rim_colour = INK
    halo = (ACCENT, 1.6, 0.9, 48)

    def inner_line(self, m):
        return (rgba("#ffffff", 0.55), max(1, round(m.u))) if m.size >= 64 else None

    def busy(self, ctx, m, cx, cy, r, frame):
        t = max(2.0, r * 0.36)
        busy.ring(ctx, cx, cy, r - t / 2, t + 2 * m.rim, rgba(INK))
        busy.ring(ctx, cx, cy, r - t / 2, t, rgba("#5c1a3d"))
        start = frame * busy.TAU / self.frames - math.pi / 2
        grad = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
        grad.add_color_stop_rgb(0, *rgba(ACCENT)[:3])
        grad.add_color_stop_rgb(1, *rgba(GOLD)[:3])
        busy.arc(ctx, cx, cy, r - t / 2, t, start, math.radians(250), grad)
        if r >= 10:  # a bright head leads the arc once it is big enough to see
            a = start + math.radians(250)
            ctx.new_path()
            star(ctx, cx + (r - t / 2) * math.cos(a), cy + (r - t / 2) * math.sin(a), t * 0.9, t * 0.25)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()


class NeonArcade(Style):
    id, name = "neon-arcade", "Neon Arcade"
    colours = {"main": "#140b30", "accent": "#ff3bd4", "alert": "#ff2e63", "ink": "#35f2ff"}
    rim_colour = "#05020f"
    halo = ("#35f2ff", 1.8, 1.0, 48)

    def inner_line(self, m):
        return (rgba("#35f2ff"), max(1, round(m.u * 1.1)))

    def busy(self, ctx, m, cx, cy, r, frame):
        t = max(2.0, r * 0.34)
        busy.ring(ctx, cx, cy, r - t / 2, t + 2 * m.rim, rgba("#05020f"))
        if r < 10:  # too small for segments: a lit arc chasing round a dim ring
            busy.ring(ctx, cx, cy, r - t / 2, t, rgba("#2a1f5c"))
            start = frame * busy.TAU / self.frames - math.pi / 2
            busy.arc(ctx, cx, cy, r - t / 2, t, start, math.radians(150), cairo.SolidPattern(*rgba("#35f2ff")[:3]))
            return
        dim, lit, hot = rgba("#2a1f5c"), rgba("#35f2ff"), rgba("#ff3bd4")

        def segment(ctx, x, y, a, glow):
            ctx.new_path()
            ctx.arc(cx, cy, r - t / 2, a - 0.2, a + 0.2)
            ctx.set_source_rgba(*(hot if glow == 1 else busy.mix(dim, lit, glow)))
            ctx.set_line_width(t)
            ctx.set_line_cap(cairo.LINE_CAP_BUTT)
            ctx.stroke()
        busy.chase(ctx, cx, cy, r - t / 2, 12, frame, segment)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)


class PixelPop(Style):
    id, name = "pixel-pop", "Pixel Pop"
    colours = {"main": "#ffd93b", "accent": "#ff4f9a", "alert": "#ff3b3b", "ink": "#1a1a2e"}
    rim_colour = "#1a1a2e"
    cover_background = (236, 240, 255)
    antialias = False
    frames = 8
    rates = (10, 5) * 4      # about 160 ms and 80 ms, a ticking rhythm
    gif_delays = (160, 80) * 4

    def grid(self, size):
        return size // {32: 2, 48: 2, 64: 2, 96: 3, 128: 4}[size]

    def rim_total(self, size):
        return 1

    def inner_line(self, m):
        return (rgba("#fff6b0"), 1) if m.size >= 32 else None

    def under(self, ctx, role, m, shape):
        # A hard drop shadow one grid pixel down and right, one flat tone where parts overlap.
        ctx.push_group()
        ctx.translate(1, 1)
        ctx.set_source_rgb(0, 0, 0)
        for part in shape.parts:
            ctx.new_path()
            part.path(ctx)
            ctx.set_line_width((part.width or 0) + 2)
            ctx.stroke_preserve()
            if part.width is None:
                ctx.fill()
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(0.3)

    def busy(self, ctx, m, cx, cy, r, frame):
        # Eight blocks on a square ring, the lit one hopping clockwise with a two-block tail.
        b = max(2, round(r * 0.5))
        x0, y0 = round(cx - 1.5 * b), round(cy - 1.5 * b)
        cells = [(0, 0), (1, 0), (2, 0), (2, 1), (2, 2), (1, 2), (0, 2), (0, 1)]
        ctx.rectangle(x0 - 1, y0 - 1, 3 * b + 2, 3 * b + 2)
        ctx.set_source_rgba(*rgba("#1a1a2e"))
        ctx.fill()
        colours = ["#ffd93b", "#ff9a3b", "#ff4f9a"]
        for i, (gx, gy) in enumerate(cells):
            behind = (frame - i) % 8
            colour = colours[behind] if behind < 3 else "#3b3b5c"
            ctx.rectangle(x0 + gx * b, y0 + gy * b, b - (1 if b > 2 else 0), b - (1 if b > 2 else 0))
            ctx.set_source_rgba(*rgba(colour))
            ctx.fill()


def paw(ctx, x, y, s, colour):
    """A paw print: a bean-shaped pad and three toes."""
    ctx.set_source_rgba(*colour)
    ctx.new_path()
    ctx.save()
    ctx.translate(x, y + s * 0.25)
    ctx.scale(1, 0.8)
    ctx.arc(0, 0, s * 0.5, 0, busy.TAU)
    ctx.restore()
    ctx.fill()
    for dx, dy in ((-0.55, -0.45), (0, -0.7), (0.55, -0.45)):
        ctx.new_path()
        ctx.arc(x + dx * s, y + dy * s, s * 0.22, 0, busy.TAU)
        ctx.fill()


class KawaiiPaw(Style):
    id, name = "kawaii-paw", "Kawaii Paw"
    colours = {"main": ("#ffe3f1", "#ffc2de"), "accent": "#8fe3c8", "alert": "#ff7aa8", "ink": "#6b2d5c"}
    rim_colour = "#6b2d5c"
    cover_background = (255, 240, 246)
    join = cairo.LINE_JOIN_ROUND

    def inner_line(self, m):
        return (rgba("#ffffff", 0.8), max(1, round(m.u))) if m.size >= 64 else None

    def decorate(self, ctx, role, m, extents):
        if role in ("Arrow", "Hand") and m.size >= 48:  # a pink paw print on the pointer's body
            x0, y0, x1, y1 = extents
            fx, fy = (0.3, 0.62) if role == "Arrow" else (0.6, 0.75)
            paw(ctx, x0 + (x1 - x0) * fx, y0 + (y1 - y0) * fy, 3.2 * m.u, rgba("#ff7aa8"))

    def busy(self, ctx, m, cx, cy, r, frame):
        s = r * 0.32
        pink, mint = rgba("#ff7aa8"), rgba("#bfeee0")

        def rimmed_disc(ctx, x, y, radius, fill):
            for disc_radius, colour in ((radius + m.rim, rgba("#6b2d5c")), (radius, fill)):
                ctx.new_path()
                ctx.arc(x, y, disc_radius, 0, busy.TAU)
                ctx.set_source_rgba(*colour)
                ctx.fill()

        def bead(ctx, x, y, a, glow):
            size = s * 1.1  # steady size: only the colour chases round, the ring stays centred
            colour = busy.mix(mint, pink, glow)
            if r >= 14:
                rimmed_disc(ctx, x, y, size * 0.95, (1, 1, 1, 1))
                paw(ctx, x, y + size * 0.1, size * 0.62, colour)
            else:
                rimmed_disc(ctx, x, y, size * 0.7, colour)
        busy.chase(ctx, cx, cy, r - s, 6, frame / 2, bead)


class Midnight(Style):
    id, name = "midnight", "Midnight"
    colours = {"main": ("#2a3670", "#141b3d"), "accent": "#ffe7a3", "alert": "#ff6b81", "ink": "#dfe6ff"}
    rim_colour = "#dfe6ff"

    def rims(self, m):
        # Dark outside, moonlight inside: the pointer reads on light and dark desktops alike.
        return [(rgba("#03040a"), m.rim), (rgba("#dfe6ff"), m.rim / 2)]

    def rim_total(self, size):
        return 2 * outline_width(size) if size < 64 else outline_width(size) + 1

    def decorate(self, ctx, role, m, extents):
        if role == "Arrow" and m.size >= 64:
            x0, y0, x1, y1 = extents
            ctx.new_path()
            star(ctx, x0 + (x1 - x0) * 0.3, y0 + (y1 - y0) * 0.55, 2.6 * m.u, 0.7 * m.u)
            ctx.set_source_rgba(*rgba("#ffe7a3"))
            ctx.fill()

    def busy(self, ctx, m, cx, cy, r, frame):
        ctx.new_path()
        ctx.arc(cx, cy, r, 0, busy.TAU)
        ctx.set_source_rgba(*rgba("#03040a"))
        ctx.fill()
        ctx.new_path()
        ctx.arc(cx, cy, r - m.rim / 2, 0, busy.TAU)
        ctx.set_source_rgba(*rgba("#dfe6ff"))
        ctx.fill()
        ctx.new_path()
        ctx.arc(cx, cy, r - m.rim, 0, busy.TAU)
        ctx.set_source_rgba(*rgba("#1b2452"))
        ctx.fill()
        # A crescent that turns once round per loop.
        a = frame * busy.TAU / self.frames - math.pi / 2
        mr = (r - m.rim) * 0.62
        ctx.push_group()
        ctx.arc(cx, cy, mr, 0, busy.TAU)
        ctx.set_source_rgba(*rgba("#ffe7a3"))
        ctx.fill()
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        ctx.arc(cx + mr * 0.55 * math.cos(a), cy + mr * 0.55 * math.sin(a), mr * 0.85, 0, busy.TAU)
        ctx.fill()
        ctx.pop_group_to_source()
        ctx.paint()
        if r >= 10:
            twinkle = 0.5 + 0.5 * math.cos(frame * busy.TAU / self.frames)
            ctx.new_path()
            star(ctx, cx + mr * 0.75 * math.cos(a), cy + mr * 0.75 * math.sin(a),
                 (0.12 + 0.1 * twinkle) * r, 0.04 * r)
            ctx.set_source_rgba(1, 1, 1, 1)
            ctx.fill()


class Spooky(Style):
    id, name = "spooky", "Spooky"
    colours = {"main": ("#ffb347", "#ff7a1a"), "accent": "#b46bff", "alert": "#b46bff", "ink": "#120818"}
    rim_colour = "#120818"
    halo = ("#8a3bff", 1.5, 0.8, 64)

    def inner_line(self, m):
        return (rgba("#ffe0a0", 0.7), max(1, round(m.u))) if m.size >= 64 else None

    def busy(self, ctx, m, cx, cy, r, frame):
        t = max(2.0, r * 0.3)
        ctx.new_path()
        ctx.arc(cx, cy, r, 0, busy.TAU)
        ctx.set_source_rgba(*rgba("#120818"))
        ctx.fill()
        ctx.new_path()
        ctx.arc(cx, cy, r - m.rim, 0, busy.TAU)
        ctx.set_source_rgba(*rgba("#2d1140"))
        ctx.fill()
        # Three wisps swirl round; their threefold symmetry closes the loop after 120 degrees.
        base = frame * (busy.TAU / 3) / self.frames - math.pi / 2
        for k in range(3):
            grad = cairo.SolidPattern(*rgba(["#ff8a1d", "#b46bff", LIME][k])[:3])
            busy.arc(ctx, cx, cy, r - m.rim - t / 2, t, base + k * busy.TAU / 3, math.radians(70), grad)
        if r >= 10:  # two eyes peer out of the middle and blink once a loop
            eye = r * 0.13
            for side in (-1, 1):
                ctx.new_path()
                ctx.save()
                ctx.translate(cx + side * r * 0.22, cy)
                ctx.scale(1, 0.2 if frame == 6 else 1.3)
                ctx.arc(0, 0, eye, 0, busy.TAU)
                ctx.restore()
                ctx.set_source_rgba(*rgba(LIME))
                ctx.fill()


STYLES = [TamselGlow(), NeonArcade(), PixelPop(), KawaiiPaw(), Midnight(), Spooky()]


def file_name(role):
    return role.lower() + (".ani" if role in BUSY_ROLES else ".cur")


def scheme(style):
    return {"name": style.name, "scheme": {role: file_name(role) for role in CURSOR_ROLES}}
