#!/usr/bin/env python3
"""Starts the game again and again with its X server (an Xvfb of its own) killed a few
milliseconds in, and counts how each start ended. A measurement, not a test: where a start
crashes, the stack of its core dump (through gdb, when installed) is printed once per place.

  server_lost_at_start.py BIN_DIR [STARTS] [FIRST_MS] [LAST_MS]

The kill times are spread evenly from FIRST_MS to LAST_MS (default 50 starts, 5 to 40 ms).
"""
import collections
import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def start_server(number):
    """An Xvfb on display :number, far above the numbers other X tests take, so that no other
    server comes up under the same name once this one is killed; back once it takes clients."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp", "-displayfd", str(write_end)],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    said = b""
    while not said.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start on :%d" % number)
        said += chunk
    os.close(read_end)
    return server, ":" + said.decode().strip()


def free_display(number):
    while os.path.exists("/tmp/.X%d-lock" % number):
        number += 1
    return number


def allow_core():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def stack_of(game, core):
    """The core's stack, one frame a line, with no addresses that change from run to run: a
    frame in a library without symbols is named by its offset in the library's file."""
    if not shutil.which("gdb"):
        return "(no gdb for the stack)"
    out = subprocess.run(["gdb", "-batch", "-nx", "-ex", "bt", "-ex", "info proc mappings", game, core],
                         capture_output=True, text=True).stdout
    bases = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 5 and parts[0].startswith("0x") and parts[4].startswith("/"):
            bases.setdefault(os.path.basename(parts[4]), int(parts[0], 16))
    frames = []
    for line in out.splitlines():
        match = re.match(r"#(\d+)\s+(?:(0x[0-9a-f]+) in )?(.*)", line)
        if not match or any(f.startswith("#%s " % match.group(1)) for f in frames):
            continue
        number, address, rest = match.groups()
        unknown = re.match(r"\?\? \(\) from (\S+)", rest)
        if unknown and address:
            library = os.path.basename(unknown.group(1))
            base = next((b for name, b in bases.items() if name.startswith(library)), None)
            rest = "%s+%#x" % (library, int(address, 16) - base) if base is not None else rest
        else:
            rest = re.sub(r"0x[0-9a-f]+", "...", rest)
        frames.append("#%s %s" % (number, rest))
    return "\n".join(frames)


def main():
    bin_dir = sys.argv[1]
    starts = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    first = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    last = float(sys.argv[4]) if len(sys.argv) > 4 else 40.0
    game = os.path.abspath(os.path.join(bin_dir, "grimwatch"))
    outcomes = collections.Counter()
    stacks = collections.defaultdict(list)
    number = 700
    for i in range(starts):
        delay = first + (last - first) * i / max(1, starts - 1)
        number = free_display(number + 1)
        with tempfile.TemporaryDirectory() as work:
            server, display = start_server(number)
            env = dict(os.environ, DISPLAY=display)
            game_run = subprocess.Popen([game], cwd=work, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, preexec_fn=allow_core)
            time.sleep(delay / 1000)
            server.kill()
            server.wait()
            try:
                output, _ = game_run.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                if shutil.which("gdb"):
                    print("still running at %.1f ms (DISPLAY %s):" % (delay, display))
                    print(subprocess.run(["gdb", "-batch", "-nx", "-p", str(game_run.pid),
                                          "-ex", "thread apply all bt 8"],
                                         capture_output=True, text=True).stdout[-3000:])
                game_run.kill()
                output, _ = game_run.communicate()
                outcomes["still running 10 s later"] += 1
                continue
            text = output.decode(errors="replace")
            status = game_run.returncode
            if status < 0:
                what = "killed by %s" % signal.Signals(-status).name
                cores = glob.glob(os.path.join(work, "core*"))
                if cores:
                    stacks[stack_of(game, cores[0])].append(round(delay, 1))
            elif status == 1 and "cannot open the game's window" in text:
                what = "status 1, \"%s\"" % re.sub(r":\d+", ":N", next(
                    line for line in text.splitlines() if "cannot open the game's window" in line))
            elif status == 0 and not text.strip():
                what = "status 0, silent (the window was open)"
            else:
                what = "status %d: %s" % (status, text.strip().splitlines()[-1] if text.strip() else "silent")
            outcomes[what] += 1
    print("%d starts, the server killed %.0f to %.0f ms in:" % (starts, first, last))
    for what, count in outcomes.most_common():
        print("  %3d  %s" % (count, what))
    for stack, delays in stacks.items():
        print("\ncrashed %d times (killed at %s ms):\n%s" % (len(delays), delays, stack))


if __name__ == "__main__":
    main()
