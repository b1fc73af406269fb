# SPDX-License-Identifier: MIT
"""Runs a command in the terminal it is started in, as a shell would run a
foreground job, and records what the tests compare afterwards: the
terminal's settings before and after, the command's pid and how it ended.

    in_tty.py RESULT-FILE COMMAND [ARGS...]
"""

import json
import os
import signal
import subprocess
import sys


def settings():
    with open("/dev/tty", "rb") as tty:
        return subprocess.run(["stty", "-g"], stdin=tty, capture_output=True, check=True).stdout.decode().strip()


def main():
    result_file, command = sys.argv[1], sys.argv[2:]
    before = settings()
    # The interrupt and quit keys reach the whole foreground group; only the
    # command acts on them.
    keys = (signal.SIGINT, signal.SIGQUIT)
    for key in keys:
        signal.signal(key, signal.SIG_IGN)
    child = subprocess.Popen(command, preexec_fn=lambda: [signal.signal(key, signal.SIG_DFL) for key in keys])
    with open(result_file + ".pid", "w") as f:
        f.write(str(child.pid))
    status = child.wait()
    after = settings()
    with open(result_file, "w") as f:
        json.dump({"status": status, "before": before, "after": after}, f)


main()
