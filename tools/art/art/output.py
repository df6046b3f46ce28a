"""Writing generated files whole or not at all, and only when their bytes change."""
import os
import tempfile


def write_file(path, data):
    """Atomic replace, so an interrupted build never leaves a half-written cursor behind."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def remove_others(folder, keep):
    """Drops files a previous build wrote that this build no longer produces."""
    for name in os.listdir(folder):
        if name not in keep and os.path.isfile(os.path.join(folder, name)):
            os.unlink(os.path.join(folder, name))
