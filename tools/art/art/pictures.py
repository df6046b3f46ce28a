"""The page's pictures: pack covers, busy previews and the two effect sprite sheets."""
import io
import math

import cairo
from PIL import Image

from . import raster
from .app_icon import star
from .brand import ACCENT, LIME

COVER_SIZE = (480, 270)
COVER_ROLES = ("Arrow", "Hand", "IBeam", "Wait")  # normal, link, text, busy
CARD_BACKGROUND = (20, 20, 22)  # the page's card colour, under the preview's soft edges


def cover(pictures_by_size, background):
    """pictures_by_size: {size: [picture per COVER_ROLES]}. The largest size whose four pointers
    fit side by side with even gaps is used as drawn, never resampled."""
    w, h = COVER_SIZE
    gap = 16

    def boxes(size):
        return [p.getchannel("A").getbbox() for p in pictures_by_size[size]]

    def fits(size):
        b = boxes(size)
        return (sum(x1 - x0 for x0, _, x1, _ in b) + gap * (len(b) + 1) <= w
                and all(y1 - y0 <= h - 2 * gap for _, y0, _, y1 in b))
    size = max(s for s in pictures_by_size if fits(s))
    b = boxes(size)
    spare = w - sum(x1 - x0 for x0, _, x1, _ in b)
    space = spare / (len(b) + 1)
    out = Image.new("RGBA", COVER_SIZE, background + (255,))
    x = space
    for picture, (x0, y0, x1, y1) in zip(pictures_by_size[size], b):
        out.alpha_composite(picture, (round(x) - x0, (h - (y1 - y0)) // 2 - y0))
        x += (x1 - x0) + space
    return out


def preview_gif(frames, delays):
    """GIF keeps one transparent index and no partial alpha: soft edges are blended onto the
    card colour the page shows them on, and the faintest pixels are dropped."""
    flat = []
    for frame in frames:
        rgb = raster.on_background(frame, CARD_BACKGROUND).convert("RGB")
        flat.append((rgb, frame.getchannel("A")))
    strip = Image.new("RGB", (frames[0].width * len(frames), frames[0].height))
    for i, (rgb, _) in enumerate(flat):
        strip.paste(rgb, (i * frames[0].width, 0))
    palette = strip.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    transparent = 255
    out = []
    for rgb, alpha in flat:
        p = rgb.quantize(palette=palette, dither=Image.Dither.NONE)
        clear = alpha.point(lambda a: 255 if a < 72 else 0)
        p.paste(transparent, mask=clear)
        out.append(p)
    data = io.BytesIO()
    out[0].save(data, format="GIF", save_all=True, append_images=out[1:], duration=list(delays),
                loop=0, transparency=transparent, disposal=2, optimize=False)
    return data.getvalue()


def sparkle_burst():
    """Eight 128 px frames: a thin ring widens while pink and lime stars fly out and fade."""
    frames = 8
    surf, ctx = raster.surface(128 * frames, 128)
    for f in range(frames - 1):  # the last frame stays empty
        t = f / (frames - 1)
        cx, cy = f * 128 + 64, 64
        fade = 1 - t
        ctx.new_path()
        ctx.arc(cx, cy, 10 + 40 * t, 0, 2 * math.pi)
        ctx.set_source_rgba(*raster.hex_rgb("#ffffff"), 0.85 * fade)
        ctx.set_line_width(2.5 - 1.5 * t)
        ctx.stroke()
        for k in range(8):
            a = k * math.pi / 4 + math.pi / 8
            d = 14 + 42 * t + (6 if k % 2 else 0) * t
            colour = ACCENT if k % 2 == 0 else LIME
            outer = (11 if k % 2 == 0 else 8) * (1 - 0.55 * t)
            ctx.new_path()
            star(ctx, cx + d * math.cos(a), cy + d * math.sin(a), outer, outer * 0.28)
            ctx.set_source_rgba(*raster.hex_rgb(colour), fade ** 0.8)
            ctx.fill()
    return raster.to_image(surf)


def trail_dot():
    """Eight 32 px frames: a pink glowing dot that shrinks and fades, last one nearly gone."""
    frames = 8
    surf, ctx = raster.surface(32 * frames, 32)
    for f in range(frames):
        t = f / (frames - 1)
        cx, cy = f * 32 + 16, 16
        r = 13 - 9 * t
        peak = 1 - 0.93 * t
        grad = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
        grad.add_color_stop_rgba(0, 1, 1, 1, peak)
        grad.add_color_stop_rgba(0.3, *raster.hex_rgb(ACCENT), peak)
        grad.add_color_stop_rgba(1, *raster.hex_rgb(ACCENT), 0)
        ctx.new_path()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(grad)
        ctx.fill()
    return raster.to_image(surf)
