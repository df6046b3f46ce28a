"""Turns a pointer shape into the picture of one size (and one frame) in a pack's style."""
import math

import cairo
from PIL import Image, ImageChops, ImageFilter

from . import raster
from .geometry import SHAPES, Metrics


def outline_width(size):
    """Whole-pixel outline: 1 px at 32, growing with the size."""
    return max(1, round(size / 32))


def _trace(ctx, part):
    ctx.new_path()
    part.path(ctx)


def _draw(ctx, part, source):
    """Fills the part, or strokes it when it has a line width."""
    _trace(ctx, part)
    ctx.set_source(source)
    if part.width:
        ctx.set_line_width(part.width)
        ctx.stroke()
    else:
        ctx.fill()


def _paint_parts(ctx, style, m, parts, extents):
    # Outlines first, outermost rim first, so touching parts merge into one silhouette.
    for colour, extent in style.rims(m):
        ctx.set_source_rgba(*colour)
        for part in parts:
            _trace(ctx, part)
            ctx.set_line_width((part.width or 0) + 2 * extent)
            ctx.stroke()
    for part in parts:
        _draw(ctx, part, style.paint(part.paint, m, extents))


def _inner_line(image, style, m, parts):
    """A band just inside the silhouette of the main-coloured parts: traced on the union, so
    overlapping parts (the hand's fingers and palm) show one clean edge."""
    inner = style.inner_line(m)
    if not inner:
        return image
    colour, width = inner
    surf, ctx = raster.surface(m.size, m.size, antialias=style.antialias)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgb(1, 1, 1)
    for part in parts:
        if part.paint == "main":
            _trace(ctx, part)
            if part.width:
                ctx.set_line_width(part.width)
                ctx.stroke()
            else:
                ctx.fill()
    solid = raster.to_image(surf).getchannel("A")
    band = ImageChops.subtract(solid, solid.filter(ImageFilter.MinFilter(2 * width + 1)))
    band = band.point(lambda a: int(a * colour[3]))
    tint = Image.new("RGBA", image.size, tuple(int(c * 255) for c in colour[:3]) + (0,))
    tint.putalpha(band)
    return Image.alpha_composite(image, tint)


def _extents(ctx, parts, m):
    boxes = []
    for part in parts:
        _trace(ctx, part)
        boxes.append(ctx.stroke_extents() if part.width else ctx.fill_extents())
    ctx.new_path()
    if not boxes:
        return (0, 0, m.size, m.size)
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def find_hotspot(image, hot, scale):
    if hot.pixel is not None:
        return tuple(v * scale + (scale - 1) // 2 for v in hot.pixel)
    nx, ny = hot.near[0] * scale, hot.near[1] * scale
    dx, dy = hot.direction
    alpha = image.getchannel("A").load()
    reach = image.width // 8
    best = None
    for y in range(max(0, int(ny - reach)), min(image.height, int(ny + reach) + 1)):
        for x in range(max(0, int(nx - reach)), min(image.width, int(nx + reach) + 1)):
            if alpha[x, y] >= 128:
                key = ((x + 0.5) * dx + (y + 0.5) * dy, -math.hypot(x + 0.5 - nx, y + 0.5 - ny))
                if best is None or key > best[0]:
                    best = (key, (x, y))
    if best is None:
        raise RuntimeError("no solid pixel near the hotspot")
    return best[1]


def render(style, role, size, frame=0):
    """(RGBA picture, hotspot) of one role at one size."""
    grid = style.grid(size)
    m = Metrics(grid, style.rim_total(grid))
    shape = SHAPES[role](m)
    surf, ctx = raster.surface(grid, grid, antialias=style.antialias)
    ctx.set_line_join(style.join)
    ctx.set_miter_limit(3.2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    extents = _extents(ctx, shape.parts, m)
    style.under(ctx, role, m, shape)
    _paint_parts(ctx, style, m, shape.parts, extents)
    for mark in shape.marks:
        _draw(ctx, mark, style.paint(mark.paint, m, extents))
    style.decorate(ctx, role, m, extents)
    if shape.busy:
        style.busy(ctx, m, *shape.busy, frame)
    image = _inner_line(raster.to_image(surf), style, m, shape.parts)
    image = style.finish(image, m)
    scale = size // grid
    if scale > 1:
        image = image.resize((size, size), Image.Resampling.NEAREST)
    return image, find_hotspot(image, shape.hotspot, scale)
