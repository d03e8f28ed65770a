#!/usr/bin/python3
"""Reads the login screen over the AT-SPI bus as a screen reader does.

Run inside a virtual display and a private session bus. Starts the given test binary showing the
login, walks its accessible tree and prints one "role<TAB>name" line per node. Exit 77: the
accessibility bus could not be reached (the caller reports a skip); 1: the program never appeared.
"""
import os
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("pyatspi is missing", file=sys.stderr)
    sys.exit(77)

APP = "KovraTest"


def find_app(deadline):
    while time.time() < deadline:
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.name == APP and app.childCount > 0:
                    return app
        except Exception as error:  # the bus is still starting
            last = error
        time.sleep(0.3)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        print("%s\t%s" % (node.getRoleName(), node.name), flush=True)
        for child in node:
            walk(child, depth + 1)
    except Exception:
        pass


def main():
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    try:
        pyatspi.Registry.getDesktop(0)
    except Exception as error:
        print("no accessibility bus: %s" % error, file=sys.stderr)
        return 77
    child = subprocess.Popen(
        [sys.argv[1], "--gtest_also_run_disabled_tests", "--gtest_filter=LoginOverTheBus.DISABLED_ShowsTheLogin"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        app = find_app(time.time() + 30)
        if app is None:
            print("the login never appeared on the bus", file=sys.stderr)
            if child.poll() is not None:
                sys.stderr.write(child.stderr.read().decode(errors="replace"))
            return 1
        time.sleep(0.5)
        walk(app)
        return 0
    finally:
        child.kill()
        child.wait()


sys.exit(main())
