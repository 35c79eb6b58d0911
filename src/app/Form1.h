// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/EngineHost.h"
#include "app/FormVars.h"
#include "app/Platform.h"
#include "app/SkinImage.h"
#include "app/SkinTimer.h"
#include "app/TextBox.h"
#include "engine/PlayerInterface.h"

namespace library {
class FileList;
}

namespace session {
class PlaySession;
}

namespace app {

// The one window: it owns every element, the timers, the player and FormVars,
// and every handler. The handlers are defined in the folder of their
// subsystem: the drag here in app/, the timer steps in animation/, the buttons,
// displays and sliders in playback/, the folder and the list in library/.
// Everything runs on the user-interface thread.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    // Takes the player (the real engine, or a test double).
    explicit Form1(std::unique_ptr<engine::PlayerInterface> player, QWidget* parent = nullptr);
    ~Form1() override;

    FormVars vars;

    // The elements, by their names.
    SkinImage *TransImg1, *TransImg2, *TransImg3, *TransImg4, *TransImg5, *TransImg6, *TransImg7,
        *TransImg8, *TransImg9, *TransImg10, *TransImg11, *TransImg12, *TransImg13, *TransImg14,
        *TransImg15, *TransImg16, *TransImg17;
    SkinImage *Image1, *Image2;
    TextBox *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *ПУТЬ;
    library::FileList* File1;
    EngineHost *VFmp3scope1, *VFmp3level1, *VFmp3level2, *VFmp3player1Host;
    engine::PlayerInterface* VFmp3player1;
    SkinTimer *Timer1, *Timer2, *ВыдСоединение2, *ВыдвиганиеИнструм, *УбрСоединение2, *Timer3,
        *УберИнструм, *Timer4;

    // What plays next: the window shows what it says and tells it what the
    // user chose.
    session::PlaySession& session() const { return *session_; }
    // Selects the list's entry of `path`, which plays it as a click on it
    // does (again, when it is selected already); nothing when it is not listed.
    void playEntry(const QString& path);

    // Looks an element or a timer up by its name; null when there is none.
    Element* element(const QString& name) const;
    SkinTimer* timer(const QString& name) const;
    const std::vector<Element*>& elements() const { return elements_; }
    const std::vector<SkinTimer*>& timers() const { return timers_; }

    // The window's own place and size, in twips.
    float Left() const { return leftTwips_; }
    float Top() const { return topTwips_; }
    void setLeft(float twips);
    void setTop(float twips);
    float Width() const { return float(width() * kTwipsPerPixel); }
    float Height() const { return float(height() * kTwipsPerPixel); }

    // The platform's pointer and screen, replaceable by tests.
    std::function<QPoint()> GetCursorPos = cursorPosition;
    std::function<ScreenMetrics(QPoint)> ScreenAt = screenAt;

    // Makes what the first frame does not show: the text boxes' editors and the
    // small faces. Runs by itself right after the first paint; idempotent.
    void finishSetUp();
    bool setUpFinished() const { return setUpFinished_; }

    // Closes the window for good and ends the program (unloaded is emitted).
    // While a modal dialog of the window is open the unload waits for it.
    void Unload();
    bool isUnloaded() const { return unloaded_; }
    // The close button has been pressed: the window is on its way out.
    bool isClosing() const { return closing_; }
    // Held while a modal dialog of the window is open.
    class ModalScope {
      public:
        explicit ModalScope(Form1& form);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

      private:
        Form1& form_;
    };
    bool modalOpen() const { return modalDepth_ > 0; }

    // The folder dialog; replaceable by tests. Returns the chosen folder or "".
    std::function<QString()> ChooseFolderHook;

    // Handlers: window dragging (app/).
    void TransImg3_MouseDown(qint16 button, qint16 shift, float x, float y);
    void TransImg3_MouseMove(qint16 button, qint16 shift, float x, float y);
    // Opening and closing (animation/).
    void Timer1_Timer();
    void Timer2_Timer();
    void ВыдСоединение2_Timer();
    void ВыдвиганиеИнструм_Timer();
    void УбрСоединение2_Timer();
    void Timer3_Timer();
    void УберИнструм_Timer();
    void Timer4_Timer();
    void TransImg17_MouseDown(qint16 button, qint16 shift, float x, float y);
    // Transport, displays and sliders (playback/).
    void TransImg8_MouseDown(qint16 button, qint16 shift, float x, float y);
    void TransImg9_MouseUp(qint16 button, qint16 shift, float x, float y);
    void TransImg10_MouseUp(qint16 button, qint16 shift, float x, float y);
    void TransImg16_MouseDown(qint16 button, qint16 shift, float x, float y);
    void TransImg16_MouseMove(qint16 button, qint16 shift, float x, float y);
    void TransImg16_MouseUp(qint16 button, qint16 shift, float x, float y);
    void TransImg14_MouseDown(qint16 button, qint16 shift, float x, float y);
    void TransImg14_MouseMove(qint16 button, qint16 shift, float x, float y);
    void VFmp3player1_StreamInfo(qint16 first, qint32 second, qint32 ignored);
    void VFmp3player1_TagTexts(const QString& t1, const QString& t2, const QString& t3,
                               const QString& t4, const QString& t5, const QString& t6);
    void VFmp3player1_LengthKnown(qint32 seconds);
    void VFmp3player1_VisualData(qint32 value);
    void VFmp3player1_PositionTick(qint32 seconds);
    void VFmp3player1_TrackEnded();
    void VFmp3player1_TrackRefused();
    // Folder and track list (library/).
    void TransImg7_MouseUp(qint16 button, qint16 shift, float x, float y);
    void File1_Click();
    // The move-on to the next entry (library/).
    void VFmp3player1_TrackAdvanced(const QString& path);
    void File1_ListingApplied();

  signals:
    void unloaded();

  protected:
    // A close from outside (the window manager, the session) runs the close button's path.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildElements();
    void makeElements();
    void nameElements();
    void styleElements();
    void bindHandlers();
    void adoptDisplays();
    // Each subsystem's own set-up, defined in its folder; run once at the end of construction.
    void initAnimation();
    void initPlayback();
    void initLibrary();

    std::unique_ptr<engine::PlayerInterface> player_;
    std::unique_ptr<session::PlaySession> session_;
    QObject* displayPace_ = nullptr;  // tells the player whether the displays are seen
    std::vector<Element*> elements_;
    std::vector<SkinTimer*> timers_;
    float leftTwips_ = 0;
    float topTwips_ = 0;
    int modalDepth_ = 0;
    bool unloadPending_ = false;
    bool unloaded_ = false;
    bool closing_ = false;
    bool setUpFinished_ = false;
};

}  // namespace app
