// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "FakePlayer.h"
#include "app/Form1.h"
#include "app/SkinTimer.h"

// The fake player, which also lets a test look at the window at the moment a
// call arrives (what the thumb or Text6 showed when Stop or SetVolume came).
class ProbePlayer : public FakePlayer {
  public:
    std::function<void()> beforeCall;

    void Play() override { probe(), FakePlayer::Play(); }
    void Stop() override { probe(), FakePlayer::Stop(); }
    void Pause() override { probe(), FakePlayer::Pause(); }
    void Seek(qint32& s) override { probe(), FakePlayer::Seek(s); }
    void SetVolume(qint16 v) override { probe(), FakePlayer::SetVolume(v); }

  private:
    void probe() {
        if (beforeCall) beforeCall();
    }
};

// Where the opening leaves the panels, the buttons and the thumbs.
inline void placeOpenedLayout(app::Form1& form) {
    struct Place {
        const char* name;
        bool top;
        float value;
    };
    static const Place kOpened[] = {
        {"TransImg1", false, 0},   {"TransImg15", false, 66}, {"TransImg16", false, 76},
        {"TransImg2", true, 9},    {"TransImg6", true, 72},   {"TransImg8", true, 81},
        {"TransImg9", true, 105},  {"TransImg10", true, 129}, {"TransImg7", true, 153},
        {"TransImg12", true, 51},  {"TransImg13", true, 72},  {"Text6", true, 81},
        {"TransImg14", true, 101},
    };
    for (const Place& p : kOpened) {
        app::Element* e = form.element(QString::fromUtf8(p.name));
        if (p.top)
            e->setTop(p.value);
        else
            e->setLeft(p.value);
    }
    for (app::SkinTimer* t : form.timers()) t->setEnabled(false);
}

// A window on the fake player, with the displays' Feed and Clear written into
// the player's call log, so that one list shows the order of everything the
// handlers do. The elements stand in the opened layout.
struct PlaybackFixture {
    ProbePlayer* player = nullptr;
    std::unique_ptr<app::Form1> form;

    PlaybackFixture() {
        app::SkinTimer::setManualPacing(true);
        auto fake = std::make_unique<ProbePlayer>();
        player = fake.get();
        form = std::make_unique<app::Form1>(std::move(fake));
        logDisplay(form->VFmp3scope1, QStringLiteral("scope"));
        logDisplay(form->VFmp3level1, QStringLiteral("level1"));
        logDisplay(form->VFmp3level2, QStringLiteral("level2"));
        placeOpened();
    }

    void logDisplay(app::EngineHost* host, const QString& name) {
        QStringList* calls = &player->calls;
        host->clear = [calls, name] { *calls << QStringLiteral("Clear ") + name; };
        host->feed = [calls, name](qint32 v) {
            *calls << QStringLiteral("Feed %1 %2").arg(name).arg(v);
        };
    }

    void placeOpened() { placeOpenedLayout(*form); }
};
