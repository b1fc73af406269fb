# SPDX-License-Identifier: MIT
"""Failures that come only at the very end of a run: the disk refusing to
flush a file rewritten in place, and a break while --help waits to be
read."""

import fcntl
import os
import shutil
import signal
import subprocess
import time

import pytest

from conftest import BREAK_STATUS, UTF8, cp866, crlf, file_stop, linux_only, run, tool_path

pytestmark = linux_only("an LD_PRELOAD shim and the size of a pipe are Linux's own")

# An fsync that always fails as a disk whose write went wrong does.
FAILING_FSYNC = """\
#include <errno.h>
int fsync(int descriptor) {
  (void)descriptor;
  errno = EIO;
  return -1;
}
"""

TEXT = crlf("Под окном  росла старая   берёза,", "  и ветер  качал её ветви.", "", "", "Ночью было тихо.")


@pytest.mark.skipif(shutil.which("gcc") is None, reason="gcc is missing: the shim cannot be built")
@pytest.mark.skipif(os.environ.get("ZELTU_SANITIZED") == "1",
                    reason="the sanitizer runtime wants to be the first library loaded, before any LD_PRELOAD")
@pytest.mark.parametrize("tool, parameters", [("zeltu1", []), ("zeltu4", ["-n", "3"])])
def test_a_failed_flush_of_the_rewritten_file_keeps_the_old_one(scratch, tool, parameters):
    (scratch / "fsync_fails.c").write_text(FAILING_FSYNC)
    subprocess.run(["gcc", "-shared", "-fPIC", "-o", "fsync_fails.so", "fsync_fails.c"], cwd=scratch, check=True)
    (scratch / "a.txt").write_bytes(TEXT)
    # Without the shim the run rewrites the file, so an unchanged file
    # below is the failure's doing.
    (scratch / "b.txt").write_bytes(TEXT)
    assert run(tool, "-q", *parameters, "-i", "b.txt", cwd=scratch).returncode == 0
    assert (scratch / "b.txt").read_bytes() != TEXT
    (scratch / "b.txt").unlink()

    result = run(tool, "-q", *parameters, "-i", "a.txt", cwd=scratch,
                 env={"LD_PRELOAD": str(scratch / "fsync_fails.so")})

    assert result.returncode == 160, result
    assert file_stop(160, tool, "a.txt", "ошибка записи на устройство").fullmatch(result.stdout), result.stdout
    assert (scratch / "a.txt").read_bytes() == TEXT
    assert sorted(os.listdir(scratch)) == ["a.txt", "fsync_fails.c", "fsync_fails.so"]


def test_a_break_while_help_waits_for_its_reader_ends_the_run(scratch):
    reading, writing = os.pipe()
    try:
        fcntl.fcntl(writing, getattr(fcntl, "F_SETPIPE_SZ", 1031), 4096)
        os.write(writing, b"x" * 4000)  # room for less than the help text
        program = subprocess.Popen([tool_path("zeltu5"), "--help"], cwd=scratch, stdin=subprocess.DEVNULL,
                                   stdout=writing, stderr=subprocess.PIPE, env={**os.environ, **UTF8},
                                   start_new_session=True)
        os.close(writing)
        writing = -1
        time.sleep(0.3)
        assert program.poll() is None, "--help did not wait for its reader"
        program.send_signal(signal.SIGINT)
        try:
            status = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
            raise AssertionError("--help still ran 10 s after the break")
        program.stderr.close()
        assert status == 255
    finally:
        os.close(reading)
        if writing >= 0:
            os.close(writing)
