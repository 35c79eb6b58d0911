#include "app/Startup.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace app {

void choosePlatform() {
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Whole scale factors keep the pixel art on the pixel grid.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

namespace {
// Stands in until the engine is linked.
class SilentPlayer : public engine::PlayerInterface {
  public:
    void TrackFile(const QString&) override {}
    void Play() override {}
    void Stop() override {}
    void Pause() override {}
    void Seek(qint32&) override {}
    void SetVolume(qint16) override {}
};
}  // namespace

std::unique_ptr<engine::PlayerInterface> makePlayer() {
    return std::make_unique<SilentPlayer>();
}

}  // namespace app
