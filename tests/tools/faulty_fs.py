#!/usr/bin/python3
"""A read-only FUSE file system over a folder whose reads can fail.

Usage: faulty_fs.py SOURCE MOUNTPOINT RULE...
A RULE is NAME:KIND:OFFSET. KIND "short" ends the reads of NAME at OFFSET
(later reads give no bytes) while its size stays the real one, as a network
file system or a file cut short while it is read does; KIND "eio" fails reads
that reach OFFSET with EIO. Runs in the foreground until unmounted.
"""
import errno
import os
import sys

import fusepy


class FaultyFs(fusepy.Operations):
    def __init__(self, source, rules):
        self.source = source
        self.rules = rules

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except FileNotFoundError:
            raise fusepy.FuseOSError(errno.ENOENT)
        keys = ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid",
                "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + sorted(os.listdir(self._path(path)))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise fusepy.FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        rule = self.rules.get(path.lstrip("/"))
        if rule is not None:
            kind, at = rule
            if kind == "eio" and offset + size > at:
                raise fusepy.FuseOSError(errno.EIO)
            if kind == "short":
                size = max(0, min(size, at - offset))
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    source, mountpoint = sys.argv[1], sys.argv[2]
    rules = {}
    for rule in sys.argv[3:]:
        name, kind, offset = rule.rsplit(":", 2)
        rules[name] = (kind, int(offset))
    # direct_io: every read reaches the file system, as on a network share.
    fusepy.FUSE(FaultyFs(source, rules), mountpoint, foreground=True, ro=True,
                direct_io=True, allow_other=True)


if __name__ == "__main__":
    main()
