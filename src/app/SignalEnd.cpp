// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SignalEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>

#include "app/Form1.h"
#include "engine/LocalPath.h"

namespace app {

namespace {

// Turns signals into ordinary events: the handler writes the signal's number to a pipe, and a
// notifier on the read end wakes the event loop, where the window can be touched. There the signal
// either starts the closing or ends the program at once.
int wakeFd = -1;  // the pipe's write end, for the handler alone

extern "C" void onSignal(int number) {
    // write() may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char byte = char(number);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
    errno = saved;
}

// The closing counts as running while one of these four timers is enabled.
bool closing(const Form1& form) {
    for (const SkinTimer* t : {form.УбрСоединение2, form.Timer3, form.УберИнструм, form.Timer4})
        if (t->Enabled()) return true;
    return false;
}

void endAtOnce(Form1& form) {
    form.VFmp3player1->Stop();
    // The window's unload waits for its dialog, which is closed as cancelled.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    form.Unload();
}

}  // namespace

bool endOnSignals(Form1& form) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        engine::complain(QStringLiteral("signals"), engine::reasonOf(errno));
        return false;
    }
    // Set before the handlers are installed below, so that none runs with the descriptor still -1.
    wakeFd = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form, fd = fds[0]] {
        char got[16];
        ssize_t n = 0;
        bool atOnce = false;
        // One wake can bring several signals, so the pipe is read until empty; it is non-blocking,
        // so the last read returns instead of hanging. SIGINT and SIGTERM read together end at
        // once.
        while ((n = ::read(fd, got, sizeof got)) > 0)
            for (ssize_t i = 0; i < n; ++i) atOnce = atOnce || got[i] != SIGINT;
        if (form.isUnloaded()) return;
        if (atOnce || closing(form))
            endAtOnce(form);
        else
            form.TransImg17_MouseDown(1, 0, 0, 0);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
    return true;
}

}  // namespace app
