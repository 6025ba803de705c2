#!/usr/bin/env python3
"""Watches a window under X and reports how the frames it shows are paced.

Every drawing into the window reaches us as a DAMAGE event; after each one we read a few rows
of the window. A draw whose rows differ from the last ones shows a new frame; a draw that
changes nothing redraws a frame already shown. The hold time of a shown frame is the time to
the next shown frame. With --pid, the process's share of one core over the same span.

  frame_pace.py WINDOW [--seconds S] [--start-after N] [--rows F,F,...] [--pid PID]
                [--counter] [--json] [--ready FILE]

WINDOW is an X window id. --start-after waits (up to 150 s) for N shown frames within
one second before measuring, for a picture that only starts changing later (scene 2's fade).
--rows are heights as fractions of the window. --counter reads the probe's frame number from
the red and green of the window's centre pixel and lists the shown numbers, every hold time,
and the times (ms from the start) of the shown frames and of the draws that changed nothing.
--ready creates FILE once the window is watched, for a caller that must not change the picture
before then.
"""
import argparse
import ctypes
import json
import os
import select
import statistics
import sys
import time

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xdamage = ctypes.cdll.LoadLibrary("libXdamage.so.1")

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                              ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                              ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
xlib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

DAMAGE_RAW_RECTANGLES = 0
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p)]


class AnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 23)]


# A window that goes away mid-read is the program ending; the reads then just fail.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("window", type=lambda s: int(s, 0))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--start-after", type=int, default=0)
    parser.add_argument("--rows", default="0.02,0.4,0.98")
    parser.add_argument("--pid", type=int)
    parser.add_argument("--counter", action="store_true")
    parser.add_argument("--json", action="store_true")
    parser.add_argument("--ready")
    args = parser.parse_args()

    d = xlib.XOpenDisplay(None)
    if not d:
        sys.exit("frame_pace: no display")
    xlib.XSetErrorHandler(ERROR_HANDLER)
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(d, ctypes.byref(event_base), ctypes.byref(error_base)):
        sys.exit("frame_pace: the X server has no DAMAGE extension")
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not xlib.XGetGeometry(d, args.window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                             ctypes.byref(w), ctypes.byref(h), ctypes.byref(border),
                             ctypes.byref(depth)):
        sys.exit("frame_pace: no window %#x" % args.window)
    width, height = w.value, h.value
    rows = [min(height - 1, int(float(f) * height)) for f in args.rows.split(",")]
    xdamage.XDamageCreate(d, args.window, DAMAGE_RAW_RECTANGLES)
    xlib.XSync(d, 0)
    fd = xlib.XConnectionNumber(d)

    def read_row(row, x0=0, count=None):
        image = xlib.XGetImage(d, args.window, x0, row, count or width, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        im = XImage.from_address(image)
        data = bytes(im.data[:im.bytes_per_line])
        ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(im.destroy_image)(image)
        return data

    def look():
        return tuple(read_row(r) for r in rows)

    def counter():
        data = read_row(height // 2, width // 2, 1)
        if data is None:
            return None
        value = int.from_bytes(data[:4], "little")
        return ((value >> 16) & 255) | (((value >> 8) & 255) << 8)

    # Waits for DAMAGE events until `until`; gives the receipt time of the next draw. A draw
    # may come as several requests: its events end with a few quiet milliseconds.
    def next_draw(until):
        got = None
        while True:
            while xlib.XPending(d):
                event = AnyEvent()
                xlib.XNextEvent(d, ctypes.byref(event))
                if event.type == event_base.value and got is None:
                    got = time.monotonic()
            if got is not None:
                if not select.select([fd], [], [], 0.004)[0]:
                    return got
                continue
            left = until - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], left)

    last = look()
    if args.ready:
        open(args.ready, "w").close()
    if args.start_after:
        recent = []
        give_up = time.monotonic() + 150
        while len(recent) < args.start_after:
            t = next_draw(give_up)
            if t is None:
                sys.exit("frame_pace: the window's picture did not start changing")
            now = look()
            if now != last:
                recent = [r for r in recent if r > t - 1.0] + [t]
            last = now

    start = time.monotonic()
    cpu_start = cpu_seconds(args.pid) if args.pid else 0.0
    end = start + args.seconds
    draws, shown, numbers, unchanged = 0, [], [], []
    while True:
        t = next_draw(end)
        if t is None:
            break
        draws += 1
        now = look()
        if now != last:
            shown.append(t)
            if args.counter:
                numbers.append(counter())
        else:
            unchanged.append(t)
        last = now
    span = time.monotonic() - start
    cpu = (cpu_seconds(args.pid) - cpu_start) / span if args.pid else None

    holds = [(b - a) * 1000 for a, b in zip(shown, shown[1:])]
    report = {"seconds": round(span, 2), "draws": draws, "shown": len(shown),
              "draws_per_second": round(draws / span, 1)}
    if holds:
        report.update({
            "hold_median_ms": round(statistics.median(holds), 1),
            "hold_min_ms": round(min(holds), 1),
            "hold_max_ms": round(max(holds), 1),
            "within_28_39_percent": round(100 * sum(28 <= x <= 39 for x in holds) / len(holds), 1),
            "holds_over_50_ms": sum(x > 50 for x in holds)})
    if cpu is not None:
        report["cpu_percent_of_one_core"] = round(100 * cpu, 1)
    if args.counter:
        report["numbers"] = numbers
        report["holds_ms"] = [round(x, 1) for x in holds]
        report["shown_ms"] = [round((t - start) * 1000, 1) for t in shown]
        report["unchanged_ms"] = [round((t - start) * 1000, 1) for t in unchanged]
    if args.json:
        print(json.dumps(report))
    else:
        for key, value in report.items():
            print("%s: %s" % (key, value))


if __name__ == "__main__":
    main()
