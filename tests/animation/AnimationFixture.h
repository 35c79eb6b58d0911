// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtTest>
#include <memory>

#include "FakePlayer.h"
#include "app/Form1.h"

// A window whose timers tick only when a test fires them (or, with
// `manual` false, at the platform's pace).
struct Window {
    FakePlayer* player;
    std::unique_ptr<app::Form1> form;

    explicit Window(bool manual = true) {
        app::SkinTimer::setManualPacing(manual);
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        form = std::make_unique<app::Form1>(std::move(fake));
    }

    app::Element& el(const char* name) const { return *form->element(QString::fromUtf8(name)); }
    app::SkinTimer& timer(const char* name) const { return *form->timer(QString::fromUtf8(name)); }
    bool on(const char* name) const { return timer(name).Enabled(); }

    // One timer period: every timer enabled at its start ticks once, in table
    // order or backwards; a timer started within the period first ticks in the next.
    int round(bool backwards = false) {
        QList<app::SkinTimer*> due;
        for (app::SkinTimer* t : form->timers())
            if (t->Enabled()) backwards ? due.prepend(t) : due.append(t);
        int fired = 0;
        for (app::SkinTimer* t : due)
            if (t->Enabled()) {
                t->fire();
                ++fired;
            }
        return fired;
    }

    // Periods until no timer runs; gives up after `limit` so that a chain that
    // never ends fails instead of hanging.
    int runOut(int limit = 1000, bool backwards = false) {
        int rounds = 0;
        while (rounds < limit && round(backwards) > 0) ++rounds;
        return rounds;
    }

    // Fires one timer `n` times, as if only it were running.
    void fire(const char* name, int n) {
        for (int i = 0; i < n; ++i) timer(name).fire();
    }

    // Drives the window period by period until `name` has ticked `n` times.
    void untilTick(const char* name, int n) {
        int count = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            QList<app::SkinTimer*> due;
            for (app::SkinTimer* t : form->timers())
                if (t->Enabled()) due << t;
            for (app::SkinTimer* t : due) {
                if (!t->Enabled()) continue;
                t->fire();
                if (t == &timer(name) && ++count == n) return;
            }
        }
        QFAIL("the step never reached that tick");
    }

    void open() { QCOMPARE(runOut(), 67); }

    // Every element's place and visibility.
    QStringList layout() const {
        QStringList out;
        for (app::Element* e : form->elements())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(e->name())
                       .arg(e->Left())
                       .arg(e->Top())
                       .arg(e->Visible());
        return out;
    }
};

// An expected value: an element's Left ('L'), Top ('T') or Visible ('V').
struct Probe {
    const char* element;
    char what;
    float value;
};
using Probes = QList<Probe>;
Q_DECLARE_METATYPE(Probes)

inline float read(const Window& w, const Probe& p) {
    const app::Element& e = w.el(p.element);
    return p.what == 'L' ? e.Left() : p.what == 'T' ? e.Top() : (e.Visible() ? 1.0f : 0.0f);
}

// The five text displays, the level meters and the scope.
inline Probes displays(float v) {
    return {{"Text1", 'V', v},       {"Text2", 'V', v},      {"Text3", 'V', v},
            {"Text4", 'V', v},       {"Text5", 'V', v},      {"VFmp3level1", 'V', v},
            {"VFmp3level2", 'V', v}, {"VFmp3scope1", 'V', v}};
}

// The tool panel at `panel` with its followers; the wide piece at `wide`.
inline Probes toolPanel(float panel, float wide) {
    return {{"TransImg6", 'T', panel},      {"TransImg8", 'T', panel + 9},
            {"TransImg9", 'T', panel + 33}, {"TransImg10", 'T', panel + 57},
            {"TransImg7", 'T', panel + 81}, {"TransImg12", 'T', wide},
            {"TransImg13", 'T', panel},     {"Text6", 'T', panel + 9},
            {"TransImg14", 'T', panel + 29}};
}

inline void checkProbes(const Window& w, const Probes& probes) {
    for (const Probe& p : probes) {
        const QByteArray what = QByteArray(p.element) + ' ' + p.what;
        QVERIFY2(read(w, p) == p.value, qPrintable(QStringLiteral("%1 is %2, expected %3")
                                                       .arg(QString::fromUtf8(what))
                                                       .arg(read(w, p))
                                                       .arg(p.value)));
    }
}
