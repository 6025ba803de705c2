"""Small X helpers for the window tests: a window manager's close, and a colour on screen.

  x_tools.py wm-close WINDOW        asks the window to close (WM_DELETE_WINDOW), as a window
                                    manager does
  x_tools.py shows R G B Y0 Y1      reads an xwd dump of the root window on standard input;
                                    status 0 when a pixel of that colour lies in screen rows
                                    Y0 to Y1 - 1
"""
import ctypes
import struct
import sys


def wm_close(window):
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    d = x.XOpenDisplay(None)
    if not d:
        return 1
    e = Event()
    e.xclient.type = 33  # ClientMessage
    e.xclient.window = window
    e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
    x.XFlush(d)
    return 0


def shows(r, g, b, y0, y1):
    data = sys.stdin.buffer.read()
    h = struct.unpack(">25I", data[:100])
    header_size, height, byte_order, bpp, bytes_per_line = h[0], h[5], h[7], h[11], h[12]
    masks, ncolors = h[14:17], h[19]
    if bpp != 32:
        return 2
    value = 0
    for mask, c in zip(masks, (r, g, b)):
        value |= (c << ((mask & -mask).bit_length() - 1)) & mask
    pixel = value.to_bytes(4, "little" if byte_order == 0 else "big")
    pattern = pixel[:3] if byte_order == 0 else pixel[1:]
    first = header_size + ncolors * 12
    rows = data[first + max(y0, 0) * bytes_per_line:first + min(y1, height) * bytes_per_line]
    at = rows.find(pattern)
    while at != -1:
        if at % 4 == (0 if byte_order == 0 else 1):
            return 0
        at = rows.find(pattern, at + 1)
    return 1


if __name__ == "__main__":
    if sys.argv[1] == "wm-close":
        sys.exit(wm_close(int(sys.argv[2], 0)))
    sys.exit(shows(*map(int, sys.argv[2:7])))
