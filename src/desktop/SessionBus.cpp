#include "desktop/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "desktop/Mpris.h"
#include "library/Opener.h"

namespace desktop {

namespace {

constexpr int kAnswerMs = 5000;

QDBusMessage handOverCall(const QString& path) {
    const QString service = QString::fromLatin1(Mpris::kService);
    const QString object = QString::fromLatin1(Mpris::kPath);
    if (path.isEmpty())
        return QDBusMessage::createMethodCall(
            service, object, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Checked here as the running player would, so a bad path raises it instead.
    const QString why = library::whyNotOpenable(absolute);
    if (!why.isEmpty()) {
        qWarning("mp3player: cannot open \"%s\": %s", qUtf8Printable(absolute),
                 qUtf8Printable(why));
        return handOverCall({});
    }
    if (QFileInfo(absolute).isDir()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, object, QStringLiteral("org.mp3player.Instance"), QStringLiteral("Open"));
        return call << absolute;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, object, QStringLiteral("org.mpris.MediaPlayer2.Player"),
        QStringLiteral("OpenUri"));
    return call << QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
}

bool claim(QDBusConnection& bus, const QString& name) {
    const auto reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

}  // namespace

QDBusConnection sessionBusIfAny() {
    // Without an address libdbus would autolaunch a bus of its own for the X display.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                       (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
    if (!named) return QDBusConnection(QStringLiteral("none"));
    return QDBusConnection::sessionBus();
}

bool handOverToRunning(QDBusConnection& bus, const QString& path) {
    if (!bus.isConnected()) return false;
    const QString name = QString::fromLatin1(Mpris::kService);
    if (!bus.interface()->isServiceRegistered(name).value()) return false;
    const QDBusMessage reply = bus.call(handOverCall(path), QDBus::Block, kAnswerMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    if (reply.errorName().startsWith(QLatin1String("org.mpris.MediaPlayer2.Error")) ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs")) {
        // The running player heard it and refused the path: it goes on as it was.
        qWarning("mp3player: %s", qUtf8Printable(reply.errorMessage()));
        return true;
    }
    qWarning("mp3player: the running player does not answer (%s); starting another",
             qUtf8Printable(reply.errorMessage()));
    return false;
}

void claimPlayerName(QDBusConnection& bus) {
    const QString name = QString::fromLatin1(Mpris::kService);
    if (!claim(bus, name))
        claim(bus, name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid()));
}

}  // namespace desktop
