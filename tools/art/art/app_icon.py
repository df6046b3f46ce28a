"""The application icon: a brand-gradient tile with a white pointer and, where there is room, a
sparkle. Each size is drawn for itself so the small ones stay sharp."""
import math

import cairo

from . import raster
from .brand import ACCENT, GOLD, INK

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def _rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def star(ctx, cx, cy, outer, inner):
    """Four-pointed star path."""
    for i in range(8):
        a = i * math.pi / 4 - math.pi / 2
        r = outer if i % 2 == 0 else inner
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def draw(size):
    surf, ctx = raster.surface(size, size)
    inset = 0 if size <= 24 else round(size / 32)
    tile = size - 2 * inset
    grad = cairo.LinearGradient(inset, inset, inset + tile, inset + tile)
    grad.add_color_stop_rgb(0, *raster.hex_rgb(ACCENT))
    grad.add_color_stop_rgb(1, *raster.hex_rgb(GOLD))
    _rounded_rect(ctx, inset, inset, tile, tile, max(2, tile * 0.22))
    ctx.set_source(grad)
    ctx.fill()

    # The pointer: the classic arrow outline, snapped to whole pixels at every size.
    u = tile / 16
    tip_x = inset + round(4 * u) if size > 24 else inset + round(3.5 * u)
    tip_y = inset + round(2.5 * u)
    s = u * (0.72 if size > 24 else 0.8)
    arrow = [(0, 0), (0, 15), (4, 11.4), (6.6, 17), (9, 16), (6.6, 10.6), (11.2, 10.6)]
    for x, y in arrow:
        ctx.line_to(round(tip_x + x * s), round(tip_y + y * s))
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_MITER)
    ctx.set_source_rgb(*raster.hex_rgb(INK))
    ctx.set_line_width(max(1.0, size / 16))
    ctx.stroke_preserve()
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()

    if size >= 32:
        star(ctx, inset + tile * 0.73, inset + tile * 0.3, tile * 0.2, tile * 0.055)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    return raster.to_image(surf)


def icon_images():
    return [draw(s) for s in ICON_SIZES]
