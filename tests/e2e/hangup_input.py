#!/usr/bin/env python3
"""Runs a program with its standard input on a pseudo-terminal whose other side closes
while the program is blocked reading it, as when the terminal of a run with SIGHUP ignored
(nohup) goes away: that read fails with EIO.

hangup_input.py DIR ANSWERS PROMPT PROGRAM [ARG...]: runs PROGRAM in DIR with stdout and
stderr into DIR/stdout and DIR/stderr, types ANSWERS (with \\n for line ends), waits until
DIR/stdout ends with PROMPT and the program is blocked reading standard input, closes the
terminal and prints the exit code. Exits 77 where a blocked read cannot be recognised."""
import os
import platform
import signal
import subprocess
import sys
import time

READ_SYSCALL = {"x86_64": 0, "aarch64": 63}


def blocked_reading_stdin(pid):
    """Whether the process is inside read(0, ...): /proc/PID/syscall names the call and its
    first argument. Only a read that is waiting when the terminal goes fails with EIO; one
    that starts after it finds the end of input."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    return (len(fields) >= 2 and fields[0] == str(READ_SYSCALL[platform.machine()])
            and int(fields[1], 16) == 0)


def ends_with(path, text):
    try:
        with open(path, "rb") as f:
            return f.read().endswith(text)
    except OSError:
        return False


def wait_until(condition, timeout_s):
    deadline = time.monotonic() + timeout_s
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def main():
    if platform.machine() not in READ_SYSCALL or not os.path.exists("/proc/self/syscall"):
        print("SKIP: cannot see which system call a process is in", file=sys.stderr)
        return 77
    folder, answers, prompt, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    stdout_path = os.path.join(folder, "stdout")
    master, slave = os.openpty()
    with open(stdout_path, "wb") as out, \
            open(os.path.join(folder, "stderr"), "wb") as err:
        child = subprocess.Popen(
            command, cwd=folder, stdin=slave, stdout=out, stderr=err,
            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    os.close(slave)
    try:
        os.write(master, answers.encode().decode("unicode_escape").encode())
        # A read blocked at an earlier prompt looks the same as the one wanted: the typed
        # answers reach it a moment after they are written.
        if not wait_until(lambda: ends_with(stdout_path, prompt.encode())
                          and blocked_reading_stdin(child.pid), 15):
            print(f"FAIL: the program never blocked reading standard input after {prompt!r}",
                  file=sys.stderr)
            child.kill()
            child.wait()
            return 1
    finally:
        os.close(master)
    try:
        code = child.wait(timeout=15)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        print("FAIL: the program did not end after its terminal went", file=sys.stderr)
        return 1
    print(code)
    return 0


if __name__ == "__main__":
    sys.exit(main())
