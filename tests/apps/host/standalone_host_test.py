#!/usr/bin/env python3
"""The standalone program as a person starts it: the real tavrelion-host on a
display of its own (Xvfb), on JACK's dummy driver or with no audio device at
all, with a home folder of its own. Each test starts what it needs and ends
it again; a machine without Xvfb, xdotool or jackd skips with the reason.

usage: standalone_host_test.py PATH-TO-tavrelion-host
Set TAV_STANDALONE_PNG to a file name to keep a screenshot of the window.
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

HOST = None
TITLE = "Tavrelion"
SKIP = 77  # ctest's SKIP_RETURN_CODE for this test


def wait_for(predicate, seconds, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


class Display:
    """An Xvfb server on a free display number, without a window manager."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        # A window manager makes these atoms before any program starts, and JUCE only looks them up:
        # without them its windows would not take a close request. -noreset keeps them.
        x11, display = open_x11(self.name)
        for atom in (b"WM_PROTOCOLS", b"WM_DELETE_WINDOW", b"WM_TAKE_FOCUS", b"_NET_WM_PING"):
            x11.XInternAtom(display, atom, 0)
        x11.XCloseDisplay(display)

    def close(self):
        stop(self.process)


class Jack:
    """A JACK server of its own name on the dummy driver: no sound card needed."""

    def __init__(self, env):
        self.name = "tavtest%d" % os.getpid()
        self.process = subprocess.Popen(
            ["jackd", "-n", self.name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "512"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # jack_wait (of the same package) answers once the server takes clients.
        ready = subprocess.run(["jack_wait", "-s", self.name, "-w", "-t", "10"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not ready or self.process.poll() is not None:
            self.close()
            raise RuntimeError("jackd did not start")

    def close(self):
        stop(self.process)


def stop(process, seconds=10):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def open_x11(display_name):
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open " + display_name)
    return x11, display


def request_close(display_name, window):
    """What a window manager's close button sends: WM_DELETE_WINDOW in a WM_PROTOCOLS message."""
    x11, display = open_x11(display_name)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class Host:
    """One run of the program in the given home, on the given display and audio."""

    def __init__(self, home, display, jack_server):
        self.display = display
        env = {k: v for k, v in os.environ.items() if not k.startswith(("JACK_", "XDG_", "DISPLAY"))}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), DISPLAY=display.name,
                   # Never start a server of our own: with none named, there is no JACK device at all.
                   JACK_NO_START_SERVER="1",
                   JACK_DEFAULT_SERVER=jack_server or "tavtest-none-%d" % os.getpid())
        self.env = env
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([HOST], env=env, stdout=self.output, stderr=subprocess.STDOUT)

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool"] + list(arguments), env=self.env, capture_output=True, text=True)
        return result.stdout.split()

    def windows(self):
        """The program's visible top-level windows with its exact title."""
        return self.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE)

    def wait_for_window(self):
        found = wait_for(lambda: self.process.poll() is None and self.windows(), 60, 0.25)
        if not found:
            raise AssertionError("no window titled %r appeared; exit %r, output:\n%s"
                                 % (TITLE, self.process.poll(), self.text()))
        time.sleep(1.0)  # let it settle: a second window would show up by now
        return self.windows()

    def position(self, window):
        values = dict(line.split("=", 1) for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", window], env=self.env, capture_output=True,
            text=True).stdout.split())
        return int(values["X"]), int(values["Y"])

    def wait(self, seconds=30):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the program did not end within %d s; output:\n%s" % (seconds, self.text()))

    def text(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def screenshot(self):
        target = os.environ.get("TAV_STANDALONE_PNG")
        if target and shutil.which("import"):
            subprocess.run(["import", "-window", "root", target], env=self.env)

    def close(self):
        stop(self.process)
        self.output.close()


def find_file(home, name):
    for folder, _, files in os.walk(home):
        if name in files:
            return os.path.join(folder, name)
    return None


class StandaloneHostTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="tav-host-")
        self.display = Display()
        self.jack = None

    def tearDown(self):
        for host in getattr(self, "hosts", []):
            host.close()
        if self.jack:
            self.jack.close()
        self.display.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def start(self, with_jack=True):
        if with_jack and self.jack is None:
            self.jack = Jack(dict(os.environ))
        host = Host(self.home, self.display, self.jack.name if with_jack else None)
        self.hosts = getattr(self, "hosts", []) + [host]
        return host

    def audio_lines(self):
        log = find_file(self.home, TITLE + ".log")
        self.assertIsNotNone(log, "the program wrote no log")
        with open(log, errors="replace") as f:
            return [line for line in f.read().splitlines() if "AUDIO" in line]

    def test_on_jack_one_window_appears_with_its_title_and_the_audio_state_is_shown(self):
        host = self.start()
        self.assertEqual(len(host.wait_for_window()), 1)
        host.screenshot()
        # The device the program opened, as it reports it.
        self.assertTrue(wait_for(lambda: any("out:" in line for line in self.audio_lines()), 10),
                        self.audio_lines())
        host.process.send_signal(signal.SIGTERM)
        self.assertEqual(host.wait(), 0, host.text())

    def test_a_close_request_from_the_window_manager_ends_it_with_status_0(self):
        host = self.start()
        window = host.wait_for_window()[0]
        request_close(self.display.name, int(window))
        self.assertEqual(host.wait(), 0, host.text())

    def test_sigterm_ends_it_with_status_0(self):
        host = self.start()
        host.wait_for_window()
        host.process.send_signal(signal.SIGTERM)
        self.assertEqual(host.wait(), 0, host.text())

    def test_with_no_audio_device_at_all_it_still_opens_and_ends_cleanly(self):
        host = self.start(with_jack=False)
        self.assertEqual(len(host.wait_for_window()), 1)
        time.sleep(1.0)
        # No device was opened, so none is reported.
        self.assertFalse(any("out:" in line for line in self.audio_lines()), self.audio_lines())
        host.process.send_signal(signal.SIGTERM)
        self.assertEqual(host.wait(), 0, host.text())

    def test_the_settings_it_wrote_are_read_back_on_the_next_start(self):
        first = self.start()
        window = first.wait_for_window()[0]
        centred = first.position(window)
        first.xdotool("windowmove", window, "123", "77")
        self.assertTrue(wait_for(lambda: first.position(window) != centred, 5), "the window did not move")
        moved_to = first.position(window)
        time.sleep(0.5)
        first.process.send_signal(signal.SIGTERM)
        self.assertEqual(first.wait(), 0, first.text())

        settings = find_file(self.home, TITLE + ".xml")
        self.assertIsNotNone(settings, "no settings file was written")
        keys = {value.get("name") for value in ElementTree.parse(settings).getroot().iter("VALUE")}
        self.assertIn("AudioSetup", keys)
        self.assertIn("WindowX", keys)
        self.assertIn("WindowY", keys)

        second = self.start()
        window = second.wait_for_window()[0]
        self.assertEqual(second.position(window), moved_to)
        self.assertNotEqual(second.position(window), centred)
        second.process.send_signal(signal.SIGTERM)
        self.assertEqual(second.wait(), 0, second.text())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HOST = sys.argv.pop(1)
    missing = [tool for tool in ("Xvfb", "xdotool", "jackd") if shutil.which(tool) is None]
    if missing:
        print("SKIP: not installed: " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")
        sys.exit(SKIP)
    unittest.main(verbosity=2)
