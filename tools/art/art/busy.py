"""Building blocks of the busy animations: a ring track, a sweeping arc and a chase of items."""
import math

TAU = 2 * math.pi


def ring(ctx, cx, cy, r, width, colour):
    ctx.new_path()
    ctx.arc(cx, cy, r, 0, TAU)
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(width)
    ctx.stroke()


def arc(ctx, cx, cy, r, width, start, sweep, source):
    ctx.new_path()
    ctx.arc(cx, cy, r, start, start + sweep)
    ctx.set_source(source)
    ctx.set_line_width(width)
    ctx.stroke()


def chase(ctx, cx, cy, r, count, position, draw_item):
    """count items evenly round a circle, the brightest at `position` (in items, may be
    fractional), the ones behind it fading; draw_item(ctx, x, y, angle, glow 0..1)."""
    for i in range(count):
        behind = (position - i) % count
        glow = max(0.0, 1 - behind / (count * 0.6))
        a = i * TAU / count - math.pi / 2
        draw_item(ctx, cx + r * math.cos(a), cy + r * math.sin(a), a, glow)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))
