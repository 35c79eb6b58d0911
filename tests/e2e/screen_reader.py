#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader's side of the test: finds the player through AT-SPI, presses
# its buttons and sets its sliders as Orca would, and reads back what the
# window and the bus say. Run by screen_reader.sh.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def wait_for(test, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        value = test()
        if value:
            return value
        # Events reach their listeners here.
        while GLib.MainContext.default().iteration(False):
            pass
        time.sleep(0.05)
    return test()


value_events = []


def on_value(event):
    if event.type == "object:property-change:accessible-value":
        value_events.append((event.source.name, event.source.getRoleName()))





def application(name):
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == name:
                return a
        return None
    return wait_for(look)


def find(root, role, name):
    return pyatspi.findDescendant(root, lambda n: n.getRoleName() == role and n.name == name)


def press(root, name):
    button = find(root, "push button", name)
    check(button is not None, "no button " + name)
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(names == ["Press", "SetFocus"], "%s has the actions %s" % (name, names))
    action.doAction(0)


def text_of(root, name):
    box = find(root, "text", name)
    t = box.queryText()
    return t.getText(0, t.characterCount)


def bus(*args):
    r = subprocess.run(["playerctl", "-p", "mp3player", *args], capture_output=True, text=True)
    return r.stdout.strip()


app = application("mp3player")
check(app is not None, "the player is not on the accessibility bus")
if app is None:
    sys.exit(1)
wait_for(lambda: bus("status") == "Playing")
# The opening slides the thumbs in; the volume thumb rests at 101 when it is done.
thumb = find(app, "slider", "Volume").queryComponent()
top = app.getChildAtIndex(0)
check(top.getRoleName() == "frame", "the top-level is a %s" % top.getRoleName())
check(top.name == "MP3 player", "the top-level is named %r" % top.name)
window = top.queryComponent()


def thumb_top():
    return thumb.getExtents(pyatspi.DESKTOP_COORDS).y - window.getExtents(pyatspi.DESKTOP_COORDS).y


check(wait_for(lambda: thumb_top() == 101), "the opening left the volume thumb at %d" % thumb_top())


def descendants(node):
    for i in range(node.childCount):
        c = node.getChildAtIndex(i)
        if c is not None:
            yield c
            yield from descendants(c)


# The skin's pictures are decorations, out of the tree; all that stays has a name.
unnamed = [c.getRoleName() for c in descendants(app) if not c.name]
check(not unnamed, "unnamed objects: %s" % unnamed)
images = sorted(c.name for c in descendants(app) if c.getRoleName() == "image")
check(images == ["Left level", "Oscilloscope", "Right level"], "the images are %s" % images)

# As Orca listens, once the player is there: Qt's bridge sends the change of a
# value as the property change, once anyone listens for value changes.
pyatspi.Registry.registerEventListener(on_value, "object:value-changed",
                                       "object:property-change:accessible-value")

press(app, "Pause")
check(wait_for(lambda: bus("status") == "Paused"), "Pause did not pause: " + bus("status"))
press(app, "Play")
check(wait_for(lambda: bus("status") == "Playing"), "Play did not resume: " + bus("status"))

volume = find(app, "slider", "Volume").queryValue()
check((volume.minimumValue, volume.maximumValue) == (0, 100), "volume range %s..%s" % (volume.minimumValue, volume.maximumValue))
del value_events[:]
volume.currentValue = 40
check(wait_for(lambda: ("Volume", "slider") in value_events),
      "no value-changed event from the volume slider: %s" % value_events)
check(wait_for(lambda: text_of(app, "Volume") == "40"), "the volume number shows " + text_of(app, "Volume"))
check(volume.currentValue == 40, "the volume reads %s" % volume.currentValue)
check(bus("volume") == "0.400000", "the bus hears volume " + bus("volume"))

seek = find(app, "slider", "Seek position").queryValue()
check(wait_for(lambda: seek.maximumValue == 20), "seek range up to %s" % seek.maximumValue)
seek.currentValue = 10
# Playback goes on from there; the opening may still be moving the thumb when the reader reads it.
check(wait_for(lambda: text_of(app, "Elapsed time") in ("0:10", "0:11", "0:12")),
      "elapsed " + text_of(app, "Elapsed time"))
check(wait_for(lambda: 10 <= seek.currentValue <= 12), "the seek slider reads %s" % seek.currentValue)
# Playback itself moves the seek thumb on, and says so.
del value_events[:]
check(wait_for(lambda: ("Seek position", "slider") in value_events),
      "no value-changed event from the seek slider while playing: %s" % value_events)

press(app, "Stop")
check(wait_for(lambda: bus("status") == "Stopped"), "Stop did not stop: " + bus("status"))
check(seek.currentValue == 0, "after Stop the seek slider reads %s" % seek.currentValue)

press(app, "Choose folder")
dialog = wait_for(lambda: find(app, "dialog", "Выберите папку..."))
check(dialog is not None, "Choose folder opened no folder dialog")
if dialog is not None:
    press(dialog, "Cancel")
    check(wait_for(lambda: find(app, "dialog", "Выберите папку...") is None), "the dialog stayed")

press(app, "Close")
sys.exit(1 if failures else 0)
