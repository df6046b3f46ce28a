"""Cairo drawing surfaces handed over to Pillow, and the few pixel operations the styles share."""
import io

import cairo
from PIL import Image, ImageFilter


def surface(width, height, antialias=True):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY if antialias else cairo.ANTIALIAS_NONE)
    return surf, ctx


def to_image(surf):
    """Cairo keeps premultiplied BGRA in native (little-endian) order; Pillow reads that as BGRa."""
    surf.flush()
    w, h = surf.get_width(), surf.get_height()
    return Image.frombuffer("RGBA", (w, h), bytes(surf.get_data()), "raw", "BGRa",
                            surf.get_stride(), 1).copy()


def hex_rgb(code):
    code = code.lstrip("#")
    return tuple(int(code[i:i + 2], 16) / 255 for i in (0, 2, 4))


def glow(image, color, radius, strength):
    """A soft halo of the picture's silhouette, laid under it. Kept below half opacity so that a
    hotspot search for solid pixels never lands on the halo."""
    alpha = image.getchannel("A").filter(ImageFilter.GaussianBlur(radius))
    alpha = alpha.point(lambda a: min(110, int(a * strength)))
    halo = Image.new("RGBA", image.size, tuple(int(c * 255) for c in hex_rgb(color)) + (0,))
    halo.putalpha(alpha)
    return Image.alpha_composite(halo, image)


def on_background(image, rgb):
    base = Image.new("RGBA", image.size, rgb + (255,))
    return Image.alpha_composite(base, image)


def png_bytes(image):
    data = io.BytesIO()
    image.save(data, format="PNG", optimize=True)
    return data.getvalue()
