"""What every pack style shares: colours by paint name, outline rims, optional inner line and
halo, and the rhythm of its busy animation."""
import cairo

from . import raster
from .render import outline_width


def rgba(code, alpha=1.0):
    return raster.hex_rgb(code) + (alpha,)


class Style:
    id = ""
    name = ""
    colours = {}          # paint name -> hex colour; "main" may be a gradient (two colours)
    rim_colour = "#000000"
    cover_background = (16, 16, 17)
    antialias = True
    join = cairo.LINE_JOIN_MITER
    frames = 12
    rates = (5,) * 12     # jiffies (1/60 s) per frame: 5 is the closest to 80 ms
    gif_delays = (80,) * 12
    halo = None           # (colour, radius in units, strength, from size)

    def grid(self, size):
        return size

    def rims(self, m):
        return [(rgba(self.rim_colour), m.rim)]

    def rim_total(self, size):
        return outline_width(size)

    def paint(self, kind, m, extents):
        colour = self.colours[kind]
        if isinstance(colour, tuple):
            x0, y0, x1, y1 = extents
            grad = cairo.LinearGradient(x0, y0, x1, y1)
            grad.add_color_stop_rgb(0, *raster.hex_rgb(colour[0]))
            grad.add_color_stop_rgb(1, *raster.hex_rgb(colour[1]))
            return grad
        return cairo.SolidPattern(*raster.hex_rgb(colour))

    def inner_line(self, m):
        return None

    def under(self, ctx, role, m, shape):
        """Anything painted beneath the outlined parts."""

    def decorate(self, ctx, role, m, extents):
        """Large-size details painted over the finished shape."""

    def busy(self, ctx, m, cx, cy, r, frame):
        raise NotImplementedError

    def finish(self, image, m):
        if self.halo and m.size >= self.halo[3]:
            colour, radius, strength, _ = self.halo
            return raster.glow(image, colour, radius * m.u, strength)
        return image
