"""A sheet of every cursor of every pack at every size, on light and dark grounds, with the
hotspot marked by a red cross-hair. For looking at, not shipped."""
from PIL import Image, ImageDraw

from .geometry import CURSOR_ROLES

SIZE_STEPS = (32, 48, 64, 96, 128)
CELL = 136
GROUNDS = ((236, 236, 236), (24, 24, 28))


def sheet(rendered):
    """rendered: {pack id: {role: {size: (picture, hotspot)}}}"""
    rows = len(rendered) * len(GROUNDS) * len(SIZE_STEPS)
    out = Image.new("RGBA", (CELL * len(CURSOR_ROLES), CELL * rows), (128, 128, 128, 255))
    draw = ImageDraw.Draw(out)
    row = 0
    for pack, roles in rendered.items():
        for ground in GROUNDS:
            for size in SIZE_STEPS:
                for col, role in enumerate(CURSOR_ROLES):
                    picture, (hx, hy) = roles[role][size]
                    x, y = col * CELL, row * CELL
                    draw.rectangle([x + 1, y + 1, x + CELL - 2, y + CELL - 2], fill=ground + (255,))
                    ox, oy = x + (CELL - size) // 2, y + (CELL - size) // 2
                    out.alpha_composite(picture, (ox, oy))
                    draw.line([ox + hx - 4, oy + hy, ox + hx - 2, oy + hy], fill=(255, 0, 0, 255))
                    draw.line([ox + hx + 2, oy + hy, ox + hx + 4, oy + hy], fill=(255, 0, 0, 255))
                    draw.line([ox + hx, oy + hy - 4, ox + hx, oy + hy - 2], fill=(255, 0, 0, 255))
                    draw.line([ox + hx, oy + hy + 2, ox + hx, oy + hy + 4], fill=(255, 0, 0, 255))
                row += 1
    return out
