"""The page's pictures and the application icon have the sizes, frames, timing and alpha the page
and the Windows resource expect."""
import os
import sys
import unittest

from PIL import Image, ImageSequence

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else "."
ASSETS = os.path.join(ROOT, "page", "assets")
PACK_ORDER = ("tamsel-glow", "neon-arcade", "pixel-pop", "kawaii-paw", "midnight", "spooky")
# id -> GIF frame delays in ms
PREVIEW_DELAYS = {pack: [80] * 12 for pack in PACK_ORDER}
PREVIEW_DELAYS["pixel-pop"] = [160, 80] * 4


def frames_of(sheet, edge):
    return [sheet.crop((i * edge, 0, (i + 1) * edge, edge)) for i in range(sheet.width // edge)]


class Covers(unittest.TestCase):
    def test_each_pack_has_a_cover_with_four_pointers(self):
        for pack in PACK_ORDER:
            with self.subTest(pack=pack), Image.open(os.path.join(ASSETS, "packs", pack, "cover.png")) as im:
                self.assertEqual((im.format, im.size), ("PNG", (480, 270)))
                rgb = im.convert("RGB")
                ground = rgb.getpixel((0, 0))
                # Columns that differ from the plain ground form the pointers: count the runs.
                busy_cols = [any(rgb.getpixel((x, y)) != ground for y in range(270)) for x in range(480)]
                runs = sum(1 for x in range(1, 480) if busy_cols[x] and not busy_cols[x - 1])
                self.assertEqual(runs, 4)


class Previews(unittest.TestCase):
    def test_each_busy_preview_loops_forever_with_its_rhythm(self):
        for pack, delays in PREVIEW_DELAYS.items():
            path = os.path.join(ASSETS, "previews", f"{pack}-wait.gif")
            with self.subTest(pack=pack), Image.open(path) as im:
                self.assertEqual((im.format, im.size), ("GIF", (128, 128)))
                self.assertEqual(im.info.get("loop"), 0)
                got, pictures = [], []
                for frame in ImageSequence.Iterator(im):
                    got.append(frame.info["duration"])
                    pictures.append(frame.convert("RGBA"))
                self.assertEqual(got, delays)
                for picture in pictures:
                    alpha = picture.getchannel("A")
                    self.assertEqual(alpha.getextrema(), (0, 255), "needs clear and solid pixels")
                # It animates: no two neighbouring frames are the same picture.
                for a, b in zip(pictures, pictures[1:] + pictures[:1]):
                    self.assertNotEqual(a.tobytes(), b.tobytes())


class SpriteSheets(unittest.TestCase):
    def test_sparkle_burst_fades_out_to_nothing(self):
        with Image.open(os.path.join(ASSETS, "sparkle-burst.png")) as im:
            self.assertEqual((im.mode, im.size), ("RGBA", (1024, 128)))
            frames = frames_of(im, 128)
        self.assertEqual(frames[7].getchannel("A").getextrema(), (0, 0))
        for f in frames[:7]:
            self.assertGreater(f.getchannel("A").getextrema()[1], 0)
        # The ring widens: each frame's drawing reaches further from the centre.
        spans = [f.getchannel("A").point(lambda a: 255 if a > 24 else 0).getbbox() for f in frames[:7]]
        widths = [b[2] - b[0] for b in spans]
        self.assertEqual(widths, sorted(widths))
        self.assertLess(widths[0], widths[-1])

    def test_trail_dot_shrinks_and_fades_but_never_vanishes(self):
        with Image.open(os.path.join(ASSETS, "trail-dot.png")) as im:
            self.assertEqual((im.mode, im.size), ("RGBA", (256, 32)))
            frames = frames_of(im, 32)
        peaks = [f.getchannel("A").getextrema()[1] for f in frames]
        self.assertEqual(peaks, sorted(peaks, reverse=True))
        self.assertTrue(0 < peaks[7] < 48, peaks[7])
        r, g, b, _ = frames[0].getpixel((16, 20))
        self.assertGreater(r, g, "pink")


class AppIcon(unittest.TestCase):
    def test_icon_carries_every_size(self):
        with Image.open(os.path.join(ROOT, "src", "win32", "app.ico")) as im:
            self.assertEqual(sorted(s[0] for s in im.ico.sizes()), [16, 20, 24, 32, 40, 48, 64, 256])
            for size in im.ico.sizes():
                self.assertEqual(im.ico.getimage(size).convert("RGBA").getchannel("A").getextrema(), (0, 255))


if __name__ == "__main__":
    unittest.main()
