#!/usr/bin/env python3
"""Packs the release folder into the portable archive: one top folder "Tamsel Cursors", entries in
sorted order, every entry with the same time and plain permissions, so that the same folder always
gives the same bytes."""
import sys
import time
import zipfile
from pathlib import Path

TOP = "Tamsel Cursors"


def entry(name: str, epoch: int, is_dir: bool) -> zipfile.ZipInfo:
    # Zip times are local calendar fields with two-second steps and start in 1980.
    fields = time.gmtime(max(epoch, 315532800))[:6]
    info = zipfile.ZipInfo(name + ("/" if is_dir else ""), date_time=fields)
    info.create_system = 0  # MS-DOS attributes: what Windows' own extractor expects
    info.external_attr = 0x10 if is_dir else 0x20
    info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
    return info


def main() -> None:
    folder, archive, epoch = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
    paths = sorted(folder.rglob("*"), key=lambda p: p.relative_to(folder).as_posix())
    partial = archive.with_name(archive.name + ".partial")
    with zipfile.ZipFile(partial, "w", compresslevel=9) as out:
        out.writestr(entry(TOP, epoch, True), b"")
        for path in paths:
            name = f"{TOP}/{path.relative_to(folder).as_posix()}"
            out.writestr(entry(name, epoch, path.is_dir()), b"" if path.is_dir() else path.read_bytes())
    partial.replace(archive)


if __name__ == "__main__":
    main()
